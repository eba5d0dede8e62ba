// OBJ files that nobody here wrote (Debian's assimp-testmodels): each one is put into a package folder as
// "model.obj" with the MTL file it names as "model.mtl", loaded and drawn. The ordinary ones give
// triangles; none of them, the malformed ones included, crashes, leaves a GL error or a tangent that is
// not finite. One is also read by its file-system path, as device files are.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ObjTestSupport.h"

namespace {

namespace fs = std::filesystem;
using objtest::ModelPackage;

const fs::path kModels = "/usr/share/assimp/models";

// The file named by the first "mtllib" statement, as a name in the OBJ file's folder; empty without one.
std::string mtllibOf(const fs::path& obj) {
    std::ifstream in(obj);
    std::string line;
    while (std::getline(in, line)) {
        // Searching with a start position of 0 tests only the beginning of the line, so a
        // commented-out or indented statement does not count. The 7 below is the length of "mtllib
        // " with its space, and the rest of the line is kept whole, so a name may contain spaces.
        if (line.rfind("mtllib ", 0) != 0) continue;
        std::string name = line.substr(7);
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        // "./box.mtl" becomes "box.mtl".
        if (name.rfind("./", 0) == 0) name = name.substr(2);
        return name;
    }
    return std::string();
}

// Binary mode keeps CR LF endings and odd bytes as they are on disk. A file that cannot be opened
// gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds a program and an offscreen target to the GL context; draw() needs both, and its vertex
// count is what the tests check against the model's CPU copy.
class ForeignObj : public objtest::ObjGlTest {
  protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        // The shaders use all four attributes and the sampler in their output, because a linker
        // may drop an unused one and its name would then have no location.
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
    // Runs even when an assertion in SetUp() failed, hence the null checks. Both objects go before
    // the base class releases the manager and tears down the context.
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
            // The tiny start value keeps the division below finite for a mesh whose points all
            // coincide. For a box of 4 x 2 x 1 the extent is 4 and s is 0.25, so its longest side
            // becomes 1.
            float extent = 1e-6f;
            for (int c = 0; c < 3; ++c) extent = std::fmax(extent, mesh.bboxMax[c] - mesh.bboxMin[c]);
            const float s = 1.0f / extent;
            const float mvp[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
            const AssetProgram::ProgramType type = model.getSubProgramType(sub);
            // A refused sub-mesh gets no endSubDraw() and adds nothing to the count, so if it has
            // vertices, the comparison with the size of the vertex data fails.
            if (model.beginSubDraw(sub, mProgram, type, 2) < 0) continue;
            mProgram->setUniformMatrixfv("u_MVPMatrix", 4, 1, mvp);
            model.endSubDraw(sub, mProgram, type);
            vertices += mesh.count;
        }
        model.endDraw();
        mTarget->unbindFrameBuffer();
        return vertices;
    }
    // True for a model without vertices, so a malformed file that loads as empty passes.
    static bool tangentsFinite(const ObjModel& model) {
        for (size_t k = 0; k < model.vertexData().size() / ObjModel::kVertexFloats; ++k) {
            const objtest::Vertex v = objtest::vertexAt(model, k);
            for (float t : v.tangent) {
                if (!std::isfinite(t)) return false;
            }
        }
        return true;
    }

    ModelPackage mPackage;
    android::sp<EglProgram> mProgram;
    android::sp<EglImage> mTarget;
};

TEST_F(ForeignObj, EveryFileLoadsAndDrawsWithoutHarm) {
    // These must yield at least one triangle; the other files may load as empty.
    const std::set<std::string> ordinary = {"box.obj",
                                            "box_longline.obj",
                                            "box_without_lineending.obj",
                                            "concave_polygon.obj",
                                            "cube_usemtl.obj",
                                            "regr01.obj",
                                            "spider.obj",
                                            "WusonOBJ.obj",
                                            "multiple_spaces.obj"};
    std::vector<fs::path> files;
    for (const char* folder : {"OBJ", "invalid"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(kModels / folder)) {
            if (entry.path().extension() == ".obj") files.push_back(entry.path());
        }
    }
    // A missing folder already throws in directory_iterator; this catches folders that exist but
    // hold too few files.
    ASSERT_GE(files.size(), 20u) << "assimp-testmodels is one of the project's packages";
    int index = 0;
    std::set<std::string> drawn;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // A folder of its own for each file keeps one model's files from being picked up by the
        // next.
        const std::string folder = "m" + std::to_string(index++);
        const std::string mtl = mtllibOf(file);
        const fs::path mtlPath = file.parent_path() / mtl;
        // The name is tested first because an empty one leaves mtlPath at the folder itself, which
        // exists. Without a material file, model.mtl is still written, holding just a comment
        // line.
        const std::string mtlText = !mtl.empty() && fs::exists(mtlPath) ? readAll(mtlPath) : "# none\n";
        mPackage.writeModel(folder, readAll(file), mtlText.c_str());
        android::sp<ObjModel> model = objtest::loadModel(mPackage, folder, &mRelease);
        const int vertices = draw(*model);
        // Covers loading and drawing, and also the release and flush of the file before, whose
        // errors would show up under this file's trace.
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        EXPECT_EQ(0, vertices % 3);
        EXPECT_EQ(static_cast<size_t>(vertices) * ObjModel::kVertexFloats, model->vertexData().size());
        EXPECT_TRUE(tangentsFinite(*model));
        if (vertices > 0) drawn.insert(file.filename().string());
        model->release();
        // Runs the deferred release now, after release() has handed over the GL objects, so they
        // do not pile up over the loop.
        flush();
    }
    for (const std::string& name : ordinary) EXPECT_EQ(1u, drawn.count(name)) << name << " drew no triangle";
}

TEST_F(ForeignObj, AFileSystemPathReadsTheFileItself) {
    // The package name is empty and the second argument is a whole file path, not a folder ending
    // in a slash as in loadModel(). No deferred release is attached either.
    android::sp<ObjModel> model =
        new ObjModel(android::String8(), android::String8((kModels / "OBJ" / "box.obj").c_str()));
    model->initialize();
    ASSERT_EQ(1u, model->meshes().size());
    // Each quad becomes two triangles with three vertices of their own: 6 * 2 * 3 = 36.
    EXPECT_EQ(36, model->meshes()[0].count) << "six quads";
    EXPECT_EQ(36, draw(*model));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    model->release();

    android::sp<ObjModel> missing = new ObjModel(android::String8(), android::String8("no/such/file.obj"));
    missing->initialize();
    EXPECT_TRUE(missing->meshes().empty());
    // A model that found no file can still go through the draw protocol: zero sub-meshes, then
    // endDraw() as usual.
    EXPECT_EQ(0, missing->beginDraw());
    missing->endDraw();
    missing->release();
}

}  // namespace
