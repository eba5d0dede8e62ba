// How converted pictures and snapshots reach their owner. Called on the image converter's worker thread
// (which may call Java), so an implementation must be safe against its own other threads and must
// outlive the converter it is given to.
#pragma once

class PxImage;

class OnFrameListener {
  public:
    virtual ~OnFrameListener() {}
    /// The image is in requiredFormat(); it belongs to the caller and is freed once the call returns.
    /// timestamp is the one given to the converter.
    virtual void onFrameProcessed(const PxImage& image, long long timestamp) = 0;
    /// The fourcc the listener wants (PxImage.h), e.g. kPxFourccRGBA.
    virtual int requiredFormat() const = 0;
    /// Not used by the converter; null.
    virtual void* getDestinationBuffer() const { return nullptr; }
    /// A picture could not be converted: code is the negative status of the failed step.
    virtual void onProcessingError(int code, const char* message) = 0;
};
