// The camera window of a processor that copies NV21 frames into the camera's queue itself (the preview
// and thumbnail processors): shaped by Platform::getFedCameraWindow. Thread: the one that owns the
// texture the window is attached to.
#pragma once

#include <gui/GLConsumer.h>
#include <gui/IGraphicBufferProducer.h>
#include <utils/StrongPointer.h>

#include "platform/window/SurfaceWrapper.h"

/// A camera window for frames of width x height (both >= 1): initialised, attached to the current
/// context's texture, and cropped back to the frame where its rows are padded. Null when it cannot be
/// made or attached; the wrapper is then released.
android::sp<SurfaceWrapper> openFedCameraWindow(int id, const android::sp<android::GLConsumer>& consumer,
                                                const android::sp<android::IGraphicBufferProducer>& producer, int width,
                                                int height);
