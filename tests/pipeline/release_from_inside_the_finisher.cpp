// The pipeline released, or its owner deleted, from inside the finisher of a capture while two more
// captures wait behind it and the render thread is posting a third: the call returns, the render thread
// and the converter's worker end, and a later release finds nothing left to do. A finisher that asks for
// the next capture gets it in turn; calls after a release draw and finish nothing.
#include <future>

#include "PipelineRig.h"
#include "support/Threads.h"

namespace {

using pipeline::Draw;
using pipeline::drawLog;

int allThreads() {
    return support::threadsNamed([](const std::string&) { return true; });
}
int converterThreads() {
    return support::threadsNamed([](const std::string& name) { return name.rfind("WorkQueue::Work", 0) == 0; });
}

int snapshotsDrawn() {
    int count = 0;
    for (const Draw& d : drawLog().all()) count += d.drawType == EglProgramManager::DRAW_TYPE_SNAPSHOT;
    return count;
}

struct Case {
    const char* name;
    bool deletes;  // else releases
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class FromInsideTheFinisher : public ::testing::TestWithParam<Case> {};

TEST_P(FromInsideTheFinisher, ReturnsWithCapturesQueuedBehindIt) {
    const Case& c = GetParam();
    // A first pipeline starts what stays for the process (the GL driver's threads).
    {
        pipeline::Running warm;
        ASSERT_GE(warm.pushUntilDraw(0, [](const Draw&) { return true; }), 0);
    }
    const int threadsBefore = allThreads();
    const int convertersBefore = converterThreads();
    auto* r = new pipeline::Running();
    // The finisher outlives its owner: the captures on their way hold it too.
    const std::shared_ptr<pipeline::Finisher> finisher = r->finisher;
    std::promise<void> entered, go, ended;
    std::shared_future<void> goSignal = go.get_future().share();
    std::future<void> enteredSignal = entered.get_future();
    std::future<void> endedSignal = ended.get_future();
    std::atomic<int> calls{0};
    finisher->hook = [&] {
        if (calls++ != 0) return;  // later captures, if any, reach a pipeline that is going
        entered.set_value();
        goSignal.wait();
        if (c.deletes) {
            delete r;
        } else {
            r->pipeline.release();
        }
        ended.set_value();
    };

    // The held callback goes on also when an assertion ends the test early.
    struct LetGo {
        std::promise<void>& go;
        bool done = false;
        void now() {
            if (!done) go.set_value();
            done = true;
        }
        ~LetGo() { now(); }
    } letGo{go};

    r->pipeline.captures().requestPreview(2, 0);
    r->pipeline.wake();
    while (enteredSignal.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        ASSERT_GE(r->pushUntilDraw(drawLog().size(), [](const Draw&) { return true; }), 0);
    }
    // Three more, each served in a pass of its own: two wait for the converter and the render thread
    // blocks posting the third.
    for (int served = 1; served < 4; ++served) {
        const size_t from = drawLog().size();
        r->pipeline.captures().requestPreview(2, 0);
        r->pipeline.wake();
        ASSERT_GE(
            r->pushUntilDraw(from, [](const Draw& d) { return d.drawType == EglProgramManager::DRAW_TYPE_SNAPSHOT; }),
            0)
            << "capture " << served;
    }
    EXPECT_EQ(snapshotsDrawn(), 4);
    letGo.now();
    ASSERT_EQ(endedSignal.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    if (!c.deletes) {
        EXPECT_FALSE(r->pipeline.running());
        r->pipeline.release();  // nothing left to release
        delete r;
    }
    // The render thread, the converter's worker and the camera queue's threads are gone.
    EXPECT_EQ(support::fallenTo(converterThreads, convertersBefore), convertersBefore);
    EXPECT_LE(support::fallenTo(allThreads, threadsBefore), threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(ReleaseOrDelete, FromInsideTheFinisher,
                         ::testing::Values(Case{"Released", false}, Case{"Deleted", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace

namespace {

// A finisher that asks for the next capture from inside its call, as a burst does: each is served and
// finished in turn, none is lost and none arrives twice.
TEST(FromInsideTheFinisher, ACaptureAskedForIsServedInTurn) {
    pipeline::Running r;
    constexpr int kBurst = 3;
    std::atomic<int> asked{1};
    r.finisher->hook = [&] {
        if (asked.load() >= kBurst) return;
        ++asked;
        r.pipeline.captures().requestPreview(3, 0);
        r.pipeline.wake();
    };
    r.pipeline.captures().requestPreview(3, 0);
    r.pipeline.wake();
    for (int i = 0; i < 100 && r.finisher->captures().size() < static_cast<size_t>(kBurst); ++i) {
        r.pushUntilDraw(
            drawLog().size(), [](const Draw&) { return true; }, 1);
    }
    ASSERT_TRUE(r.finisher->waitFor(kBurst));
    // A few passes more, in which a capture finished twice would show.
    for (int i = 0; i < 5; ++i) ASSERT_GE(r.pushUntilDraw(drawLog().size(), [](const Draw&) { return true; }), 0);
    int drawn = 0;
    for (const Draw& d : drawLog().all()) drawn += d.drawType == EglProgramManager::DRAW_TYPE_SNAP_CAPTURE;
    EXPECT_EQ(drawn, kBurst);
    EXPECT_EQ(r.finisher->captures().size(), static_cast<size_t>(kBurst));
}

// After a release every call is answered and nothing more is drawn or finished.
TEST(AfterRelease, CallsDrawAndFinishNothing) {
    pipeline::Running r;
    ASSERT_GE(r.pushUntilDraw(0, [](const Draw&) { return true; }), 0);
    r.pipeline.release();
    EXPECT_FALSE(r.pipeline.running());
    const size_t drawn = drawLog().size();
    vexhost::Screen recording(32, 24);
    EXPECT_EQ(r.pipeline.setRecordingSurface(rig::producerOf(recording)),
              kErrorIncomplete);  // no preview window any more
    r.pipeline.setPreviewWindow(r.preview.surface());
    r.pipeline.captures().requestPreview(2, 0);
    r.pipeline.selector().selectById(kFilterNoEffect);
    r.pipeline.setSaveAsFlipped(true);
    r.pipeline.stopPreview();
    r.pipeline.requestRender();
    r.pipeline.wake();
    for (int i = 0; i < 3; ++i) r.camera.push();
    EXPECT_LT(drawLog().waitForDraw(
                  drawn, [](const Draw&) { return true; }, 300),
              0);
    EXPECT_TRUE(r.finisher->captures().empty());
    r.pipeline.release();
}

}  // namespace
