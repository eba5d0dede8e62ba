// Still captures of the streaming processors: a request is made on a caller's thread, served by the
// render thread (drawn into an off-screen target, read back, queued to the image converter) and
// finished on the converter's thread. Every request travels as one CaptureOrder that carries what its
// result is finished with (mode, argument, EXIF block, application segments, result size), so a later
// request never changes an earlier result. The latest unserved request wins; a request made while
// another is being served waits for the next pass.
// Thread: requests on any thread; serve on the render thread; finishing on the converter's thread.
#pragma once
#include <EGL/egl.h>
#include <libexif/exif-data.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include <utils/StrongPointer.h>

#include "PxImage.h"
#include "egl/EglImage.h"
#include "egl/EglImagePool.h"
#include "egl/EglProgramManager.h"
#include "egl/EglSnapShot.h"
#include "platform/image/JpegSections.h"
#include "platform/image/PxImagePtr.h"
#include "platform/work/ImageConverter.h"
#include <veximaging/OnFrameListener.h>

/// One capture request and everything its result is finished with.
struct CaptureOrder {
    int mode = 0;                       // VexImagingProcessor::CaptureMode
    int arg = 0;                        // the listener's argument (stream results: their EXIF Orientation)
    PxImagePtr picture;                 // mode 1: the decoded JPEG (or the supplied picture)
    PxImagePtr pip;                     // mode 1 with two cameras: the second camera's picture
    ExifPtr exif;                       // mode 1: the supplied EXIF block (little-endian, no thumbnail)
    std::vector<SegmentCopy> segments;  // mode 1: supplied application segments, in marker-table order
    int resultWidth = 0;                // set when served: the size the result is delivered at
    int resultHeight = 0;
};

/// Turns read-back pixels into the processor's result. Converter thread.
class CaptureFinisher {
  public:
    virtual ~CaptureFinisher() {}
    virtual void finishCapture(CaptureOrder& order, const PxImage& image) = 0;
    /// The format the read-back pixels are converted to before finishCapture.
    virtual int requiredFormat() const { return static_cast<int>(kPxFourccRGBA); }
    /// A capture that gave no result: a picture that could not be drawn (render thread, with the
    /// texts "Failed to setup picture program and buffers" and "Failed to take a picture") or pixels
    /// that could not be converted (converter thread). Nothing by default.
    virtual void captureFailed(int, const char*) {}
};

/// What the render thread gives a capture to draw with. The program's draw state for the capture is
/// set by the caller before it serves one; the capture changes none of it.
struct CaptureTarget {
    EGLDisplay display = EGL_NO_DISPLAY;
    android::sp<EglProgramManager> program;
    android::sp<ImageConverter> converter;
    int previewWidth = 0;
    int previewHeight = 0;
    int snapshotResultWidth = 0;  // mode 2 results
    int snapshotResultHeight = 0;
};

class CapturePath {
  public:
    /// The per-processor numbers and texts.
    struct Policy {
        const char* processorName;
        const JPEGMarker* keptSegments;  // application segments copied from a supplied JPEG
        size_t keptSegmentCount;
        EglImage::IMAGE_TYPE targetType;  // off-screen target of every capture
        /// A request waiting for a listener logs so on every pass.
        bool logWithoutListener = true;
        /// A supplied JPEG's EXIF block is read for its result (else the order carries none).
        bool readSuppliedExif = true;
        /// Logged when a snap capture (mode 3) is served; null: as a snapshot.
        const char* snapCaptureText = nullptr;
    };
    explicit CapturePath(const Policy& policy);
    ~CapturePath();

    /// Caller: a capture of the rendered preview (mode 2 or 3) with its listener argument.
    void requestPreview(int mode, int arg);
    /// Caller: reads the EXIF block and segments of a supplied JPEG and decodes it. 0 with *order
    /// filled (mode 1, arg); the decoder's negative result (logged), or kErrorBadArgument for no bytes or a
    /// size the decoder cannot take. While it decodes, the picture's size read from its header stands as
    /// the latest size hint and the render thread is woken for it (see makeHintedImages); the hint is
    /// withdrawn when the decode ends.
    int preparePicture(const unsigned char* jpeg, int64_t size, int arg, std::unique_ptr<CaptureOrder>* order);
    /// Caller: makes a prepared picture the pending request.
    void requestPicture(std::unique_ptr<CaptureOrder> order);
    bool hasPending();
    /// Before the first request: how a size hint wakes the render thread (none: it waits for its pass).
    void setWake(std::function<void()> wake);
    /// Caller, before a picture of width x height is decoded: the latest size hint, for the render thread
    /// to make that picture's images at its next pass (woken). Its id (0 for a size below 1 x 1).
    uint64_t hintPicture(int width, int height);
    /// Caller: withdraws the hint of id unless a later one replaced it; images already made stay in the
    /// pool for the next picture, a second at most. 0 is ignored.
    void withdrawHint(uint64_t id);
    /// Any thread: the memory of the images the capture path holds, in bytes (see EglImagePool::heldBytes).
    size_t heldImageBytes() { return mImages.heldBytes(); }

    /// Render thread, every pass, its context current: lets go of kept images unused for a second and,
    /// while a listener is set, makes the snapshot's images for the size hint of a picture being decoded,
    /// so that its serve finds them made. Without a listener the hint is dropped.
    void makeHintedImages(EGLDisplay display, bool hasListener);

    /// Render thread, every pass: lets go of kept images unused for a second and of finished jobs, and
    /// hands out the pending request to serve now (null: none; without a listener it stays pending).
    std::unique_ptr<CaptureOrder> takePending(bool hasListener);
    /// Render thread: serves order, drawn through target's program as its state was set for it. The
    /// capture's job holds finisher until its result is finished.
    int serve(std::unique_ptr<CaptureOrder> order, const CaptureTarget& target,
              const std::shared_ptr<CaptureFinisher>& finisher);
    /// Render thread: makes the off-screen target of a picture capture anew (at picture's size, or at
    /// pip's where picture has no pixels and pip has); 0, or the target's failure (logged; out of memory
    /// is reported as kErrorNoResources). Serving a picture makes it too.
    int makePictureTarget(EGLDisplay display, const PxImage& picture, const PxImage* pip,
                          const android::sp<ImageConverter>& converter);
    /// Render thread: releases the snapshot objects.
    void releaseGL();
    /// Drops the pending request and every finished job.
    void clear();

    /// A JPEG with exif and the segments of order added; false when nothing could be saved.
    static bool addJpegMetadata(const PxImage& jpeg, CaptureOrder& order, std::vector<unsigned char>* out);
    /// Hands the result of order in the form a VexImagingProcessorListener takes to deliver(type, data,
    /// size, arg): a picture (mode 1) as JPEG of quality 98 with the order's EXIF block and segments, a
    /// snap capture (3) as JPEG and a snapshot (2, or any other mode) as NV21, both scaled to the order's
    /// result size first. The bytes are valid during the call. A failed step is logged and delivers
    /// nothing. Converter thread.
    using ListenerDelivery = std::function<void(int type, unsigned char* data, unsigned int size, int arg)>;
    static void encodeForListener(CaptureOrder& order, const PxImage& image, const ListenerDelivery& deliver);

  private:
    class Job;

    int servePreview(std::unique_ptr<CaptureOrder> order, const CaptureTarget& target,
                     const std::shared_ptr<CaptureFinisher>& finisher);
    int servePicture(std::unique_ptr<CaptureOrder> order, const CaptureTarget& target,
                     const std::shared_ptr<CaptureFinisher>& finisher);
    Job* addJob(std::unique_ptr<CaptureOrder> order, const std::shared_ptr<CaptureFinisher>& finisher);
    void dropJob(Job* job);
    void pruneLocked();

    /// The size of a picture being decoded, for the render thread to make its images meanwhile.
    struct SizeHint {
        uint64_t id = 0;  // 0: none
        int width = 0;
        int height = 0;
    };

    const Policy mPolicy;
    std::function<void()> mWake;  // set before the first request
    std::mutex mLock;
    std::unique_ptr<CaptureOrder> mPending;
    SizeHint mHint;
    uint64_t mHintCount = 0;
    std::list<std::shared_ptr<Job>> mJobs;      // a job being finished also holds itself
    android::sp<EglSnapShot> mSnapshot;         // render thread only
    android::sp<EglSnapShot> mPictureSnapshot;  // render thread only
    // The snapshots' images, kept from one capture to the next of the same size; render thread only.
    EglImagePool mImages;
};
