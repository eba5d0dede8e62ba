#define LOG_TAG "VEXIMAGING"
#include "processor/loop/EffectStage.h"

#include <GLES2/gl2.h>

#include <log/log.h>

#include "platform/Status.h"

EffectStage::EffectStage(EffectSelector& selector, CapturePath& captures, Recorder& recorder, PreviewOutput& output)
    : mSelector(selector),
      mCaptures(captures),
      mRecorder(recorder),
      mOutput(output),
      mConverter(ImageConverter::createAsyncConverter()) {}

// --- Any thread --------------------------------------------------------------------------------------

void EffectStage::setCameraMode(int frontCamera) {
    std::lock_guard<std::mutex> lock(mLock);
    mCameraMode =
        frontCamera == 0 ? EglProgramManager::CAMERA_MODE_SINGLE : EglProgramManager::CAMERA_MODE_SINGLE_FRONT;
}

int EffectStage::cameraMode() {
    std::lock_guard<std::mutex> lock(mLock);
    return mCameraMode;
}

void EffectStage::setSurfaceType(int previewSurfaceType) {
    std::lock_guard<std::mutex> lock(mLock);
    mSurfaceType = previewSurfaceType;
}

int EffectStage::surfaceType() {
    std::lock_guard<std::mutex> lock(mLock);
    return mSurfaceType;
}

int EffectStage::reportedCameraMode() {
    std::lock_guard<std::mutex> lock(mLock);
    return mSurfaceType == kRecordedSurfaceType ? static_cast<int>(EglProgramManager::CAMERA_MODE_SINGLE) : mCameraMode;
}

int EffectStage::previewArg() {
    std::lock_guard<std::mutex> lock(mLock);
    return mSurfaceType == kRecordedSurfaceType ? 1 : 0;
}

void EffectStage::setCameraSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mLock);
    mCameraWidth = width;
    mCameraHeight = height;
    if (mProgram != nullptr) mProgram->setCameraGeometry(width, height, 0, 0);
}

void EffectStage::setPreviewSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mLock);
    mPreviewWidth = width;
    mPreviewHeight = height;
    if (mProgram != nullptr) mProgram->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW);
}

void EffectStage::clearPreviewSize() {
    std::lock_guard<std::mutex> lock(mLock);
    mPreviewWidth = 0;
    mPreviewHeight = 0;
}

void EffectStage::cameraSize(int* width, int* height) {
    std::lock_guard<std::mutex> lock(mLock);
    *width = mCameraWidth;
    *height = mCameraHeight;
}

void EffectStage::previewSize(int* width, int* height) {
    std::lock_guard<std::mutex> lock(mLock);
    *width = mPreviewWidth;
    *height = mPreviewHeight;
}

void EffectStage::setSaveAsFlipped(bool flipped) {
    mSaveAsFlipped = flipped;
    android::sp<EglProgramManager> built = program();
    if (built != nullptr) built->setSaveAsFlipped(flipped);
    android::sp<EglProgramManager> copy = mRecorder.copyProgram();
    if (copy != nullptr) copy->setSaveAsFlipped(flipped);
}

android::sp<EglProgramManager> EffectStage::program() {
    std::lock_guard<std::mutex> lock(mLock);
    return mProgram;
}

android::sp<ImageConverter> EffectStage::releaseCommon(bool resetTransform) {
    android::sp<ImageConverter> converter;
    {
        std::lock_guard<std::mutex> lock(mLock);
        converter = mConverter;
        mConverter.clear();
    }
    mSelector.clear();
    mCaptures.clear();
    mOutput.drop(resetTransform);
    return converter;
}

void EffectStage::closeConverter() {
    android::sp<ImageConverter> converter;
    {
        std::lock_guard<std::mutex> lock(mLock);
        converter = mConverter;
    }
    if (converter != nullptr) converter->close();
}

// --- Render thread -----------------------------------------------------------------------------------

bool EffectStage::build(int cameraWidth, int cameraHeight) {
    int surfaceType, mode;
    {
        std::lock_guard<std::mutex> lock(mLock);
        surfaceType = mSurfaceType;
        mode = mCameraMode;
    }
    android::sp<EglProgramManager> built = EglProgramManager::create(surfaceType);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mProgram = built;
    }
    setUpPreviewGeometry(cameraWidth, cameraHeight);
    mSelector.attachProgram(built);
    if (built->initialize(mode, false) != kOk) {
        ALOGE("EGL: Program could not be loaded.");
        return false;
    }
    built->setSaveAsFlipped(mSaveAsFlipped);
    int previewWidth, previewHeight;
    previewSize(&previewWidth, &previewHeight);
    mRecorder.initializeFrameBuffer(cameraWidth, cameraHeight, previewWidth, previewHeight);
    return mRecorder.initializeCopyProgram(surfaceType, previewWidth, previewHeight, mSaveAsFlipped);
}

bool EffectStage::build() {
    int cameraWidth, cameraHeight;
    cameraSize(&cameraWidth, &cameraHeight);
    return build(cameraWidth, cameraHeight);
}

void EffectStage::setUpPreviewGeometry() {
    int cameraWidth, cameraHeight;
    cameraSize(&cameraWidth, &cameraHeight);
    setUpPreviewGeometry(cameraWidth, cameraHeight);
}

void EffectStage::setUpPreviewGeometry(int cameraWidth, int cameraHeight) {
    int mode, surfaceType;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mode = mCameraMode;
        surfaceType = mSurfaceType;
    }
    if (mProgram == nullptr) return;
    mProgram->setCameraGeometryType(
        surfaceType != kRecordedSurfaceType && mode == EglProgramManager::CAMERA_MODE_SINGLE_FRONT
            ? EglProgramManager::GEOMETRY_TYPE_ROTATE_180
            : EglProgramManager::GEOMETRY_TYPE_FLIP,
        0);
    const int width = mOutput.width();
    const int height = mOutput.height();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPreviewWidth = width;
        mPreviewHeight = height;
    }
    ALOGD("EGL: Updated window geometry to %dx%d [%p]", width, height, static_cast<void*>(mOutput.surfaceWindow()));
    mProgram->setCameraGeometry(cameraWidth, cameraHeight, 0, 0);
    mProgram->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW);
}

void EffectStage::takeUpSizes() {
    int cameraWidth, cameraHeight;
    cameraSize(&cameraWidth, &cameraHeight);
    takeUpSizes(cameraWidth, cameraHeight);
}

void EffectStage::takeUpSizes(int cameraWidth, int cameraHeight) {
    int previewWidth, previewHeight;
    previewSize(&previewWidth, &previewHeight);
    if (mProgram != nullptr) mProgram->setCameraGeometry(cameraWidth, cameraHeight, 0, 0);
    mRecorder.initializeFrameBuffer(cameraWidth, cameraHeight, previewWidth, previewHeight);
    android::sp<EglProgramManager> copy = mRecorder.copyProgram();
    if (copy != nullptr) {
        copy->setCameraGeometry(previewWidth, previewHeight, 0, 0);
        copy->setPreviewGeometry(previewWidth, previewHeight, EglProgramManager::DRAW_TYPE_PREVIEW);
    }
}

void EffectStage::draw() {
    if (mProgram == nullptr) return;
    if (mRecorder.active()) {
        int previewWidth, previewHeight, mode;
        {
            std::lock_guard<std::mutex> lock(mLock);
            previewWidth = mPreviewWidth;
            previewHeight = mPreviewHeight;
            mode = mCameraMode;
        }
        if (mRecorder.drawThroughFrameBuffer(mProgram, previewWidth, previewHeight, mode, mSaveAsFlipped)) return;
    }
    mProgram->onDrawFrame();
}

void EffectStage::serveCapture(CaptureTarget& target, bool hasListener,
                               const std::shared_ptr<CaptureFinisher>& finisher) {
    target.display = mOutput.display();
    target.program = mProgram;
    {
        std::lock_guard<std::mutex> lock(mLock);
        target.converter = mConverter;
        target.previewWidth = mPreviewWidth;
        target.previewHeight = mPreviewHeight;
    }
    mCaptures.serve(target, hasListener, finisher);
}

void EffectStage::record(int64_t nowNs) {
    Recorder::Frame frame;
    frame.environment = mOutput.environment();
    frame.previewSurface = mOutput.surface();
    frame.saveAsFlipped = mSaveAsFlipped;
    frame.nowNs = nowNs;
    frame.hasPreviewWindow = mOutput.hasWindow() && mOutput.surfaceWindow() != nullptr;
    int previewWidth, previewHeight;
    {
        std::lock_guard<std::mutex> lock(mLock);
        frame.cameraMode = mCameraMode;
        previewWidth = mPreviewWidth;
        previewHeight = mPreviewHeight;
    }
    const int oldWidth = previewWidth;
    const int oldHeight = previewHeight;
    mRecorder.step(frame, &previewWidth, &previewHeight);
    if (previewWidth != oldWidth || previewHeight != oldHeight) {
        std::lock_guard<std::mutex> lock(mLock);
        mPreviewWidth = previewWidth;
        mPreviewHeight = previewHeight;
    }
}

void EffectStage::release() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    mCaptures.releaseGL();
    // The filter hands its GL objects to the program, which frees them on this thread.
    mSelector.detachProgram();
    android::sp<EglProgramManager> built;
    {
        std::lock_guard<std::mutex> lock(mLock);
        built = mProgram;
        mProgram.clear();
    }
    if (built != nullptr) built->release();
    built.clear();
    mRecorder.releaseGL();
}
