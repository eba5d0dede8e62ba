/*
 * Gives code that draws through the C ANativeWindow interface a window backed by a buffer queue's
 * producer. Calls arrive through the function pointers set in the constructor, and static hooks
 * turn the window pointer back into the Surface. Buffers go round in one loop: a dequeue takes a
 * slot and remembers its buffer, then a queue or a cancel finds that slot again from the buffer
 * pointer. perform stores the settings that later dequeues and queues use. mMutex guards this
 * state, and lock and unlockAndPost build CPU drawing on the same loop.
 */
#include <gui/Surface.h>

#include <utility>

#include <android/native_window.h>
#include <gui/BufferQueue.h>
#include <hardware/gralloc.h>
#include <utils/Timers.h>

#include "Fences.h"

namespace android {

namespace {
// static_cast, unlike reinterpret_cast, adjusts the address when the ANativeWindow part does not
// lie at the start of the Surface.
Surface* self(ANativeWindow* window) {
    return static_cast<Surface*>(window);
}
const Surface* self(const ANativeWindow* window) {
    return static_cast<const Surface*>(window);
}
// A buffer size a producer may ask for: both sides positive, or both 0 (the consumer's default size).
bool isRequestableSize(int w, int h) {
    // The last comparison demands that both sides are 0 or neither is: 0 x 0 and 640 x 480 pass,
    // 640 x 0 does not.
    return w >= 0 && h >= 0 && (w == 0) == (h == 0);
}
}  // namespace

Surface::Surface(const sp<IGraphicBufferProducer>& producer, bool) : mProducer(producer) {
    common.magic = ANDROID_NATIVE_WINDOW_MAGIC;
    common.version = sizeof(ANativeWindow);
    common.incRef = &Surface::hookIncRef;
    common.decRef = &Surface::hookDecRef;
    flags = 0;
    minSwapInterval = 0;
    maxSwapInterval = 1;
    xdpi = 0;
    ydpi = 0;
    for (intptr_t& o : oem) o = 0;
    // The qualified names select the function pointer fields of the base struct. Plain
    // dequeueBuffer, queueBuffer, cancelBuffer, query and perform would name the Surface's own
    // methods, which hide them.
    ANativeWindow::setSwapInterval = &Surface::hookSetSwapInterval;
    ANativeWindow::dequeueBuffer = &Surface::hookDequeueBuffer;
    ANativeWindow::queueBuffer = &Surface::hookQueueBuffer;
    ANativeWindow::cancelBuffer = &Surface::hookCancelBuffer;
    ANativeWindow::query = &Surface::hookQuery;
    ANativeWindow::perform = &Surface::hookPerform;
    // Both tables are indexed by the queue's slot number and keep this size, so a slot from the
    // producer indexes them directly. A fence of -1 means that the slot holds none.
    mSlots.resize(BufferQueue::NUM_BUFFER_SLOTS);
    mSlotFences.assign(BufferQueue::NUM_BUFFER_SLOTS, -1);
}

// Closes the fences of buffers that were cancelled and not dequeued again, then ends the
// connection if a successful NATIVE_WINDOW_API_CONNECT is still open.
Surface::~Surface() {
    for (int fence : mSlotFences) vexgfx::closeFence(fence);
    if (mConnectedApi != 0 && mProducer) mProducer->disconnect(mConnectedApi);
}

// The cast from base to window holds because common is the first member of ANativeWindow. The
// reference is counted on the Surface itself, so C callers and sp<Surface> share one lifetime.
void Surface::hookIncRef(android_native_base_t* base) {
    static_cast<Surface*>(reinterpret_cast<ANativeWindow*>(base))->incStrong(base);
}
void Surface::hookDecRef(android_native_base_t* base) {
    static_cast<Surface*>(reinterpret_cast<ANativeWindow*>(base))->decStrong(base);
}
// The interval is accepted and ignored.
int Surface::hookSetSwapInterval(ANativeWindow*, int) {
    return OK;
}
int Surface::hookDequeueBuffer(ANativeWindow* window, ANativeWindowBuffer** buffer, int* fenceFd) {
    return self(window)->dequeueBuffer(buffer, fenceFd);
}
// A fence given with a queued buffer is the window's: the frame waits for it, and it is closed, even when
// the queue refuses the buffer.
int Surface::hookQueueBuffer(ANativeWindow* window, ANativeWindowBuffer* buffer, int fenceFd) {
    // The wait comes before queueBuffer takes mMutex, so a slow fence does not hold up other
    // threads using this window.
    vexgfx::waitAndCloseFence(fenceFd);
    return self(window)->queueBuffer(buffer);
}
int Surface::hookCancelBuffer(ANativeWindow* window, ANativeWindowBuffer* buffer, int fenceFd) {
    return self(window)->cancelBuffer(buffer, fenceFd);
}
int Surface::hookQuery(const ANativeWindow* window, int what, int* value) {
    return self(window)->query(what, value);
}
int Surface::hookPerform(ANativeWindow* window, int operation, ...) {
    va_list args;
    va_start(args, operation);
    const int result = self(window)->perform(operation, args);
    va_end(args);
    return result;
}

// The consumer's default size when it set one, else the size asked for, else 1 x 1.
void Surface::windowSize(uint32_t* width, uint32_t* height) const {
    // Called with mMutex held. The results of the two queries are not looked at: a side that stays
    // 0 makes the next choice apply, and a default with just one positive side is skipped whole.
    int dw = 0, dh = 0;
    mProducer->query(NATIVE_WINDOW_DEFAULT_WIDTH, &dw);
    mProducer->query(NATIVE_WINDOW_DEFAULT_HEIGHT, &dh);
    if (dw > 0 && dh > 0) {
        *width = static_cast<uint32_t>(dw);
        *height = static_cast<uint32_t>(dh);
    } else if (mReqWidth > 0 && mReqHeight > 0) {
        *width = mReqWidth;
        *height = mReqHeight;
    } else {
        *width = 1;
        *height = 1;
    }
}

// Takes a free slot under the lock and settles its fence after the lock is released, since waiting
// can take long. On success the caller must give the buffer back through queueBuffer or
// cancelBuffer.
int Surface::dequeueBuffer(ANativeWindowBuffer** buffer, int* fenceFd) {
    if (!buffer) return BAD_VALUE;
    int kept = -1;
    {
        AutoMutex l(mMutex);
        uint32_t w = 0, h = 0;
        windowSize(&w, &h);
        int slot = -1;
        const status_t status = mProducer->dequeueBuffer(&slot, w, h, mReqFormat, mReqUsage);
        // Only negative values are errors; a positive status carries flags and the dequeue goes
        // on.
        if (status < 0) return status;
        sp<GraphicBuffer> gb;
        // The buffer is requested on every dequeue, so mSlots follows the queue when it puts a new
        // buffer in the slot. If the request fails, the slot is handed back at once and would
        // otherwise stay dequeued.
        const status_t got = mProducer->requestBuffer(slot, &gb);
        if (got != OK) {
            mProducer->cancelBuffer(slot);
            return got;
        }
        mSlots[static_cast<size_t>(slot)] = gb;
        *buffer = gb->getNativeBuffer();
        // The swap leaves -1 in the table, so the fence has one owner and the destructor cannot
        // close it a second time.
        std::swap(kept, mSlotFences[static_cast<size_t>(slot)]);
    }
    // A fence the buffer was cancelled with comes back with it; the caller owns the fence it gets. A
    // caller that asks for none gets the buffer once it may be written.
    if (fenceFd) {
        *fenceFd = kept >= 0 ? kept : vexgfx::makeDequeueFence(**buffer);
    } else {
        vexgfx::waitAndCloseFence(kept);
    }
    return OK;
}

// Finds the slot by comparing native buffer pointers; the caller holds mMutex. A buffer that no
// slot remembers gives -1, which queueBuffer and cancelBuffer turn into BAD_VALUE.
int Surface::slotOf(ANativeWindowBuffer* buffer) const {
    for (size_t i = 0; i < mSlots.size(); ++i) {
        if (mSlots[i] && mSlots[i]->getNativeBuffer() == buffer) return static_cast<int>(i);
    }
    return -1;
}

// Takes no fence: hookQueueBuffer has waited for it already, and unlockAndPost comes here after
// CPU drawing, which has none.
int Surface::queueBuffer(ANativeWindowBuffer* buffer) {
    AutoMutex l(mMutex);
    const int slot = slotOf(buffer);
    if (slot < 0) return BAD_VALUE;
    IGraphicBufferProducer::QueueBufferInput input;
    input.isAutoTimestamp = mTimestamp == NATIVE_WINDOW_TIMESTAMP_AUTO;
    // Without a timestamp set through perform, the frame gets the monotonic time of this call. A
    // set timestamp stays in force for later frames until it is changed.
    input.timestamp = input.isAutoTimestamp ? systemTime(SYSTEM_TIME_MONOTONIC) : mTimestamp;
    input.crop = mCrop;
    input.scalingMode = mScalingMode;
    input.transform = mTransform;
    input.stickyTransform = mStickyTransform;
    IGraphicBufferProducer::QueueBufferOutput output;
    return mProducer->queueBuffer(slot, input, &output);
}

int Surface::cancelBuffer(ANativeWindowBuffer* buffer, int fenceFd) {
    int replaced = -1;
    // BAD_VALUE stands when the buffer has no slot, so the block below that uses slot as an index
    // runs just for a found one.
    status_t status = BAD_VALUE;
    {
        AutoMutex l(mMutex);
        const int slot = slotOf(buffer);
        if (slot >= 0) status = mProducer->cancelBuffer(slot);
        if (status == OK) {
            // The slot takes over the new fence for the next dequeue. Setting fenceFd to -1
            // records that, so the close after the lock does not hit a fence the slot now owns.
            replaced = mSlotFences[static_cast<size_t>(slot)];
            mSlotFences[static_cast<size_t>(slot)] = fenceFd;
            fenceFd = -1;
        }
    }
    // The fence of a refused buffer guards nothing any more.
    vexgfx::closeFence(fenceFd);
    vexgfx::closeFence(replaced);
    return status;
}

int Surface::query(int what, int* value) const {
    if (!value) return BAD_VALUE;
    AutoMutex l(mMutex);
    int probe = 0;
    // Asks the producer first, because windowSize drops query errors: a failing queue thus reports
    // its error even for width and height instead of 1 x 1.
    const status_t alive = mProducer->query(NATIVE_WINDOW_FORMAT, &probe);
    if (alive != OK) return alive;
    switch (what) {
        case NATIVE_WINDOW_WIDTH:
        case NATIVE_WINDOW_HEIGHT: {
            uint32_t w = 0, h = 0;
            windowSize(&w, &h);
            *value = static_cast<int>(what == NATIVE_WINDOW_WIDTH ? w : h);
            return OK;
        }
        case NATIVE_WINDOW_FORMAT:
            *value = mReqFormat != 0 ? mReqFormat : probe;
            return OK;
        default:
            return mProducer->query(what, value);
    }
}

// Each case must read its arguments with the exact type and order the caller passed, as va_arg
// cannot check them.
int Surface::perform(int operation, va_list args) {
    switch (operation) {
        // These two run before mMutex is taken, because lock and unlockAndPost take it themselves
        // and would deadlock on it.
        case NATIVE_WINDOW_LOCK: {
            ANativeWindow_Buffer* out = va_arg(args, ANativeWindow_Buffer*);
            ARect* bounds = va_arg(args, ARect*);
            return lock(out, bounds);
        }
        case NATIVE_WINDOW_UNLOCK_AND_POST:
            return unlockAndPost();
        default:
            break;
    }
    AutoMutex l(mMutex);
    int probe = 0;
    const status_t alive = mProducer->query(NATIVE_WINDOW_FORMAT, &probe);
    if (alive != OK) return alive;
    switch (operation) {
        case NATIVE_WINDOW_SET_USAGE:
            // Passing through uint32_t keeps a set top bit from being sign-extended into the upper
            // half of a 64-bit usage.
            mReqUsage = static_cast<uint32_t>(va_arg(args, int));
            return OK;
        case NATIVE_WINDOW_SET_USAGE64:
            mReqUsage = va_arg(args, uint64_t);
            return OK;
        case NATIVE_WINDOW_CONNECT:
        case NATIVE_WINDOW_DISCONNECT:
            return OK;
        case NATIVE_WINDOW_SET_CROP: {
            const android_native_rect_t* crop = va_arg(args, const android_native_rect_t*);
            // An empty rectangle is allowed, an inverted one is not. A null crop resets to all
            // zeros.
            if (crop && (crop->right < crop->left || crop->bottom < crop->top)) return BAD_VALUE;
            mCrop = crop ? *crop : android_native_rect_t{0, 0, 0, 0};
            return OK;
        }
        case NATIVE_WINDOW_SET_BUFFER_COUNT: {
            // The queue never blocks a producer, so the count only has to be sane.
            const size_t count = va_arg(args, size_t);
            return count <= BufferQueue::NUM_BUFFER_SLOTS ? OK : BAD_VALUE;
        }
        case NATIVE_WINDOW_SET_BUFFERS_GEOMETRY: {
            const int w = va_arg(args, int);
            const int h = va_arg(args, int);
            const int f = va_arg(args, int);
            // Everything is checked before anything is stored, so a refused call leaves size and
            // format as they were. 0 x 0 with format 0 returns to the defaults.
            if (!isRequestableSize(w, h) || f < 0) return BAD_VALUE;
            mReqWidth = static_cast<uint32_t>(w);
            mReqHeight = static_cast<uint32_t>(h);
            mReqFormat = f;
            return OK;
        }
        case NATIVE_WINDOW_SET_BUFFERS_DIMENSIONS:
        case NATIVE_WINDOW_SET_BUFFERS_USER_DIMENSIONS: {
            const int w = va_arg(args, int);
            const int h = va_arg(args, int);
            if (!isRequestableSize(w, h)) return BAD_VALUE;
            mReqWidth = static_cast<uint32_t>(w);
            mReqHeight = static_cast<uint32_t>(h);
            return OK;
        }
        case NATIVE_WINDOW_SET_BUFFERS_FORMAT: {
            const int f = va_arg(args, int);
            if (f < 0) return BAD_VALUE;
            mReqFormat = f;
            return OK;
        }
        case NATIVE_WINDOW_SET_BUFFERS_TRANSFORM:
            mTransform = static_cast<uint32_t>(va_arg(args, int));
            return OK;
        case NATIVE_WINDOW_SET_BUFFERS_STICKY_TRANSFORM:
            mStickyTransform = static_cast<uint32_t>(va_arg(args, int));
            return OK;
        case NATIVE_WINDOW_SET_BUFFERS_TIMESTAMP:
            mTimestamp = va_arg(args, int64_t);
            return OK;
        case NATIVE_WINDOW_SET_SCALING_MODE:
            mScalingMode = va_arg(args, int);
            return OK;
        case NATIVE_WINDOW_SET_POST_TRANSFORM_HINT:
            return OK;
        case NATIVE_WINDOW_API_CONNECT: {
            const int api = va_arg(args, int);
            const status_t status = mProducer->connect(api, nullptr);
            // Remembered only on success, so that the destructor disconnects exactly what was
            // connected.
            if (status == OK) mConnectedApi = api;
            return status;
        }
        case NATIVE_WINDOW_API_DISCONNECT: {
            const int api = va_arg(args, int);
            const status_t status = mProducer->disconnect(api);
            if (status == OK) mConnectedApi = 0;
            return status;
        }
        default:
            return INVALID_OPERATION;
    }
}

// Dequeues a buffer and maps it for the CPU. The dirty rectangle is ignored, so the caller must
// draw the whole buffer.
int Surface::lock(ANativeWindow_Buffer* out, ARect*) {
    if (!out) return BAD_VALUE;
    {
        AutoMutex l(mMutex);
        // One buffer can be locked at a time. The block ends before dequeueBuffer, which takes
        // mMutex itself.
        if (mLockedBuffer) return INVALID_OPERATION;
    }
    ANativeWindowBuffer* nb = nullptr;
    // The null fence pointer makes dequeueBuffer wait until the buffer may be written.
    const int status = dequeueBuffer(&nb, nullptr);
    if (status != OK) return status;
    sp<GraphicBuffer> gb = GraphicBuffer::from(nb);
    void* bits = nullptr;
    const status_t locked = gb->lock(GRALLOC_USAGE_SW_WRITE_OFTEN | GRALLOC_USAGE_SW_READ_OFTEN, &bits);
    if (locked != OK) {
        cancelBuffer(nb, -1);
        return locked;
    }
    out->width = static_cast<int32_t>(gb->getWidth());
    out->height = static_cast<int32_t>(gb->getHeight());
    // The stride counts pixels, not bytes, and can exceed the width.
    out->stride = static_cast<int32_t>(gb->getStride());
    out->format = gb->getPixelFormat();
    out->bits = bits;
    AutoMutex l(mMutex);
    mLockedBuffer = gb;
    return OK;
}

int Surface::unlockAndPost() {
    sp<GraphicBuffer> gb;
    {
        AutoMutex l(mMutex);
        gb = mLockedBuffer;
        // Cleared before posting, so a second call without a new lock gets INVALID_OPERATION. The
        // local reference keeps the buffer alive until it is queued.
        mLockedBuffer = nullptr;
    }
    if (!gb) return INVALID_OPERATION;
    gb->unlock();
    return queueBuffer(gb->getNativeBuffer());
}

}  // namespace android
