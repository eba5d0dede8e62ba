// A model given by a file-system path, as device files are (the mean face mesh): the OBJ file itself is
// read, with no package; a path that names no file gives a model that draws nothing. The file is one
// that nobody here wrote (Debian's assimp-testmodels); the package layout of those files is tested with
// the other foreign models.
#include <cmath>
#include <filesystem>

#include "ObjTestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kModels = "/usr/share/assimp/models";

class FileSystemObj : public objtest::ObjGlTest {
  protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        mProgram = objtest::buildProgram(
            "attribute highp vec3 a_position; attribute highp vec3 a_normal; attribute highp vec2 a_texcoord;\n"
            "attribute highp vec3 a_tangent; uniform highp mat4 u_MVPMatrix;\n"
            "varying mediump vec4 v_colour;\n"
            "void main() { v_colour = vec4(a_normal + a_tangent, a_texcoord.x);\n"
            "  gl_Position = u_MVPMatrix * vec4(a_position, 1.0); }\n",
            "precision mediump float; varying mediump vec4 v_colour; uniform sampler2D materialSampler;\n"
            "void main() { gl_FragColor = texture2D(materialSampler, v_colour.xy) + v_colour; }\n",
            {"a_position", "a_normal", "a_texcoord", "a_tangent"}, {"u_MVPMatrix", "materialSampler"});
        ASSERT_NE(nullptr, mProgram.get());
        mTarget = makeTarget(kSize, kSize);
    }
    void TearDown() override {
        if (mProgram != nullptr) mProgram->release();
        if (mTarget != nullptr) mTarget->release();
        mProgram = nullptr;
        mTarget = nullptr;
        ObjGlTest::TearDown();
    }

    // Draws every sub-mesh by the protocol, scaled into view by its bounding box; the number of vertices.
    int draw(ObjModel& model) {
        mTarget->bindFrameBuffer();
        glViewport(0, 0, kSize, kSize);
        glClear(GL_COLOR_BUFFER_BIT);
        int vertices = 0;
        const int n = model.beginDraw();
        for (int i = 0; i < n; ++i) {
            const unsigned int sub = static_cast<unsigned int>(i);
            const ObjModel::MeshInfo& mesh = model.meshes()[sub];
            float extent = 1e-6f;
            for (int c = 0; c < 3; ++c) extent = std::fmax(extent, mesh.bboxMax[c] - mesh.bboxMin[c]);
            const float s = 1.0f / extent;
            const float mvp[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
            const AssetProgram::ProgramType type = model.getSubProgramType(sub);
            if (model.beginSubDraw(sub, mProgram, type, 2) < 0) continue;
            mProgram->setUniformMatrixfv("u_MVPMatrix", 4, 1, mvp);
            model.endSubDraw(sub, mProgram, type);
            vertices += mesh.count;
        }
        model.endDraw();
        mTarget->unbindFrameBuffer();
        return vertices;
    }
    android::sp<EglProgram> mProgram;
    android::sp<EglImage> mTarget;
};

TEST_F(FileSystemObj, AFileSystemPathReadsTheFileItself) {
    android::sp<ObjModel> model =
        new ObjModel(android::String8(), android::String8((kModels / "OBJ" / "box.obj").c_str()));
    model->initialize();
    ASSERT_EQ(1u, model->meshes().size());
    EXPECT_EQ(36, model->meshes()[0].count) << "six quads";
    EXPECT_EQ(36, draw(*model));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    model->release();

    android::sp<ObjModel> missing = new ObjModel(android::String8(), android::String8("no/such/file.obj"));
    missing->initialize();
    EXPECT_TRUE(missing->meshes().empty());
    EXPECT_EQ(0, missing->beginDraw());
    missing->endDraw();
    missing->release();
}

}  // namespace
