// A window over a buffer queue's producer: what EGL, the camera and CPU drawing fill. Its width and height
// are the consumer's default size when one was set, otherwise the size set with
// native_window_set_buffers_dimensions (1 x 1 when neither). A dequeue that asks for a fence gets a real
// descriptor, which its caller waits on and closes; a fence given to queue or cancel is the window's.
// Any thread; one producer draws at a time.
#pragma once
#include <stdint.h>

#include <vector>

#include <gui/IGraphicBufferProducer.h>
#include <system/window.h>
#include <ui/GraphicBuffer.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

class Surface : public ANativeWindow, public virtual RefBase {
  public:
    explicit Surface(const sp<IGraphicBufferProducer>& producer, bool controlledByApp = false);
    sp<IGraphicBufferProducer> getIGraphicBufferProducer() const { return mProducer; }

    // Keeps RefBase's counting for sp<Surface>.
    using RefBase::decStrong;
    using RefBase::incStrong;

  protected:
    ~Surface() override;

  private:
    static int hookSetSwapInterval(ANativeWindow* window, int interval);
    static int hookDequeueBuffer(ANativeWindow* window, ANativeWindowBuffer** buffer, int* fenceFd);
    static int hookQueueBuffer(ANativeWindow* window, ANativeWindowBuffer* buffer, int fenceFd);
    static int hookCancelBuffer(ANativeWindow* window, ANativeWindowBuffer* buffer, int fenceFd);
    static int hookQuery(const ANativeWindow* window, int what, int* value);
    static int hookPerform(ANativeWindow* window, int operation, ...);
    static void hookIncRef(android_native_base_t* base);
    static void hookDecRef(android_native_base_t* base);

    int dequeueBuffer(ANativeWindowBuffer** buffer, int* fenceFd);
    int queueBuffer(ANativeWindowBuffer* buffer);
    int cancelBuffer(ANativeWindowBuffer* buffer, int fenceFd);
    int query(int what, int* value) const;
    int perform(int operation, va_list args);
    int slotOf(ANativeWindowBuffer* buffer) const;
    int lock(ANativeWindow_Buffer* out, ARect* bounds);
    int unlockAndPost();
    void windowSize(uint32_t* width, uint32_t* height) const;

    const sp<IGraphicBufferProducer> mProducer;
    mutable Mutex mMutex;
    std::vector<sp<GraphicBuffer>> mSlots;
    std::vector<int> mSlotFences;  // the fence each slot's buffer was cancelled with, -1 for none
    uint32_t mReqWidth = 0;
    uint32_t mReqHeight = 0;
    PixelFormat mReqFormat = 0;
    uint64_t mReqUsage = 0;
    int64_t mTimestamp = NATIVE_WINDOW_TIMESTAMP_AUTO;
    android_native_rect_t mCrop = {0, 0, 0, 0};
    uint32_t mTransform = 0;
    uint32_t mStickyTransform = 0;
    int mScalingMode = 0;
    int mConnectedApi = 0;
    sp<GraphicBuffer> mLockedBuffer;
};

}  // namespace android
