// Renders one frame of a pipeline into an off-screen RGBA target, reads the pixels back and posts
// them to an image converter, whose worker thread converts them and calls the listener.
// One capture per initialize(): the images are released after every capture.
// Thread: the render thread of the owning processor.
#pragma once
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"
#include "platform/work/ImageConverter.h"

class PxImage;

class EglSnapShot : public virtual android::RefBase {
  protected:
    // Declared first: the two destructors take the first slots of the table.
    virtual ~EglSnapShot() {}

  public:
    /// Timestamp posted with every capture.
    static constexpr long long kCaptureTimestamp = 256;

    /// Output of width x height pixels (fitted into the GL maximum by initialize) of outputType (the
    /// processors pass 4, a graphic-buffer render target); no GL call.
    /// GL's maximum texture size of this process, read once on the first GL thread that asks (below 1
    /// counts as 4096). GL thread.
    static int maxTextureSize();
    /// A record of the picture that fits maxTextureSize(): the centre window, cut at an even offset, or a
    /// wrap of the whole picture when it fits. The caller destroys it; null for null. GL thread.
    static PxImage* cropImageSupportedSize(const PxImage* image);
    /// Makes the output image (of outputType) and the input image that takePicture draws a picture of
    /// width x height in fourcc with, in the calling thread's pool (EglImagePool::Use), and leaves them
    /// there for it; nothing without a pool. GL thread, the pool's context current.
    static void makePictureImages(void* eglDisplay, int width, int height, int fourcc, EglImage::IMAGE_TYPE outputType);

    static android::sp<EglSnapShot> create(void* eglDisplay, int width, int height,
                                           android::sp<ImageConverter>& converter, EglImage::IMAGE_TYPE outputType);

    /// Makes the output image; 0.
    virtual int initialize() = 0;
    /// Releases and drops the output and input images.
    virtual void release() = 0;
    /// Draws base (and, with two cameras, pip) through the manager with draw type 3 and posts the
    /// result. A record with a size but no pixels draws what the caller bound on the camera unit.
    /// Pictures larger than the GL maximum are cut to their centre. 0 once the capture was posted;
    /// -7 without an output image (no initialize() since the last capture); -2 for a missing picture or
    /// manager; the image layer's code on an upload or bind failure; -1 when nothing could be read back,
    /// copied or queued (the listener then receives nothing). The caller's frame buffer and the textures
    /// it bound on the camera units are bound again afterwards.
    virtual int takePicture(const PxImage* base, const PxImage* pip, const android::sp<EglProgramManager>& manager,
                            OnFrameListener& listener) = 0;
    /// Draws the current camera frame as the manager is set up and posts the result; results as above,
    /// and the caller's frame buffer is bound again afterwards.
    virtual int snapShot(android::sp<EglProgramManager>& manager, OnFrameListener& listener) = 0;
    /// Reads the output back and queues it to the converter with timestamp, then releases the images.
    /// 0, or -1 when nothing was queued.
    virtual int readAndPost(OnFrameListener& listener, long long timestamp) = 0;
};
