#define LOG_TAG "VEXIMAGING"
#include "filter/pip/PipEffect.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <log/log.h>
#include <utils/SystemClock.h>

#include "PxImage.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"
#include "egl/ProgramBuilder.h"
#include "egl/CallerGlState.h"
#include "filter/pip/pip_background.frag.h"
#include "filter/pip/pip_inset.frag.h"
#include "filter/pip/pip_inset.vert.h"
#include "platform/Status.h"
#include "platform/device/DevicePath.h"
#include "platform/text/StringHelper.h"

namespace {

constexpr int kBaseFilterType = -42;
constexpr float kFadeStep = 0.05f;
constexpr double kHalfPi = M_PI / 2.0;

constexpr float kQuad[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
constexpr float kTexUpright[] = {0, 0, 1, 0, 0, 1, 1, 1};
constexpr float kTexPreview[] = {0, 1, 1, 1, 0, 0, 1, 0};
constexpr float kMaskCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};

// Corner indices per vertex for each orientation: 0 = (X1|A-side), 1 = (X2|other side); see tables below.
struct Corner {
    bool right;   // X2 (else X1)
    bool second;  // Y1 (else Y2)
};
// Rows: orientation -1/3, 0, 1, 2. Vertex positions as (X?, Y?).
constexpr Corner kVertexCorners[4][4] = {
    {{false, false}, {true, false}, {false, true}, {true, true}},  // -1 or 3
    {{true, false}, {true, true}, {false, false}, {false, true}},  // 0
    {{true, true}, {false, true}, {true, false}, {false, false}},  // 1
    {{false, true}, {false, false}, {true, true}, {true, false}},  // 2
};
// Texture coordinates per vertex: (uHigh: 1-A else A, vHigh: 1-B else B).
struct TexCorner {
    bool uHigh;
    bool vHigh;
};
constexpr TexCorner kTexCorners[4][4] = {
    {{true, true}, {false, true}, {true, false}, {false, false}},  // -1 or 3
    {{true, false}, {true, true}, {false, false}, {false, true}},  // 0
    {{false, false}, {true, false}, {false, true}, {true, true}},  // 1
    {{false, true}, {false, false}, {true, true}, {true, false}},  // 2
};

int tableRow(int orientation) {
    switch (orientation) {
        case -1:
        case 3:
            return 0;
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return -1;
    }
}

void cornerVertices(int orientation, float X1, float X2, float Y1, float Y2, float* out) {
    const int row = tableRow(orientation);
    for (size_t i = 0; i < 4; ++i) {
        if (row < 0) {
            out[i * 3] = out[i * 3 + 1] = 0.0f;
        } else {
            out[i * 3] = kVertexCorners[row][i].right ? X2 : X1;
            out[i * 3 + 1] = kVertexCorners[row][i].second ? Y1 : Y2;
        }
        out[i * 3 + 2] = 0.0f;
    }
}

void cornerTexCoords(int orientation, float A, float B, bool exchange, float* out) {
    const int row = tableRow(orientation);
    for (size_t i = 0; i < 4; ++i) {
        out[i * 2] = row < 0 ? 0.0f : (kTexCorners[row][i].uHigh ? 1.0f - A : A);
        out[i * 2 + 1] = row < 0 ? 0.0f : (kTexCorners[row][i].vHigh ? 1.0f - B : B);
    }
    if (exchange) {
        for (size_t pair = 0; pair < 2; ++pair) {
            std::swap(out[pair * 4], out[pair * 4 + 2]);
            std::swap(out[pair * 4 + 1], out[pair * 4 + 3]);
        }
    }
}

// Centred crop of a W x H camera picture to the inset ratio R: A horizontal, B vertical margins.
void cropMargins(double R, double W, double H, float* A, float* B) {
    *A = 0.0f;
    *B = 0.0f;
    if (!(W > 0.0) || !(H > 0.0) || !(R > 0.0) || !std::isfinite(R)) return;
    if (R > W / H) {
        *B = static_cast<float>((1.0 - W / (R * H)) * 0.5);
    } else {
        *A = static_cast<float>((1.0 - R * H / W) * 0.5);
    }
}

bool mirroredGeometry(EglProgramManager& manager) {
    return (static_cast<int>(manager.getCameraGeometryType(1)) & 2) != 0;
}

// A 1 x 1 texture of one colour: the stand-in for a missing mask.
int solidImage(const uint8_t rgba[4], android::sp<EglImage>* out) {
    android::sp<EglImage> image = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, 1, 1, kPxFourccRGBA, GL_CLAMP_TO_EDGE,
                                                   GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    if (image == nullptr || image->initialize() != kOk) return kErrorNoResources;
    image->setImageData(rgba, 0);
    *out = image;
    return kOk;
}

}  // namespace

PipEffect::PipEffect() = default;

PipEffect::~PipEffect() {
    if (mBackground != nullptr) mBackground->release();
    if (mInset != nullptr) mInset->release();
    if (mRearMask != nullptr) mRearMask->release();
    if (mFrontMask != nullptr) mFrontMask->release();
}

void PipEffect::keepManager(EglProgramManager& manager) {
    mManager = &manager;
}

int PipEffect::getFilterType() const {
    return kBaseFilterType;
}

const char* PipEffect::loadBackCameraFragmentCode() {
    return kPipBackgroundFrag;
}
const char* PipEffect::loadFrontCameraFragmentCode() {
    return kPipInsetFrag;
}
const char* PipEffect::loadFrontCameraVertexCode() {
    return kPipInsetVert;
}

void PipEffect::setAspectRatio(float ratio) {
    mAspectRatio = ratio;
}

unsigned int PipEffect::getRearMaskTextureId() {
    return mRearMask != nullptr ? mRearMask->getTextureID() : 0;
}
unsigned int PipEffect::getFrontMaskTextureId() {
    return mFrontMask != nullptr ? mFrontMask->getTextureID() : 0;
}

void PipEffect::setEnableRotation(bool enable) {
    mRotationEnabled = enable;
}

void PipEffect::setMaskImagePaths(const char* front, const char* rear) {
    mFrontMaskPath = android::String8(front != nullptr ? front : "");
    mRearMaskPath = android::String8(rear != nullptr ? rear : "");
}

int PipEffect::updateLayerOrder(int order) {
    mRearOnBottom = order == 0;
    ALOGD(order == 0 ? "Rear Goes Bottom" : "Rear Goes Top");
    return 0;
}

int PipEffect::updateVisibleForRecording(int visible) {
    mIsVisibleForRecording = visible != 0;
    ALOGD(visible == 0 ? "mIsVisibleForRecording = false" : "mIsVisibleForRecording = true");
    return 0;
}

int PipEffect::updateReadyEffectRecording(int) {
    mBlendFactor = 1.0f;
    return 0;
}

void PipEffect::surfaceSize(int* width, int* height, bool camera) const {
    *width = mSurfaceWidth;
    *height = mSurfaceHeight;
    if (mDrawing == nullptr) return;
    if (*width == 0) *width = camera ? mDrawing->getCameraWidth(0) : mDrawing->getPreviewWidth();
    if (*height == 0) *height = camera ? mDrawing->getCameraHeight(0) : mDrawing->getPreviewHeight();
}

int PipEffect::updateFrontCamCoords(int x1, int y1, int x2, int y2, int surfaceWidth, int surfaceHeight, bool flip) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (x2 == x1) return 0;
    mX1 = x1;
    mX2 = x2;
    mY1 = y1;
    mY2 = y2;
    if (surfaceWidth != 0) mSurfaceWidth = surfaceWidth;
    if (surfaceHeight != 0) mSurfaceHeight = surfaceHeight;
    // Caller values: the differences are taken in 64 bits, where they cannot overflow.
    const int64_t width = static_cast<int64_t>(x2) - x1;
    const int64_t height = static_cast<int64_t>(y2) - y1;
    if (height != 0) setAspectRatio(static_cast<float>(width) / static_cast<float>(std::llabs(height)));
    if (mDrawing == nullptr) return 0;
    setFrontCameraTexVertices();
    int W = 0;
    int H = 0;
    surfaceSize(&W, &H, false);
    if (W < 1 || H < 1) {
        cornerVertices(-2, 0, 0, 0, 0, mVertices);
        return 0;
    }
    const float X1 = 2.0f * x1 / W - 1.0f;
    const float X2 = 2.0f * x2 / W - 1.0f;
    float Y1 = 1.0f - 2.0f * y1 / H;
    float Y2 = 1.0f - 2.0f * y2 / H;
    if (flip) {
        Y1 = -Y1;
        Y2 = -Y2;
    }
    cornerVertices(mCurrentOrientation, X1, X2, Y1, Y2, mVertices);
    return 0;
}

void PipEffect::setFrontCameraTexVertices() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (mX1 == mX2 || mDrawing == nullptr) return;
    int W = 0;
    int H = 0;
    surfaceSize(&W, &H, true);
    float A = 0.0f;
    float B = 0.0f;
    cropMargins(mAspectRatio, W, H, &A, &B);
    cornerTexCoords(mCurrentOrientation, A, B, mirroredGeometry(*mDrawing), mTexCoords);
}

float PipEffect::getCurrentOrientationAngle(int dest) {
    const int64_t now = android::elapsedRealtimeNano() / 1000;
    if (mTurnStartUs == 0) mTurnStartUs = now;
    const double elapsed = static_cast<double>(now - mTurnStartUs);
    const double duration = static_cast<double>(mRotationDurationMs) * 1000.0;
    if (!mRotating || mCurrentOrientation == dest) {
        mRotating = false;
        mCurrentOrientation = dest;
        return 0.0f;
    }
    const bool down = dest == (mCurrentOrientation + 1) % 4;
    ALOGD("PipEffect dest: %d current: %d down: %s", dest, mCurrentOrientation, down ? "true" : "false");
    const double full = down ? -kHalfPi : kHalfPi;
    double angle = full;
    if (elapsed < duration) {
        angle = full * std::sin((elapsed / duration) * kHalfPi);
    } else {
        mRotating = false;
        mCurrentOrientation = dest;
    }
    ALOGD("PipEffect rotation: %f at time %f / %f", angle, elapsed, duration);
    return static_cast<float>(angle);
}

float PipEffect::rotateFrontCamCoords(int dest) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mRotationEnabled || mDrawing == nullptr) return 0.0f;
    ALOGD("ZOV EGL: ROTATE COORDS");
    int W = 0;
    int H = 0;
    surfaceSize(&W, &H, false);
    const int cameraWidth = mDrawing->getCameraWidth(0);
    const int cameraHeight = mDrawing->getCameraHeight(0);
    if (W < 1 || H < 1 || cameraWidth < 1 || cameraHeight < 1 || !hasRectangle()) {
        // Nothing to turn; the turn still ends on time.
        getCurrentOrientationAngle(dest);
        return 0.0f;
    }
    float A = 0.0f;
    float B = 0.0f;
    cropMargins(mAspectRatio, W, H, &A, &B);
    const float X1 = 2.0f * mX1 / W - 1.0f;
    const float X2 = 2.0f * mX2 / W - 1.0f;
    const float Y1 = 1.0f - 2.0f * mY1 / H;
    const float Y2 = 1.0f - 2.0f * mY2 / H;
    float vertices[12];
    float tex[8];
    cornerVertices(mCurrentOrientation, X1, X2, Y1, Y2, vertices);
    cornerTexCoords(mCurrentOrientation, A, B, true, tex);
    const float cx = (X1 + X2) * 0.5f;
    const float cy = (Y1 + Y2) * 0.5f;
    const float k = static_cast<float>(cameraHeight) / static_cast<float>(cameraWidth);
    const float t = getCurrentOrientationAngle(dest);
    const float c = std::cos(t);
    const float s = std::sin(t);
    for (size_t i = 0; i < 4; ++i) {
        const float x = vertices[i * 3] - cx;
        const float y = vertices[i * 3 + 1] - cy;
        mVertices[i * 3] = cx + x * c + k * y * s;
        mVertices[i * 3 + 1] = cy + y * c - x * s / k;
        mVertices[i * 3 + 2] = 0.0f;
        const float u = tex[i * 2] - 0.5f;
        const float v = tex[i * 2 + 1] - 0.5f;
        mTexCoords[i * 2] = 0.5f + u * c - k * v * s;
        mTexCoords[i * 2 + 1] = 0.5f + u * s / k + v * c;
    }
    return 0.0f;
}

int PipEffect::loadFrontMaskImage(PxImage& image) {
    image.fourcc = kPxFourccRGBA;
    return PxImage_loadFromFile(&image, DevicePath::resolve(mFrontMaskPath.c_str()).c_str());
}

int PipEffect::loadRearMaskImage(PxImage& image) {
    image.fourcc = kPxFourccRGBA;
    return PxImage_loadFromFile(&image, DevicePath::resolve(mRearMaskPath.c_str()).c_str());
}

int PipEffect::loadMask(bool front, android::sp<EglImage>* out) {
    PxImage image(kPxFourccRGBA);
    if (front) {
        loadFrontMaskImage(image);
    } else {
        loadRearMaskImage(image);
    }
    android::sp<EglImage> made;
    int result = kOk;
    if (image.data != nullptr && image.width > 0 && image.height > 0 && image.fourcc == kPxFourccRGBA) {
        made = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, image.width, image.height, kPxFourccRGBA,
                                GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
        if (made == nullptr) {
            result = kErrorGL;
        } else if (made->initialize() != kOk) {
            made = nullptr;
            result = kErrorNoResources;
        } else {
            made->setImageData(image, 0);
        }
    } else if (*out == nullptr) {
        // Missing file: an opaque shape, an empty overlay.
        static constexpr uint8_t kOpaque[4] = {255, 255, 255, 255};
        static constexpr uint8_t kClear[4] = {0, 0, 0, 0};
        result = solidImage(front ? kClear : kOpaque, &made);
    }
    PxImage_deallocate(&image);
    if (made != nullptr) {
        if (*out != nullptr) (*out)->release();
        *out = made;
    }
    return result;
}

int PipEffect::loadPartialShader(EglProgramManager& manager) {
    mManager = &manager;
    if (manager.getPreviewWidth() < 1 || manager.getPreviewHeight() < 1) {
        ALOGE("EGL: width/height invalid");
        return kErrorInvalidPreviewSize;
    }
    manager.setUsePrimaryProgram(false);
    if (mBackground != nullptr) mBackground->release();
    if (mInset != nullptr) mInset->release();
    mBackground = nullptr;
    mInset = nullptr;

    int result = buildProgram(loadBackCameraFragmentCode(),
                              {{"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                               {"a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                               {"texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES},
                               {"mirror_mode", EglProgram::INDEXER_UNIFORM, GL_FLOAT}},
                              &mBackground);
    if (result != kOk) return result;

    android::sp<EglProgram> inset = EglProgram::create(0);
    if (inset == nullptr || inset->initialize(false) != kOk) {
        if (inset != nullptr) inset->release();
        return kErrorNoResources;
    }
    const GLuint vertex = inset->loadShader(GL_VERTEX_SHADER, loadFrontCameraVertexCode());
    if (vertex == 0) {
        inset->release();
        return kErrorGL;
    }
    result = inset->bindVertexShader(vertex, false);
    if (result != 0) {
        inset->release();
        return result;
    }
    const GLuint fragment = inset->loadShader(GL_FRAGMENT_SHADER, loadFrontCameraFragmentCode());
    if (fragment == 0) {
        inset->release();
        return kErrorGL;
    }
    result = inset->bindFragmentShader(fragment, true);
    if (result != 0) {
        inset->release();
        return result;
    }
    inset->addNameIndexer("a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4);
    inset->addNameIndexer("a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4);
    inset->addNameIndexer("a_maskcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4);
    inset->addNameIndexer("rearMaskSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D);
    inset->addNameIndexer("frontMaskSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D);
    inset->addNameIndexer("texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES);
    inset->addNameIndexer("mirror_mode", EglProgram::INDEXER_UNIFORM, GL_FLOAT);
    inset->addNameIndexer("blendFactor", EglProgram::INDEXER_UNIFORM, GL_FLOAT);
    inset->addNameIndexer("aspect_ratio", EglProgram::INDEXER_UNIFORM, GL_FLOAT);
    mInset = inset;

    result = loadMask(true, &mFrontMask);
    if (result != kOk) return result;
    result = loadMask(false, &mRearMask);
    if (result != kOk) return result;

    std::lock_guard<std::recursive_mutex> lock(mLock);
    mDrawing = &manager;
    mBlendFactor = 0.0f;
    updateFrontCamCoords(mX1, mY1, mX2, mY2, mSurfaceWidth, mSurfaceHeight, false);
    setFrontCameraTexVertices();
    mDrawing = nullptr;
    return kOk;
}

int PipEffect::onDrawFrame(EglProgramManager& manager) {
    const CallerGlState caller;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mManager = &manager;
    if (mFrameCount < kFrameCountLimit) ++mFrameCount;
    if (mBackground == nullptr || mInset == nullptr) return kOk;
    mDrawing = &manager;
    const bool preview = manager.getDrawType() == EglProgramManager::DRAW_TYPE_PREVIEW;

    mBackground->bindProgram();
    mBackground->setUniformi("texSampler", mRearOnBottom ? 0 : 1);
    mBackground->setUniformf("mirror_mode", mRearOnBottom ? 0.0f : 1.0f);
    mBackground->bindVertexAttrib("a_position", 3, kQuad);
    mBackground->bindVertexAttrib("a_texcoord", 2, preview ? kTexPreview : kTexUpright);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    mBackground->unBindVertexAttrib("a_position");
    mBackground->unBindVertexAttrib("a_texcoord");

    double blend = mBlendFactor;
    if (mStartupFade && blend < 1.0) {
        blend += kFadeStep;
    } else {
        mStartupFade = false;
        if (mIsVisibleForRecording) {
            if (blend < 1.0) blend += kFadeStep;
        } else if (blend > 0.0) {
            blend -= kFadeStep;
        }
    }
    mBlendFactor = static_cast<float>(std::min(1.0, std::max(0.0, blend)));

    if (!preview) {
        mBlendFactor = 1.0f;
        updateFrontCamCoords(mX1, mY1, mX2, mY2, mSurfaceWidth, mSurfaceHeight, true);
    } else if (mRotating && mRotationEnabled) {
        rotateFrontCamCoords(mTargetOrientation);
    } else {
        updateFrontCamCoords(mX1, mY1, mX2, mY2, mSurfaceWidth, mSurfaceHeight, false);
        if (mCurrentOrientation == -1 && mFrameCount == kFirstTurnFrame) mFirstTurnPending = true;
    }

    if (hasRectangle()) {
        mInset->bindProgram();
        manager.resetAvailableTextures();
        if (mRearMask != nullptr) bindSampler(manager, *mInset, "rearMaskSampler", *mRearMask);
        if (mFrontMask != nullptr) bindSampler(manager, *mInset, "frontMaskSampler", *mFrontMask);
        mInset->setUniformi("texSampler", mRearOnBottom ? 1 : 0);
        mInset->setUniformf("mirror_mode", mRearOnBottom ? 1.0f : 0.0f);
        mInset->setUniformf("blendFactor", mBlendFactor);
        const int cameraWidth = manager.getCameraWidth(1);
        mInset->setUniformf(
            "aspect_ratio",
            cameraWidth > 0 ? static_cast<float>(manager.getCameraHeight(1)) / static_cast<float>(cameraWidth) : 1.0f);
        mInset->bindVertexAttrib("a_position", 3, mVertices);
        mInset->bindVertexAttrib("a_texcoord", 2, mTexCoords);
        mInset->bindVertexAttrib("a_maskcoord", 2, kMaskCoords);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisable(GL_BLEND);
        mInset->unBindVertexAttrib("a_position");
        mInset->unBindVertexAttrib("a_texcoord");
        mInset->unBindVertexAttrib("a_maskcoord");
    }
    mDrawing = nullptr;
    return kOk;
}

int PipEffect::releaseGL(EglProgramManager& manager) {
    manager.releaseEglProgram(mBackground);
    manager.releaseEglProgram(mInset);
    manager.releaseEglImage(mRearMask);
    manager.releaseEglImage(mFrontMask);
    mBackground = nullptr;
    mInset = nullptr;
    mRearMask = nullptr;
    mFrontMask = nullptr;
    return kOk;
}

int PipEffect::setOption(const char* key, const char* value) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (key == nullptr || value == nullptr || std::strcmp(key, "coordinates") != 0) return 0;
    const int x1 = StringHelper::parseStringI(value, "x1", -1, ',');
    const int y1 = StringHelper::parseStringI(value, "y1", -1, ',');
    const int x2 = StringHelper::parseStringI(value, "x2", -1, ',');
    const int y2 = StringHelper::parseStringI(value, "y2", -1, ',');
    if (x1 == -1 || y1 == -1 || x2 == -1 || y2 == -1) return 0;
    const int surfaceWidth = StringHelper::parseStringI(value, "surfaceWidth", 0, ',');
    const int surfaceHeight = StringHelper::parseStringI(value, "surfaceHeight", 0, ',');
    updateFrontCamCoords(x1, y1, x2, y2, surfaceWidth, surfaceHeight, false);
    return 1;
}

int PipEffect::setOption(const char* key, int value) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (key == nullptr) return 0;
    if (std::strcmp(key, "layerorder") == 0) {
        updateLayerOrder(value);
    } else if (std::strcmp(key, "readyeffectrecording") == 0) {
        updateReadyEffectRecording(value);
    } else if (std::strcmp(key, "visibleforrecording") == 0) {
        updateVisibleForRecording(value);
    } else if (std::strcmp(key, "rotationduration") == 0) {
        mRotationDurationMs = value;
    } else if (std::strcmp(key, "orientation") == 0) {
        // Only the four orientations 0-3 exist; anything else would collapse the inset.
        if (value < 0 || value > 3 || !mRotationEnabled) return 1;
        if (value >= 0 && value <= 2 && mCurrentOrientation == -1 && mFirstTurnPending) {
            mFirstTurnPending = false;
            mRotating = true;
            mTurnStartUs = 0;
            mCurrentOrientation = 3;
            mTargetOrientation = value;
            rotateFrontCamCoords(value);
        } else if (mCurrentOrientation == -1) {
            mCurrentOrientation = value;
            mFirstTurnPending = false;
        } else {
            if (mRotating) mCurrentOrientation = mTargetOrientation;
            if (mCurrentOrientation != value) {
                mTurnStartUs = 0;
                mRotating = true;
                mTargetOrientation = value;
                rotateFrontCamCoords(value);
            }
        }
    } else {
        return 0;
    }
    return 1;
}

void PipEffect::vexImagingSetCallback(void (*callback)(const char*, void*), void* user) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mCallback = callback;
    mCallbackUser = user;
}
