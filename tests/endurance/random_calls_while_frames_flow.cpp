// Each streaming processor takes a seeded random run of the calls its interface allows, in any order
// the interface allows, while a feeder thread keeps camera frames flowing: effect switches, option
// strings, captures of every kind, recordings appearing and vanishing, preview surfaces dropped,
// closed and given anew, camera sources given again and swapped back, effects switched while recording
// and capturing, release and delete from inside the result callback and the error report (of a picture
// the processor cannot draw) with captures queued behind the delivery, and release at any moment (calls
// after it included). Nothing may crash, hang (a watchdog ends a hung step) or race (TSan); a capture
// requested alone arrives exactly once, a camera source given back shows the camera, a processor deleted
// inside its callback takes its threads with it, and the run gives back the threads, descriptors and EGL
// objects it took. (GL objects live in the render threads' contexts, which share nothing and are
// counted back as EGL objects: none can outlive its processor; within a running processor they are
// counted by the cycles test.)
#include <memory>
#include <sstream>
#include <thread>

#include "Subjects.h"

namespace {

using endurance::Random;
using endurance::Subject;

/// Feeds the subject's camera from its own thread until stopped; paused while the processor is made
/// or deleted.
class Feeder {
  public:
    explicit Feeder(Subject& subject) : mSubject(subject), mThread([this] { run(); }) {}
    ~Feeder() {
        {
            std::lock_guard<std::mutex> l(mLock);
            mStop = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    /// Holds the feeder off while it lives.
    std::unique_lock<std::mutex> pause() { return std::unique_lock<std::mutex>(mLock); }

  private:
    void run() {
        std::unique_lock<std::mutex> l(mLock);
        while (!mStop) {
            if (mSubject.exists()) mSubject.push();
            // About a camera's frame rate, a little faster.
            mWake.wait_for(l, std::chrono::milliseconds(15), [&] { return mStop; });
        }
    }

    Subject& mSubject;
    std::mutex mLock;
    std::condition_variable mWake;
    bool mStop = false;
    std::thread mThread;
};

/// What one step of a run does.
enum class Step {
    kEffect,
    kParameter,
    kCapture,
    kRecordingOn,
    kRecordingOff,
    kRecordingClosed,
    kPreviewDropped,
    kPreviewClosed,
    kPreviewNew,
    kRelease,
    kRestart,
    kLoneCapture,
    kWaitFrame,
    kSourceAgain,
    kSwitchWhileRecordingAndCapturing,
    kReleaseInCallback,
    kDeleteInCallback,
    kReleaseInErrorReport,
    kDeleteInErrorReport,
};
struct StepRow {
    Step step;
    const char* name;
    int weight;
};
const StepRow kSteps[] = {
    {Step::kEffect, "effect switch", 20},
    {Step::kParameter, "parameter", 12},
    {Step::kCapture, "capture", 14},
    {Step::kRecordingOn, "recording on", 5},
    {Step::kRecordingOff, "recording off", 3},
    {Step::kRecordingClosed, "recording surface closed", 2},
    {Step::kPreviewDropped, "preview dropped", 3},
    {Step::kPreviewClosed, "preview surface closed", 2},
    {Step::kPreviewNew, "new preview", 4},
    {Step::kRelease, "release", 2},
    {Step::kRestart, "new processor", 1},
    {Step::kLoneCapture, "lone capture", 4},
    {Step::kWaitFrame, "wait for a frame", 20},
    {Step::kSourceAgain, "camera source given again", 3},
    {Step::kSwitchWhileRecordingAndCapturing, "effect switches while recording and capturing", 4},
    {Step::kReleaseInCallback, "release inside the result callback", 2},
    {Step::kDeleteInCallback, "delete inside the result callback", 2},
    {Step::kReleaseInErrorReport, "release inside the error report", 2},
    {Step::kDeleteInErrorReport, "delete inside the error report", 1},
};

Step drawStep(Random& random) {
    int total = 0;
    for (const StepRow& row : kSteps) total += row.weight;
    int at = random.below(total);
    for (const StepRow& row : kSteps) {
        if (at < row.weight) return row.step;
        at -= row.weight;
    }
    return Step::kWaitFrame;
}
const char* nameOf(Step step) {
    for (const StepRow& row : kSteps) {
        if (row.step == step) return row.name;
    }
    return "?";
}

constexpr int kResultTimeoutMs = 20000;

/// A processor that runs with an open preview: a new one when it was released or may have stopped.
void running(Subject& subject, Feeder& feeder) {
    subject.disarm();
    if (!subject.exists() || subject.needsRestart()) {
        auto paused = feeder.pause();
        if (subject.exists()) subject.destroy();
        subject.start();
    }
    if (!subject.previewOpen()) subject.setNewPreview();
}

/// Asks for a lone capture on a running processor with a preview, and checks that it arrives exactly
/// once: its result, then a few passes more in which a second delivery would show.
void loneCaptureArrivesOnce(Subject& subject, Feeder& feeder) {
    running(subject, feeder);
    const int before = subject.loneResults();
    subject.captureLone();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kResultTimeoutMs);
    while (subject.loneResults() == before && std::chrono::steady_clock::now() < deadline) {
        subject.nextPreviewFrame(200);
    }
    ASSERT_EQ(subject.loneResults(), before + 1) << subject.name() << ": the lone capture did not arrive";
    for (int i = 0; i < 4; ++i) subject.nextPreviewFrame(2000);
    EXPECT_EQ(subject.loneResults(), before + 1) << subject.name() << ": the lone capture arrived again";
}

/// The camera source given again (the same one, or another and then the first back) shows the camera
/// on a processor that runs with an open preview.
void sourceGivenAgainShowsTheCamera(Subject& subject, Feeder& feeder, Random& random) {
    const bool sameOne = random.chance(50);
    bool given;
    {
        auto paused = feeder.pause();
        given = subject.giveSourceAgain(sameOne);
    }
    if (!given || subject.needsRestart() || !subject.previewOpen()) return;
    subject.selectEffect(0);
    EXPECT_TRUE(subject.previewShowsCamera())
        << subject.name() << ": no camera in the preview after its source was given "
        << (sameOne ? "again" : "back after another");
}

/// A recording begins, and the effect changes between captures of any kind, while frames flow.
void switchesWhileRecordingAndCapturing(Subject& subject, Random& random) {
    subject.startRecording(16 + 8 * random.below(6), 16 + 8 * random.below(4));
    for (int i = 0; i < 3; ++i) {
        subject.capture(random);
        subject.selectEffect(random);
        subject.nextPreviewFrame(100);
    }
    if (random.chance(50)) subject.stopRecording();
}

/// The next result releases the processor from inside its callback while three more captures wait
/// behind it: some in the converter's queue, one being posted by the render thread.
void releaseInsideTheCallback(Subject& subject, Random& random) {
    subject.arm(endurance::Action::kRelease);
    for (int i = 0; i < 4; ++i) {
        subject.capture(random);
        subject.nextPreviewFrame(100);
    }
}

/// Asks for a capture whose callback is the given one: a result, or the error report of a picture the
/// processor cannot draw (behind a capture of another kind).
void captureFor(Subject& subject, Random& random, endurance::Callback callback) {
    subject.capture(random);
    if (callback == endurance::Callback::kError) subject.captureUndrawable();
}

/// The next result or error report releases the processor from inside it, and it arrives.
void releaseInside(Subject& subject, Feeder& feeder, Random& random, endurance::Callback callback) {
    using endurance::Action;
    running(subject, feeder);
    const int before = subject.madeInside(Action::kRelease, callback);
    subject.arm(Action::kRelease, callback);
    captureFor(subject, random, callback);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kResultTimeoutMs);
    while (subject.madeInside(Action::kRelease, callback) == before && std::chrono::steady_clock::now() < deadline) {
        subject.nextPreviewFrame(100);
    }
    subject.disarm();
    EXPECT_EQ(subject.madeInside(Action::kRelease, callback), before + 1)
        << subject.name() << ": no " << (callback == endurance::Callback::kError ? "error report" : "result")
        << " came to release the processor in";
}

/// The next result (or error report) deletes the processor from inside its callback while three more
/// captures wait behind it: the callback waits until they are asked for, taken up by passes of their
/// own. No call of the processor follows: the subject is destroyed and started anew.
void deleteInsideTheCallback(Subject& subject, Feeder& feeder, Random& random, endurance::Callback callback) {
    running(subject, feeder);
    // The test's thread alone feeds the camera now: a fed frame is a call of the processor.
    auto paused = feeder.pause();
    subject.arm(endurance::Action::kDelete, callback);
    bool entered = false;
    for (int attempt = 0; attempt < 10 && !entered; ++attempt) {
        captureFor(subject, random, callback);
        for (int i = 0; i < 20 && !entered; ++i) {
            subject.push();
            subject.nextPreviewFrame(100);
            entered = subject.deleteEntered(0);
        }
    }
    if (!entered) {
        subject.disarm();
        entered = subject.deleteEntered(0);  // it may have come as the arming ended
    }
    ASSERT_TRUE(entered) << subject.name() << ": no callback came to delete the processor in";
    for (int i = 0; i < 3; ++i) {
        subject.capture(random);
        subject.push();
        subject.nextPreviewFrame(100);
    }
    subject.letDeleteGo();
    subject.deleteEnded();
    subject.destroy();
    subject.start();
}

void randomRun(Subject& subject, int steps) {
    Random random(endurance::seed(subject.name()), subject.name());
    // VEX_ENDURANCE_TRACE=1 prints every step as it begins.
    const bool trace = std::getenv("VEX_ENDURANCE_TRACE") != nullptr;
    endurance::Watchdog watchdog(120);
    Feeder feeder(subject);
    // A first processor, with a capture, makes what stays for the process.
    watchdog.step(std::string(subject.name()) + ": warm-up");
    loneCaptureArrivesOnce(subject, feeder);
    {
        auto paused = feeder.pause();
        subject.destroy();
    }
    const endurance::ProcessState before = endurance::processState();
    {
        auto paused = feeder.pause();
        subject.start();
    }
    int lone = 0;
    for (int i = 0; i < steps; ++i) {
        const Step step = drawStep(random);
        std::ostringstream label;
        label << subject.name() << " step " << i << ": " << nameOf(step);
        watchdog.step(label.str());
        if (trace) std::cerr << "[ step     ] " << label.str() << std::endl;
        SCOPED_TRACE(label.str());
        // A released processor takes every call but a new start; a new processor is made by kRestart and
        // by the lone capture.
        switch (step) {
            case Step::kEffect:
                subject.selectEffect(random);
                break;
            case Step::kParameter:
                subject.setParameter(random.pick(endurance::kOptionTexts));
                break;
            case Step::kCapture:
                subject.capture(random);
                break;
            case Step::kRecordingOn:
                subject.startRecording(16 + 8 * random.below(6), 16 + 8 * random.below(4));
                break;
            case Step::kRecordingOff:
                subject.stopRecording();
                break;
            case Step::kRecordingClosed:
                subject.closeRecording();
                break;
            case Step::kPreviewDropped:
                subject.dropPreview();
                break;
            case Step::kPreviewClosed:
                subject.closePreview();
                break;
            case Step::kPreviewNew:
                subject.setNewPreview();
                break;
            case Step::kRelease:
                subject.release();
                break;
            case Step::kRestart: {
                auto paused = feeder.pause();
                subject.destroy();
                subject.start();
                break;
            }
            case Step::kLoneCapture:
                loneCaptureArrivesOnce(subject, feeder);
                ++lone;
                break;
            case Step::kWaitFrame:
                subject.nextPreviewFrame(300);
                break;
            case Step::kSourceAgain:
                sourceGivenAgainShowsTheCamera(subject, feeder, random);
                break;
            case Step::kSwitchWhileRecordingAndCapturing:
                switchesWhileRecordingAndCapturing(subject, random);
                break;
            case Step::kReleaseInCallback:
                releaseInsideTheCallback(subject, random);
                break;
            case Step::kDeleteInCallback:
                deleteInsideTheCallback(subject, feeder, random, endurance::Callback::kResult);
                break;
            case Step::kReleaseInErrorReport:
                if (subject.reportsErrors()) releaseInside(subject, feeder, random, endurance::Callback::kError);
                break;
            case Step::kDeleteInErrorReport:
                if (subject.reportsErrors())
                    deleteInsideTheCallback(subject, feeder, random, endurance::Callback::kError);
                break;
        }
        if (::testing::Test::HasFatalFailure()) break;
    }
    // Every run releases and deletes from inside each of its processor's callbacks at least once: what
    // the random steps did not reach comes here.
    if (!::testing::Test::HasFatalFailure()) {
        using endurance::Action;
        using endurance::Callback;
        watchdog.step(std::string(subject.name()) + ": the closing releases and deletes inside callbacks");
        for (Callback callback : {Callback::kResult, Callback::kError}) {
            if (callback == Callback::kError && !subject.reportsErrors()) continue;
            if (subject.madeInside(Action::kRelease, callback) == 0) releaseInside(subject, feeder, random, callback);
            if (subject.madeInside(Action::kDelete, callback) == 0)
                deleteInsideTheCallback(subject, feeder, random, callback);
        }
    }
    // Every run checks at least one lone capture, at its end.
    if (!::testing::Test::HasFatalFailure()) {
        watchdog.step(std::string(subject.name()) + ": the closing lone capture");
        loneCaptureArrivesOnce(subject, feeder);
        ++lone;
    }
    watchdog.step(std::string(subject.name()) + ": release at the end");
    {
        auto paused = feeder.pause();
        subject.release();
        subject.destroy();
    }
    endurance::expectBackTo(before, std::string("after the run of the ") + subject.name());
    using endurance::Action;
    using endurance::Callback;
    std::cout << "[ run      ] " << subject.name() << ": " << steps << " steps, " << lone << " lone captures; "
              << "inside the result callback " << subject.madeInside(Action::kRelease, Callback::kResult)
              << " releases and " << subject.madeInside(Action::kDelete, Callback::kResult) << " deletes";
    if (subject.reportsErrors()) {
        std::cout << ", inside the error report " << subject.madeInside(Action::kRelease, Callback::kError)
                  << " releases and " << subject.madeInside(Action::kDelete, Callback::kError) << " deletes";
    }
    std::cout << std::endl;
}

// Steps of one run: a few seconds per processor under TSan; VEX_ENDURANCE_STEPS overrides it for a
// longer hunt.
const int kStepsPerRun = std::getenv("VEX_ENDURANCE_STEPS") != nullptr ? std::atoi(std::getenv("VEX_ENDURANCE_STEPS"))
                                                                       : endurance::scaled(300);

TEST(RandomCallsWhileFramesFlow, EffectProcessor) {
    endurance::EffectSubject subject;
    randomRun(subject, kStepsPerRun);
}

TEST(RandomCallsWhileFramesFlow, PreviewProcessor) {
    endurance::PreviewSubject subject;
    randomRun(subject, kStepsPerRun);
}

TEST(RandomCallsWhileFramesFlow, StreamProcessor) {
    endurance::StreamSubject subject;
    randomRun(subject, kStepsPerRun);
}

TEST(RandomCallsWhileFramesFlow, OpenGLManager) {
    endurance::ManagerSubject subject;
    randomRun(subject, kStepsPerRun);
}

}  // namespace
