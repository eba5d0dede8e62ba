// A model let go on the thread that replaces the filter (no GL context there) leaves its vertex buffer
// and textures to the manager's deferred release, which frees them at the render thread's next draw;
// the same holds for the model cache and for a model dropped without release().
#include <thread>

#include "ObjTestSupport.h"
#include "model/AssetModel.h"

namespace {

using objtest::ModelPackage;
using objtest::ObjText;

class ObjRelease : public objtest::ObjGlTest {
  protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        mPackage.writePng("cat/3D_model_0/d.png", 2, 2);
        mPackage.writePng("cat/3D_model_0/s.png", 2, 2);
        mPackage.writeModel(
            "cat/3D_model_0",
            ObjText().mtllib().v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).vt(0, 0).line("usemtl m").f("1/1 2/1 3/1"),
            "newmtl m\nmap_Kd d.png\nmap_Ks s.png\n");
        mProgram = objtest::buildProgram(
            "attribute highp vec3 a_position; void main() { gl_Position = vec4(a_position, 1.0); }",
            "precision mediump float; uniform sampler2D materialSampler; uniform sampler2D specularSampler;\n"
            "void main() { gl_FragColor = texture2D(materialSampler, vec2(0.5)) + texture2D(specularSampler, "
            "vec2(0.5)); }",
            {"a_position"}, {"materialSampler", "specularSampler"});
        ASSERT_NE(nullptr, mProgram.get());
    }
    void TearDown() override {
        if (mProgram != nullptr) mProgram->release();
        mProgram = nullptr;
        ObjGlTest::TearDown();
    }

    // The GL names of the model's vertex buffer and its two textures, found by drawing it.
    std::vector<GLuint> glNamesOf(IModel& model) {
        std::vector<GLuint> names;
        EXPECT_EQ(1, model.beginDraw());
        names.push_back(static_cast<GLuint>(boundArrayBuffer()));
        EXPECT_EQ(5, model.beginSubDraw(0, mProgram, model.getSubProgramType(0), 2));
        names.push_back(static_cast<GLuint>(textureOnUnit(3)));
        names.push_back(static_cast<GLuint>(textureOnUnit(4)));
        model.endSubDraw(0, mProgram, model.getSubProgramType(0));
        model.endDraw();
        for (GLuint name : names) EXPECT_NE(0u, name);
        return names;
    }
    static bool buffer(GLuint name) { return glIsBuffer(name) == GL_TRUE; }
    static bool texture(GLuint name) { return glIsTexture(name) == GL_TRUE; }
    // True when every name is still alive (alive) or every name is gone (!alive).
    static bool all(const std::vector<GLuint>& names, bool alive) {
        if (buffer(names[0]) != alive) return false;
        for (size_t i = 1; i < names.size(); ++i) {
            if (texture(names[i]) != alive) return false;
        }
        return true;
    }

    ModelPackage mPackage;
    android::sp<EglProgram> mProgram;
};

TEST_F(ObjRelease, OnTheReplacingThreadTheObjectsWaitForTheNextDraw) {
    android::sp<ObjModel> model = objtest::loadModel(mPackage, "cat/3D_model_0", &mRelease);
    const std::vector<GLuint> names = glNamesOf(*model);
    std::thread replacing([&] { model->release(); });
    replacing.join();
    EXPECT_TRUE(all(names, true)) << "freed on a thread without the context";
    EXPECT_EQ(0, model->beginDraw());
    flush();
    EXPECT_TRUE(all(names, false)) << "the next draw frees them";
    model->release();  // a second release has nothing left
}

TEST_F(ObjRelease, ADroppedModelHandsItsObjectsOverToo) {
    android::sp<ObjModel> model = objtest::loadModel(mPackage, "cat/3D_model_0", &mRelease);
    const std::vector<GLuint> names = glNamesOf(*model);
    std::thread replacing([&] { model = nullptr; });
    replacing.join();
    EXPECT_TRUE(all(names, true));
    flush();
    EXPECT_TRUE(all(names, false));
}

TEST_F(ObjRelease, TheModelCacheGivesItsManagerToItsModels) {
    android::sp<AssetModel> cache = new AssetModel();
    cache->initialize();
    const android::String8 root(mPackage.name());
    // A model made before the manager is known, and one made after.
    const android::sp<IModel> early = cache->getModel(IModel::MODEL_FORMAT_OBJ, root, android::String8("cat"),
                                                      android::String8("3D_model_0"), IModel::MODEL_TYPE_OBJ);
    cache->attachRelease(*mManager);
    mPackage.writeModel("cat/3D_model_1", ObjText().mtllib().v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).f("1 2 3"), "# none\n");
    const android::sp<IModel> late = cache->getModel(IModel::MODEL_FORMAT_OBJ_MTL, root, android::String8("cat"),
                                                     android::String8("3D_model_1"), IModel::MODEL_TYPE_OBJ);
    ASSERT_NE(nullptr, early.get());
    ASSERT_NE(nullptr, late.get());
    const std::vector<GLuint> names = glNamesOf(*early);
    ASSERT_EQ(1, late->beginDraw());
    const GLuint lateBuffer = static_cast<GLuint>(boundArrayBuffer());
    late->endDraw();

    std::thread replacing([&] { cache->release(); });
    replacing.join();
    EXPECT_TRUE(all(names, true));
    EXPECT_TRUE(buffer(lateBuffer));
    flush();
    EXPECT_TRUE(all(names, false));
    EXPECT_FALSE(buffer(lateBuffer));
    EXPECT_EQ(0, early->beginDraw());
}

TEST_F(ObjRelease, OnTheRenderThreadWithoutAManagerTheObjectsGoAtOnce) {
    android::sp<ObjModel> model = objtest::loadModel(mPackage, "cat/3D_model_0");
    const std::vector<GLuint> names = glNamesOf(*model);
    model->release();
    EXPECT_TRUE(all(names, false));
}

}  // namespace
