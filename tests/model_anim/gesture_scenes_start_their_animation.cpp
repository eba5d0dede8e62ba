// Gesture scenes name a gesture animation for one frame: a stopped one starts once, not looped; a
// running one is left alone; a gesture without an animation and any other scene are logged.
#include <string>

#include <android/log.h>
#include <gtest/gtest.h>

#include "AnimatedModel.h"

namespace {

using animtest::ModelBuilder;

// Each test gets a fresh animator with five stopped one-second animations on one node. Time moves
// only when a test calls advance, so start times can be compared exactly.
class GestureScenes : public animtest::DrivenClock {
  protected:
    void SetUp() override {
        DrivenClock::SetUp();
        const int node = mBuilder.node();
        // No animation is called heart here, and the SCENE_HEART test relies on that. Adding one
        // would start it and remove the log line that test expects.
        for (const char* name : {"idle", "thumbup", "victory", "fist", "pointer"}) {
            mBuilder.translationX(mBuilder.animation(name), node, {0.0f, 1.0f}, {0.0f, 1.0f});
        }
        mAnimator.buildAnimation(mBuilder.model);
    }
    // The lookup uses at, so a misspelt name throws instead of adding an empty status.
    const AnimationStatus& status(const std::string& name) { return mAnimator.statuses().at(name); }

    ModelBuilder mBuilder;
    glTFAnimator mAnimator;
};

TEST_F(GestureScenes, EachGestureSceneStartsTheAnimationOfItsName) {
    struct Row {
        SceneCodes::SceneType scene;
        const char* name;
    };
    for (const Row& row : {Row{SceneCodes::SCENE_THUMBUP, "thumbup"}, Row{SceneCodes::SCENE_VICTORY, "victory"},
                           Row{SceneCodes::SCENE_FIST, "fist"}, Row{SceneCodes::SCENE_POINTER, "pointer"}}) {
        mAnimator.setCurrentGesture(row.scene);
        EXPECT_EQ(row.name, mAnimator.currentGesture());
        EXPECT_FALSE(status(row.name).isStopped()) << row.name;
        EXPECT_FALSE(status(row.name).mLoop) << row.name;
    }
    EXPECT_TRUE(status("idle").isStopped());
}

TEST_F(GestureScenes, ARunningGestureAnimationIsNotRestarted) {
    mAnimator.setCurrentGesture(SceneCodes::SCENE_FIST);
    // The start time is copied because status returns a reference, which would show the new value
    // after a restart.
    const int64_t started = status("fist").mStartTime;
    // 400 ms is inside the one-second run, so the animation is still going. The clock has to move,
    // or a restart would get the same start time and go unnoticed.
    advance(400);
    mAnimator.resetCurrentGesture();
    EXPECT_EQ("none", mAnimator.currentGesture());
    mAnimator.setCurrentGesture(SceneCodes::SCENE_FIST);
    EXPECT_EQ(started, status("fist").mStartTime);
    EXPECT_EQ("fist", mAnimator.currentGesture());
}

TEST_F(GestureScenes, AGestureWithoutAnAnimationKeepsItsNameAndIsLogged) {
    vexhost::LogCapture log;
    mAnimator.setCurrentGesture(SceneCodes::SCENE_HEART);
    EXPECT_EQ("heart", mAnimator.currentGesture());
    ASSERT_EQ(1u, log.entries().size());
    EXPECT_EQ("gesture : heart is detected, but no animation for that gesture.", log.entries()[0].text);
    EXPECT_EQ(ANDROID_LOG_DEBUG, log.entries()[0].priority);
    for (const auto& s : mAnimator.statuses()) EXPECT_TRUE(s.second.isStopped()) << s.first;
}

TEST_F(GestureScenes, AnyOtherSceneClearsTheGestureAndIsLogged) {
    // A gesture is set first so that "none" below is a change and not the initial value.
    mAnimator.setCurrentGesture(SceneCodes::SCENE_VICTORY);
    for (SceneCodes::SceneType scene : {SceneCodes::SCENE_DEFAULT, SceneCodes::SCENE_OPEN_MOUTH}) {
        // A new capture for each scene keeps the count at one line per call.
        vexhost::LogCapture log;
        mAnimator.setCurrentGesture(scene);
        EXPECT_EQ("none", mAnimator.currentGesture());
        ASSERT_EQ(1u, log.entries().size());
        EXPECT_EQ("gesture is not defined for this scene type(" + std::to_string(scene) + "). please check.",
                  log.entries()[0].text);
    }
}

TEST_F(GestureScenes, PlayAndLoopSectionsIgnoreUnknownNames) {
    vexhost::LogCapture log;
    mAnimator.play("dance", true);
    mAnimator.setGestureLoopSectionTime("dance", 1.0f, 2.0f);
    EXPECT_EQ(0u, mAnimator.statuses().count("dance"));
    EXPECT_TRUE(log.entries().empty());
    // The same call with a known name takes effect, so the unknown name was what made the first
    // call do nothing.
    mAnimator.play("idle", true);
    EXPECT_FALSE(status("idle").isStopped());
    EXPECT_TRUE(status("idle").mLoop);
}

}  // namespace
