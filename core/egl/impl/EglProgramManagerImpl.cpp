// Draws the camera picture as one quad over the viewport, through a primary program whose fragment
// stage comes from the current filter or from a default shader. setFilter only marks a switch as
// pending; the next onDrawFrame loads the shader, registers the names and draws. A filter that
// fails to load gives way to the default shader, and one that fails while drawing is dropped. GL
// objects handed back go to a collector whose release() runs at the start of each draw. initialize
// comes first, with a GL context current, because it reads the texture unit limit and prepares the
// program.
#define LOG_TAG "VEXIMAGING"
#define ATRACE_TAG ATRACE_TAG_CAMERA
#include "egl/impl/EglProgramManagerImpl.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <GLES2/gl2ext.h>
#include <log/log.h>
#include <utils/Trace.h>

#include "egl/TextureWindow.h"
#include "egl/CallerGlState.h"
#include "egl/impl/default_2d.frag.h"
#include "egl/impl/default_external.frag.h"
#include "egl/impl/template_one_camera.glsl.h"
#include "egl/impl/template_two_cameras.glsl.h"
#include "filter/VexFilter.h"
#include "platform/Status.h"

namespace {

// Corners in clip space, in strip order: bottom left, bottom right, top left, top right. The
// texture tables below list their pairs in the same order.
constexpr float kQuad[] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f};
constexpr int kQuadComponents = 3;
constexpr int kTexcoordComponents = 2;
constexpr int kQuadVertices = 4;

// Texture coordinates per vertex of the quad, by GeometryType.
constexpr float kGeometryTables[4][8] = {
    {0, 1, 1, 1, 0, 0, 1, 0},  // GEOMETRY_TYPE_FLIP
    {0, 0, 1, 0, 0, 1, 1, 1},  // GEOMETRY_TYPE_NORMAL
    {1, 1, 0, 1, 1, 0, 0, 0},  // GEOMETRY_TYPE_ROTATE_180
    {1, 0, 0, 0, 1, 1, 0, 1},  // GEOMETRY_TYPE_MIRROR
};

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Guards the row index into tables of four rows, since a cast can give an enum a value outside its
// list. It relies on FLIP being the lowest type and MIRROR the highest.
bool isKnownGeometry(int type) {
    return type >= EglProgramManager::GEOMETRY_TYPE_FLIP && type <= EglProgramManager::GEOMETRY_TYPE_MIRROR;
}

}  // namespace

android::sp<EglProgramManager> EglProgramManager::create(int previewSurfaceType) {
    return new EglProgramManagerImpl(previewSurfaceType);
}

const float* EglProgramManager::getQuadVertices() {
    return kQuad;
}

const float* EglProgramManager::getGeometryTable(GeometryType type) {
    return kGeometryTables[isKnownGeometry(type) ? type : GEOMETRY_TYPE_FLIP];
}

void EglProgramManager::beginDraw(const android::sp<EglProgram>& program) {
    if (program == nullptr) return;
    // glUniform calls act on the program in use, so the bind comes before the sampler is set. The
    // sampler takes the index of a texture unit, not a texture name.
    program->bindProgram();
    glActiveTexture(GL_TEXTURE0);
    program->setUniformi("texSampler", TEXTURE_UNIT_CAMERA);
}

// Uses the plain table of camera 0: unlike in cameraTexcoords, neither clipping nor the crop in
// the preview transform applies. The program has to be in use already, which is beginDraw's part.
void EglProgramManager::endDraw(const android::sp<EglProgram>& program, EglProgramManager& manager) {
    if (program == nullptr) return;
    program->bindVertexAttrib("a_position", kQuadComponents, kQuad);
    program->bindVertexAttrib("a_texcoord", kTexcoordComponents, getGeometryTable(manager.getCameraGeometryType(0)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, kQuadVertices);
    program->unBindVertexAttrib("a_position");
    program->unBindVertexAttrib("a_texcoord");
}

EglProgramManagerImpl::EglProgramManagerImpl(int previewSurfaceType)
    : mGarbageCollector(new EglGarbageCollector()),
      mPrimaryProgram(EglProgram::create(previewSurfaceType)),
      mPreviewSurfaceType(previewSurfaceType) {
    std::memcpy(mPreviewTransform, kIdentity, sizeof(mPreviewTransform));
    initClippingCoordinate();
}

EglProgramManagerImpl::~EglProgramManagerImpl() {
    std::lock_guard<std::mutex> lock(mLock);
    // The filter goes first, while the collector still exists, so that what it hands back through
    // releaseTexture and the like is covered by the release() that follows.
    if (mFilter != nullptr) mFilter->releaseGL(*this);
    mFilter = nullptr;
    if (mGarbageCollector != nullptr) mGarbageCollector->release();
    mGarbageCollector = nullptr;
    mPrimaryProgram = nullptr;
}

int EglProgramManagerImpl::initialize(int cameraMode, bool texture2DInput) {
    std::lock_guard<std::mutex> lock(mLock);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &mTextureLimit);
    resetAvailableTextures();
    mTexture2DInput = texture2DInput;
    if (texture2DInput) {
        mFilter = nullptr;
        mCameraMode = CAMERA_MODE_SINGLE;
    } else {
        mCameraMode = cameraMode;
    }
    if (mPrimaryProgram == nullptr || mPrimaryProgram->initialize(true) != kOk) return kErrorNoResources;
    mSwitchPending = true;
    mIndexerReady = false;
    return loadEffectShader();
}

void EglProgramManagerImpl::release() {
    std::lock_guard<std::mutex> lock(mLock);
    if (mPrimaryProgram != nullptr) mPrimaryProgram->release();
    mPrimaryProgram = nullptr;
    mIndexerReady = false;
}

// A missing second size is filled from the first, each side by itself. For a single 4000x3000
// picture takePicture passes 4000, 3000, 0, 0, and the second camera then reports 4000x3000 too. A
// bad first size changes nothing.
int EglProgramManagerImpl::setCameraGeometry(int width, int height, int width2, int height2) {
    std::lock_guard<std::mutex> lock(mLock);
    if (width < 1 || height < 1) return kErrorInvalidSize;
    mCameraWidth = width;
    mCameraHeight = height;
    mCameraWidth2 = width2 < 1 ? width : width2;
    mCameraHeight2 = height2 < 1 ? height : height2;
    return kOk;
}

int EglProgramManagerImpl::setPreviewGeometry(int width, int height, DrawType type) {
    std::lock_guard<std::mutex> lock(mLock);
    if (width < 1 || height < 1) return kErrorInvalidSize;
    mPreviewWidth = width;
    mPreviewHeight = height;
    mDrawType = type;
    return kOk;
}

// Ignored with 2D texture input, which has its own default shader. Otherwise the old filter lets
// go of its GL objects now, while the new shader waits for the next draw. Setting the same filter
// again releases and reloads it.
void EglProgramManagerImpl::setFilter(VexFilter* filter) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mTexture2DInput) return;
    mSwitchPending = true;
    if (mFilter != nullptr) mFilter->releaseGL(*this);
    mFilter = filter;
    mFilterLoadFailed = false;
}

void EglProgramManagerImpl::setCameraGeometryType(GeometryType type, int camera) {
    std::lock_guard<std::mutex> lock(mLock);
    mGeometryTypes[camera == 0 ? 0 : 1] = type;
}

GLuint EglProgramManagerImpl::getProgramID() const {
    return mPrimaryProgram != nullptr ? mPrimaryProgram->getProgramID() : 0;
}

int EglProgramManagerImpl::getCameraWidth(int camera) const {
    if (camera == 0) return mCameraWidth;
    return mCameraWidth2 >= 1 ? mCameraWidth2 : mCameraWidth;
}

int EglProgramManagerImpl::getCameraHeight(int camera) const {
    if (camera == 0) return mCameraHeight;
    return mCameraHeight2 >= 1 ? mCameraHeight2 : mCameraHeight;
}

// Raw source is compiled as it stands; other source is inserted into a template chosen by the
// number of cameras, so the camera mode has to be set before.
GLuint EglProgramManagerImpl::loadFragmentShader(const char* source, bool raw) {
    if (source == nullptr || mPrimaryProgram == nullptr) return 0;
    if (raw) return mPrimaryProgram->loadShader(GL_FRAGMENT_SHADER, source);
    const char* templ = getNumberOfCameras() == 2 ? kTemplateTwoCamerasGlsl : kTemplateOneCameraGlsl;
    // The first pass only measures, the second writes. The template is the format string, so a
    // literal percent sign in it must be doubled, while the inserted source may hold any. A length
    // of 500 needs 501 characters for the terminator, which resize then cuts off.
    const int length = std::snprintf(nullptr, 0, templ, source);
    if (length < 0) return static_cast<GLuint>(kErrorNoResources);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), templ, source);
    text.resize(static_cast<size_t>(length));
    return mPrimaryProgram->loadShader(GL_FRAGMENT_SHADER, text.c_str());
}

int EglProgramManagerImpl::bindFragmentShader(GLuint shader) {
    if (mPrimaryProgram == nullptr) return kErrorGL;
    return mPrimaryProgram->bindFragmentShader(shader, true);
}

// Hands out units upwards. A reset sets the count to 1, so the first caller gets 2; with a limit
// of 32 the last unit given is 31 and the next call fails.
int EglProgramManagerImpl::getNextAvailableTexture() {
    if (mNextTexture + 1 >= mTextureLimit) {
        ALOGE("EGL Error: Running out of available textures! Please check the filter code!");
        return kErrorNoResources;
    }
    mNextTexture += 1;
    // A unit taken outside a draw, as while a filter loads, raises the mark that onDrawFrame
    // rewinds to. If loading took 2 and 3, each frame hands out from 4 again instead of creeping
    // toward the limit.
    if (!mDrawing) mReservedTexture = mNextTexture;
    return mNextTexture;
}

void EglProgramManagerImpl::resetAvailableTextures() {
    mNextTexture = 1;
    mReservedTexture = 1;
}

void EglProgramManagerImpl::setPreviewTransformMatrix(float* matrix) {
    if (matrix != nullptr) std::memcpy(mPreviewTransform, matrix, sizeof(mPreviewTransform));
}

void EglProgramManagerImpl::getPreviewTransformMatrix(float* out) {
    if (out != nullptr) std::memcpy(out, mPreviewTransform, sizeof(mPreviewTransform));
}

void EglProgramManagerImpl::initClippingCoordinate() {
    std::memcpy(mClipTables, kGeometryTables, sizeof(mClipTables));
}

// Only the preview and recording sizes shape the tables; the first four arguments are just logged.
// The result shows in draws with one camera while clipping is enabled.
int EglProgramManagerImpl::setClippingCoordinate(float ratio, int rotate, int direction, int frame, int recordingWidth,
                                                 int recordingHeight) {
    ALOGD("%s : ratio : %f, rotate : %d, direction : %d, frame : %d, recordingWidth : %d, recordingHeight : %d",
          "setClippingCoordinate", ratio, rotate, direction, frame, recordingWidth, recordingHeight);
    if (mPreviewWidth < 1 || mPreviewHeight < 1 || recordingWidth < 1 || recordingHeight < 1) {
        return kErrorInvalidSize;
    }
    // The share of the preview's height that the recording's shape covers at full width. A
    // 1440x1080 preview recorded at 1920x1080 gives 0.75, so y runs from 0.125 to 0.875. Doubles
    // keep the products from overflowing an int.
    const double band =
        static_cast<double>(mPreviewWidth) * recordingHeight / (static_cast<double>(mPreviewHeight) * recordingWidth);
    // A recording narrower in shape than the preview gives more than 1 and is capped to the full
    // height; the width is not cut.
    const float h = band < 1.0 ? static_cast<float>(band) : 1.0f;
    const float y0 = 0.5f - h * 0.5f;
    const float y1 = y0 + h;
    const float normal[kTableFloats] = {0, y0, 1, y0, 0, y1, 1, y1};
    const float mirror[kTableFloats] = {1, y0, 0, y0, 1, y1, 0, y1};
    // The FLIP and ROTATE_180 rows keep what initClippingCoordinate put there.
    std::memcpy(mClipTables[GEOMETRY_TYPE_NORMAL], normal, sizeof(normal));
    std::memcpy(mClipTables[GEOMETRY_TYPE_MIRROR], mirror, sizeof(mirror));
    return kOk;
}

// Like the other hand-back calls it takes no lock, so a filter can use it inside releaseGL or
// onDrawFrame, where mLock is already held.
void EglProgramManagerImpl::releaseTexture(GLuint texture) {
    if (mGarbageCollector != nullptr) mGarbageCollector->putTexture(texture);
}

void EglProgramManagerImpl::releaseEglImage(const android::sp<EglImage>& image) {
    if (mGarbageCollector != nullptr) mGarbageCollector->putEglImage(image);
}

void EglProgramManagerImpl::releaseEglProgram(const android::sp<EglProgram>& program) {
    if (mGarbageCollector != nullptr) mGarbageCollector->putEglProgram(program);
}

void EglProgramManagerImpl::releaseEglBuffer(const android::sp<EglBuffer>& buffer) {
    if (mGarbageCollector != nullptr) mGarbageCollector->putEglBuffer(buffer);
}

int EglProgramManagerImpl::loadEffectShader() {
    ALOGD("loadEffectShader()");
    ATRACE_NAME("VX-loadEffectShader");
    if (!mSwitchPending) return kOk;
    if (mPrimaryProgram == nullptr) return kErrorGL;
    // OpenGL ES allows one fragment shader per program, so the old one comes off before another is
    // attached.
    mPrimaryProgram->unBindFragmentShader();

    bool loaded = false;
    mFilterLoadFailed = false;
    if (!mTexture2DInput && mFilter != nullptr) {
        ALOGD("Loading effect fragment shader... mCameraMode = %d, getfilterType = %d", mCameraMode,
              mFilter->getFilterType());
        if (mFilter->loadPartialShader(*this) == kOk) {
            ALOGD("Created and linked effect shader");
            loaded = true;
        } else {
            ALOGE("GL Error: failed to load effect shader. Loading default.");
            mFilterLoadFailed = true;
            // The filter may have left names or a half-linked shader behind.
            mPrimaryProgram->unBindFragmentShader();
        }
    }
    if (!loaded) {
        ALOGD("Loading default fragment shader.");
        // A filter may have switched this off to draw by itself; the default shader needs the
        // primary program back.
        mUsePrimaryProgram = true;
        const GLuint shader = loadFragmentShader(mTexture2DInput ? kDefault2dFrag : kDefaultExternalFrag, true);
        if (shader == 0) {
            ALOGE("Failed to load default fragment shader!!!");
            return kErrorGL;
        }
        ALOGD("Created and linked default shader as #%d", shader);
        const int result = mPrimaryProgram->bindFragmentShader(shader, true);
        if (result != kOk) {
            ALOGE("Could not link the default GL program. This is really bad. Screen will go black!");
            // With no default shader to fall back to, the program is dropped and later draws
            // return kErrorGL.
            if (mPrimaryProgram != nullptr) mPrimaryProgram->release();
            mPrimaryProgram = nullptr;
            mIndexerReady = false;
            return result;
        }
    }
    mSwitchPending = false;
    if (mUsePrimaryProgram) {
        const int result = initShaderIndexer();
        if (result != kOk) {
            ALOGD("initShaderIndexer failed: programId = %d", getProgramID());
            return result;
        }
    }
    ALOGD("Successfully linked the GL program: #%d", getProgramID());
    return kOk;
}

int EglProgramManagerImpl::initShaderIndexer() {
    if (mPrimaryProgram == nullptr) return kErrorGL;
    mPrimaryProgram->bindProgram();
    mPrimaryProgram->addNameIndexer("a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4);
    mPrimaryProgram->addNameIndexer("a_texcoord", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC2);
    mPrimaryProgram->addNameIndexer("texSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES);
    mPrimaryProgram->setUniformi("texSampler", TEXTURE_UNIT_CAMERA);
    if (getNumberOfCameras() == 2) {
        mPrimaryProgram->addNameIndexer("texSampler2", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_EXTERNAL_OES);
        mPrimaryProgram->setUniformi("texSampler2", TEXTURE_UNIT_CAMERA2);
    }
    mIndexerReady = true;
    return kOk;
}

const float* EglProgramManagerImpl::cameraTexcoords() {
    // Both cameras share these coordinates, so neither one's crop applies.
    if (getNumberOfCameras() == 2) {
        // The tables differ in vertical direction: the bottom left corner reads (0, 1) under FLIP
        // and (0, 0) under NORMAL. The types from setCameraGeometryType are not consulted here.
        return kGeometryTables[mDrawType != DRAW_TYPE_PREVIEW ? GEOMETRY_TYPE_NORMAL : GEOMETRY_TYPE_FLIP];
    }
    const int type = mGeometryTypes[0];
    const float* table = !isKnownGeometry(type) ? kGeometryTables[GEOMETRY_TYPE_FLIP]
                         : mClipping            ? mClipTables[type]
                                                : kGeometryTables[type];
    // The camera is sampled through the crop its transform holds (a padded buffer's picture).
    TextureWindow::of(mPreviewTransform).map(table, mCameraTexcoords, kQuadVertices);
    // GL reads client arrays at glDrawArrays, after this method has returned, so the result lives
    // in a member and not on the stack.
    return mCameraTexcoords;
}

int EglProgramManagerImpl::dropFailedFilter(int code) {
    ALOGE("The filter returned %d from onDrawFrame!", code);
    VexFilter* failed = mFilter;
    // Cleared before the reload, so that loadEffectShader finds no filter and takes the default
    // shader.
    mFilter = nullptr;
    mFilterLoadFailed = false;
    failed->releaseGL(*this);
    if (mPrimaryProgram == nullptr) return code;
    mPrimaryProgram->release();
    mIndexerReady = false;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &mTextureLimit);
    resetAvailableTextures();
    mTexture2DInput = false;
    if (mPrimaryProgram->initialize(true) != kOk) return code;
    mSwitchPending = true;
    mIndexerReady = false;
    // The result is not passed on: the caller gets the filter's code either way, and the default
    // shader shows from the next frame.
    loadEffectShader();
    return code;
}

int EglProgramManagerImpl::onDrawFrame() {
    std::lock_guard<std::mutex> lock(mLock);
    // The caller's bindings, viewport, unit and program come back when the draw ends; the quad is read
    // from client memory with no buffer bound.
    const CallerGlState caller;
    if (mGarbageCollector != nullptr) mGarbageCollector->release();
    if (mSwitchPending) {
        ALOGD("Switching to new Effect Filter...");
        mIndexerReady = false;
        const int result = loadEffectShader();
        // Cleared on failure too, so a shader that cannot load is not compiled again on every
        // frame.
        mSwitchPending = false;
        if (result != kOk) return result;
    }
    glViewport(0, 0, mPreviewWidth, mPreviewHeight);

    // Without a primary program nothing can be drawn through it.
    const bool primary = mUsePrimaryProgram && mPrimaryProgram != nullptr;
    if (mUsePrimaryProgram && mPrimaryProgram == nullptr) return kErrorGL;
    int result = kOk;
    if (primary) {
        mPrimaryProgram->bindProgram();
        if (!mIndexerReady) result = initShaderIndexer();
        mPrimaryProgram->bindVertexAttrib("a_position", kQuadComponents, kQuad);
        mPrimaryProgram->bindVertexAttrib("a_texcoord", kTexcoordComponents, cameraTexcoords());
        // Every sampler of the program is set on every draw.
        mPrimaryProgram->setUniformi("texSampler", TEXTURE_UNIT_CAMERA);
        mPrimaryProgram->setUniformi("texSampler2", TEXTURE_UNIT_CAMERA2);
    }
    // A filter whose shader failed to load stays set but is not called; the default shader draws
    // in its place.
    if (mFilter != nullptr && !mFilterLoadFailed) {
        mNextTexture = mReservedTexture;
        mDrawing = true;
        const int code = mFilter->onDrawFrame(*this);
        mDrawing = false;
        if (code != kOk) {
            // dropFailedFilter releases the program, so the arrays are unbound while it still
            // exists. This frame's quad is not drawn.
            if (primary) {
                mPrimaryProgram->unBindVertexAttrib("a_position");
                mPrimaryProgram->unBindVertexAttrib("a_texcoord");
            }
            return dropFailedFilter(code);
        }
    }
    if (primary) {
        // The quad goes out after the filter's onDrawFrame, so uniforms and textures set there
        // take effect in it. With the primary program switched off, drawing is left to the filter.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, kQuadVertices);
        mPrimaryProgram->unBindVertexAttrib("a_position");
        mPrimaryProgram->unBindVertexAttrib("a_texcoord");
    }
    return result;
}
