// Converts pictures to the format their listener wants and hands them over, away from the caller's
// thread. Results: 0, kErrorBadArgument (-2) for a null image, NO_MEMORY (-12) when the copy of the
// image cannot be made, kErrorWorkQueueDone (-38) once the converter is closed or being destroyed.
// Thread: any thread may post; posting blocks while two pictures wait behind the one being converted.
// Destroying the converter drops the waiting pictures (their listeners are never called) and waits for
// the one being converted, unless it happens on the converter's own thread (from a listener), which
// never waits for itself.
#pragma once

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include <veximaging/OnFrameListener.h>

class PxImage;

class ImageConverter : public virtual android::RefBase {
  public:
    /// A converter with one worker thread that may call Java; the thread starts with the first picture.
    static android::sp<ImageConverter> createAsyncConverter();

    ~ImageConverter() override {}
    /// Posts a copy of image; the caller keeps its own.
    virtual int convertAndPost(const PxImage& image, OnFrameListener& listener, long long timestamp) = 0;
    /// Posts image itself when takeOwnership is true (it then belongs to the converter whatever the
    /// result), else a copy of it.
    virtual int convertAndPost(PxImage* image, OnFrameListener& listener, long long timestamp, bool takeOwnership) = 0;
    /// Refuses every later picture (kErrorWorkQueueDone), drops the waiting ones unrun and lets a poster
    /// blocked on the backlog go at once; the picture being converted completes. Never waits, so a
    /// release may call it from inside a listener. Nothing for a converter without a queue.
    virtual void close() {}
};
