// A node's animated transform and morph weights at a driven clock: the key pair around the track time,
// LINEAR (spherical for rotations, the short way), STEP and CUBICSPLINE as glTF 2.0 defines them, rest
// values for what no running track sets, the later of two tracks deciding, and gesture loop sections.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimatedModel.h"

namespace {

using animtest::aboutZ;
using animtest::expectMatrixNear;
using animtest::ModelBuilder;

const glm::mat4 kIdentity(1.0f);

glm::mat4 translation(float x, float y = 0.0f, float z = 0.0f) {
    return glm::translate(kIdentity, glm::vec3(x, y, z));
}

class Keyframes : public animtest::DrivenClock {
  protected:
    // Builds the tracks of the document made so far and plays the named animations.
    void start(const std::vector<std::string>& names, bool loop = true) {
        mAnimator.buildAnimation(mBuilder.model);
        for (const auto& name : names) mAnimator.play(name, loop);
        mStart = android::uptimeMillis();
        for (int i = 0; i < static_cast<int>(mBuilder.model.nodes.size()); ++i) {
            if (mNodes.count(i) == 0) mNodes[i] = animtest::restNode(i, glm::vec3(0.0f));
        }
    }
    // The clock at ms after the start, read into every status, as a frame does.
    void at(int64_t ms) {
        vexhost::advanceClock((mStart + ms - android::uptimeMillis()) * animtest::kNsPerMs);
        for (auto& s : mAnimator.statuses()) s.second.updateTime();
    }
    glm::mat4 matrixAt(int64_t ms, int node) {
        at(ms);
        glm::mat4 m(1.0f);
        EXPECT_TRUE(mAnimator.getCurrentAnimation(mNodes, node, m)) << ms << " ms";
        return m;
    }
    float xAt(int64_t ms, int node) { return matrixAt(ms, node)[3][0]; }
    const AnimationStatus& status(const std::string& name) { return mAnimator.statuses().at(name); }

    ModelBuilder mBuilder;
    glTFAnimator mAnimator;
    std::map<int, ModelNode> mNodes;
    int64_t mStart = 0;
};

TEST_F(Keyframes, ALinearTrackBlendsTheKeysAroundItsTime) {
    const int node = mBuilder.node();
    mBuilder.translationX(mBuilder.animation("idle"), node, {0.0f, 1.0f, 2.0f}, {0.0f, 10.0f, 30.0f});
    start({"idle"}, false);
    struct Case {
        int64_t ms;
        float x;
    };
    // Key pairs (0, 0), (0, 1), (1, 1), (1, 2) and, at the end of the one-shot run, (2, 2).
    for (const Case& c :
         {Case{0, 0.0f}, Case{500, 5.0f}, Case{1000, 10.0f}, Case{1500, 20.0f}, Case{1750, 25.0f}, Case{2000, 30.0f}}) {
        EXPECT_NEAR(c.x, xAt(c.ms, node), 1e-4f) << c.ms << " ms";
    }
    EXPECT_TRUE(status("idle").isStopped());
}

TEST_F(Keyframes, BeforeTheFirstKeyItsValueHolds) {
    const int node = mBuilder.node();
    mBuilder.translationX(mBuilder.animation("idle"), node, {1.0f, 2.0f}, {5.0f, 7.0f});
    start({"idle"});
    EXPECT_FLOAT_EQ(5.0f, xAt(0, node));
    EXPECT_FLOAT_EQ(5.0f, xAt(600, node));
    EXPECT_FLOAT_EQ(6.0f, xAt(1500, node));
}

TEST_F(Keyframes, AStepTrackHoldsEachKeyUntilTheNext) {
    const int node = mBuilder.node();
    mBuilder.translationX(mBuilder.animation("idle"), node, {0.0f, 1.0f, 2.0f}, {0.0f, 10.0f, 30.0f}, "STEP");
    start({"idle"}, false);
    struct Case {
        int64_t ms;
        float x;
    };
    for (const Case& c : {Case{500, 0.0f}, Case{999, 0.0f}, Case{1000, 10.0f}, Case{1990, 10.0f}, Case{2000, 30.0f}}) {
        EXPECT_FLOAT_EQ(c.x, xAt(c.ms, node)) << c.ms << " ms";
    }
}

TEST_F(Keyframes, ACubicSplineFollowsTheHermiteCurveOfItsValuesAndTangents) {
    const int node = mBuilder.node();
    // Keys at 0 s and 2 s: value 0 with out-tangent 3, value 4 with in-tangent -1 (x only); the other
    // tangents would bend nothing between these keys.
    mBuilder.translationX(mBuilder.animation("idle"), node, {0.0f, 2.0f}, {9.0f, 0.0f, 3.0f, -1.0f, 4.0f, 9.0f},
                          "CUBICSPLINE");
    start({"idle"}, false);
    // At 0.5 s, s = 0.25 of an interval of 2 s: 2 x (s^3 - 2s^2 + s) x 3 + (-2s^3 + 3s^2) x 4
    // + 2 x (s^3 - s^2) x -1 = 0.84375 + 0.625 + 0.09375.
    EXPECT_FLOAT_EQ(0.0f, xAt(0, node));
    EXPECT_NEAR(1.5625f, xAt(500, node), 1e-5f);
    // At 1.5 s, s = 0.75: 2 x 0.046875 x 3 + 0.84375 x 4 + 2 x -0.140625 x -1.
    EXPECT_NEAR(3.9375f, xAt(1500, node), 1e-5f);
    EXPECT_FLOAT_EQ(4.0f, xAt(2000, node));
}

TEST_F(Keyframes, ARotationTakesTheShortWayAndACubicOneIsNormalised) {
    const glm::quat q = glm::angleAxis(1.0f, glm::normalize(glm::vec3(1, 2, 0)));
    const glm::quat r90 = aboutZ(90.0f);
    const int linear = mBuilder.node();
    const int opposite = mBuilder.node();
    const int cubic = mBuilder.node();
    const int a = mBuilder.animation("idle");
    auto rotations = [&](std::vector<glm::quat> keys, int node, const char* interpolation) {
        std::vector<float> values;
        for (const glm::quat& k : keys) values.insert(values.end(), {k.x, k.y, k.z, k.w});
        mBuilder.channel(a, node, "rotation", mBuilder.floats({0.0f, 1.0f}),
                         mBuilder.floats(values, TINYGLTF_TYPE_VEC4), interpolation);
    };
    rotations({glm::quat(1, 0, 0, 0), r90}, linear, "LINEAR");
    rotations({q, -q}, opposite, "LINEAR");  // one rotation, written twice
    const glm::quat zero(0, 0, 0, 0);
    rotations({zero, glm::quat(1, 0, 0, 0), zero, zero, r90, zero}, cubic, "CUBICSPLINE");
    start({"idle"});

    const float c45 = std::cos(animtest::kPi / 4);
    glm::mat4 rz45(1.0f);
    rz45[0][0] = c45, rz45[0][1] = c45, rz45[1][0] = -c45, rz45[1][1] = c45;
    expectMatrixNear(rz45, matrixAt(500, linear));
    expectMatrixNear(glm::mat4_cast(q), matrixAt(250, opposite));
    expectMatrixNear(glm::mat4_cast(q), matrixAt(750, opposite));
    // Hermite without tangents at s = 0.5 is the plain mean of the keys, normalised: 45 degrees.
    expectMatrixNear(rz45, matrixAt(500, cubic));
}

TEST_F(Keyframes, WhatNoRunningTrackSetsTakesTheRestValue) {
    const int node = mBuilder.node();
    const int a = mBuilder.animation("idle");
    mBuilder.channel(a, node, "scale", mBuilder.floats({0.0f, 1.0f}),
                     mBuilder.floats({1, 1, 1, 3, 3, 3}, TINYGLTF_TYPE_VEC3));
    mNodes[node] = animtest::restNode(node, glm::vec3(1, 2, 3), aboutZ(30.0f), glm::vec3(5.0f));
    start({"idle"});
    const glm::mat4 expected =
        translation(1, 2, 3) * glm::mat4_cast(aboutZ(30.0f)) * glm::scale(kIdentity, glm::vec3(2));
    glm::mat4 m = translation(0, 0, 7);  // the result multiplies what it is given
    at(500);
    ASSERT_TRUE(mAnimator.getCurrentAnimation(mNodes, node, m));
    expectMatrixNear(translation(0, 0, 7) * expected, m);
}

TEST_F(Keyframes, ANodeWithoutTracksIsLeftToItsCallerAndAStoppedOneShowsItsRestTransform) {
    const int tracked = mBuilder.node();
    const int untracked = mBuilder.node();
    mBuilder.translationX(mBuilder.animation("wave"), tracked, {0.0f, 1.0f}, {0.0f, 10.0f});
    mNodes[tracked] = animtest::restNode(tracked, glm::vec3(4, 0, 0));
    start({});
    glm::mat4 m = translation(0, 9, 0);
    EXPECT_FALSE(mAnimator.getCurrentAnimation(mNodes, untracked, m));
    expectMatrixNear(translation(0, 9, 0), m);
    expectMatrixNear(translation(4), matrixAt(500, tracked));
}

TEST_F(Keyframes, TheLaterOfTwoRunningTracksDecidesAndTheEarlierShowsOnceItStops) {
    struct Case {
        std::vector<std::string> fileOrder;
        float whileBothRun;
        float inTheGesturesLastFrame;  // its last key, or idle wrapping round to its first
    };
    for (const Case& c : {Case{{"idle", "fist"}, 50.0f, 100.0f}, Case{{"fist", "idle"}, 5.0f, 0.0f}}) {
        ModelBuilder b;
        const int node = b.node();
        for (const auto& name : c.fileOrder) {
            const float x = name == "idle" ? 10.0f : 100.0f;
            b.translationX(b.animation(name), node, {0.0f, 1.0f}, {0.0f, x});
        }
        mBuilder = b;
        mAnimator = glTFAnimator();
        start({"idle"});
        mAnimator.setCurrentGesture(SceneCodes::SCENE_FIST);
        mStart = android::uptimeMillis();
        EXPECT_FLOAT_EQ(c.whileBothRun, xAt(500, node)) << c.fileOrder[0];
        EXPECT_FLOAT_EQ(c.inTheGesturesLastFrame, xAt(1000, node)) << c.fileOrder[0];
        EXPECT_TRUE(status("fist").isStopped());
        EXPECT_FLOAT_EQ(2.0f, xAt(1200, node)) << c.fileOrder[0];  // idle alone, looping: 0.2 s into its cycle
    }
}

TEST_F(Keyframes, TheShortTrackOfAOneShotStopsItSoTheLongOneShowsItsRestValue) {
    const int node = mBuilder.node();
    const int a = mBuilder.animation("jump");
    mBuilder.translationX(a, node, {0.0f, 1.0f}, {0.0f, 10.0f});
    mBuilder.channel(a, node, "scale", mBuilder.floats({0.0f, 3.0f}),
                     mBuilder.floats({1, 1, 1, 4, 4, 4}, TINYGLTF_TYPE_VEC3));
    mNodes[node] = animtest::restNode(node, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), glm::vec3(7.0f));
    start({"jump"}, false);
    expectMatrixNear(translation(10) * glm::scale(kIdentity, glm::vec3(7.0f)), matrixAt(1200, node));
    EXPECT_TRUE(status("jump").isStopped());
}

TEST_F(Keyframes, ASingleKeyAtTimeZeroNeverStopsItsAnimation) {
    const int node = mBuilder.node();
    mBuilder.translationX(mBuilder.animation("pose"), node, {0.0f}, {3.0f});
    start({"pose"}, false);
    EXPECT_FLOAT_EQ(3.0f, xAt(5000, node));
    EXPECT_FALSE(status("pose").isStopped());
}

TEST_F(Keyframes, AGestureLoopSectionRepeatsOnlyWhileItsGestureIsReported) {
    for (bool gesture : {true, false}) {
        ModelBuilder b;
        const int node = b.node();
        b.translationX(b.animation("fist"), node, {0.0f, 4.0f}, {0.0f, 40.0f});
        mBuilder = b;
        mAnimator = glTFAnimator();
        start({});
        mAnimator.setGestureLoopSectionTime("fist", 1.0f, 2.0f);
        mAnimator.setCurrentGesture(SceneCodes::SCENE_FIST);  // starts it once
        mStart = android::uptimeMillis();
        auto frame = [&](int64_t ms) {
            if (gesture) mAnimator.setCurrentGesture(SceneCodes::SCENE_FIST);
            const float x = xAt(ms, node);
            mAnimator.resetCurrentGesture();
            return x;
        };
        EXPECT_NEAR(15.0f, frame(1500), 1e-4f);
        EXPECT_NEAR(gesture ? 10.0f : 21.0f, frame(2100), 1e-4f) << gesture;
        EXPECT_NEAR(gesture ? 15.0f : 26.0f, frame(2600), 1e-4f) << gesture;
    }
}

TEST_F(Keyframes, MorphWeightsBlendPerTargetUpToTheNodesCount) {
    const int linear = mBuilder.node();
    const int cubic = mBuilder.node();
    const int a = mBuilder.animation("idle");
    mBuilder.channel(a, linear, "weights", mBuilder.floats({0.0f, 1.0f}), mBuilder.floats({0, 1, 0.5f, 1, 0, 0.5f}));
    // Two targets; per key in-tangents, values, out-tangents: value 0 with out-tangent 3 to value 4 with
    // in-tangent -1 for target 0, constant 1 for target 1.
    mBuilder.channel(a, cubic, "weights", mBuilder.floats({0.0f, 2.0f}),
                     mBuilder.floats({0, 0, 0, 1, 3, 0, -1, 0, 4, 1, 0, 0}), "CUBICSPLINE");
    start({"idle"});
    at(250);
    WeightAnimation two;
    two.count = 2;
    mAnimator.getCurrentMorphWeight(linear, two);
    EXPECT_EQ((std::map<int, float>{{0, 0.25f}, {1, 0.75f}}), two.weights);
    WeightAnimation three;
    three.count = 5;  // more targets than the track weighs: the rest blend to 0
    mAnimator.getCurrentMorphWeight(linear, three);
    EXPECT_EQ((std::map<int, float>{{0, 0.25f}, {1, 0.75f}, {2, 0.5f}, {3, 0.0f}, {4, 0.0f}}), three.weights);

    at(500);
    WeightAnimation spline;
    spline.count = 2;
    mAnimator.getCurrentMorphWeight(cubic, spline);
    ASSERT_EQ(2u, spline.weights.size());
    EXPECT_NEAR(1.5625f, spline.weights[0], 1e-5f);
    EXPECT_NEAR(1.0f, spline.weights[1], 1e-5f);

    WeightAnimation none;
    none.count = 2;
    mAnimator.getCurrentMorphWeight(mBuilder.node(), none);
    EXPECT_TRUE(none.weights.empty());
}

TEST_F(Keyframes, EvaluatingMorphWeightsAdvancesTheClockOfEveryTrackOfTheNode) {
    const int node = mBuilder.node();
    const int a = mBuilder.animation("blink");
    mBuilder.translationX(a, node, {0.0f, 1.0f}, {0.0f, 1.0f});
    mBuilder.channel(a, node, "weights", mBuilder.floats({0.0f, 3.0f}), mBuilder.floats({0.0f, 1.0f}));
    start({"blink"}, false);
    at(1200);
    WeightAnimation w;
    w.count = 1;
    mAnimator.getCurrentMorphWeight(node, w);
    EXPECT_TRUE(status("blink").isStopped());  // the 1 s translation track ended the run
    EXPECT_TRUE(w.weights.empty());
}

}  // namespace
