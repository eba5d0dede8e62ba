// Frames and face records pair by their key: every screen frame shows a frame (coloured by its key) and
// the key of the face record the filter drew it with, so a pair that is wrong, late or early shows.
#include <vexhost/TestHooks.h>

#include <algorithm>
#include <thread>

#include "PreviewRig.h"

namespace {

using preview::kNoMark;

constexpr int kAny = -1000;    // this step is not checked on screen
constexpr int kBlack = -2000;  // no record has reached the filter

struct Step {
    enum Op { kFrame, kFace, kSnapshot } op;
    int32_t key;
    size_t faceSize;
    unsigned char fill;
    int showsFrame;  // key of the frame on screen after this step, or kAny
    int showsMark;   // key of the record it is drawn with, kBlack, or kAny
};

struct PairingCase {
    const char* name;
    std::vector<Step> steps;
    bool noMatchLogged;  // a snapshot found no key held in both
};

Step frame(int32_t key, int showsFrame = kAny, int showsMark = kAny) {
    return {Step::kFrame, key, 0, 0, showsFrame, showsMark};
}
Step face(int32_t key, int showsFrame = kAny, int showsMark = kAny, size_t size = 64, unsigned char fill = 0x5a) {
    return {Step::kFace, key, size, fill, showsFrame, showsMark};
}
Step snapshot(int showsFrame = kAny, int showsMark = kAny) {
    return {Step::kSnapshot, 0, 0, 0, showsFrame, showsMark};
}

bool matches(const preview::Shown& shown, const Step& step) {
    const int frameIndex = ((step.showsFrame % 8) + 8) % 8;
    const int mark = step.showsMark == kBlack ? kNoMark : ((step.showsMark % 8) + 8) % 8;
    return shown.frame == frameIndex && shown.mark == mark;
}

// The screen comes to show what the step says, and still shows it two passes later.
::testing::AssertionResult showsSteadily(preview::Running& r, const Step& step) {
    preview::Shown last{-1, -1};
    if (!r.showsUntil([&](const vexhost::ScreenFrame& f) {
            last = preview::shownIn(f);
            return matches(last, step);
        })) {
        return ::testing::AssertionFailure() << "never showed it; last frame " << last.frame << " mark " << last.mark;
    }
    std::vector<vexhost::ScreenFrame> later;
    if (!r.nextFrames(2, &later)) return ::testing::AssertionFailure() << "no later frames";
    for (const vexhost::ScreenFrame& f : later) {
        last = preview::shownIn(f);
        if (!matches(last, step)) {
            return ::testing::AssertionFailure() << "changed to frame " << last.frame << " mark " << last.mark;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(FramesAndFacesPairByKey, EachCaseShowsTheNewestKeyHeldInBoth) {
    const PairingCase cases[] = {
        {"a first frame without any record is shown at once", {frame(5, 5, kBlack)}, false},
        {"a record after its frame pairs when the next frame comes",
         {frame(5, 5, kBlack), face(5, 5, kBlack), frame(6, 5, 5)},
         false},
        {"a record before its frame pairs when the next record comes", {face(5), frame(5), face(6, 5, 5)}, false},
        {"a snapshot pairs the newest key held in both at once",
         {frame(11), frame(12), frame(13, 13, kBlack), face(9), face(10), face(11), face(12, 13, kBlack),
          snapshot(12, 12)},
         false},
        {"an evicted frame cannot pair",
         {frame(10), frame(11), frame(12), frame(13, 13, kBlack), face(10), snapshot(13, kBlack)},
         true},
        {"evicted records cannot pair",
         {face(1), face(2), face(3), face(4), face(5), face(6), face(7), frame(1), frame(2), snapshot()},
         true},
        {"a key first shown alone is drawn again with its record",
         {frame(0, 0, kBlack), face(0), frame(1, 0, 0)},
         false},
    };
    for (const PairingCase& c : cases) {
        SCOPED_TRACE(c.name);
        vexhost::LogCapture log;
        preview::Running r(96, 64, preview::MarkingFilter::make);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            if (s.op == Step::kFrame) {
                EXPECT_EQ(r.feedKeyFrame(s.key), 0);
            } else if (s.op == Step::kFace) {
                EXPECT_EQ(r.feedFace(s.key, s.faceSize, s.fill), 0);
            } else {
                r.processor->startSnapshot();
            }
            if (s.showsFrame != kAny) {
                EXPECT_TRUE(showsSteadily(r, s));
            }
        }
        EXPECT_EQ(log.contains("There is no matching face info with preview data"), c.noMatchLogged);
    }
}

TEST(FramesAndFacesPairByKey, AKeyFedTwiceKeepsItsFirstRecordAndEachRecordItsOwnSize) {
    preview::Running r(96, 64, preview::MarkingFilter::make);
    ASSERT_EQ(r.feedKeyFrame(5), 0);
    ASSERT_EQ(r.feedFace(5, 30, 0x11), 0);
    ASSERT_EQ(r.feedFace(5, 40, 0x22), 0);  // discarded: key 5 is held
    ASSERT_EQ(r.feedFace(7, 80, 0x33), 0);  // newer than every frame: pairs 5, the newest key in both
    EXPECT_TRUE(showsSteadily(r, frame(5, 5, 5)));
    const std::vector<preview::FaceLog::Entry> given = preview::faceLog().all();
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].key, 5);
    // The paired record whole, at its own size (not the size of the record fed last).
    EXPECT_EQ(given[0].bytes, preview::faceRecord(5, 30, 0x11));
}

// Frames in order, records late and out of order, from two threads paced by the passes: every frame
// drawn with a record is drawn with its own.
TEST(FramesAndFacesPairByKey, OutOfOrderFeedsFromTwoThreadsDrawEachFrameWithItsRecord) {
    preview::Running r(96, 64, preview::MarkingFilter::make);
    constexpr int kSteps = 24;
    std::mutex lock;
    std::condition_variable advanced;
    int step = 0;
    bool stop = false;
    auto waitStep = [&](int wanted) {
        std::unique_lock<std::mutex> l(lock);
        advanced.wait(l, [&] { return step >= wanted || stop; });
        return !stop;
    };
    // Frames 1, 3, 2, 4, 6, 5, ... : pairs of keys swapped.
    std::thread frames([&] {
        for (int i = 1; i <= kSteps && waitStep(i); ++i) {
            const int key = i % 3 == 2 ? i + 1 : i % 3 == 0 ? i - 1 : i;
            r.feedKeyFrame(key);
        }
    });
    // Records one step late, in pairs swapped, each of its own size.
    std::thread faces([&] {
        for (int i = 1; i <= kSteps && waitStep(i); ++i) {
            const int key = i - 1 == 0 ? 0 : (i % 2 == 0 ? i : i - 2);
            if (key >= 1) r.feedFace(key, 24 + static_cast<size_t>(key % 7) * 4);
        }
    });
    int paired = 0;
    int mismatched = 0;
    vexhost::ScreenFrame f;
    for (int i = 1; i <= kSteps + 4; ++i) {
        {
            std::lock_guard<std::mutex> l(lock);
            step = i;
        }
        advanced.notify_all();
        if (!r.preview.nextFrame(3000, &f)) break;
        const preview::Shown shown = preview::shownIn(f);
        if (shown.mark == kNoMark) continue;
        ++paired;
        if (shown.mark != shown.frame) ++mismatched;
    }
    {
        std::lock_guard<std::mutex> l(lock);
        stop = true;
    }
    advanced.notify_all();
    frames.join();
    faces.join();
    EXPECT_EQ(mismatched, 0);
    EXPECT_GE(paired, 4);
    for (const preview::FaceLog::Entry& e : preview::faceLog().all()) {
        EXPECT_EQ(e.bytes, preview::faceRecord(e.key, 24 + static_cast<size_t>(e.key % 7) * 4));
    }
}

}  // namespace
