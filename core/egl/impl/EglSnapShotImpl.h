// The EglSnapShot of the engine. Thread: the render thread; the lock guards the images.
#pragma once
#include <future>
#include <mutex>

#include <EGL/egl.h>

#include "egl/EglSnapShot.h"
#include "platform/image/PxImagePtr.h"

class EglSnapShotImpl : public EglSnapShot {
  public:
    EglSnapShotImpl(void* eglDisplay, int width, int height, android::sp<ImageConverter>& converter,
                    EglImage::IMAGE_TYPE outputType);

    int initialize() override;
    void release() override;
    int takePicture(const PxImage* base, const PxImage* pip, const android::sp<EglProgramManager>& manager,
                    OnFrameListener& listener) override;
    int snapShot(android::sp<EglProgramManager>& manager, OnFrameListener& listener) override;
    int readAndPost(OnFrameListener& listener, long long timestamp) override;

    /// The process-wide maximum texture size (read from GL once; a value below 1 counts as 4096).
    static int maxTextureSize();
    /// Replaces the maximum (a value below 1 reads it from GL again on next use). For tests.
    static void setMaxTextureSize(int size);
    /// Fits width x height into max x max keeping the aspect ratio within a pixel; at least 1 x 1
    /// (a side below 1 counts as 1).
    /// Returns true when the size had to change.
    static bool fitSize(int width, int height, int max, int* fittedWidth, int* fittedHeight);
    /// The centre window of a picture fitted into max: size and even top-left offset.
    static void cropWindow(int width, int height, int max, int* w, int* h, int* x, int* y);
    /// A record over the picture, or over a new record holding its centre window when it is larger than
    /// the maximum. Null for null. The caller destroys it.
    static PxImage* cropImageSupportedSize(const PxImage* image);

  private:
    // The input image of one camera on its unit; 0 or the image layer's code.
    int uploadInput(const PxImage& view, int unit, bool second);
    // Makes the packed record the output is read back into; for a picture its pages are faulted in on
    // another thread while the picture is drawn.
    void prepareReadBack(bool faultInNow);
    // The output's pixels as a packed RGBA record of the output's size; null when they cannot be read.
    PxImage* readBack();

    android::sp<EglImage> mOutput;
    android::sp<EglImage> mInputs[2];
    EGLDisplay mDisplay;
    int mWidth;
    int mHeight;
    EglImage::IMAGE_TYPE mOutputType;
    std::mutex mLock;
    android::sp<ImageConverter> mConverter;
    PxImagePtr mReadBack;
    std::future<void> mReadBackPages;  // done once mReadBack's pages are faulted in
};
