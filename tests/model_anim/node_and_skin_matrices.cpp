// The per-frame node pass and the skin pass: rest pose and parent x local, eye and head nodes that follow
// the avatar control instead of their tracks, morph weights of nodes with morph targets, joint matrices
// against hand-computed skinned vertices, inverse bind matrices a skin lacks, long skins, and node graphs
// that would walk forever.
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "AnimatedModel.h"

namespace {

using animtest::aboutZ;
using animtest::expectMatrixNear;
using animtest::link;
using animtest::ModelBuilder;
using animtest::restNode;

const glm::mat4 kIdentity(1.0f);
const float kSqrtHalf = std::sqrt(0.5f);

glm::vec3 apply(const glm::mat4& m, glm::vec3 p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

void expectNear(glm::vec3 expected, glm::vec3 actual) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-5f) << "coordinate " << i;
}

class NodeMatrices : public animtest::DrivenClock {
  protected:
    // Builds the tracks made so far, plays "idle" looped and completes the skins as loading does.
    void load(const std::vector<int>& roots) {
        mRoots = roots;
        mAnimator.buildAnimation(mBuilder.model);
        mAnimator.play("idle", true);
        for (int root : mRoots) mAnimator.buildSubConstantAnimationParameter(mNodes, root);
    }
    void frame(int64_t ms) {
        advance(ms);
        mAnimator.buildAnimationParameter(mRoots, mNodes, mControl);
    }

    ModelBuilder mBuilder;
    glTFAnimator mAnimator;
    std::map<int, ModelNode> mNodes;
    std::vector<int> mRoots;
    AvatarControl mControl;
};

TEST_F(NodeMatrices, ANodeWithoutTracksRestsAndItsGlobalIsParentTimesLocal) {
    mNodes[0] = restNode(0, glm::vec3(1, 0, 0), aboutZ(30.0f));
    mNodes[1] = restNode(1, glm::vec3(0, 2, 0), glm::quat(1, 0, 0, 0), glm::vec3(2.0f));
    link(mNodes, 0, 1);
    load({0});
    mNodes[1].localMatrix = glm::mat4(0.0f);  // the pass rewrites it
    frame(16);
    // The child's origin: (1, 0, 0) + rotated (0, 2, 0) = (1 - 2 sin 30, 2 cos 30, 0); its x axis is
    // scaled by 2 and turned by 30 degrees.
    const glm::mat4& g = mNodes[1].globalMatrix;
    expectNear(glm::vec3(0.0f, std::sqrt(3.0f), 0.0f), glm::vec3(g[3]));
    expectNear(glm::vec3(std::sqrt(3.0f), 1.0f, 0.0f), glm::vec3(g[0]));
    expectMatrixNear(glm::translate(kIdentity, glm::vec3(0, 2, 0)) * glm::scale(kIdentity, glm::vec3(2.0f)),
                     mNodes[1].localMatrix);
}

TEST_F(NodeMatrices, AnAnimatedChildMovesWithItsParent) {
    mNodes[0] = restNode(0, glm::vec3(0, 0, 5));
    mNodes[1] = restNode(1, glm::vec3(9, 9, 9));
    link(mNodes, 0, 1);
    mBuilder.node();
    mBuilder.translationX(mBuilder.animation("idle"), mBuilder.node(), {0.0f, 1.0f}, {0.0f, 4.0f});
    load({0});
    frame(250);
    expectNear(glm::vec3(1, 0, 0), glm::vec3(mNodes[1].localMatrix[3]));
    expectNear(glm::vec3(1, 0, 5), glm::vec3(mNodes[1].globalMatrix[3]));
}

TEST_F(NodeMatrices, TheHeadFollowsTheInverseHeadRotationAndNeverItsTracks) {
    mNodes[0] = restNode(0, glm::vec3(0, 3, 0), aboutZ(10.0f));
    mNodes[0].controlType = CONTROL_TYPE_HEAD;
    mBuilder.translationX(mBuilder.animation("idle"), mBuilder.node("head_JNT"), {0.0f, 1.0f}, {0.0f, 4.0f});
    load({0});
    frame(500);
    expectMatrixNear(mNodes[0].localMatrix, restNode(0, glm::vec3(0, 3, 0), aboutZ(10.0f)).localMatrix);

    mControl.mHeadRotation = aboutZ(40.0f);
    frame(16);
    // Rest 10 degrees turned back by 40: -30 degrees about z, still at (0, 3, 0).
    const glm::mat4& local = mNodes[0].localMatrix;
    EXPECT_NEAR(std::cos(animtest::kPi / 6), local[0][0], 1e-5f);
    EXPECT_NEAR(-0.5f, local[0][1], 1e-5f);
    EXPECT_NEAR(0.5f, local[1][0], 1e-5f);
    expectNear(glm::vec3(0, 3, 0), glm::vec3(local[3]));
}

TEST_F(NodeMatrices, EyesTurnByTheEyeMatrixOnlyForEyeTypeZero) {
    const glm::quat rest = aboutZ(15.0f);
    mNodes[0] = restNode(0, glm::vec3(1, 2, 0), rest, glm::vec3(3.0f));
    mNodes[0].controlType = CONTROL_TYPE_EYE;
    mBuilder.translationX(mBuilder.animation("idle"), mBuilder.node("l_eye_GEO"), {0.0f, 1.0f}, {0.0f, 4.0f});
    load({0});
    mControl.mEyeMatrix = glm::mat4_cast(glm::angleAxis(0.3f, glm::vec3(1, 0, 0)));
    const glm::mat4 t = glm::translate(kIdentity, glm::vec3(1, 2, 0));
    const glm::mat4 s = glm::scale(kIdentity, glm::vec3(3.0f));
    frame(300);
    expectMatrixNear(t * mControl.mEyeMatrix * glm::mat4_cast(rest) * s, mNodes[0].localMatrix);
    mControl.mEyeType = 1;
    frame(300);
    expectMatrixNear(t * glm::mat4_cast(rest) * s, mNodes[0].localMatrix);
}

TEST_F(NodeMatrices, NodesWithMorphTargetsGetTheirAnimatedWeights) {
    const int a = mBuilder.animation("idle");
    for (int i = 0; i < 3; ++i) {
        mBuilder.channel(a, mBuilder.node(), "weights", mBuilder.floats({0.0f, 1.0f}), mBuilder.floats({0.0f, 1.0f}));
        mNodes[i] = restNode(i, glm::vec3(0.0f));
        mNodes[i].weightAnimation.count = 1;
    }
    mNodes[0].flags = ModelNode::kFlagMorphTargets;
    mNodes[1].flags = ModelNode::kFlagMorphTargets;
    mNodes[1].controlType = CONTROL_TYPE_HEAD;  // a controlled node blends its weights all the same
    load({0, 1, 2});
    frame(250);
    EXPECT_EQ((std::map<int, float>{{0, 0.25f}}), mNodes[0].weightAnimation.weights);
    EXPECT_EQ((std::map<int, float>{{0, 0.25f}}), mNodes[1].weightAnimation.weights);
    EXPECT_TRUE(mNodes[2].weightAnimation.weights.empty());
}

// Node 0 is the skinned mesh at (2, 0, 0); joint 1 at (0, 1, 0) is a root, joint 2 one unit above it,
// with the file's inverse bind matrices of that bind pose.
class TwoJointSkin : public NodeMatrices {
  protected:
    void SetUp() override {
        NodeMatrices::SetUp();
        mNodes[0] = restNode(0, glm::vec3(2, 0, 0));
        mNodes[0].flags = ModelNode::kFlagSkinned;
        mNodes[0].skeleton = 1;
        mNodes[0].joints = {1, 2};
        mNodes[1] = restNode(1, glm::vec3(0, 1, 0));
        mNodes[2] = restNode(2, glm::vec3(0, 1, 0));
        link(mNodes, 1, 2);
        for (int i = 0; i < 3; ++i) mBuilder.node();
    }
    void bindPoseFromFile() {
        mNodes[0].inverseBindMatrices[1] = glm::translate(kIdentity, glm::vec3(0, -1, 0));
        mNodes[0].inverseBindMatrices[2] = glm::translate(kIdentity, glm::vec3(0, -2, 0));
    }
    // Joint 2 turns from 0 to 90 degrees about z in 1 s.
    void bendJoint2() {
        std::vector<float> values;
        for (const glm::quat& q : {glm::quat(1, 0, 0, 0), aboutZ(90.0f)})
            values.insert(values.end(), {q.x, q.y, q.z, q.w});
        mBuilder.channel(mBuilder.animation("idle"), 2, "rotation", mBuilder.floats({0.0f, 1.0f}),
                         mBuilder.floats(values, TINYGLTF_TYPE_VEC4));
    }
};

TEST_F(TwoJointSkin, JointMatricesMoveBoundVerticesAsTheBentSkeletonDoes) {
    bindPoseFromFile();
    bendJoint2();
    load({0, 1});
    expectMatrixNear(glm::translate(kIdentity, glm::vec3(0, -2, 0)), mNodes[0].inverseBindMatrices.at(2));
    frame(500);  // joint 2 at 45 degrees
    ASSERT_EQ(2u, mNodes[0].jointMatrices.size());
    const glm::mat4& j1 = mNodes[0].jointMatrices.at(1);
    const glm::mat4& j2 = mNodes[0].jointMatrices.at(2);
    // In mesh space: a vertex on joint 1 stays; one a unit above joint 2 (at y = 3) turns 45 degrees
    // about joint 2 (at y = 2): (-sin 45, 2 + cos 45). The joint matrices hold them relative to the
    // mesh node, which the drawing then places at (2, 0, 0).
    expectNear(glm::vec3(-2, 1, 0), apply(j1, glm::vec3(0, 1, 0)));
    expectNear(glm::vec3(-2 - kSqrtHalf, 2 + kSqrtHalf, 0), apply(j2, glm::vec3(0, 3, 0)));
    const glm::mat4& mesh = mNodes[0].globalMatrix;
    expectNear(glm::vec3(-kSqrtHalf, 2 + kSqrtHalf, 0), apply(mesh * j2, glm::vec3(0, 3, 0)));
    expectNear(glm::vec3(0, 2, 0), apply(mesh * j2, glm::vec3(0, 2, 0)));  // the pivot itself

    frame(250);  // 67.5 degrees
    const float angle = 67.5f * animtest::kPi / 180.0f;
    expectNear(glm::vec3(-std::sin(angle), 2 + std::cos(angle), 0),
               apply(mesh * mNodes[0].jointMatrices.at(2), glm::vec3(0, 3, 0)));
}

TEST_F(TwoJointSkin, WithoutInverseBindMatricesTheRestPoseIsTheIdentity) {
    mNodes[0] = restNode(0, glm::vec3(0.0f));
    mNodes[0].skeleton = 1;
    mNodes[0].joints = {1, 2};
    load({0, 1});
    // Completed from the rest pose relative to the skeleton root's parent (none here).
    expectMatrixNear(glm::translate(kIdentity, glm::vec3(0, -1, 0)), mNodes[0].inverseBindMatrices.at(1));
    expectMatrixNear(glm::translate(kIdentity, glm::vec3(0, -2, 0)), mNodes[0].inverseBindMatrices.at(2));
    frame(16);
    for (int joint : {1, 2}) expectMatrixNear(kIdentity, mNodes[0].jointMatrices.at(joint));
}

TEST_F(TwoJointSkin, WithoutInverseBindMatricesAMovedMeshNodeIsUndoneByItsInverse) {
    load({0, 1});  // the mesh node rests at (2, 0, 0)
    frame(16);
    for (int joint : {1, 2}) {
        expectMatrixNear(glm::translate(kIdentity, glm::vec3(-2, 0, 0)), mNodes[0].jointMatrices.at(joint));
    }
}

TEST_F(TwoJointSkin, TheSkeletonRootsParentIsWhereTheSkinStarts) {
    // Mesh and skeleton below one root at (0, 0, 5): P is that root's global matrix, N its inverse.
    mNodes[3] = restNode(3, glm::vec3(0, 0, 5));
    mNodes[0] = restNode(0, glm::vec3(0.0f));
    mNodes[0].skeleton = 1;
    mNodes[0].joints = {1, 2};
    link(mNodes, 3, 0);
    link(mNodes, 3, 1);
    mBuilder.node();
    bendJoint2();
    load({3});
    frame(500);
    for (int joint : {1, 2}) ASSERT_EQ(1u, mNodes[0].jointMatrices.count(joint));
    expectMatrixNear(kIdentity, mNodes[0].jointMatrices.at(1));
    expectNear(glm::vec3(-kSqrtHalf, 2 + kSqrtHalf, 0), apply(mNodes[0].jointMatrices.at(2), glm::vec3(0, 3, 0)));
}

TEST_F(TwoJointSkin, ADescendantOutsideTheJointListStillGetsItsMatrices) {
    mNodes[4] = restNode(4, glm::vec3(0, 1, 0));  // a tip below joint 2, not a joint of the skin
    link(mNodes, 2, 4);
    bindPoseFromFile();
    load({0, 1});
    frame(16);
    expectMatrixNear(glm::translate(kIdentity, glm::vec3(0, -3, 0)), mNodes[0].inverseBindMatrices.at(4));
    expectMatrixNear(glm::translate(kIdentity, glm::vec3(-2, 0, 0)), mNodes[0].jointMatrices.at(4));
}

TEST_F(NodeMatrices, ASkinOf80JointsHasAMatrixForEachOfThem) {
    constexpr int kJoints = 80;
    mNodes[0] = restNode(0, glm::vec3(0.0f));
    mNodes[0].skeleton = 1;
    for (int j = 1; j <= kJoints; ++j) {
        mNodes[j] = restNode(j, glm::vec3(0, 0.5f, 0));
        if (j > 1) link(mNodes, j - 1, j);
        mNodes[0].joints.push_back(j);
    }
    load({0, 1});
    frame(16);
    ASSERT_EQ(static_cast<size_t>(kJoints), mNodes[0].jointMatrices.size());
    for (int j = 1; j <= kJoints; ++j) expectMatrixNear(kIdentity, mNodes[0].jointMatrices.at(j), 1e-4f);
    // The last joint's rest transform lies 40 units up, and its inverse bind matrix undoes it.
    expectNear(glm::vec3(0, -40, 0), glm::vec3(mNodes[0].inverseBindMatrices.at(kJoints)[3]));
}

TEST_F(NodeMatrices, AMeshNodeScaledToNothingGivesFiniteJointMatrices) {
    mNodes[0] = restNode(0, glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0), glm::vec3(0.0f));
    mNodes[0].skeleton = 1;
    mNodes[0].joints = {1};
    mNodes[1] = restNode(1, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), glm::vec3(0.0f));
    load({0, 1});
    frame(16);
    for (const glm::mat4& m : {mNodes[0].inverseBindMatrices.at(1), mNodes[0].jointMatrices.at(1)}) {
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m[i / 4][i % 4])) << i;
    }
}

TEST_F(NodeMatrices, CyclesAndRepeatedChildrenAreWalkedOnce) {
    // 0 -> 1 -> 2 -> 0, 1 lists 2 twice, 2 names a child that was never built; 0 is skinned over them all.
    for (int i = 0; i < 3; ++i) mNodes[i] = restNode(i, glm::vec3(0, 1, 0));
    mNodes[0].children = {1};
    mNodes[1].children = {2, 2};
    mNodes[2].children = {0, 9};
    mNodes[0].skeleton = 1;
    mNodes[0].joints = {1, 2, 0};
    vexhost::LogCapture log;
    load({0});
    EXPECT_LE(1, log.count("reached twice"));
    frame(16);
    EXPECT_EQ(0u, mNodes.count(9));
    EXPECT_EQ(3u, mNodes[0].jointMatrices.size());
    expectNear(glm::vec3(0, 3, 0), glm::vec3(mNodes[2].globalMatrix[3]));
}

}  // namespace
