/*
 * Gives a graphic buffer zeroed CPU pixels borrowed from the pixel pool and lends them to one
 * locking thread at a time. The constructor derives the layout from format, usage and size and
 * takes a block for it; the destructor hands the block back with the time of last use, from which
 * the pool counts idleness. In between, lock() waits for the current holder and calls the seam
 * before a CPU read, and unlock() calls it after a CPU write, before the next thread gets in.
 */
#include <ui/GraphicBuffer.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include <hardware/gralloc.h>
#include <utils/Timers.h>

#include "BufferLayout.h"
#include "EglSeam.h"
#include "PixelPool.h"

namespace android {

namespace {
// Atomic because buffers may be made on several threads at once. Ids start at 1.
std::atomic<uint64_t> sNextId{1};

vexgfx::PixelKey keyOf(const vexgfx::BufferLayout& layout, PixelFormat format) {
    return {format, static_cast<int>(layout.kind), layout.width, layout.height};
}
}  // namespace

void GraphicBuffer::PixelRelease::operator()(uint8_t* pixels) const {
    free(pixels);
}

GraphicBuffer::GraphicBuffer(uint32_t w, uint32_t h, PixelFormat inFormat, uint64_t inUsage)
    : mInitCheck(NO_INIT), mId(sNextId.fetch_add(1)) {
    common.magic = ANDROID_NATIVE_BUFFER_MAGIC;
    common.version = sizeof(ANativeWindowBuffer);
    common.incRef = &GraphicBuffer::incRefHook;
    common.decRef = &GraphicBuffer::decRefHook;
    // Size and handle stay zero until there are pixels, so a buffer whose set-up fails has no
    // area, and mInitCheck makes lock() refuse it.
    width = 0;
    height = 0;
    stride = 0;
    format = inFormat;
    usage = inUsage;
    handle = nullptr;
    const vexgfx::BufferLayout layout =
        vexgfx::describeLayout(inFormat, inUsage, static_cast<int>(w), static_cast<int>(h));
    if (layout.kind == vexgfx::PixelLayout::kNone) {
        mInitCheck = BAD_VALUE;
        return;
    }
    mPixels.reset(vexgfx::PixelPool::instance().take(keyOf(layout, inFormat), layout.totalBytes));
    touch();
    if (!mPixels) {
        mInitCheck = NO_MEMORY;
        return;
    }
    mSize = layout.totalBytes;
    width = layout.width;
    height = layout.height;
    stride = layout.stride;
    handle = mPixels.get();
    mInitCheck = OK;
}

GraphicBuffer::GraphicBuffer(uint32_t w, uint32_t h, PixelFormat inFormat, uint32_t, uint64_t inUsage)
    : GraphicBuffer(w, h, inFormat, inUsage) {}

// The pixels go back to the pool, for a later buffer of this format and size.
GraphicBuffer::~GraphicBuffer() {
    if (!mPixels) return;
    // The key has to equal the one the constructor took the block under, or a later take() would
    // not find it. release() gives up ownership, so PixelRelease does not free memory the pool now
    // holds.
    vexgfx::PixelPool::instance().give(keyOf(vexgfx::layoutOf(*this), format), mPixels.release(), mSize,
                                       mLastUseNs.load(std::memory_order_relaxed));
}

void GraphicBuffer::touch() {
    mLastUseNs.store(systemTime(SYSTEM_TIME_MONOTONIC), std::memory_order_relaxed);
}

size_t GraphicBuffer::getAllocationSize() const {
    return mSize;
}

void GraphicBuffer::incRefHook(android_native_base_t* base) {
    // The base struct is the first member of ANativeWindowBuffer, so its address is also the
    // window buffer's.
    static_cast<GraphicBuffer*>(reinterpret_cast<ANativeWindowBuffer*>(base))->incStrong(base);
}

void GraphicBuffer::decRefHook(android_native_base_t* base) {
    static_cast<GraphicBuffer*>(reinterpret_cast<ANativeWindowBuffer*>(base))->decStrong(base);
}

ANativeWindowBuffer* GraphicBuffer::getNativeBuffer() const {
    return const_cast<ANativeWindowBuffer*>(static_cast<const ANativeWindowBuffer*>(this));
}

sp<GraphicBuffer> GraphicBuffer::from(ANativeWindowBuffer* buffer) {
    // The hook's address marks buffers built by this class: another native buffer can carry the
    // same magic, and casting that one down would be wrong.
    if (!buffer || buffer->common.magic != static_cast<int>(ANDROID_NATIVE_BUFFER_MAGIC) ||
        buffer->common.incRef != &GraphicBuffer::incRefHook) {
        return nullptr;
    }
    return static_cast<GraphicBuffer*>(buffer);
}

status_t GraphicBuffer::lock(uint32_t inUsage, void** vaddr) {
    if (mInitCheck != OK || !vaddr) return BAD_VALUE;
    {
        std::unique_lock<std::mutex> l(mLockState);
        const std::thread::id self = std::this_thread::get_id();
        // The holder would wait for itself for ever, so a second lock on its thread fails at once,
        // while other threads wait for unlock().
        if (mLocked && mLockHolder == self) return INVALID_OPERATION;
        mUnlocked.wait(l, [this] { return !mLocked; });
        mLocked = true;
        mLockUsage = inUsage;
        mLockHolder = self;
    }
    touch();
    // Asking for write access counts as writing, even if the caller then stores nothing.
    if (inUsage & GRALLOC_USAGE_SW_WRITE_MASK) mWritten = true;
    if (inUsage & GRALLOC_USAGE_SW_READ_MASK) vexgfx::seamBeforeCpuRead(*this, mPixels.get());
    *vaddr = mPixels.get();
    return OK;
}

status_t GraphicBuffer::lockYCbCr(uint32_t inUsage, android_ycbcr* ycbcr) {
    if (mInitCheck != OK || !ycbcr) return BAD_VALUE;
    const vexgfx::BufferLayout l = vexgfx::layoutOf(*this);
    // Checked before lock(), so that refusing a layout without chroma planes leaves the buffer
    // unlocked.
    if (l.kind == vexgfx::PixelLayout::kRgba || l.kind == vexgfx::PixelLayout::kNone) return BAD_VALUE;
    void* base = nullptr;
    const status_t status = lock(inUsage, &base);
    if (status != OK) return status;
    uint8_t* p = static_cast<uint8_t*>(base);
    memset(ycbcr, 0, sizeof(*ycbcr));
    ycbcr->y = p;
    ycbcr->cb = p + l.cbOffset;
    ycbcr->cr = p + l.crOffset;
    ycbcr->ystride = l.lumaStride;
    ycbcr->cstride = l.chromaStride;
    ycbcr->chroma_step = l.chromaStep;
    return OK;
}

status_t GraphicBuffer::unlock() {
    uint32_t lockUsage = 0;
    {
        // mLocked stays true here and is cleared in a second step, so the seam runs without the
        // mutex held while other threads still wait.
        std::lock_guard<std::mutex> l(mLockState);
        if (!mLocked) return INVALID_OPERATION;
        lockUsage = mLockUsage;
    }
    // The pixels are still this thread's while EGL images take them up.
    if (lockUsage & GRALLOC_USAGE_SW_WRITE_MASK) vexgfx::seamAfterCpuWrite(*this);
    {
        std::lock_guard<std::mutex> l(mLockState);
        mLocked = false;
        mLockUsage = 0;
        mLockHolder = std::thread::id();
    }
    touch();
    mUnlocked.notify_all();
    return OK;
}

}  // namespace android

namespace vexgfx {
uint8_t* GraphicBufferAccess::pixels(android::GraphicBuffer& buffer) {
    return buffer.mPixels.get();
}
bool GraphicBufferAccess::untouched(const android::GraphicBuffer& buffer) {
    return !buffer.mWritten;
}
void GraphicBufferAccess::markWritten(android::GraphicBuffer& buffer) {
    buffer.mWritten = true;
}
}  // namespace vexgfx
