// Surfaces that vanish under a running processor: a recording whose consumer goes leaves the preview
// and the captures going; a preview window that closes, before the start or while frames flow, stops
// the render thread, and release then gives back every EGL object and thread.
#include <memory>

#include "Subjects.h"

namespace {

using endurance::drawsAFrame;
using endurance::Subject;

std::unique_ptr<Subject> make(int kind) {
    switch (kind) {
        case 0:
            return std::make_unique<endurance::EffectSubject>();
        case 1:
            return std::make_unique<endurance::PreviewSubject>();
        case 2:
            return std::make_unique<endurance::StreamSubject>();
        default:
            return std::make_unique<endurance::ManagerSubject>();
    }
}
constexpr int kKinds = 4;

/// A lone capture arrives once while frames are pushed.
bool captureArrivesOnce(Subject& subject) {
    const int before = subject.loneResults();
    subject.captureLone();
    for (int i = 0; i < 100 && subject.loneResults() == before; ++i) {
        subject.push();
        subject.nextPreviewFrame(200);
    }
    for (int i = 0; i < 4; ++i) {
        subject.push();
        subject.nextPreviewFrame(400);
    }
    return subject.loneResults() == before + 1;
}

TEST(SurfacesVanishingUnderARunningProcessor, ClosedRecordingLeavesPreviewAndCaptures) {
    for (int kind = 0; kind < kKinds; ++kind) {
        std::unique_ptr<Subject> subject = make(kind);
        SCOPED_TRACE(subject->name());
        subject->start();
        ASSERT_TRUE(drawsAFrame(*subject));
        subject->startRecording(32, 24);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(drawsAFrame(*subject));
        subject->closeRecording();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(drawsAFrame(*subject)) << "frame " << i << " after the recording closed";
        EXPECT_TRUE(captureArrivesOnce(*subject));
        subject->destroy();
    }
}

TEST(SurfacesVanishingUnderARunningProcessor, ClosedPreviewStopsAndReleaseGivesAllBack) {
    for (int kind = 0; kind < kKinds; ++kind) {
        for (bool beforeStart : {false, true}) {
            std::unique_ptr<Subject> subject = make(kind);
            SCOPED_TRACE(std::string(subject->name()) + (beforeStart ? ", closed at once" : ", closed while drawing"));
            // Warm-up: the process-wide objects exist.
            subject->start();
            ASSERT_TRUE(drawsAFrame(*subject));
            subject->destroy();
            const int threads = endurance::threads();
            const vexhost::EglObjectCounts egl = vexhost::liveEglObjects();

            subject->start();
            if (!beforeStart) {
                ASSERT_TRUE(drawsAFrame(*subject));
            }
            subject->closePreview();
            for (int i = 0; i < 10; ++i) {
                subject->push();
                subject->nextPreviewFrame(50);
            }
            const auto started = std::chrono::steady_clock::now();
            subject->destroy();
            const auto took = std::chrono::steady_clock::now() - started;
            EXPECT_LT(took, std::chrono::milliseconds(2000)) << "release waited for a render thread that did not end";
            // A thread of the warm-up may still be ending at the first count: fewer is fine.
            EXPECT_LE(endurance::fallenTo(endurance::threads, threads), threads);
            const vexhost::EglObjectCounts now = vexhost::liveEglObjects();
            EXPECT_EQ(now.contexts, egl.contexts);
            EXPECT_EQ(now.windowSurfaces, egl.windowSurfaces);
            EXPECT_EQ(now.images, egl.images);
        }
    }
}

}  // namespace
