// The four streaming processors behind one set of calls, each through its own tests' rig, with the outputs
// a user sees: preview frames, every kind of capture decoded to RGBA, and recording frames. The caller
// gives what the application would send with each camera frame (face records, depth maps) as a callback.
// Thread: the test's thread; results arrive on the processors' converter threads.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ManagerRig.h"
#include "ModelCaptureRig.h"
#include "PreviewRig.h"
#include "StreamRig.h"
#include "filter/VexFilter.h"
#include "platform/asset/AssetHelper.h"

namespace outputs {

using modelcapture::Frame;
using modelcapture::fromJpeg;

/// The capture kinds every streaming processor has, by the numbers of its capture modes.
enum Capture : int {
    kPicture = 1,      // the caller's picture (the camera's own picture, as a JPEG or NV21) re-rendered
    kSnapshot = 2,     // the preview drawn again (NV21, JPEG or RGBA by the processor)
    kSnapCapture = 3,  // the same, marked as a snap capture (the manager's screenshot)
};
inline const char* captureName(int capture) {
    return capture == kPicture ? "picture" : capture == kSnapshot ? "snapshot" : "snap capture";
}

/// One started processor with its camera and preview screen.
class Outputs : public modelcapture::FrameSteps {
  public:
    virtual const char* name() const = 0;
    /// Selects a package by its specification (its kind as this processor knows it) or a filter by id.
    virtual void selectPackage(const std::string& specification) = 0;
    virtual void selectFilter(int id) = 0;
    virtual void setParameter(const std::string& text) = 0;
    /// A byte parameter of the "faceinfo" (1), "depth" (0) kind.
    virtual void sendBytes(int type, std::vector<uint8_t> bytes) = 0;
    /// Asks for a capture and keeps frames flowing until it arrives; returns it as RGBA (empty when none
    /// came or it did not decode).
    virtual Frame capture(int kind) = 0;
    virtual void setRecording(const android::sp<android::IGraphicBufferProducer>& producer) = 0;

    /// What goes with every camera frame.
    std::function<void(Outputs&)> everyFrame;

  protected:
    void sendFrameInputs() override {
        if (everyFrame) everyFrame(*this);
    }
    /// Steps (each step waits for its preview frame) until results() is above before; false when it
    /// stays there for 150 frames.
    template <class Count>
    bool flowUntil(size_t before, const Count& results) {
        for (int i = 0; i < 150 && results() <= before; ++i) step();
        return results() > before;
    }
};

/// The camera picture as the picture captures get it.
inline std::vector<uint8_t> cameraJpeg(const std::vector<uint8_t>& nv21, int width, int height) {
    return jpeg::encodeRgba(jpeg::nv21ToRgba(nv21, width, height), width, height);
}

/// The effect and preview processors' results: type 1 and 3 JPEG, 2 NV21 at the camera's size.
inline Frame fromListenerResult(const rig::Result& result, int cameraWidth, int cameraHeight) {
    if (result.type != VexImagingProcessor::CAPTURE_MODE_SNAPSHOT) return fromJpeg(result.bytes);
    const size_t nv21 = static_cast<size_t>(cameraWidth) * cameraHeight * 3 / 2;
    if (result.bytes.size() != nv21) return Frame();
    return {cameraWidth, cameraHeight, jpeg::nv21ToRgba(result.bytes, cameraWidth, cameraHeight)};
}

/// Hands a processor the camera picture as the application does: from a byte array, not a direct
/// buffer, where the processor asks which.
template <class Processor>
void startPicture(Processor& p, const std::vector<uint8_t>& jpeg) {
    p.startPictureCapture(jpeg.data(), static_cast<int64_t>(jpeg.size()), false);
}
inline void startPicture(KelFilterStreamProcessorImpl& p, const std::vector<uint8_t>& jpeg) {
    p.startPictureCapture(jpeg.data(), static_cast<int64_t>(jpeg.size()));
}

/// Asks a streaming processor for a capture of kind.
template <class Processor>
void requestCapture(Processor& p, int kind, const std::vector<uint8_t>& jpeg) {
    if (kind == kPicture) {
        startPicture(p, jpeg);
    } else if (kind == kSnapshot) {
        p.startSnapshot();
    } else {
        p.startSnapCapture();
    }
}

/// What the effect, stream and preview processors share: each runs in its own tests' rig (a processor,
/// its listener and its preview screen), takes packages and options through setEffect and
/// setEffectParameter, and gets the camera picture as a JPEG for picture captures.
template <class Running>
class RigOutputs : public Outputs {
  public:
    void selectPackage(const std::string& specification) override {
        EXPECT_EQ(0, mRun.processor->setEffect(specification.c_str(), nullptr, nullptr));
    }
    void setParameter(const std::string& text) override { mRun.processor->setEffectParameter(text.c_str()); }
    void sendBytes(int type, std::vector<uint8_t> bytes) override {
        mRun.processor->setEffectParameter(type, bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    void setRecording(const android::sp<android::IGraphicBufferProducer>& producer) override {
        mRun.processor->setRecordingSurface(producer);
    }

  protected:
    template <class... Args>
    explicit RigOutputs(Args&&... args) : mRun(std::forward<Args>(args)...) {}
    vexhost::Screen& screen() override { return mRun.preview; }
    /// Asks for a capture of kind and keeps frames flowing until the listener has one result more;
    /// decode turns that result into RGBA.
    template <class Decode>
    Frame captureResult(int kind, const Decode& decode) {
        const size_t before = mRun.listener.results().size();
        requestCapture(*mRun.processor, kind, mJpeg);
        if (!flowUntil(before, [&] { return mRun.listener.results().size(); })) return Frame();
        return decode(mRun.listener.results()[before]);
    }
    /// A capture of a VexImagingProcessor-like processor: its result carries the kind, and a snapshot is
    /// NV21 at the camera's size.
    Frame imagingCapture(int kind, int cameraWidth, int cameraHeight) {
        return captureResult(kind, [&](const rig::Result& result) {
            EXPECT_EQ(kind, result.type);
            return fromListenerResult(result, cameraWidth, cameraHeight);
        });
    }

    Running mRun;
    std::vector<uint8_t> mJpeg;
};

// --- The effect processor ---------------------------------------------------------------------------

class EffectOutputs : public RigOutputs<rig::Running> {
  public:
    EffectOutputs(int width, int height, std::vector<uint8_t> cameraPicture = {})
        : RigOutputs(width, height, width, height) {
        if (!cameraPicture.empty()) mRun.camera.frame = std::move(cameraPicture);
        mJpeg = cameraJpeg(mRun.camera.frame, width, height);
    }
    const char* name() const override { return "effect processor"; }
    void selectFilter(int id) override { EXPECT_EQ(0, mRun.processor->setEffect(id)); }
    /// The watermark's bitmap form.
    void sendPixels(int type, std::vector<uint8_t>& rgba, int width, int height) {
        mRun.processor->setEffectParameter(type, rgba.data(), width, height);
    }
    Frame capture(int kind) override { return imagingCapture(kind, mRun.camera.width, mRun.camera.height); }
    VexEffectProcessor& processor() { return *mRun.processor; }

  protected:
    void pushFrame() override { mRun.camera.push(); }
};

// --- The stream processor ---------------------------------------------------------------------------

/// Its results carry no kind; every capture is a JPEG.
class StreamOutputs : public RigOutputs<stream::Running> {
  public:
    StreamOutputs(int width, int height) : RigOutputs(width, height, width, height) {
        mJpeg = cameraJpeg(mRun.camera.frame, width, height);
    }
    const char* name() const override { return "stream processor"; }
    void selectFilter(int id) override { EXPECT_EQ(0, mRun.processor->setEffect(id)); }
    Frame capture(int kind) override {
        return captureResult(kind, [](const stream::Result& result) { return fromJpeg(result.bytes); });
    }

  protected:
    void pushFrame() override { mRun.camera.push(); }
};

// --- The preview processor --------------------------------------------------------------------------

/// Fed frames of the camera's picture, each with the face record last sent, keyed alike: the processor
/// pairs every frame with the record of its key. maker, when given, makes the filters in place of the
/// engine's factory.
class PreviewOutputs : public RigOutputs<preview::Running> {
  public:
    PreviewOutputs(int width, int height, VexPreviewProcessor::FilterMaker maker = nullptr)
        : RigOutputs(width, height, maker), mWidth(width), mHeight(height), mFrame(rig::makeNv21(width, height)) {
        mJpeg = cameraJpeg(mFrame, width, height);
    }
    const char* name() const override { return "preview processor"; }
    void selectFilter(int) override { ADD_FAILURE() << "the preview processor selects packages only"; }
    /// Face records are given the key of the next frame when it is fed.
    void sendBytes(int type, std::vector<uint8_t> bytes) override {
        if (type == kFaceRecordType) {
            mRecord = std::move(bytes);
        } else {
            RigOutputs::sendBytes(type, std::move(bytes));
        }
    }
    Frame capture(int kind) override { return imagingCapture(kind, mWidth, mHeight); }

  protected:
    static constexpr int kFaceRecordType = 1;
    static constexpr size_t kKeyOffset = 20;  // the record's timestamp: the key it pairs by
    void pushFrame() override {
        ++mKey;
        if (mRecord.size() >= kKeyOffset + 4) {
            for (int i = 0; i < 4; ++i) mRecord[kKeyOffset + i] = static_cast<uint8_t>(mKey >> (8 * i));
            mRun.processor->setEffectParameter(VexPreviewProcessor::TYPE_PARM_FACE, mRecord.data(),
                                               static_cast<unsigned>(mRecord.size()));
        }
        mRun.feedFrame(mKey, mFrame, mWidth, mHeight);
    }

  private:
    int mWidth, mHeight;
    std::vector<uint8_t> mFrame;
    std::vector<uint8_t> mRecord;
    int32_t mKey = 0;
};

// --- The OpenGL manager -----------------------------------------------------------------------------

/// The manager draws the filter of a handle; the test keeps the filter to send it the byte options a
/// processor would (the handle has no byte form).
class ManagerOutputs : public Outputs {
  public:
    ManagerOutputs(int width, int height) : mWidth(width), mHeight(height) {}
    ~ManagerOutputs() override {
        if (mRig) mRig->manager->setFilter(nullptr);
        mRig.reset();
    }
    const char* name() const override { return "OpenGL manager"; }
    /// The kind of the specification names the filter: "sticker" 5014, "arbeauty" 5015. The manager
    /// selects no packages: its caller registers the package (a folder on disk here) as the processors
    /// do when they select one.
    void selectPackage(const std::string& specification) override {
        const std::string kind = specification.substr(specification.rfind(',') + 1);
        AssetHelper::getInstance()->putAssetManager(specification.substr(0, specification.find(',')).c_str(), nullptr);
        use(kind == "arbeauty" ? 5015 : 5014);
        if (mFilter != nullptr) mFilter->setOption(kind.c_str(), specification.c_str());
    }
    void selectFilter(int id) override { use(id); }
    void setParameter(const std::string& text) override {
        if (mFilter != nullptr) mFilter->setOption("parameter", text.c_str());
    }
    void sendBytes(int type, std::vector<uint8_t> bytes) override {
        const char* key = type == 1 ? "faceinfo" : type == 0 ? "depth" : "smartfilter";
        if (mFilter != nullptr) mFilter->setOption(key, bytes.data(), static_cast<int>(bytes.size()), 0);
    }
    Frame capture(int kind) override {
        const size_t before = mRig->listener.pictures().size();
        if (kind == kPicture) {
            PxImage* base = mgr::nv21Picture(mWidth, mHeight, mRig->pictures[0]);
            EXPECT_EQ(0, mRig->manager->applyToPicture(base, nullptr));
            mRig->manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
        } else {
            mRig->manager->onTakePicture(kind == kSnapshot ? OpenGLManager::CAPTURE_MODE_SNAPSHOT
                                                           : OpenGLManager::CAPTURE_MODE_SCREENSHOT);
        }
        if (!flowUntil(before, [&] { return mRig->listener.pictures().size(); })) return Frame();
        const mgr::Picture p = mRig->listener.pictures()[before];
        EXPECT_EQ(kPxFourccRGBA, p.fourcc);
        return {p.width, p.height, p.bytes};
    }
    void setRecording(const android::sp<android::IGraphicBufferProducer>& producer) override {
        mRig->manager->setRecordingSurface(producer);
    }

  protected:
    void pushFrame() override { mRig->push(); }
    vexhost::Screen& screen() override { return mRig->preview; }

  private:
    /// A new handle for the filter of id; the manager starts with the first.
    void use(int id) {
        std::unique_ptr<VexImaging> handle;
        mFilter = VexFilter::create(id, nullptr);
        if (mFilter != nullptr) handle.reset(new VexImaging(mFilter, nullptr));
        if (mRig == nullptr) {
            mRig.reset(new mgr::Rig(10, mWidth, mHeight, mWidth, mHeight, handle.get()));
        } else {
            mRig->manager->setFilter(handle.get());
        }
        // The handle drawn before is detached now and may go.
        mHandle = std::move(handle);
    }

    int mWidth, mHeight;
    std::unique_ptr<VexImaging> mHandle;
    VexFilter* mFilter = nullptr;  // owned by mHandle
    std::unique_ptr<mgr::Rig> mRig;
};

/// Each processor by name, for tables; previewMaker goes to the preview processor.
enum class Processor { kEffect, kStream, kPreview, kManager };
inline std::unique_ptr<Outputs> make(Processor p, int width, int height,
                                     VexPreviewProcessor::FilterMaker previewMaker = nullptr) {
    switch (p) {
        case Processor::kEffect:
            return std::make_unique<EffectOutputs>(width, height);
        case Processor::kStream:
            return std::make_unique<StreamOutputs>(width, height);
        case Processor::kPreview:
            return std::make_unique<PreviewOutputs>(width, height, previewMaker);
        default:
            return std::make_unique<ManagerOutputs>(width, height);
    }
}

}  // namespace outputs
