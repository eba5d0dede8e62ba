#include "platform/window/FedCameraWindow.h"

#include "platform/Status.h"
#include "platform/device/Platform.h"

android::sp<SurfaceWrapper> openFedCameraWindow(int id, const android::sp<android::GLConsumer>& consumer,
                                                const android::sp<android::IGraphicBufferProducer>& producer, int width,
                                                int height) {
    const Platform::FedCameraWindow shape = Platform::getFedCameraWindow(width);
    android::sp<SurfaceWrapper> window =
        new SurfaceWrapper(id, consumer, producer, shape.halFormat, shape.bufferWidth, height);
    if (window->initialize() != kOk || window->rebindingTexImage() != kOk) {
        window->release();
        return nullptr;
    }
    if (shape.cropped) window->setCrop(width, height);
    return window;
}
