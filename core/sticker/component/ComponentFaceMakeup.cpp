/*
 * Paints up to seven makeup layers over a face, each a picture mapped onto a triangle mesh that
 * follows the tracked points. setData takes in landmarks, makeup points and a parameter text, and
 * copies them without any GL call of its own. onDrawFrame then builds the program once, loads
 * pictures when the parameters have changed, and draws the layers from the stored points.
 * Landmarks must have arrived before anything is drawn, and the layers with their own meshes wait
 * for the makeup points too.
 */
#include "sticker/component/ComponentFaceMakeup.h"

#include <algorithm>
#include <cstring>

#include <GLES2/gl2.h>
#include <log/log.h>

#include "PxImage.h"
#include "egl/ProgramBuilder.h"
#include "platform/asset/AssetHelper.h"
#include "platform/text/StringHelper.h"
#include "sticker/component/face_makeup.frag.h"
#include "sticker/component/face_makeup.vert.h"
#include "sticker/face/FaceInfo.h"

using android::sp;
using android::String8;

namespace {

constexpr const char* kAssetFormat = "%s/face_arbeauty_%d";
constexpr const char* kOperation = "onDrawFrame";
constexpr float kVersion1 = 1.0f;
constexpr float kVersion2 = 2.0f;
// The parameter string is recognised by this key's value.
constexpr const char* kParameterMarker = "arbeauty";
constexpr int kParameterMarkerValue = 0;
// Must differ from kParameterMarkerValue, so that a text without the marker key fails the
// comparison in setData.
constexpr int kNoMarker = -1;

// The keys of the parameter string, in the order of ComponentFaceMakeup::Parameter.
constexpr const char* kParameterKeys[ComponentFaceMakeup::kParameterCount] = {"OVERLAY", "CH", "LA", "SH",
                                                                              "BR",      "MO", "FH", "FS"};

using Texture = ComponentFaceMakeup::Texture;
using Parameter = ComponentFaceMakeup::Parameter;

// One layer: its level, its texture (two for the lips), its picture files and its meshes. The face
// layers (no meshes listed) draw on the face mesh.
struct Layer {
    // Serves twice: its value is the number in the picture's file name, and a value below 1
    // switches the layer off.
    Parameter level;
    Texture texture;
    Texture secondTexture;  // == texture when the layer has one picture
    const char* file;
    const char* secondFile;
    // Entry 0 is drawn with the first texture and entry 1 with the second.
    facemakeup::MeshId meshes[2];
    int meshCount;
    // A format with one %s, which the draw fills with kOperation.
    const char* missing;  // the message of a layer that cannot be drawn
};

constexpr Layer kFace{ComponentFaceMakeup::PARAM_CH,
                      ComponentFaceMakeup::TEXTURE_FACE,
                      ComponentFaceMakeup::TEXTURE_FACE,
                      "/face/face_%d",
                      nullptr,
                      {},
                      0,
                      "%s : mFaceImage is NULL"};
constexpr Layer kFaceHair{ComponentFaceMakeup::PARAM_FH,
                          ComponentFaceMakeup::TEXTURE_FACE_EXT1,
                          ComponentFaceMakeup::TEXTURE_FACE_EXT1,
                          "/facehair/facehair_%d",
                          nullptr,
                          {},
                          0,
                          "%s : mFaceImageExt1 is NULL"};
constexpr Layer kFaceShading{ComponentFaceMakeup::PARAM_FS,
                             ComponentFaceMakeup::TEXTURE_FACE_EXT2,
                             ComponentFaceMakeup::TEXTURE_FACE_EXT2,
                             "/faceshading/faceshading_%d",
                             nullptr,
                             {},
                             0,
                             "%s : mFaceImageExt2 is NULL"};
constexpr Layer kEyeshadow{ComponentFaceMakeup::PARAM_SH,
                           ComponentFaceMakeup::TEXTURE_EYESHADOW,
                           ComponentFaceMakeup::TEXTURE_EYESHADOW,
                           "/eyeshadow/eyeshadow_%d",
                           nullptr,
                           {facemakeup::MESH_EYESHADOW_A, facemakeup::MESH_EYESHADOW_B},
                           2,
                           "%s : mEyeshadowImage is NULL"};
constexpr Layer kEyelash{ComponentFaceMakeup::PARAM_LA,
                         ComponentFaceMakeup::TEXTURE_EYELASH,
                         ComponentFaceMakeup::TEXTURE_EYELASH,
                         "/eyelashes/eyelash_%d",
                         nullptr,
                         {facemakeup::MESH_EYELASH_A, facemakeup::MESH_EYELASH_B},
                         2,
                         "%s : mEyelashImage is NULL"};
constexpr Layer kEyebrow{ComponentFaceMakeup::PARAM_BR,
                         ComponentFaceMakeup::TEXTURE_EYEBROW,
                         ComponentFaceMakeup::TEXTURE_EYEBROW,
                         "/eyebrow/eyebrow_%d",
                         nullptr,
                         {facemakeup::MESH_EYEBROW_A, facemakeup::MESH_EYEBROW_B},
                         2,
                         "%s : mEyebrowImage is NULL"};
// The upper lip draws with the first texture, the lower lip with the second.
constexpr Layer kLips{ComponentFaceMakeup::PARAM_MO,
                      ComponentFaceMakeup::TEXTURE_LIP_UP,
                      ComponentFaceMakeup::TEXTURE_LIP_DOWN,
                      "/lip/lip_up_%d",
                      "/lip/lip_down_%d",
                      {facemakeup::MESH_UPPER_LIP, facemakeup::MESH_LOWER_LIP},
                      2,
                      "%s : mLipImageUp is NULL"};

// Layers drawn later land on top of earlier ones where they overlap, so the face picture has to
// come first and this order shapes the result.
constexpr const Layer* kDrawOrder[] = {&kFace, &kFaceHair, &kFaceShading, &kEyeshadow, &kEyelash, &kEyebrow, &kLips};
// This order does not affect the picture, since no two layers share a texture slot. A new layer
// has to be entered in both lists, or it is drawn without being loaded.
constexpr const Layer* kLoadOrder[] = {&kFace, &kEyelash, &kEyeshadow, &kEyebrow, &kLips, &kFaceHair, &kFaceShading};

// Uploads image into texture, remaking the texture when it has another size. False (texture kept)
// when the image cannot become a texture.
bool upload(sp<EglImage>& texture, const PxImage& image, DeferredRelease& deferred) {
    // A picture of unchanged size is written into the existing texture; another size needs a new
    // texture object.
    if (texture == nullptr || texture->getWidth() != image.width || texture->getHeight() != image.height) {
        deferred.releaseImage(texture);
        sp<EglImage> made = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, image.width, image.height, kPxFourccRGBA,
                                             GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        if (made->initialize() != 0) {
            made->release();
            return false;
        }
        texture = made;
    }
    return texture->setImageData(image, 0) == 0;
}

// "<asset path><file with the level>.png".
String8 layerPath(const String8& assetPath, const char* file, int level) {
    String8 path(assetPath);
    // The file string is itself the format and must hold exactly one %d: "/face/face_%d" with
    // level 3 ends the path in "/face/face_3.png".
    path.append(String8::format(file, level));
    path.append(".png");
    return path;
}

// True when the load gave an RGBA picture whose pixels are all there.
bool loaded(const char* package, const String8& path, PxImage& image) {
    if (!AssetHelper::getInstance()->loadImageFile(package, path.c_str(), image)) return false;
    if (image.data == nullptr || image.width < 1 || image.height < 1) return false;
    // The upload reads the full width and height, so a buffer shorter than that is refused here,
    // as is a size for which no positive byte count comes back.
    const int32_t needed = PxImage_requiredSize(image.width, image.height, kPxFourccRGBA);
    return image.fourcc == kPxFourccRGBA && needed > 0 && image.size >= needed;
}

}  // namespace

ComponentFaceMakeup::ComponentFaceMakeup(const char* package, const char* name, int zOrder,
                                         const StickerInfo::Component& record)
    : IComponent(package, String8::format(kAssetFormat, name ? name : "", record.index), record, zOrder) {
    // Until a parameter text arrives, every layer uses its picture number 1 and the display level
    // is one step of kOverlaySteps.
    for (int& p : mParameters) p = 1;
    for (int m = 0; m < facemakeup::MESH_COUNT; ++m) {
        // Two floats, x and y, for each point. The length never changes afterwards, which lets
        // updateMeshes write in place without checking it.
        mMeshPositions[m].assign(
            static_cast<size_t>(facemakeup::mesh(static_cast<facemakeup::MeshId>(m)).pointCount) * 2, 0.0f);
    }
}

ComponentFaceMakeup::~ComponentFaceMakeup() {
    releaseGlObjects();
}

int ComponentFaceMakeup::initialize() {
    // A second call while initialized changes nothing; in particular it does not clear
    // mProgramFailed, so another attempt at a failed program takes release() first.
    if (mCategory != StickerInfo::CATEGORY_FACE_MAKEUP || mInitialized) return 0;
    mDisplayLevel = static_cast<float>(mParameters[PARAM_OVERLAY]) / kOverlaySteps;
    mLoaded = false;
    mProgramFailed = false;
    mInitialized = true;
    return 0;
}

int ComponentFaceMakeup::release() {
    if (!mInitialized) return 0;
    releaseGlObjects();
    // Dropping the landmarks keeps the component from drawing after a new initialize() until
    // setData brings a fresh face.
    mFacePoints.clear();
    mHaveFacePoints = false;
    mInitialized = false;
    return 0;
}

void ComponentFaceMakeup::releaseGlObjects() {
    // The GL objects are handed to mDeferred rather than deleted on the spot. The destructor takes
    // this path as well, whether or not release() ran before.
    for (sp<EglImage>& texture : mTextures) mDeferred.releaseImage(texture);
    mDeferred.releaseProgram(mProgram);
    mLoaded = false;
}

int ComponentFaceMakeup::reset() {
    // The next draw that gets as far as the skip test draws nothing. Textures, parameters and
    // points all stay.
    mSkipCount = 1;
    return 0;
}

void ComponentFaceMakeup::setData(DataType code, float a, float b, void* p) {
    if (p == nullptr) return;
    if (code == DATA_LANDMARKS) {
        const auto* face = static_cast<const FaceInfo::Face*>(p);
        // Here b carries a version: 1 and 2 mean 108 points, any other value 172. The count also
        // selects the face mesh at draw time, so it has to change together with mFacePoints.
        mFacePointCount = b == kVersion1 || b == kVersion2 ? facemakeup::kFacePoints108 : facemakeup::kFacePoints172;
        // The points are copied as x, y pairs, 216 floats for 108 points, so the caller's face is
        // needed only during this call.
        mFacePoints.assign(&face->points[0][0], &face->points[0][0] + static_cast<ptrdiff_t>(mFacePointCount) * 2);
        mHaveFacePoints = true;
        updateMeshes(facemakeup::FACE_POINT, mFacePoints.data(), mFacePointCount);
        return;
    }
    if (code != DATA_MAKEUP) return;
    if (a == kParametersPayload) {
        const char* text = static_cast<const char*>(p);
        // A text without the right marker value is dropped whole, leaving the earlier parameters
        // and pictures in force.
        if (StringHelper::parseStringI(text, kParameterMarker, kNoMarker, ',') != kParameterMarkerValue) return;
        // Every parameter is overwritten, not merged: a key the text lacks gets 0, which turns its
        // layer off, or for OVERLAY makes the display level 0.
        for (int i = 0; i < kParameterCount; ++i)
            mParameters[i] = StringHelper::parseStringI(text, kParameterKeys[i], 0, ',');
        mDisplayLevel = static_cast<float>(mParameters[PARAM_OVERLAY]) / kOverlaySteps;
        // The pictures are loaded in the next draw that passes the skip test, so several texts
        // sent between two draws cost one load, with the last values.
        mReload = true;
        return;
    }
    // Any other value of a ends up here, and p must then point to at least sizeof(mMakeupPoints)
    // bytes.
    std::memcpy(mMakeupPoints, p, sizeof(mMakeupPoints));
    mHaveMakeupPoints = true;
    updateMeshes(facemakeup::MAKEUP_POINT, mMakeupPoints, kMakeupPoints);
}

// A mesh can mix points of both sets, so each call fills in just the points of its own set and
// leaves the others as they were.
void ComponentFaceMakeup::updateMeshes(facemakeup::PointSet set, const float* points, int count) {
    for (int m = 0; m < facemakeup::MESH_COUNT; ++m) {
        const facemakeup::Mesh& mesh = facemakeup::mesh(static_cast<facemakeup::MeshId>(m));
        float* positions = mMeshPositions[m].data();
        for (int k = 0; k < mesh.pointCount; ++k) {
            const facemakeup::MeshPoint& source = mesh.points[k];
            // A point beyond the delivered count keeps its earlier position: after a change from
            // 172 to 108 landmarks, a point with index 120 stays where it last was.
            if (source.set != set || source.index >= count) continue;
            // Mesh point 5 taken from source point 12 copies floats 24 and 25 to places 10 and 11.
            const ptrdiff_t to = static_cast<ptrdiff_t>(k) * 2;
            const ptrdiff_t from = static_cast<ptrdiff_t>(source.index) * 2;
            positions[to] = points[from];
            positions[to + 1] = points[from + 1];
        }
    }
}

void ComponentFaceMakeup::loadImage() {
    mDisplayLevel = static_cast<float>(mParameters[PARAM_OVERLAY]) / kOverlaySteps;
    for (const Layer* layer : kLoadOrder) {
        const int level = mParameters[layer->level];
        PxImage image(kPxFourccRGBA);
        // A picture that does not load leaves its texture slot alone, and the remaining layers are
        // still tried.
        if (!loaded(mPackage.c_str(), layerPath(mAssetPath, layer->file, level), image)) continue;
        if (layer->secondFile == nullptr) {
            upload(mTextures[layer->texture], image, mDeferred);
            continue;
        }
        // The lips: the upper picture decides; the lower one follows when it loads too.
        PxImage second(kPxFourccRGBA);
        upload(mTextures[layer->texture], image, mDeferred);
        if (loaded(mPackage.c_str(), layerPath(mAssetPath, layer->secondFile, level), second)) {
            upload(mTextures[layer->secondTexture], second, mDeferred);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    // Set even when some pictures failed, so that missing files are not looked for in every frame.
    // New parameters or a release() and initialize() start another attempt.
    mLoaded = true;
}

bool ComponentFaceMakeup::buildProgram() {
    if (mProgram != nullptr) return true;
    // One failure is remembered, which avoids a compile attempt and a log line in every frame.
    if (mProgramFailed) return false;
    // The leading :: is needed because the member function of the same name hides the free one.
    const int built = ::buildProgram(kFaceMakeupVert, kFaceMakeupFrag,
                                     {
                                         {"u_MVPMatrix", EglProgram::INDEXER_UNIFORM, GL_FLOAT_MAT4},
                                         {"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                         {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2},
                                         {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
                                         {"u_displaylevel", EglProgram::INDEXER_UNIFORM, GL_FLOAT},
                                     },
                                     &mProgram);
    if (built != 0) {
        ALOGE("face makeup: its program cannot be built (%d); the makeup is not drawn", built);
        mProgramFailed = true;
        return false;
    }
    return true;
}

void ComponentFaceMakeup::drawMesh(const float* positions, const float* texcoords, const uint8_t* triangles,
                                   int triangleCount) {
    mProgram->bindVertexAttrib("a_position", 2, positions);
    mProgram->bindVertexAttrib("a_texcoord", 2, texcoords);
    // The count is in indices, so 10 triangles pass 30. Byte indices reach 255, enough for 172
    // face points. GL reads triangles as a memory address only while no element array buffer is
    // bound.
    glDrawElements(GL_TRIANGLES, triangleCount * 3, GL_UNSIGNED_BYTE, triangles);
}

int ComponentFaceMakeup::onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float*) {
    if (mCategory != StickerInfo::CATEGORY_FACE_MAKEUP || !mInitialized) return 0;
    mDeferred.attach(manager);
    // Runs ahead of the skip test, so the skipped draw after reset() already builds the program.
    if (!buildProgram()) return 0;
    if (mSkipCount >= 1) {
        --mSkipCount;
        return 0;
    }
    // Pictures load even before any landmarks have come, so the first face does not have to wait
    // for them. A skipped draw leaves mReload set for the next one.
    if (mReload || !mLoaded) {
        mProgram->bindProgram();
        glActiveTexture(GL_TEXTURE0 + info.mTextureUnit);
        loadImage();
        mReload = false;
    }
    if (!mHaveFacePoints) return 0;

    const int unit = info.mTextureUnit;
    mProgram->bindProgram();
    // Needed again after a load, because loadImage() leaves unit 0 active; without it the textures
    // would be bound on a unit the sampler does not read whenever unit is not 0.
    glActiveTexture(GL_TEXTURE0 + unit);
    mProgram->setUniformi("texSampler", unit);
    mProgram->setUniformf("u_displaylevel", mDisplayLevel);
    mProgram->setUniformMatrixfv("u_MVPMatrix", 4, 1, info.mProjection2D);

    // Chosen by the same count that filled mFacePoints, so the triangle indices fit the stored
    // positions.
    const facemakeup::FaceMesh& face = facemakeup::faceMesh(mFacePointCount);
    for (const Layer* layer : kDrawOrder) {
        const sp<EglImage>& first = mTextures[layer->texture];
        const sp<EglImage>& second = mTextures[layer->secondTexture];
        // For a layer with one picture both references name the same slot. The lips need both:
        // with either texture missing, neither lip is drawn.
        if (first == nullptr || second == nullptr || mParameters[layer->level] < 1) {
            ALOG(LOG_ERROR, nullptr, layer->missing, kOperation);
            continue;
        }
        if (layer->meshCount == 0) {
            first->bindTexture();
            // The face layers use the landmarks directly as vertex positions, so they need no
            // makeup points.
            drawMesh(mFacePoints.data(), face.texcoords, face.triangles, face.triangleCount);
            continue;
        }
        if (!mHaveMakeupPoints) continue;  // the meshes are not placed yet
        // Left and right meshes of a one-picture layer bind the same texture twice; for the lips
        // the second pass switches to the lower picture.
        for (int i = 0; i < layer->meshCount; ++i) {
            (i == 0 ? first : second)->bindTexture();
            const facemakeup::Mesh& mesh = facemakeup::mesh(layer->meshes[i]);
            drawMesh(mMeshPositions[layer->meshes[i]].data(), mesh.texcoords, mesh.triangles, mesh.triangleCount);
        }
    }
    mProgram->unBindVertexAttrib("a_position");
    mProgram->unBindVertexAttrib("a_texcoord");
    glActiveTexture(GL_TEXTURE0);
    return 0;
}
