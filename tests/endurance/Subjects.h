// The four streaming processors behind one set of calls, each driven through its own tests' rig: a
// subject makes a started processor with a camera and a preview screen, feeds it frames, switches its
// effect, sets parameters, asks for captures, records, lets its surfaces vanish and releases it.
// Thread: the test's thread, except push(), which a feeder thread calls while frames flow (never at the
// same time as start() or destroy()).
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Endurance.h"
#include "ManagerRig.h"
#include "PreviewRig.h"
#include "StreamRig.h"
#include "processor/JpegBuilder.h"

namespace endurance {

/// The size of the picture a lone capture re-renders: no other request of a run has it.
constexpr int kLoneW = 40, kLoneH = 30;
/// The size of the pictures the random captures supply.
constexpr int kOtherW = 32, kOtherH = 24;
constexpr int kCameraW = 64, kCameraH = 48;

/// Option strings as callers write them, good and bad.
const char* const kOptionTexts[] = {
    "intensity=50,vignette=10",
    "intensity=200",
    "level=3",
    "",
    "=,=,",
    "a=b=c,,intensity=-7",
    "brightness=0.5,contrast=1e999",
    "vignette=",
    "intensity=99999999999999999999",
};

/// What a callback does to its processor from inside, and which callback: a result (the frame listener of
/// the OpenGL manager) or an error report.
enum class Action { kRelease, kDelete };
enum class Callback { kResult, kError };

class Subject {
  public:
    virtual ~Subject() {}
    virtual const char* name() const = 0;
    /// A new processor, configured and started, with a new camera and preview screen.
    virtual void start() = 0;
    /// Releases and deletes the processor (and its camera).
    virtual void destroy() = 0;
    bool exists() const { return mExists; }
    /// One camera frame (the feeder's thread).
    virtual void push() = 0;
    virtual void selectEffect(Random& random) = 0;
    virtual void selectEffect(int index) = 0;
    virtual int effectCount() const = 0;
    virtual void setParameter(const char* text) = 0;
    /// One of the processor's capture kinds, of any size but the lone one.
    virtual void capture(Random& random) = 0;
    /// A picture capture of kLoneW x kLoneH.
    virtual void captureLone() = 0;
    /// Results of the lone size delivered so far by this processor.
    virtual int loneResults() = 0;
    /// Every result delivered so far.
    virtual size_t results() = 0;
    virtual void setRecording(const android::sp<android::IGraphicBufferProducer>& producer) = 0;
    virtual void setPreview(const android::sp<ANativeWindow>& window) = 0;
    virtual void release() = 0;
    /// The processor's camera source given again while it runs: the same one when sameOne, else
    /// another one and then the first back (A, B, A). Only the effect and stream processors take a
    /// camera source of the caller's; false when the subject has none to give.
    virtual bool giveSourceAgain(bool sameOne) {
        (void)sameOne;
        return false;
    }
    /// The next call of the callback releases or deletes the processor from inside it (once). A delete
    /// waits inside the callback until letDeleteGo(); from then on the test makes no call of the
    /// processor (it waits in deleteEnded() and then destroys and starts the subject anew).
    void arm(Action action, Callback callback = Callback::kResult) {
        std::lock_guard<std::mutex> l(mArmLock);
        mArmed = true;
        mArmedAction = action;
        mArmedCallback = callback;
    }
    /// The armed release or delete will not happen any more: from here on needsRestart() tells whether a
    /// release did, deleteEntered() whether a delete did.
    void disarm() {
        std::lock_guard<std::mutex> l(mArmLock);
        mArmed = false;
    }
    /// Whether a callback has entered an armed delete, waiting up to timeoutMs for it.
    bool deleteEntered(int timeoutMs) {
        std::unique_lock<std::mutex> l(mArmLock);
        return mArmChanged.wait_for(l, std::chrono::milliseconds(timeoutMs),
                                    [&] { return mDelete != DeleteState::kNone; });
    }
    /// The callback that entered the armed delete deletes the processor now.
    void letDeleteGo() {
        std::lock_guard<std::mutex> l(mArmLock);
        mDelete = DeleteState::kGo;
        mArmChanged.notify_all();
    }
    /// Waits until the delete let go has returned inside its callback (a delete that hangs is the
    /// watchdog's).
    void deleteEnded() {
        std::unique_lock<std::mutex> l(mArmLock);
        mArmChanged.wait(l, [&] { return mDelete == DeleteState::kEnded; });
    }
    /// How many times a release or delete was made from inside this callback, over all processors.
    int madeInside(Action action, Callback callback) {
        std::lock_guard<std::mutex> l(mArmLock);
        return mMadeInside[static_cast<int>(action)][static_cast<int>(callback)];
    }
    /// The processor reports pictures it cannot draw to the caller's error callback.
    virtual bool reportsErrors() const { return false; }
    /// Asks for a capture of a picture the processor cannot draw (reportsErrors() only).
    virtual void captureUndrawable() {}

    // Surfaces: the preview screen of the last start or setNewPreview, and the recording screen.
    /// The screen replaced stays open: a swap into a window that vanished under the render thread
    /// stops it for good (closePreview does that on purpose).
    void setNewPreview() {
        if (mPreview) mReplaced.push_back(std::move(mPreview));
        mPreview.reset(new vexhost::Screen(kCameraW, kCameraH));
        setPreview(mPreview->surface());
        mPreviewGiven = true;
    }
    void dropPreview() {
        setPreview(android::sp<ANativeWindow>());
        mPreviewGiven = false;
        if (stopsWithoutWindow()) mMayHaveStopped = true;
    }
    /// A swap into a closed window fails, and a failed swap stops the render thread for good.
    void closePreview() {
        if (mPreview) mPreview->close();
        mMayHaveStopped = true;
    }
    void startRecording(int width, int height) {
        auto screen = std::make_unique<vexhost::Screen>(width, height);
        setRecording(rig::producerOf(*screen));
        mRecording = std::move(screen);
    }
    void stopRecording() { setRecording(android::sp<android::IGraphicBufferProducer>()); }
    void closeRecording() {
        if (mRecording) mRecording->close();
    }
    /// Waits for a preview frame; false at the time-out.
    bool nextPreviewFrame(int timeoutMs) {
        vexhost::ScreenFrame frame;
        return mPreview && mPreview->nextFrame(timeoutMs, &frame);
    }
    /// Waits for a preview frame that shows the camera's quadrants upright (the plain effect); false
    /// when none came within the attempts.
    bool previewShowsCamera(int attempts = 40) {
        vexhost::ScreenFrame frame;
        for (int i = 0; i < attempts; ++i) {
            if (!mPreview || !mPreview->nextFrame(i == 0 ? 5000 : 400, &frame)) continue;
            if (rig::cornerQuadrants(frame.rgba, frame.width, frame.height) == rig::kUpright) return true;
        }
        return false;
    }
    /// The processor was given a preview window that is still open.
    bool previewOpen() const { return mPreviewGiven && mPreview && mPreview->surface() != nullptr; }
    bool released() const { return mReleased; }
    /// Released, or its render thread may have stopped by itself: captures need a new processor.
    bool needsRestart() const { return mReleased || mMayHaveStopped; }
    /// A cleared preview window stops the render thread.
    virtual bool stopsWithoutWindow() const { return false; }

  protected:
    /// Inside a callback (the converter's or render thread): releases the processor through release, or
    /// deletes it through remove once the test lets the delete go, when that is armed for this callback.
    void inCallback(Callback callback, const std::function<void()>& release, const std::function<void()>& remove) {
        std::unique_lock<std::mutex> l(mArmLock);
        if (!mArmed || mArmedCallback != callback) return;
        mArmed = false;
        if (mArmedAction == Action::kRelease) {
            mReleased = true;
            l.unlock();
            release();
            // Counted once the release has returned: the test may delete the processor from then on.
            l.lock();
            ++mMadeInside[static_cast<int>(Action::kRelease)][static_cast<int>(callback)];
            return;
        }
        ++mMadeInside[static_cast<int>(Action::kDelete)][static_cast<int>(callback)];
        mDelete = DeleteState::kEntered;
        mArmChanged.notify_all();
        mArmChanged.wait(l, [&] { return mDelete == DeleteState::kGo; });
        l.unlock();
        remove();
        l.lock();
        mDeleted = true;
        mDelete = DeleteState::kEnded;
        mArmChanged.notify_all();
    }
    /// After a delete from inside a callback: the processor's threads (its render thread and converter,
    /// named for their kind) end, and only then may the listener it called go.
    void deletedThreadsEnd(const char* renderThread) {
        const std::string render = std::string(renderThread).substr(0, 15);
        const auto processorThreads = [render] {
            return support::threadsNamed(
                [&](const std::string& name) { return name == render || name.rfind("WorkQueue::Work", 0) == 0; });
        };
        EXPECT_LE(endurance::fallenTo(processorThreads, mThreadsAtStart), mThreadsAtStart)
            << name() << ": threads of the processor deleted inside its callback";
    }
    /// Before a new processor is made: its threads are counted from here.
    void beginning(const char* renderThread) {
        const std::string render = std::string(renderThread).substr(0, 15);
        mThreadsAtStart = support::threadsNamed(
            [&](const std::string& name) { return name == render || name.rfind("WorkQueue::Work", 0) == 0; });
    }
    /// After a new processor is made: a new preview screen, and the flags of a fresh start.
    void began() {
        disarm();
        {
            std::lock_guard<std::mutex> l(mArmLock);
            mDelete = DeleteState::kNone;
            mDeleted = false;
        }
        mPreview.reset();
        setNewPreview();
        mExists = true;
        mReleased = false;
        mMayHaveStopped = false;
    }
    /// After the processor went: the screens it replaced may go too.
    void ended() {
        mReplaced.clear();
        mRecording.reset();
        mExists = false;
    }

    bool mExists = false;
    std::atomic<bool> mReleased{false};  // also set inside a callback
    enum class DeleteState { kNone, kEntered, kGo, kEnded };
    std::mutex mArmLock;  // the arming, the delete's state and the counts
    std::condition_variable mArmChanged;
    bool mArmed = false;
    Action mArmedAction = Action::kRelease;
    Callback mArmedCallback = Callback::kResult;
    DeleteState mDelete = DeleteState::kNone;
    bool mDeleted = false;  // the processor was deleted from inside a callback
    int mMadeInside[2][2] = {};
    int mThreadsAtStart = 0;
    bool mMayHaveStopped = false;
    bool mPreviewGiven = false;
    std::unique_ptr<vexhost::Screen> mPreview;
    std::unique_ptr<vexhost::Screen> mRecording;
    std::vector<std::unique_ptr<vexhost::Screen>> mReplaced;  // until the processor goes
};

/// Pushes camera frames until the preview shows one; false when none came.
inline bool drawsAFrame(Subject& subject, int attempts = 50) {
    for (int i = 0; i < attempts; ++i) {
        subject.push();
        if (subject.nextPreviewFrame(i == 0 ? 5000 : 400)) return true;
    }
    return false;
}

inline const std::vector<uint8_t>& loneJpeg() {
    static const std::vector<uint8_t> bytes = jpeg::encode(kLoneW, kLoneH);
    return bytes;
}
inline const std::vector<uint8_t>& otherJpeg() {
    static const std::vector<uint8_t> bytes = jpeg::encode(kOtherW, kOtherH);
    return bytes;
}
inline bool jpegOfSize(const std::vector<uint8_t>& bytes, int width, int height) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    return jpeg::decode(bytes, &rgba, &w, &h) && w == width && h == height;
}

/// Effects of several families, by id: none, classical, distortion, colour adjustment, beauty, tone
/// presets, the smart filter, the look-up table (without a table), an id that makes nothing.
const int kEffectIds[] = {400, 403, 417, 425, 446, 500, 509, 510, 600, 999};

/// What the effect, preview and stream processors share: the processor is mRun->processor, its results
/// are in mRun->listener. Run is the rig of the processor's own tests.
template <class Run>
class ProcessorSubject : public Subject {
  public:
    void start() override {
        beginning(renderThread());
        mRun = make();
        began();
        // The callback keeps the processor it was given: destroy() clears mRun while the rig's listener
        // may still be called. A delete inside it leaves the rig without a processor.
        auto* processor = mRun->processor;
        mRun->listener.hook = [this, processor] {
            inCallback(
                Callback::kResult, [processor] { processor->release(); },
                [this, processor] {
                    mRun->processor = nullptr;
                    remove(processor);
                });
        };
    }
    void destroy() override {
        if (mDeleted) deletedThreadsEnd(renderThread());
        mRun.reset();
        mOtherCamera.reset();
        ended();
    }
    void setParameter(const char* text) override { mRun->processor->setEffectParameter(text); }
    void capture(Random& random) override {
        switch (random.below(3)) {
            case 0:
                mRun->processor->startSnapshot();
                break;
            case 1:
                mRun->processor->startSnapCapture();
                break;
            default:
                picture(otherJpeg());
        }
    }
    void captureLone() override { picture(loneJpeg()); }
    size_t results() override { return mRun->listener.results().size(); }
    void setRecording(const android::sp<android::IGraphicBufferProducer>& producer) override {
        mRun->processor->setRecordingSurface(producer);
    }
    void setPreview(const android::sp<ANativeWindow>& window) override { mRun->processor->setPreviewTarget(window); }
    void release() override {
        mRun->processor->release();
        mReleased = true;
    }

  protected:
    /// A new processor, configured and started.
    virtual std::unique_ptr<Run> make() const = 0;
    /// Deletes the processor as its callers do.
    virtual void remove(decltype(Run::processor) processor) const { delete processor; }
    /// The name of the processor's render thread.
    virtual const char* renderThread() const = 0;
    /// A picture capture of the JPEG.
    virtual void picture(const std::vector<uint8_t>& jpeg) = 0;

    std::unique_ptr<Run> mRun;
    /// The second camera source of giveSourceAgain; it outlives the processor it was given to.
    std::unique_ptr<rig::Camera> mOtherCamera;
};

/// The camera source of the effect and stream processors given again: the same one, or another one and
/// then the first back. A frame reaches the processor from the other one between the two.
template <class Run>
class CameraSourceSubject : public ProcessorSubject<Run> {
  public:
    bool giveSourceAgain(bool sameOne) override {
        auto& run = *this->mRun;
        if (!sameOne) {
            auto& other = this->mOtherCamera;
            if (!other) other = std::make_unique<rig::Camera>(kCameraW, kCameraH);
            run.processor->setPreviewSource(other->glConsumer, other->producer);
            other->push();
            this->nextPreviewFrame(300);
        }
        run.processor->setPreviewSource(run.camera.glConsumer, run.camera.producer);
        return true;
    }
};

/// The lone pictures among the results of the effect and preview processors' listener.
inline int lonePictures(const std::vector<rig::Result>& results) {
    int count = 0;
    for (const rig::Result& r : results) {
        count += r.type == VexImagingProcessor::CAPTURE_MODE_PICTURE && jpegOfSize(r.bytes, kLoneW, kLoneH);
    }
    return count;
}

/// The effect and stream processors' selections: each of kEffectIds, then an effect by name, then a
/// package specification.
constexpr int kIdsAndNames = static_cast<int>(std::size(kEffectIds)) + 2;
template <class Processor>
void selectIdOrName(Processor& processor, int index, const char* name, const char* package) {
    if (index < static_cast<int>(std::size(kEffectIds))) {
        processor.setEffect(kEffectIds[index]);
    } else if (index == static_cast<int>(std::size(kEffectIds))) {
        processor.setEffect(name);
    } else {
        processor.setEffect(package, nullptr, nullptr);
    }
}

// --- The effect processor ---------------------------------------------------------------------------

class EffectSubject : public CameraSourceSubject<rig::Running> {
  public:
    const char* name() const override { return "effect processor"; }
    void push() override {
        if (mRun) mRun->camera.push();
    }
    int effectCount() const override { return kIdsAndNames; }
    void selectEffect(Random& random) override { selectEffect(random.below(effectCount())); }
    void selectEffect(int index) override {
        selectIdOrName(*mRun->processor, index, "com.vexlo.android.provider.filterprovider,libnoeffect.so",
                       "endurance.package,item,whatever");
    }
    int loneResults() override { return lonePictures(mRun->listener.results()); }

  private:
    const char* renderThread() const override { return "VexEffectProcessor"; }
    std::unique_ptr<rig::Running> make() const override {
        return std::make_unique<rig::Running>(kCameraW, kCameraH, kCameraW, kCameraH);
    }
    void picture(const std::vector<uint8_t>& jpeg) override {
        mRun->processor->startPictureCapture(jpeg.data(), static_cast<int64_t>(jpeg.size()), false);
    }
};

// --- The preview processor --------------------------------------------------------------------------

/// Package specifications of each kind the preview processor selects.
const char* const kPreviewSpecs[] = {
    "endurance.package,item,none",   "endurance.package,item,sticker",        "endurance.package,item,stamp",
    "endurance.package,item,makeup", "endurance.package,item,whatever,extra",
    "endurance.package,,",  // malformed: refused
};

class PreviewSubject : public ProcessorSubject<preview::Running> {
  public:
    const char* name() const override { return "preview processor"; }
    void push() override {
        if (!mRun || mRun->processor == nullptr) return;
        ++mKey;
        mRun->feedKeyFrame(mKey, kCameraW, kCameraH);
        if (mKey % 2 == 0) mRun->feedFace(mKey);
    }
    int effectCount() const override { return static_cast<int>(std::size(kPreviewSpecs)); }
    void selectEffect(Random& random) override { selectEffect(random.below(effectCount())); }
    void selectEffect(int index) override { mRun->processor->setEffect(kPreviewSpecs[index], nullptr, nullptr); }
    int loneResults() override { return lonePictures(mRun->listener.results()); }

  private:
    const char* renderThread() const override { return "VexPreviewProcessor"; }
    std::unique_ptr<preview::Running> make() const override {
        return std::make_unique<preview::Running>(kCameraW, kCameraH);
    }
    void picture(const std::vector<uint8_t>& jpeg) override {
        mRun->processor->startPictureCapture(jpeg.data(), static_cast<int64_t>(jpeg.size()), false);
    }

    int32_t mKey = 0;  // the feeder's thread
};

// --- The stream processor ---------------------------------------------------------------------------

class StreamSubject : public CameraSourceSubject<stream::Running> {
  public:
    const char* name() const override { return "stream processor"; }
    void push() override {
        if (mRun) mRun->camera.push();
    }
    int effectCount() const override { return kIdsAndNames; }
    void selectEffect(Random& random) override { selectEffect(random.below(effectCount())); }
    void selectEffect(int index) override {
        selectIdOrName(*mRun->processor, index, "negative", "endurance.package,item,sticker");
    }
    int loneResults() override {
        int count = 0;
        for (const stream::Result& r : mRun->listener.results()) count += jpegOfSize(r.bytes, kLoneW, kLoneH);
        return count;
    }

  private:
    const char* renderThread() const override { return "KelFilterStreamProcessor"; }
    void remove(KelFilterStreamProcessorImpl* processor) const override { StreamProcessor_Destroy(processor); }
    std::unique_ptr<stream::Running> make() const override {
        return std::make_unique<stream::Running>(kCameraW, kCameraH, kCameraW, kCameraH);
    }
    void picture(const std::vector<uint8_t>& jpeg) override {
        mRun->processor->startPictureCapture(jpeg.data(), static_cast<int64_t>(jpeg.size()));
    }
};

// --- The OpenGL manager -----------------------------------------------------------------------------

class ManagerSubject : public Subject {
  public:
    const char* name() const override { return "OpenGL manager"; }
    bool stopsWithoutWindow() const override { return true; }
    ~ManagerSubject() override { destroy(); }
    void start() override {
        beginning(kRenderThread);
        mRig.reset(new mgr::Rig(10, kCameraW, kCameraH, kCameraW, kCameraH, nullptr));
        began();
        // The frame listener and the error report release the manager they were given from inside, or
        // drop the caller's only reference to it. A release holds the manager while it runs, as an
        // application's listener would: destroy() may drop the caller's reference meanwhile (a delivery
        // may still be under way when the rig's release returns).
        const android::wp<OpenGLManager> manager = mRig->manager;
        const auto release = [manager] {
            if (const android::sp<OpenGLManager> held = manager.promote()) held->release();
        };
        const auto drop = [this] { mRig->manager.clear(); };
        mRig->listener.hook = [this, release, drop] { inCallback(Callback::kResult, release, drop); };
        mRig->listener.errorHook = [this, release, drop] { inCallback(Callback::kError, release, drop); };
    }
    void destroy() override {
        if (mDeleted) deletedThreadsEnd(kRenderThread);
        mRig.reset();
        ended();
        // The handles outlive the drawing of their filters.
        mHandles.clear();
    }
    void push() override {
        if (mRig) mRig->push();
    }
    int effectCount() const override { return static_cast<int>(std::size(kEffectIds)) + 1; }
    void selectEffect(Random& random) override { selectEffect(random.below(effectCount())); }
    void selectEffect(int index) override {
        // The last index detaches the filter.
        std::unique_ptr<VexImaging> handle;
        if (index < static_cast<int>(std::size(kEffectIds)))
            handle.reset(VexImaging::create(kEffectIds[index], nullptr));
        mRig->manager->setFilter(handle.get());
        // The handle drawn before is detached now and may go.
        mHandles.clear();
        if (handle) mHandles.push_back(std::move(handle));
    }
    void setParameter(const char* text) override {
        if (!mHandles.empty()) mHandles.back()->setOption("parameter", text);
    }
    void capture(Random& random) override {
        switch (random.below(3)) {
            case 0:
                mRig->manager->onTakePicture(OpenGLManager::CAPTURE_MODE_SNAPSHOT);
                break;
            case 1:
                mRig->manager->onTakePicture(OpenGLManager::CAPTURE_MODE_SCREENSHOT);
                break;
            default:
                picture(kOtherW, kOtherH);
        }
    }
    void captureLone() override { picture(kLoneW, kLoneH); }
    int loneResults() override {
        int count = 0;
        for (const mgr::Picture& p : mRig->listener.pictures()) count += p.width == kLoneW && p.height == kLoneH;
        return count;
    }
    size_t results() override { return mRig->listener.pictures().size(); }
    void setRecording(const android::sp<android::IGraphicBufferProducer>& producer) override {
        mRig->manager->setRecordingSurface(producer);
    }
    void setPreview(const android::sp<ANativeWindow>& window) override { mRig->manager->setPreviewWindow(window, 10); }
    void release() override {
        mRig->manager->release();
        mReleased = true;
    }

    bool reportsErrors() const override { return true; }
    /// A JPEG handed over as the camera coded it, in place of its pixels: the picture cannot be drawn.
    void captureUndrawable() override {
        const std::vector<uint8_t>& coded = otherJpeg();
        PxImage* base = PxImage_createWrap(const_cast<uint8_t*>(coded.data()), kOtherW, kOtherH, kPxFourccJPEG,
                                           static_cast<int32_t>(coded.size()), 0);
        if (mRig->manager->applyToPicture(base, nullptr) != 0) {
            PxImage_destroy(base);  // refused: the caller keeps it
            return;
        }
        mRig->manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    }

  private:
    static constexpr const char* kRenderThread = "OpenGLManager::RenderThread";

    void picture(int width, int height) {
        PxImage* base = mgr::nv21Picture(width, height, rig::makeNv21(width, height));
        if (mRig->manager->applyToPicture(base, nullptr) != 0) {
            PxImage_destroy(base);  // refused: the caller keeps it
            return;
        }
        mRig->manager->onTakePicture(OpenGLManager::CAPTURE_MODE_PICTURE);
    }

    std::unique_ptr<mgr::Rig> mRig;
    std::vector<std::unique_ptr<VexImaging>> mHandles;
};

}  // namespace endurance
