#define LOG_TAG "VEXIMAGING"
#include "processor/loop/ListenerFinisher.h"

#include <log/log.h>

void ListenerFinisher::finishCapture(CaptureOrder& order, const PxImage& image) {
    if (mThread.stopped()) {
        ALOGE("In %s, %s is already stopped! Can not process onFrameProcessed.", "onFrameProcessed", mProcessorName);
        return;
    }
    CapturePath::encodeForListener(order, image, [this](int type, unsigned char* data, unsigned int size, int arg) {
        mListener.deliver([&](ProcessorListener& listener) { listener.onFrameProcessed(type, data, size, arg); });
    });
}
