// Base of queue consumers: connects to the queue and passes frame notices to a FrameAvailableListener.
// Any thread; the listener runs on the queue's callback thread.
#pragma once
#include <gui/BufferItem.h>
#include <gui/IGraphicBufferConsumer.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

class ConsumerBase : public virtual RefBase, protected IConsumerListener {
  public:
    struct FrameAvailableListener : public virtual RefBase {
        // Once per queued frame, on the queue's callback thread.
        virtual void onFrameAvailable(const BufferItem& item) = 0;
        virtual void onFrameReplaced(const BufferItem& item) {}

      protected:
        ~FrameAvailableListener() override = default;
    };

    // Disconnects from the queue: producers get NO_INIT from then on. Later calls do nothing.
    void abandon();
    bool isAbandoned() const;
    // Held weakly; null stops the notices.
    void setFrameAvailableListener(const wp<FrameAvailableListener>& listener);

  protected:
    ConsumerBase(const sp<IGraphicBufferConsumer>& consumer, bool controlledByApp = false);
    ~ConsumerBase() override;
    void onFirstRef() override;
    void onFrameAvailable(const BufferItem& item) override;
    void onFrameReplaced(const BufferItem& item) override;
    // Called by abandon() with mMutex held, before the queue is disconnected.
    virtual void abandonLocked() {}

    mutable Mutex mMutex;
    sp<IGraphicBufferConsumer> mConsumer;
    bool mAbandoned = false;

  private:
    const bool mControlledByApp;
    wp<FrameAvailableListener> mFrameAvailableListener;
};

}  // namespace android
