// Records what a processor draws: the effect is rendered into an off-screen frame buffer, and one
// copy program draws that texture to the preview and into an EGL surface on the recording window.
// setSurface only creates the window wrapper or clears the recording flag under the lock. The
// render thread's step then sets up the EGL surface in one pass, copies frames in later ones and
// releases surface and window once the flag is cleared. The frame buffer and the copy program have
// to be initialized before a copy has anything to draw.
#define LOG_TAG "VEXIMAGING"
#define ATRACE_TAG ATRACE_TAG_CAMERA
#include "processor/loop/Recorder.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cmath>

#include <log/log.h>
#include <utils/Trace.h>

#include "PxImage.h"
#include "platform/Status.h"
#include "processor/pipeline/DrawState.h"

namespace {

constexpr int kCopyCameraMode = 10;  // the copy program samples a 2D texture of one camera

}  // namespace

Recorder::Recorder(const Policy& policy) : mPolicy(policy) {}

Recorder::~Recorder() = default;

// Keeps the proportions by scaling the width with maxLines / height, rounded up: 1920 x 1080 with
// maxLines 720 gives 1280 x 720, and 1000 x 1080 gives 667 x 720, since 666.67 is rounded up. A
// height within the limit, or a limit of 0, leaves the size as it is.
void Recorder::frameBufferSize(int width, int height, int maxLines, int* outWidth, int* outHeight) {
    if (maxLines > 0 && height > maxLines) {
        *outWidth = static_cast<int>(
            std::ceil(static_cast<float>(width) * static_cast<float>(maxLines) / static_cast<float>(height)));
        *outHeight = maxLines;
    } else {
        *outWidth = width;
        *outHeight = height;
    }
}

int Recorder::setSurface(const android::sp<android::IGraphicBufferProducer>& producer, bool hasPreviewWindow,
                         const void* programForLog, bool* stopped, const void* windowForLog) {
    ALOGD("%s: %p", "setRecordingSurface", producer.get());
    *stopped = false;
    std::lock_guard<std::mutex> lock(mLock);
    if (producer != nullptr) {
        if (!hasPreviewWindow || (mPolicy.needsProgram && programForLog == nullptr)) {
            ALOGE("EGL: Can't start recording now: preview window is %p and program is %p",
                  hasPreviewWindow ? windowForLog : nullptr, programForLog);
            return kErrorIncomplete;
        }
        if (mWindow != nullptr) mWindow->release();
        // A new recording measures its own surface (0 x 0 asks the window for its size); the render
        // thread releases the previous recording surface before it makes the new one.
        mWindow = new SurfaceWrapper(producer, 0, 0);
        mRecording = true;
        return kOk;
    }
    // Stopping only clears the flag; the EGL surface belongs to the render thread, whose next step
    // releases it together with the window. A second stop finds the flag cleared and leaves
    // *stopped false.
    if (mRecording) {
        ALOGD("EGL: Stopping recording now. Releasing recording surface and stuff.");
        mRecording = false;
        *stopped = true;
    }
    return kOk;
}

// The movie flag is read again for each recorded frame, while ratio, rotate, direction and frame
// are applied only when a recording surface is set up, so changing those does not alter a running
// recording.
void Recorder::setClip(const Clip& clip) {
    std::lock_guard<std::mutex> lock(mLock);
    mClip = clip;
}

bool Recorder::active() {
    std::lock_guard<std::mutex> lock(mLock);
    // Both are needed: a stopped recording keeps its window until the next step, and releaseGL
    // clears the window without touching the flag.
    return mRecording && mWindow != nullptr;
}

EglProgramManager::GeometryType Recorder::frontMirroredUnlessSavedFlipped(int copySurfaceType, int cameraMode,
                                                                          bool saveAsFlipped) {
    // Other camera modes are not mirrored. For the front camera with saveAsFlipped false, surface
    // type 1 gives NORMAL and other types give MIRROR; saveAsFlipped true swaps the two.
    if (cameraMode != EglProgramManager::CAMERA_MODE_SINGLE_FRONT) return EglProgramManager::GEOMETRY_TYPE_NORMAL;
    if (copySurfaceType == 1) {
        return saveAsFlipped ? EglProgramManager::GEOMETRY_TYPE_MIRROR : EglProgramManager::GEOMETRY_TYPE_NORMAL;
    }
    return saveAsFlipped ? EglProgramManager::GEOMETRY_TYPE_NORMAL : EglProgramManager::GEOMETRY_TYPE_MIRROR;
}

bool Recorder::frameBufferSize(int* width, int* height) {
    if (mFrameBuffer == nullptr) return false;
    *width = mFrameBuffer->getWidth();
    *height = mFrameBuffer->getHeight();
    return true;
}

android::sp<EglProgramManager> Recorder::copyProgram() {
    std::lock_guard<std::mutex> lock(mLock);
    // The strong pointer keeps the object alive for the caller, but releaseGL calls release on the
    // program whoever else holds it.
    return mCopyProgram;
}

bool Recorder::recording() {
    std::lock_guard<std::mutex> lock(mLock);
    return mRecording;
}

bool Recorder::initializeFrameBuffer(int cameraWidth, int cameraHeight, int previewWidth, int previewHeight) {
    // Remembered because initializeRecordingLocked calls this again when only the preview size has
    // changed.
    mCameraWidth = cameraWidth;
    mCameraHeight = cameraHeight;
    int width = 0;
    int height = 0;
    if (mPolicy.sizeFromCamera) {
        frameBufferSize(cameraWidth, cameraHeight, mPolicy.maxLines, &width, &height);
    } else {
        frameBufferSize(previewWidth, previewHeight, mPolicy.maxLines, &width, &height);
    }
    if (mPolicy.compactSizeLog) {
        ALOGD("%s : %dx%d", "initializeRecordingFBO", width, height);
    } else {
        ALOGD("%s : %d x %d", "initializeRecordingFBO", width, height);
    }
    // A size not known yet, such as 0 x 0, keeps the present frame buffer and still counts as
    // success.
    if (width < 1 || height < 1) return true;
    if (mFrameBuffer != nullptr && mFrameBuffer->getWidth() == width && mFrameBuffer->getHeight() == height) {
        return true;
    }
    if (mFrameBuffer != nullptr) mFrameBuffer->release();
    // With depth: 3D effects draw their back parts behind their front parts here too.
    mFrameBuffer =
        EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER_DEPTH, width, height, static_cast<int>(kPxFourccRGBA),
                         GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR);
    // A failure is logged but not returned; drawThroughFrameBuffer checks the binding itself in
    // each pass.
    if (mFrameBuffer->initialize() != kOk)
        ALOGE("%s : frame buffer %d x %d failed", "initializeRecordingFBO", width, height);
    return true;
}

bool Recorder::initializeCopyProgram(int previewSurfaceType, int previewWidth, int previewHeight, bool saveAsFlipped) {
    android::sp<EglProgramManager> copy = EglProgramManager::create(previewSurfaceType);
    {
        // The lock covers only the change of the pointer, which copyProgram() may read on another
        // thread; loading the program below does not hold up callers.
        std::lock_guard<std::mutex> lock(mLock);
        mCopyProgram = copy;
    }
    // Made for the preview's size; every copy sets its own state before it draws.
    DrawState()
        .camera(previewWidth, previewHeight)
        .target(previewWidth, previewHeight, EglProgramManager::DRAW_TYPE_PREVIEW)
        .applyTo(*mCopyProgram);
    if (mCopyProgram->initialize(kCopyCameraMode, true) != kOk) {
        ALOGE("EGL: Copy program could not be loaded.");
        return false;
    }
    mCopyProgram->setSaveAsFlipped(saveAsFlipped);
    return true;
}

bool Recorder::drawThroughFrameBuffer(const android::sp<EglProgramManager>& program, int previewWidth,
                                      int previewHeight, int cameraMode, bool saveAsFlipped) {
    if (mFrameBuffer == nullptr || mFrameBuffer->bindFrameBuffer() != kOk) {
        // Goes back to the default frame buffer, so that the caller can draw straight to the
        // preview.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    // Depth is cleared along with colour; values left from the previous frame would otherwise hide
    // parts of this one.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (program != nullptr) program->onDrawFrame();
    // Has to come before the copy, which samples this buffer's texture: reading a texture while
    // drawing into it is undefined in OpenGL ES.
    mFrameBuffer->unbindFrameBuffer();
    copy(false, previewWidth, previewHeight, cameraMode, saveAsFlipped);
    return true;
}

int Recorder::copy(bool toRecording, int previewWidth, int previewHeight, int cameraMode, bool saveAsFlipped) {
    glActiveTexture(GL_TEXTURE0);
    if (mFrameBuffer != nullptr) mFrameBuffer->bindTexture();
    if (mCopyProgram == nullptr) return kOk;
    const bool recordedSurface = mCopyProgram->getPreviewSurfaceType() == 1;
    DrawState state;
    if (toRecording) {
        state.camera(mWidth, mHeight).target(mWidth, mHeight, EglProgramManager::DRAW_TYPE_COPY);
        state.geometry[0] = mPolicy.mirror(mCopyProgram->getPreviewSurfaceType(), cameraMode, saveAsFlipped);
        state.clipping = mClip.movie;
        // Preview and recording share the copy program, so the hint set here is taken back by the
        // next preview copy in the other branch.
        if (mPolicy.recordingHint && recordedSurface) mCopyProgram->setRecordingHint(true);
    } else {
        state.camera(previewWidth, previewHeight)
            .target(previewWidth, previewHeight, EglProgramManager::DRAW_TYPE_COPY);
        state.geometry[0] = EglProgramManager::GEOMETRY_TYPE_NORMAL;
        if (recordedSurface) mCopyProgram->setRecordingHint(false);
    }
    state.applyTo(*mCopyProgram);
    mCopyProgram->onDrawFrame();
    return kOk;
}

// Call with mLock held. Only the flag changes; the next step finds the recording off and releases
// its surface and window.
void Recorder::stopLocked(const char* warning) {
    ALOGW("%s", warning);
    mRecording = false;
}

// A pass does one of three things: releases a stopped recording, sets up a new one without copying
// a frame, or copies one frame. The lock is held throughout, so setSurface on another thread waits
// for the swap to finish. Nothing called from here, the gate included, may call a method that
// takes mLock, such as active() or copyProgram(), as the thread would lock it twice.
int Recorder::step(const Frame& frame, int* previewWidth, int* previewHeight) {
    std::lock_guard<std::mutex> lock(mLock);
    if (!mRecording) {
        if (mWindow != nullptr) {
            ATRACE_NAME("VX-releaseRecording");
            // The EGL surface draws into the window and is released before it.
            if (mSurface != nullptr) mSurface->release();
            mSurface.clear();
            mWindow->release();
            mWindow.clear();
        }
        return kOk;
    }
    if (mWindow == nullptr) return kOk;
    ATRACE_NAME("VX-Recording");
    if (mWindow->getANativeWindow() == nullptr) {
        // The recording stays on, so a later pass that has a preview window sets it up.
        if (!frame.hasPreviewWindow) {
            ALOGE("Not calling eglSwapBuffers [record] as %s is being released.", mPolicy.processorName);
            return kErrorIncomplete;
        }
        ALOGD("EGL: Recording window is NULL, creating it now.");
        // The surface of a replaced recording goes first, on this thread.
        if (mSurface != nullptr) mSurface->release();
        mSurface.clear();
        // A failed setup leaves mRecording set. Without a native window the next pass tries again;
        // with a window but no EGL surface, the checks below end the recording.
        if (initializeRecordingLocked(frame, previewWidth, previewHeight) != kOk) return kErrorGL;
        mLastTime = frame.nowNs;
        mPreviousTime = frame.nowNs;
        if (frame.gate != nullptr) frame.gate->onRecordingStarted();
        return kOk;
    }
    if (!frame.hasPreviewWindow) {
        ALOGE("Not calling eglSwapBuffers [record] as %s is being released.", mPolicy.processorName);
        return kErrorIncomplete;
    }
    static const char kDeleted[] =
        "EGL: The recording surface has most likely been deleted (NO_INIT). Stopping record.";
    static const char kAbandoned[] = "EGL: It looks like the SurfaceTexture was abandonned. Stopping record.";
    if (!mWindow->checkSurfaceWorking()) {
        stopLocked(kDeleted);
        return kOk;
    }
    // A refused frame returns before the bind, so the surface that was current stays current.
    if (frame.gate != nullptr && !frame.gate->admit()) return kOk;
    // Once bound, the recording surface is still current when step returns; the preview surface
    // has to be bound again before the next preview draw.
    if (mSurface == nullptr || mSurface->bindSurface() != kOk) {
        ALOGE("EGL: Call to eglMakeCurrent() failed [recording]");
        stopLocked(kAbandoned);
        return kErrorGL;
    }
    if (mPolicy.timestamps && frame.nowNs != 0 && mClip.movie) {
        int64_t t;
        if (mPreviousTime != 0) {
            // The stamp is the midpoint between the last frame and this one: after setup at 100,
            // frames at 140 and 180 are stamped 120 and 160. A zero mPreviousTime selects the
            // frame's own time instead.
            t = (mLastTime + frame.nowNs) / 2;
            mPreviousTime = mLastTime;
            mLastTime = frame.nowNs;
        } else {
            mLastTime = frame.nowNs;
            t = frame.nowNs;
        }
        // Set before swapSurface, which hands the frame over.
        mWindow->setTimeStamp(t);
    }
    copy(true, *previewWidth, *previewHeight, frame.cameraMode, frame.saveAsFlipped);
    // Checked a second time because the consumer can go away while the frame is drawn; a dead
    // surface is then not swapped.
    if (!mWindow->checkSurfaceWorking()) {
        stopLocked(kDeleted);
        return kOk;
    }
    if (mSurface->swapSurface() == kOk) return kOk;
    // eglGetError resets the error it returns, so this one is kept for the choice below. The loops
    // then empty the EGL and GL errors, so that later checks do not report them as their own.
    const EGLint error = eglGetError();
    while (eglGetError() != EGL_SUCCESS) {
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    // Taken as an abandoned consumer and logged as a warning; any other error is logged as a
    // failed swap. Both stop the recording and return kErrorGL.
    if (error == EGL_BAD_ALLOC) {
        ALOGW("%s", kAbandoned);
    } else {
        ALOGE("EGL: Call to eglSwapBuffers() failed [recording]");
    }
    mRecording = false;
    return kErrorGL;
}

// Call with mLock held and mWindow set. The native window exists only after mWindow->initialize(),
// and the EGL surface is made on it, so the order of these steps is fixed.
int Recorder::initializeRecordingLocked(const Frame& frame, int* previewWidth, int* previewHeight) {
    ATRACE_NAME("VX-initializeRecording");
    mLastTime = 0;
    mPreviousTime = 0;
    if (frame.environment == nullptr || frame.environment->getEGLContext() == EGL_NO_CONTEXT) {
        ALOGE("EGL: Display is invalid (EGL_NO_DISPLAY)");
        return kErrorGL;
    }
    mWindow->initialize();
    android::sp<ANativeWindow> window = mWindow->getANativeWindow();
    if (window == nullptr) return kErrorGL;
    mSurface = EglSurface::create(frame.environment, window, EglSurface::SURFACE_TYPE_WINDOW);
    if (mSurface->initialize() != kOk) {
        ALOGE("EGL: Failed to create the window (but no EGL error was raised).");
        mSurface.clear();
        return kErrorGL;
    }
    mSurface->bindSurface();
    // Kept for copy, which draws the recording at this size whatever the preview measures.
    mWidth = mWindow->getWidth();
    mHeight = mWindow->getHeight();
    ALOGD("EGL: Recording window size: %dx%d", mWidth, mHeight);
    if (frame.previewSurface != nullptr) {
        const int width = frame.previewSurface->getWidth();
        const int height = frame.previewSurface->getHeight();
        // The preview surface may differ from the size the caller holds. If the caller passes 1280
        // x 720 and the surface is 1920 x 1080, the new size is written back through the pointers
        // and the frame buffer is sized again. A frame buffer sized from the camera comes out
        // equal and is kept.
        if (width != *previewWidth || height != *previewHeight) {
            ALOGD("EGL: Updated window geometry %dx%d --> %dx%d [%p] (Recording)", *previewWidth, *previewHeight, width,
                  height, static_cast<void*>(nullptr));
            *previewWidth = width;
            *previewHeight = height;
            initializeFrameBuffer(mCameraWidth, mCameraHeight, width, height);
            if (mCopyProgram != nullptr) {
                // The clip coordinates below are made for the preview's size.
                DrawState()
                    .camera(width, height)
                    .target(width, height, EglProgramManager::DRAW_TYPE_PREVIEW)
                    .applyTo(*mCopyProgram);
            }
        }
    }
    if (mPolicy.clipping && mCopyProgram != nullptr && mClip.clipping) {
        // Set once for each recording surface, whereas copy switches clipping on or off for each
        // frame from the movie flag.
        mCopyProgram->setClippingCoordinate(mClip.ratio, mClip.rotate, mClip.direction, mClip.frame, mWidth, mHeight);
    }
    ALOGD("EGL: Successfully created surface for recording!");
    return kOk;
}

// Belongs on the render thread with the EGL context still current, because GL objects are
// released. The frame buffer and the program are released without the lock, as only this thread
// changes them; the lock covers the fields that callers also read. mRecording keeps its value, but
// step does nothing without a window.
void Recorder::releaseGL() {
    if (mFrameBuffer != nullptr) mFrameBuffer->release();
    mFrameBuffer.clear();
    if (mCopyProgram != nullptr) mCopyProgram->release();
    std::lock_guard<std::mutex> lock(mLock);
    mCopyProgram.clear();
    if (mSurface != nullptr) mSurface->release();
    mSurface.clear();
    if (mWindow != nullptr) mWindow->release();
    mWindow.clear();
}
