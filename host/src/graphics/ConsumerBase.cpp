#include <gui/ConsumerBase.h>

namespace android {

ConsumerBase::ConsumerBase(const sp<IGraphicBufferConsumer>& consumer, bool controlledByApp)
    : mConsumer(consumer), mControlledByApp(controlledByApp) {}

ConsumerBase::~ConsumerBase() = default;

// The queue holds this consumer weakly, which needs a strong reference to exist first.
void ConsumerBase::onFirstRef() {
    if (!mConsumer) {
        mAbandoned = true;
        return;
    }
    // The caller's first reference is counted already, so this one's end does not delete the object.
    sp<IConsumerListener> self(static_cast<IConsumerListener*>(this));
    if (mConsumer->consumerConnect(self, mControlledByApp) != OK) mAbandoned = true;
}

void ConsumerBase::abandon() {
    sp<IGraphicBufferConsumer> consumer;
    {
        AutoMutex l(mMutex);
        if (mAbandoned) return;
        abandonLocked();
        mAbandoned = true;
        consumer = mConsumer;
        mFrameAvailableListener.clear();
    }
    if (consumer) consumer->consumerDisconnect();
}

bool ConsumerBase::isAbandoned() const {
    AutoMutex l(mMutex);
    return mAbandoned;
}

void ConsumerBase::setFrameAvailableListener(const wp<FrameAvailableListener>& listener) {
    AutoMutex l(mMutex);
    mFrameAvailableListener = listener;
}

void ConsumerBase::onFrameAvailable(const BufferItem& item) {
    sp<FrameAvailableListener> listener;
    {
        AutoMutex l(mMutex);
        listener = mFrameAvailableListener.promote();
    }
    if (listener) listener->onFrameAvailable(item);
}

void ConsumerBase::onFrameReplaced(const BufferItem& item) {
    sp<FrameAvailableListener> listener;
    {
        AutoMutex l(mMutex);
        listener = mFrameAvailableListener.promote();
    }
    if (listener) listener->onFrameReplaced(item);
}

}  // namespace android
