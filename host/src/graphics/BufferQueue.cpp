// Buffer queues: slots of graphic buffers shared by a producer end and a consumer end, and the queue's
// callback thread. Any thread: the core's state is guarded by its mutex; listeners run on the callback
// thread without any of the queue's locks held.
#include <gui/BufferQueue.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <hardware/gralloc.h>
#include <utils/Mutex.h>
#include <utils/Timers.h>

namespace android {
namespace {

// Serves both as the initial dequeue limit and as the highest one a producer may set.
constexpr int kMaxDequeued = 32;

// Delivers frame notices in order on a thread of the queue's own. The thread keeps this state alive
// itself, so a listener may drop the queue's last reference from inside a notice.
class CallbackThread {
  public:
    static std::shared_ptr<CallbackThread> start(const wp<IConsumerListener>& listener) {
        auto self = std::shared_ptr<CallbackThread>(new CallbackThread(listener));
        // The detached thread holds its own shared_ptr, so this object lasts until run() returns.
        // Nobody joins the thread, which lets a listener end the queue from inside a notice
        // without waiting for itself.
        std::thread([self] { self->run(); }).detach();
        return self;
    }

    // The queued copy of the item keeps its graphic buffer alive until the notice is delivered or
    // dropped.
    void post(bool replaced, const BufferItem& item) {
        std::lock_guard<std::mutex> l(mLock);
        if (mStopped) return;
        mEvents.push_back({replaced, item});
        mCond.notify_one();
    }

    // Pending notices are dropped; a notice already running finishes.
    void stop() {
        std::lock_guard<std::mutex> l(mLock);
        mStopped = true;
        mEvents.clear();
        mCond.notify_one();
    }

  private:
    struct Event {
        bool replaced;
        BufferItem item;
    };

    explicit CallbackThread(const wp<IConsumerListener>& listener) : mListener(listener) {}

    void run() {
        std::unique_lock<std::mutex> l(mLock);
        for (;;) {
            mCond.wait(l, [this] { return mStopped || !mEvents.empty(); });
            if (mStopped) return;
            Event e = std::move(mEvents.front());
            mEvents.pop_front();
            // The lock is released for the call, so the listener can use the queue, whose
            // operations may post to or stop this thread.
            l.unlock();
            {
                // A listener that no longer exists is skipped. The enclosing block ends before the
                // lock is retaken: if this is the last strong reference, the listener's destructor
                // runs here and may well lead to stop(), which would deadlock on a held mLock.
                sp<IConsumerListener> listener = mListener.promote();
                if (listener) {
                    if (e.replaced) {
                        listener->onFrameReplaced(e.item);
                    } else {
                        listener->onFrameAvailable(e.item);
                    }
                }
            }
            // Drops the buffer reference while unlocked; left to the end of the iteration, it
            // could destroy the buffer with mLock held.
            e.item.mGraphicBuffer = nullptr;
            l.lock();
        }
    }

    std::mutex mLock;
    std::condition_variable mCond;
    std::deque<Event> mEvents;
    bool mStopped = false;
    const wp<IConsumerListener> mListener;
};

// A slot goes from kFree to kDequeued, then to kQueued, kAcquired and back to kFree. Two shortcuts
// lead back early: cancelBuffer frees a dequeued slot, and dropOldest a queued one.
enum class SlotState { kFree, kDequeued, kQueued, kAcquired };

// The buffer stays when the slot becomes free, so a later dequeue can use it again. frameNumber is
// that of the last frame queued from the slot, which releaseBuffer compares.
struct Slot {
    sp<GraphicBuffer> buffer;
    SlotState state = SlotState::kFree;
    uint64_t frameNumber = 0;
};

class BufferQueueCore : public virtual RefBase {
  public:
    Mutex mMutex;
    Slot mSlots[BufferQueue::NUM_BUFFER_SLOTS];
    // Unread frames, oldest first. A slot is in state kQueued exactly while one of these items
    // names it.
    std::deque<BufferItem> mQueue;
    uint32_t mDefaultWidth = 0;
    uint32_t mDefaultHeight = 0;
    PixelFormat mDefaultFormat = HAL_PIXEL_FORMAT_RGBA_8888;
    uint64_t mConsumerUsage = 0;
    int mMaxDequeued = kMaxDequeued;
    int mConnectedApi = 0;
    // Once set it is never cleared; a new queue is needed to go on.
    bool mAbandoned = false;
    uint64_t mFrameCounter = 0;
    // Null until a consumer connects; frames queued before then are kept but give no notice.
    std::shared_ptr<CallbackThread> mCallbacks;

    ~BufferQueueCore() override { abandon(); }

    // Reached from the consumer's disconnect and destructor and from the core's own destructor. A
    // repeated call finds nothing left to clear or stop. Buffers that a producer or consumer still
    // references outlive the emptied slots.
    void abandon() {
        std::shared_ptr<CallbackThread> callbacks;
        {
            AutoMutex l(mMutex);
            mAbandoned = true;
            mQueue.clear();
            for (Slot& s : mSlots) s = Slot();
            // Swapped out under the mutex but stopped after it is released, so later posts find
            // null and stop() runs without mMutex.
            callbacks.swap(mCallbacks);
        }
        if (callbacks) callbacks->stop();
    }

    // The caller holds mMutex, which makes the order of notices match the order of changes to the
    // queue. The locks are nested as mMutex, then mLock, and must not be taken the other way
    // round.
    void post(bool replaced, const BufferItem& item) {
        if (mCallbacks) mCallbacks->post(replaced, item);
    }

    int dequeuedCount() const {
        int n = 0;
        for (const Slot& s : mSlots) n += s.state == SlotState::kDequeued;
        return n;
    }

    // Drops the oldest unread frame; its slot becomes free. Caller holds mMutex.
    void dropOldest() {
        // Copied first, because pop_front destroys the item that the notice still needs.
        BufferItem dropped = mQueue.front();
        mQueue.pop_front();
        mSlots[dropped.mSlot].state = SlotState::kFree;
        post(true, dropped);
    }
};

class BufferQueueProducer : public IGraphicBufferProducer {
  public:
    explicit BufferQueueProducer(const sp<BufferQueueCore>& core) : mCore(core) {}

    status_t requestBuffer(int slot, sp<GraphicBuffer>* buffer) override {
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        // The buffer is handed out only while the producer owns the slot, so this call belongs
        // between a dequeue and the matching queue or cancel.
        if (slot < 0 || slot >= BufferQueue::NUM_BUFFER_SLOTS || !buffer ||
            mCore->mSlots[slot].state != SlotState::kDequeued) {
            return BAD_VALUE;
        }
        *buffer = mCore->mSlots[slot].buffer;
        return OK;
    }

    status_t setMaxDequeuedBufferCount(int count) override {
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        // Lowering the limit takes nothing back: with 5 buffers out and a new limit of 3, dequeues
        // return WOULD_BLOCK until only 2 are out.
        if (count < 1 || count > kMaxDequeued) return BAD_VALUE;
        mCore->mMaxDequeued = count;
        return OK;
    }

    status_t dequeueBuffer(int* outSlot, uint32_t width, uint32_t height, PixelFormat format, uint64_t usage) override {
        if (!outSlot) return BAD_VALUE;
        AutoMutex l(mCore->mMutex);
        BufferQueueCore& c = *mCore;
        if (c.mAbandoned) return NO_INIT;
        // Width and height must be zero together, meaning the consumer's default size, or 1 x 1 if
        // it has set none.
        if ((width == 0) != (height == 0)) return BAD_VALUE;
        if (width == 0) {
            width = c.mDefaultWidth ? c.mDefaultWidth : 1;
            height = c.mDefaultHeight ? c.mDefaultHeight : 1;
        }
        if (format == 0) format = c.mDefaultFormat;
        // Merged before the search, so buffers made under other consumer usage bits no longer
        // match and are replaced when their slot is chosen.
        usage |= c.mConsumerUsage;
        if (c.dequeuedCount() >= c.mMaxDequeued) return WOULD_BLOCK;

        // A free slot whose buffer fits, else a free or empty slot, else the oldest unread frame's slot.
        int chosen = -1;
        for (int i = 0; i < BufferQueue::NUM_BUFFER_SLOTS && chosen < 0; ++i) {
            const Slot& s = c.mSlots[i];
            if (s.state == SlotState::kFree && s.buffer && s.buffer->getWidth() == width &&
                s.buffer->getHeight() == height && s.buffer->getPixelFormat() == format &&
                s.buffer->getUsage() == usage) {
                chosen = i;
            }
        }
        // Empty slots go before free ones with an unsuitable buffer, so a producer that alternates
        // between two sizes soon finds a buffer for each instead of allocating every time.
        for (int i = 0; i < BufferQueue::NUM_BUFFER_SLOTS && chosen < 0; ++i) {
            if (c.mSlots[i].state == SlotState::kFree && !c.mSlots[i].buffer) chosen = i;
        }
        for (int i = 0; i < BufferQueue::NUM_BUFFER_SLOTS && chosen < 0; ++i) {
            if (c.mSlots[i].state == SlotState::kFree) chosen = i;
        }
        if (chosen < 0 && !c.mQueue.empty()) {
            // The slot number is read before dropOldest removes the item. The consumer learns of
            // the loss through a replaced notice.
            chosen = c.mQueue.front().mSlot;
            c.dropOldest();
        }
        if (chosen < 0) return WOULD_BLOCK;

        Slot& s = c.mSlots[chosen];
        status_t result = OK;
        if (!s.buffer || s.buffer->getWidth() != width || s.buffer->getHeight() != height ||
            s.buffer->getPixelFormat() != format || s.buffer->getUsage() != usage) {
            sp<GraphicBuffer> buffer = new GraphicBuffer(width, height, format, usage);
            // On failure the slot stays free with its earlier buffer, if any, so it can be chosen
            // again. A frame dropped to make room is not restored.
            if (buffer->initCheck() != OK) return buffer->initCheck();
            s.buffer = buffer;
            // Tells the producer that any buffer it remembers for this slot is out of date and
            // that it must call requestBuffer.
            result = BUFFER_NEEDS_REALLOCATION;
        }
        s.state = SlotState::kDequeued;
        *outSlot = chosen;
        return result;
    }

    status_t queueBuffer(int slot, const QueueBufferInput& input, QueueBufferOutput* output) override {
        AutoMutex l(mCore->mMutex);
        BufferQueueCore& c = *mCore;
        if (c.mAbandoned) return NO_INIT;
        if (slot < 0 || slot >= BufferQueue::NUM_BUFFER_SLOTS || c.mSlots[slot].state != SlotState::kDequeued) {
            return BAD_VALUE;
        }
        while (c.mQueue.size() >= BufferQueue::kMaxQueuedFrames) c.dropOldest();
        Slot& s = c.mSlots[slot];
        s.state = SlotState::kQueued;
        // Numbers start at 1, so the 0 of a fresh slot belongs to no frame. Dropped frames keep
        // theirs, and the consumer sees a gap.
        s.frameNumber = ++c.mFrameCounter;
        BufferItem item;
        item.mGraphicBuffer = s.buffer;
        item.mSlot = slot;
        item.mFrameNumber = s.frameNumber;
        item.mIsAutoTimestamp = input.isAutoTimestamp;
        item.mTimestamp = input.isAutoTimestamp ? systemTime(SYSTEM_TIME_MONOTONIC) : input.timestamp;
        item.mCrop = input.crop;
        item.mTransform = input.transform;
        item.mScalingMode = static_cast<uint32_t>(input.scalingMode);
        c.mQueue.push_back(item);
        // Still under mMutex: a listener that reacts at once waits in acquireBuffer until this
        // call is done, and then finds the frame in the queue.
        c.post(false, item);
        if (output) fillOutput(output);
        return OK;
    }

    status_t cancelBuffer(int slot) override {
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        if (slot < 0 || slot >= BufferQueue::NUM_BUFFER_SLOTS || mCore->mSlots[slot].state != SlotState::kDequeued) {
            return BAD_VALUE;
        }
        // The buffer stays in the slot, ready for the next dequeue of the same size, format and
        // usage.
        mCore->mSlots[slot].state = SlotState::kFree;
        return OK;
    }

    int query(int what, int* value) override {
        if (!value) return BAD_VALUE;
        AutoMutex l(mCore->mMutex);
        const BufferQueueCore& c = *mCore;
        if (c.mAbandoned) return NO_INIT;
        switch (what) {
            case NATIVE_WINDOW_WIDTH:
            case NATIVE_WINDOW_DEFAULT_WIDTH:
                *value = static_cast<int>(c.mDefaultWidth);
                return OK;
            case NATIVE_WINDOW_HEIGHT:
            case NATIVE_WINDOW_DEFAULT_HEIGHT:
                *value = static_cast<int>(c.mDefaultHeight);
                return OK;
            case NATIVE_WINDOW_FORMAT:
                *value = c.mDefaultFormat;
                return OK;
            case NATIVE_WINDOW_MIN_UNDEQUEUED_BUFFERS:
                *value = 1;
                return OK;
            // One unread frame is normal; two or more count as running behind.
            case NATIVE_WINDOW_CONSUMER_RUNNING_BEHIND:
                *value = c.mQueue.size() >= 2;
                return OK;
            case NATIVE_WINDOW_CONSUMER_USAGE_BITS:
                *value = static_cast<int>(c.mConsumerUsage);
                return OK;
            case NATIVE_WINDOW_QUEUES_TO_WINDOW_COMPOSER:
            case NATIVE_WINDOW_TRANSFORM_HINT:
            case NATIVE_WINDOW_STICKY_TRANSFORM:
                *value = 0;
                return OK;
            case NATIVE_WINDOW_CONCRETE_TYPE:
                *value = NATIVE_WINDOW_SURFACE;
                return OK;
            default:
                return BAD_VALUE;
        }
    }

    status_t connect(int api, QueueBufferOutput* output) override {
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        if (api < NATIVE_WINDOW_API_EGL || api > NATIVE_WINDOW_API_CAMERA) return BAD_VALUE;
        // One producer API at a time: even the same one must disconnect before it connects again.
        // 0 marks the unconnected state.
        if (mCore->mConnectedApi != 0) return BAD_VALUE;
        mCore->mConnectedApi = api;
        if (output) fillOutput(output);
        return OK;
    }

    status_t disconnect(int api) override {
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        // 0 needs its own test, since it would equal mConnectedApi when nothing is connected.
        if (api == 0 || api != mCore->mConnectedApi) return BAD_VALUE;
        mCore->mConnectedApi = 0;
        return OK;
    }

  private:
    // The caller holds mMutex. After three queued frames nextFrameNumber is 4, the number the next
    // queueBuffer will assign, provided no other frame comes first.
    void fillOutput(QueueBufferOutput* output) const {
        output->width = mCore->mDefaultWidth;
        output->height = mCore->mDefaultHeight;
        output->numPendingBuffers = static_cast<uint32_t>(mCore->mQueue.size());
        output->nextFrameNumber = mCore->mFrameCounter + 1;
    }

    const sp<BufferQueueCore> mCore;
};

class BufferQueueConsumer : public IGraphicBufferConsumer {
  public:
    explicit BufferQueueConsumer(const sp<BufferQueueCore>& core) : mCore(core) {}
    // The consumer end gone means the queue is abandoned.
    ~BufferQueueConsumer() override { mCore->abandon(); }

    // Never waits: the time argument is unused and an empty queue returns at once. The item holds
    // its own buffer reference, so the picture remains usable even if the queue is abandoned
    // before the release.
    status_t acquireBuffer(BufferItem* item, nsecs_t) override {
        if (!item) return BAD_VALUE;
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        if (mCore->mQueue.empty()) return NO_BUFFER_AVAILABLE;
        *item = mCore->mQueue.front();
        mCore->mQueue.pop_front();
        mCore->mSlots[item->mSlot].state = SlotState::kAcquired;
        return OK;
    }

    status_t releaseBuffer(int slot, uint64_t frameNumber) override {
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        if (slot < 0 || slot >= BufferQueue::NUM_BUFFER_SLOTS) return BAD_VALUE;
        Slot& s = mCore->mSlots[slot];
        // The number catches late releases. If slot 2 was released for frame 5 and now holds
        // acquired frame 9, a second release for frame 5 gets STALE_BUFFER_SLOT and frame 9 stays
        // with the consumer.
        if (s.state != SlotState::kAcquired || s.frameNumber != frameNumber) return STALE_BUFFER_SLOT;
        s.state = SlotState::kFree;
        return OK;
    }

    status_t consumerConnect(const sp<IConsumerListener>& listener, bool) override {
        std::shared_ptr<CallbackThread> old;
        {
            AutoMutex l(mCore->mMutex);
            if (mCore->mAbandoned) return NO_INIT;
            if (!listener) return BAD_VALUE;
            // A new listener replaces the old one together with its thread. Notices still pending
            // for the old listener are lost, but their frames remain in the queue and can be
            // acquired.
            old = mCore->mCallbacks;
            mCore->mCallbacks = CallbackThread::start(listener);
        }
        if (old) old->stop();
        return OK;
    }

    status_t consumerDisconnect() override {
        mCore->abandon();
        return OK;
    }

    status_t setDefaultBufferSize(uint32_t width, uint32_t height) override {
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        // 0 x 0 is accepted and removes the default. Buffers already allocated are untouched; the
        // new size counts from the next dequeue that asks for the default.
        if ((width == 0) != (height == 0)) return BAD_VALUE;
        mCore->mDefaultWidth = width;
        mCore->mDefaultHeight = height;
        return OK;
    }

    status_t setDefaultBufferFormat(PixelFormat format) override {
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        mCore->mDefaultFormat = format;
        return OK;
    }

    status_t setConsumerUsageBits(uint64_t usage) override {
        AutoMutex l(mCore->mMutex);
        if (mCore->mAbandoned) return NO_INIT;
        mCore->mConsumerUsage = usage;
        return OK;
    }

  private:
    const sp<BufferQueueCore> mCore;
};

}  // namespace

void BufferQueue::createBufferQueue(sp<IGraphicBufferProducer>* outProducer, sp<IGraphicBufferConsumer>* outConsumer,
                                    bool) {
    // Both ends hold the core and it refers to neither, so there is no reference cycle. A producer
    // that outlives its consumer still has a valid core, which answers NO_INIT.
    sp<BufferQueueCore> core = new BufferQueueCore();
    if (outProducer) *outProducer = new BufferQueueProducer(core);
    if (outConsumer) *outConsumer = new BufferQueueConsumer(core);
}

}  // namespace android
