// A graphic buffer: pixel memory that the CPU can lock and that EGL can wrap as an image
// (eglCreateImageKHR with EGL_NATIVE_BUFFER_ANDROID and getNativeBuffer()). Rows are padded: the
// stride (in pixels) is the width rounded up to a multiple of 64. Semi-planar YUV buffers (NV21, NV12)
// keep their chroma rows at the same stride right after the luma rows; YV12 keeps Cr then Cb planes at
// half the stride rounded up to 16 bytes. Odd sizes round the chroma planes up.
// Its pixel memory comes from the host's pool, keyed by format and size as gralloc's pools are: when the
// buffer goes, the pool keeps its memory until a second after the buffer's last lock or unlock, for a
// new buffer of the same key. A new buffer's pixels are zero.
// Any thread; one thread holds a buffer's lock at a time, and a lock from another thread waits until it is
// unlocked (a camera frame's latch and a caller's copy of the same buffer take turns).
#pragma once
#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <system/graphics.h>
#include <system/window.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

namespace vexgfx {
struct GraphicBufferAccess;
}

namespace android {

typedef int32_t PixelFormat;

class GraphicBuffer : public ANativeWindowBuffer, public virtual RefBase {
  public:
    enum { kStrideAlignment = 64 };

    // Allocates width x height pixels of the HAL format (1, 17, 34, 0x32315659, 261, 286) for the usage
    // (GRALLOC_USAGE_* bits). A bad size or an unknown format leaves the buffer empty and initCheck()
    // reports BAD_VALUE; a failed allocation reports NO_MEMORY.
    GraphicBuffer(uint32_t width, uint32_t height, PixelFormat format, uint64_t usage);
    GraphicBuffer(uint32_t width, uint32_t height, PixelFormat format, uint32_t layerCount, uint64_t usage);

    status_t initCheck() const { return mInitCheck; }

    uint32_t getWidth() const { return static_cast<uint32_t>(width); }
    uint32_t getHeight() const { return static_cast<uint32_t>(height); }
    uint32_t getStride() const { return static_cast<uint32_t>(stride); }
    uint64_t getUsage() const { return usage; }
    PixelFormat getPixelFormat() const { return format; }
    // Bytes of pixel memory, padding included.
    size_t getAllocationSize() const;

    // Maps the pixels for the CPU: *vaddr points at row 0 (the top row). A read lock of a buffer that GL
    // renders into first brings GL's pixels back (when a context that shares them is current). BAD_VALUE
    // for an empty buffer or a null vaddr; INVALID_OPERATION when the calling thread holds the lock already.
    // While another thread holds it, waits for its unlock.
    status_t lock(uint32_t inUsage, void** vaddr);
    // As lock, for YUV buffers (17, 34 of camera usage, 261, 286, YV12): fills the plane pointers and
    // strides. BAD_VALUE for other formats.
    status_t lockYCbCr(uint32_t inUsage, android_ycbcr* ycbcr);
    // Ends a lock; after a write lock, EGL images of this buffer see the new pixels. INVALID_OPERATION
    // when not locked.
    status_t unlock();

    ANativeWindowBuffer* getNativeBuffer() const;
    // The buffer behind a native buffer that came from getNativeBuffer(); null for anything else.
    static sp<GraphicBuffer> from(ANativeWindowBuffer* buffer);
    // Unique per buffer for the life of the process.
    uint64_t getId() const { return mId; }

    // Keeps RefBase's counting for sp<GraphicBuffer>.
    using RefBase::decStrong;
    using RefBase::incStrong;

  protected:
    ~GraphicBuffer() override;

  private:
    friend struct vexgfx::GraphicBufferAccess;
    GraphicBuffer(const GraphicBuffer&) = delete;
    GraphicBuffer& operator=(const GraphicBuffer&) = delete;
    static void incRefHook(android_native_base_t* base);
    static void decRefHook(android_native_base_t* base);
    // Notes the host's monotonic time as the buffer's last use: its pixels stay pooled for a second of it.
    void touch();

    struct PixelRelease {
        void operator()(uint8_t* pixels) const;
    };

    status_t mInitCheck;
    uint64_t mId;
    size_t mSize = 0;
    std::unique_ptr<uint8_t, PixelRelease> mPixels;
    std::mutex mLockState;  // guards the three fields below
    std::condition_variable mUnlocked;
    uint32_t mLockUsage = 0;
    bool mLocked = false;
    std::thread::id mLockHolder;
    bool mWritten = false;               // false while the pixels are still the zeros of the allocation
    std::atomic<int64_t> mLastUseNs{0};  // made, locked or unlocked last (host monotonic time)
};

}  // namespace android
