// The image converter over a work queue with one Java-capable thread and a backlog of two.
// Thread: see ImageConverter.
#pragma once

#include <memory>

#include "PxImage.h"
#include "platform/image/PxImagePtr.h"
#include "platform/work/ImageConverter.h"
#include "platform/work/WorkQueue.h"

class AsyncImageConverter : public ImageConverter {
  public:
    AsyncImageConverter();
    ~AsyncImageConverter() override;

    int convertAndPost(const PxImage& image, OnFrameListener& listener, long long timestamp) override;
    int convertAndPost(PxImage* image, OnFrameListener& listener, long long timestamp, bool takeOwnership) override;
    void close() override;

    // One picture: handed over as it is when already in the listener's format, else converted first.
    class ConvertJob : public WorkQueue::WorkUnit {
      public:
        /// Takes image over (null allowed).
        ConvertJob(PxImage* image, OnFrameListener* listener, long long timestamp);
        ~ConvertJob() override;
        /// Always true: a failed conversion reaches the listener's onProcessingError.
        bool run() override;

      private:
        // Converts into the listener's format and hands the result over; the source is freed first.
        int doConversion();

        PxImagePtr mImage;
        OnFrameListener* const mListener;
        const long long mTimestamp;
    };

  private:
    WorkQueue mWorkQueue;
};
