// A graphic buffer that the GL layer wraps as an EGL image: a texture source the CPU fills, or a render
// target the CPU reads back. initialize() and release() take the wrapper's lock and may run on any
// thread; the other operations run on the thread that owns the image and take no lock.
#pragma once

#include <EGL/egl.h>

#include <functional>
#include <ui/GraphicBuffer.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "PxImage.h"

class GraphicBufferWrapper : public virtual android::RefBase {
  public:
    enum GRAPHIC_BUFFER_TYPE : int {
        GRAPHIC_BUFFER_TYPE_TEXTURE = 0,  // sampled by GL, written by the CPU
        GRAPHIC_BUFFER_TYPE_RENDER = 1,   // rendered by GL, read by the CPU
    };
    // lockGraphicBuffer modes.
    enum LockMode : int { LOCK_MODE_READ = 0, LOCK_MODE_WRITE = 1, LOCK_MODE_READ_WRITE = 2 };

    /// Stores the values; width and height in pixels, fourcc a pixel format code. No buffer yet.
    GraphicBufferWrapper(GRAPHIC_BUFFER_TYPE type, int width, int height, int fourcc);
    ~GraphicBufferWrapper() override;

    /// Allocates the buffer (again: the old one is dropped). -6 for a fourcc this vendor cannot hold, the
    /// allocator's negative status when allocation fails, else 0.
    int initialize();
    /// Drops the buffer.
    void release();

    /// Size and row stride of the buffer in pixels; -7 without a buffer.
    int getWidth();
    int getHeight();
    int getStride();
    /// The handle for eglCreateImageKHR(EGL_NATIVE_BUFFER_ANDROID); null when not initialized.
    EGLClientBuffer getClientBuffer();

    /// Writes image into the buffer, converting to the buffer's format. The image must have the buffer's
    /// width and height. -2 for an image without pixels, -1 without a buffer or when locking fails, -3
    /// for a size that does not match or when scratch memory cannot be had, else the conversion's status.
    int setImageData(const PxImage& image);
    /// A tightly packed CPU view of the buffer (a copy when rows are padded, else the buffer's own memory,
    /// valid while this wrapper keeps its buffer); null when not initialized. Free with PxImage_destroy.
    PxImage* getImageData();
    /// Hands read the buffer's pixels in place, at the buffer's row pitch: view's data is the buffer's own
    /// memory (external, valid during the call) and rowBytes the bytes from one row to the next, so that a
    /// reader of padded rows needs no packed copy. RGBA and BGRA buffers only. read's result; -1 without a
    /// buffer or when locking fails, -6 for another format.
    int readRows(const std::function<int(const PxImage& view, int rowBytes)>& read);
    /// Makes GL's writes visible to the CPU. Always 0.
    int flush();

    /// Locks buffer and describes its pixels; a buffer of the implementation-defined format (34) is taken
    /// to be of fallbackHalFormat. Mode 0 (read) gives tightly packed pixels (copied when rows are padded);
    /// modes 1 and 2 give the buffer's own memory at its stride. The buffer stays locked: the caller calls
    /// GraphicBuffer::unlock() and frees the record with PxImage_destroy. Null for a null buffer, an
    /// unsupported format or a failed lock.
    static PxImage* lockGraphicBuffer(const android::sp<android::GraphicBuffer>& buffer, int mode,
                                      int fallbackHalFormat);

  private:
    int initialize_l();
    void release_l();

    const GRAPHIC_BUFFER_TYPE mType;
    const int mFourcc;
    const int mWidth;
    const int mHeight;
    bool mInitialized = false;
    android::sp<android::GraphicBuffer> mBuffer;
    android::Mutex mLock;
};
