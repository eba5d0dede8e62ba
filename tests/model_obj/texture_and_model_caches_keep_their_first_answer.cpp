// The two caches of the model layer. The texture cache makes one texture per file name on its first
// request and keeps what that request asked for; a file that does not load is not cached. The model
// cache keeps one model per package/folder/name, forgets everything when the package or folder changes,
// and makes models only for the formats it knows.
#include <string>

#include "ObjTestSupport.h"
#include "model/AssetMaterial.h"
#include "model/AssetModel.h"

#include <vexhost/TestHooks.h>

namespace {

using android::sp;
using android::String8;
using objtest::ModelPackage;
using objtest::ObjText;

class TextureCache : public objtest::ObjGlTest {
  protected:
    static GLint parameter(const sp<EglImage>& image, GLenum name) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, image->getTextureID());
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }
    // The width of mip level 1; 0 when the level was never made.
    static GLint levelOneWidth(const sp<EglImage>& image) {
        GLint width = -1;
        glBindTexture(GL_TEXTURE_2D, image->getTextureID());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        return width;
    }

    ModelPackage mPackage;
};

TEST_F(TextureCache, TheFirstRequestFixesWrapAndFilter) {
    mPackage.writePng("m/a.png", 4, 4);
    sp<AssetMaterial> cache = new AssetMaterial(String8(mPackage.name()));
    const sp<EglImage> first = cache->getMaterial(String8("m/a.png"), EglImage::IMAGE_TYPE_TEXTURE, 0, 0);
    ASSERT_NE(nullptr, first.get());
    EXPECT_EQ(4, first->getWidth());
    const sp<EglImage> again =
        cache->getMaterial(String8("m/a.png"), EglImage::IMAGE_TYPE_TEXTURE, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(GL_CLAMP_TO_EDGE, parameter(first, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, parameter(first, GL_TEXTURE_WRAP_T));
    EXPECT_EQ(GL_LINEAR, parameter(first, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, parameter(first, GL_TEXTURE_MAG_FILTER));

    // Another cache (another model) makes its own texture of the same file.
    sp<AssetMaterial> other = new AssetMaterial(String8(mPackage.name()));
    const sp<EglImage> own = other->getMaterial(String8("m/a.png"), EglImage::IMAGE_TYPE_TEXTURE, GL_REPEAT, 0);
    ASSERT_NE(nullptr, own.get());
    EXPECT_NE(first->getTextureID(), own->getTextureID());
    EXPECT_EQ(GL_REPEAT, parameter(own, GL_TEXTURE_WRAP_S));
    cache->release();
    other->release();
}

TEST_F(TextureCache, MipmapsOnlyWithAMipmapFilter) {
    mPackage.writePng("m/a.png", 8, 8);
    sp<AssetMaterial> cache = new AssetMaterial(String8(mPackage.name()));
    const sp<EglImage> plain = cache->getMaterial(String8("m/a.png"), EglImage::IMAGE_TYPE_TEXTURE, 0, 0);
    ASSERT_NE(nullptr, plain.get());
    EXPECT_EQ(0, levelOneWidth(plain));
    cache->release();

    const sp<EglImage> mipmapped =
        cache->getMaterial(String8("m/a.png"), EglImage::IMAGE_TYPE_TEXTURE, GL_REPEAT, GL_LINEAR_MIPMAP_NEAREST);
    ASSERT_NE(nullptr, mipmapped.get());
    EXPECT_NE(plain.get(), mipmapped.get()) << "after release() the file loads again";
    EXPECT_EQ(GL_LINEAR_MIPMAP_NEAREST, parameter(mipmapped, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_REPEAT, parameter(mipmapped, GL_TEXTURE_WRAP_T));
    EXPECT_EQ(4, levelOneWidth(mipmapped));
    cache->release();
}

TEST_F(TextureCache, AFileThatDoesNotLoadIsNotCached) {
    sp<AssetMaterial> cache = new AssetMaterial(String8(mPackage.name()));
    EXPECT_EQ(nullptr, cache->getMaterial(String8("m/late.png"), EglImage::IMAGE_TYPE_TEXTURE, 0, 0).get());
    EXPECT_EQ(nullptr, cache->getMaterial(String8("m/late.png"), EglImage::IMAGE_TYPE_TEXTURE, 0, 0).get());
    mPackage.write("m/broken.png", "not a picture");
    EXPECT_EQ(nullptr, cache->getMaterial(String8("m/broken.png"), EglImage::IMAGE_TYPE_TEXTURE, 0, 0).get());
    // Once the file is there, the next request loads it: nothing was remembered in between.
    mPackage.writePng("m/late.png", 2, 2);
    EXPECT_NE(nullptr, cache->getMaterial(String8("m/late.png"), EglImage::IMAGE_TYPE_TEXTURE, 0, 0).get());

    // A cache of an unregistered package, and names leaving the package, load nothing.
    sp<AssetMaterial> unregistered = new AssetMaterial(String8("no such package"));
    EXPECT_EQ(nullptr, unregistered->getMaterial(String8("m/late.png"), EglImage::IMAGE_TYPE_TEXTURE, 0, 0).get());
    mPackage.writePng("secret.png", 2, 2);
    EXPECT_EQ(nullptr, cache->getMaterial(String8("m/../secret.png"), EglImage::IMAGE_TYPE_TEXTURE, 0, 0).get());
    const std::string absolute = (mPackage.assets() / "secret.png").string();
    mPackage.writePng(absolute.substr(1), 2, 2);  // where "<package>/assets/" + absolute would find it
    EXPECT_EQ(nullptr, cache->getMaterial(String8(absolute.c_str()), EglImage::IMAGE_TYPE_TEXTURE, 0, 0).get());
    cache->release();
}

class ModelCache : public objtest::ObjGlTest {
  protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        for (ModelPackage* package : {&mPackage, &mOther}) {
            for (const char* folder : {"cat/3D_model_0", "cat/3D_model_1", "dog/3D_model_0"}) {
                package->writeModel(folder, ObjText().mtllib().v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).f("1 2 3"), "# none\n");
            }
        }
        mCache = new AssetModel();
        ASSERT_EQ(0, mCache->initialize());
    }
    void TearDown() override {
        if (mCache != nullptr) mCache->release();
        mCache = nullptr;
        ObjGlTest::TearDown();
    }
    sp<IModel> get(const ModelPackage& package, const char* dir, const char* name,
                   int format = IModel::MODEL_FORMAT_OBJ, IModel::ModelType type = IModel::MODEL_TYPE_OBJ) {
        return mCache->getModel(format, String8(package.name()), String8(dir), String8(name), type);
    }

    ModelPackage mPackage;
    ModelPackage mOther;
    sp<AssetModel> mCache;
};

TEST_F(ModelCache, OneModelPerNameUntilThePackageOrFolderChanges) {
    vexhost::LogCapture log;
    const sp<IModel> first = get(mPackage, "cat", "3D_model_0");
    ASSERT_NE(nullptr, first.get());
    EXPECT_EQ(IModel::MODEL_TYPE_OBJ, first->getModelType());
    EXPECT_EQ(1, log.count(std::string("addModel : ") + mPackage.name() + "/cat/3D_model_0/"));
    const sp<IModel> second = get(mPackage, "cat", "3D_model_1");
    EXPECT_EQ(1, log.count(std::string("addModel : ") + mPackage.name() + "/cat/3D_model_1/"));
    EXPECT_NE(first.get(), second.get());
    // Neither request released the other; a cached key answers whatever format and type are asked now.
    EXPECT_EQ(first.get(),
              get(mPackage, "cat", "3D_model_0", IModel::MODEL_FORMAT_GLTF, IModel::MODEL_TYPE_AVATAR).get());
    EXPECT_EQ(1, first->beginDraw());
    first->endDraw();
    EXPECT_EQ(2, log.count("addModel"));

    // Another folder of the same package releases both.
    const sp<IModel> dog = get(mPackage, "dog", "3D_model_0");
    EXPECT_EQ(0, first->beginDraw());
    EXPECT_EQ(0, second->beginDraw());
    first->endDraw();
    second->endDraw();
    EXPECT_EQ(1, dog->beginDraw());
    dog->endDraw();
    // So does another package with the same folder; asking for the first package again makes a new model.
    const sp<IModel> otherDog = get(mOther, "dog", "3D_model_0");
    EXPECT_NE(dog.get(), otherDog.get());
    EXPECT_EQ(0, dog->beginDraw());
    dog->endDraw();
    const sp<IModel> again = get(mPackage, "cat", "3D_model_0");
    EXPECT_NE(first.get(), again.get());
    EXPECT_EQ(2, log.count(std::string("addModel : ") + mPackage.name() + "/cat/3D_model_0/"));
    EXPECT_EQ(1, again->beginDraw());
    again->endDraw();

    // After release() the same key makes and loads a new model.
    mCache->release();
    EXPECT_EQ(0, again->beginDraw());
    again->endDraw();
    const sp<IModel> afterRelease = get(mPackage, "cat", "3D_model_0");
    EXPECT_NE(again.get(), afterRelease.get());
    EXPECT_EQ(1, afterRelease->beginDraw());
    afterRelease->endDraw();
}

TEST_F(ModelCache, OnlyKnownFormatsMakeModels) {
    vexhost::LogCapture log;
    // A component without "version" (10001), and other numbers: null on every request, one log line each.
    for (int format : {10001, 0, 20000, 20004}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(nullptr, get(mPackage, "cat", "3D_model_0", format).get());
        EXPECT_EQ(nullptr, get(mPackage, "cat", "3D_model_0", format).get());
    }
    EXPECT_EQ(8, log.count("addModel"));
    for (int format : {IModel::MODEL_FORMAT_OBJ, IModel::MODEL_FORMAT_OBJ_MTL}) {
        SCOPED_TRACE(format);
        const sp<IModel> model = get(mPackage, "cat", format == IModel::MODEL_FORMAT_OBJ ? "3D_model_0" : "3D_model_1",
                                     format, IModel::MODEL_TYPE_CHARACTER);
        ASSERT_NE(nullptr, model.get());
        EXPECT_EQ(IModel::MODEL_TYPE_OBJ, model->getModelType()) << "an OBJ model is always 101";
        EXPECT_EQ(1, model->beginDraw());
        model->endDraw();
    }
}

}  // namespace
