// The per-frame avatar control: the eye rotation (angle in radians from the scaled tracker angle), the
// head quaternion from the clamped yaw, the body rotation from the full yaw, the eye texture offset, the
// morph freeze, and the morphing trigger that starts the alpha sequences once tracking is valid. A zero
// eye or body axis gives the identity.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "GltfBuilder.h"

namespace {

using gltftest::DiskPackage;
using gltftest::GltfBuilder;

// The factors are 180/pi and pi/180, so 0.5 scaled by the first gives 28.64789, and a yaw of 60
// scaled by the second gives 1.0472 radians.
constexpr float kDegrees = 57.29578f;
constexpr float kRadians = 0.017453292f;

// glm indexes the column first, so want[c][r] is row r of column c. EXPECT_NEAR does not stop at a
// mismatch, so a wrong matrix reports each differing element at once.
void expectMatrix(const glm::mat4& want, const glm::mat4& got) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(want[c][r], got[c][r], 1e-5f) << "column " << c << " row " << r;
    }
}

// The control text is spliced in as it stands, so it must be a complete JSON value. A failed load
// is reported with EXPECT because ASSERT needs a function returning void; the model is then
// returned all the same and later checks run on it.
android::sp<glTFModel> loaded(const DiskPackage& pkg, const std::string& control) {
    GltfBuilder b;
    pkg.writeModel(b.document("\"extensions\":{\"avatar_control\":" + control +
                              "},\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"head_JNT\"}]"));
    android::sp<glTFModel> model = gltftest::modelOf(pkg);
    EXPECT_EQ(0, model->initialize());
    return model;
}

TEST(AvatarControl, YawTurnsHeadClampedAndBodyInFull) {
    struct Case {
        const char* control;
        float yaw;
        glm::vec3 headAxis;  // as stored: not normalised
        glm::vec3 bodyAxis;  // normalised
    };
    // The first row takes both axes from the defaults, which point along z. In the others only one
    // axis is given, so the unnamed one must stay at its default.
    const Case cases[] = {
        {"{}", 60.0f, {0, 0, 1}, {0, 0, 1}},
        {"{\"head\":[0,2,0,1]}", -90.0f, {0, 2, 0}, {0, 0, 1}},
        {"{\"body\":[0,0,2,1]}", 30.0f, {0, 0, 1}, {0, 0, 1}},
        {"{\"body\":[1,1,0,1]}", 10.0f, {0, 0, 1}, {std::sqrt(0.5f), std::sqrt(0.5f), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        DiskPackage pkg;
        android::sp<glTFModel> model = loaded(pkg, c.control);
        std::map<std::string, float> weights;
        EXPECT_EQ(0, model->setAvatarWeights(weights, glm::vec4(0, 0, 1, 0), c.yaw, true, false));
        const AvatarControl& a = model->avatarControl();
        // Only the head is clamped: a yaw of 60 becomes 45, whose half angle is 0.3927, giving w
        // 0.9239 and an axis factor of 0.3827. With the axis (0,2,0) and a yaw of -90, y is 2 *
        // -0.3827 = -0.7654, so that quaternion is not of unit length.
        const float h = std::clamp(c.yaw, -45.0f, 45.0f) * kRadians * 0.5f;
        EXPECT_NEAR(std::cos(h), a.mHeadRotation.w, 1e-6f);
        EXPECT_NEAR(c.headAxis.x * std::sin(h), a.mHeadRotation.x, 1e-6f);
        EXPECT_NEAR(c.headAxis.y * std::sin(h), a.mHeadRotation.y, 1e-6f);
        EXPECT_NEAR(c.headAxis.z * std::sin(h), a.mHeadRotation.z, 1e-6f);
        // The body takes the unclamped yaw, so 60 degrees stay 60 here while the head stops at 45.
        expectMatrix(glm::rotate(glm::mat4(1.0f), c.yaw * kRadians, c.bodyAxis), a.mBodyMatrix);
        expectMatrix(glm::mat4(1.0f), a.mEyeMatrix);  // angle w 0
        EXPECT_EQ(glm::vec2(0.0f), a.mEyeTexcoordOffset);
    }
}

TEST(AvatarControl, EyeAngleAxisAndTextureOffset) {
    DiskPackage pkg;
    // The first three eye numbers weigh the components of the tracker's axis and the fourth scales
    // its angle.
    android::sp<glTFModel> model = loaded(pkg, "{\"eye\":[1,0.5,1,0.01],\"eye_type\":\"plane\"}");
    std::map<std::string, float> weights{{"smile", 0.5f}};
    const glm::vec4 angle(0.2f, 0.4f, 0.0f, 0.5f);
    model->setAvatarWeights(weights, angle, 0.0f, true, true);
    const AvatarControl& a = model->avatarControl();
    // This is 0.01 * 0.5 * 57.29578 = 0.2865. The weighted axis is (0.2 * 1, 0.4 * 0.5, 0), which
    // normalises to (0.7071, 0.7071, 0).
    const float e = 0.01f * 0.5f * kDegrees;  // taken as radians
    expectMatrix(glm::rotate(glm::mat4(1.0f), e, glm::normalize(glm::vec3(0.2f, 0.2f, 0.0f))), a.mEyeMatrix);
    // The components cross over: the x offset comes from the axis' y and the y offset from its x,
    // each with its own eye weight. Both come to -5.7296 here, and the fourth eye number, 0.01,
    // takes no part.
    EXPECT_NEAR(-(kDegrees * 0.5f * 0.5f * 0.4f), a.mEyeTexcoordOffset.x, 1e-4f);
    EXPECT_NEAR(-(kDegrees * 0.5f * 1.0f * 0.2f), a.mEyeTexcoordOffset.y, 1e-4f);
    EXPECT_EQ(weights, a.mWeights);
    EXPECT_TRUE(model->morphFrozen());
    // The freeze follows the last argument of the latest call, so passing false lifts it again.
    model->setAvatarWeights(weights, angle, 0.0f, true, false);
    EXPECT_FALSE(model->morphFrozen());
}

TEST(AvatarControl, ZeroAxesGiveTheIdentity) {
    struct Case {
        const char* control;
        glm::vec4 angle;
    };
    // Normalising a zero vector divides zero by zero and yields NaN, which would spread through
    // the whole matrix. Each row reaches a zero eye axis in a different way, and the last one has
    // a zero body axis too.
    const Case cases[] = {
        {"{}", {0, 0, 0, 1}},                    // the tracker's angle has no axis
        {"{\"eye\":[0,0,0,1]}", {1, 1, 1, 1}},   // weighted to nothing
        {"{\"body\":[0,0,0,1]}", {0, 0, 0, 0}},  // no body axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        DiskPackage pkg;
        android::sp<glTFModel> model = loaded(pkg, c.control);
        std::map<std::string, float> weights;
        model->setAvatarWeights(weights, c.angle, 30.0f, true, false);
        const AvatarControl& a = model->avatarControl();
        expectMatrix(glm::mat4(1.0f), a.mEyeMatrix);
        // Only the last row has no body axis. The other two turn the body by 30 degrees about the
        // default axis, so for them the finite check below is the one that applies.
        if (a.mBody[0] == 0 && a.mBody[1] == 0 && a.mBody[2] == 0) expectMatrix(glm::mat4(1.0f), a.mBodyMatrix);
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite((&a.mBodyMatrix[0][0])[i]));
    }
}

TEST(AvatarControl, MorphingStartsTheSequencesOnceTrackingIsValid) {
    DiskPackage pkg;
    android::sp<glTFModel> model = loaded(pkg, "{}");
    std::map<std::string, float> weights;
    model->setAvatarWeights(weights, glm::vec4(0.0f), 0.0f, false, false);
    model->setAnimation(SceneCodes::TRIGGER_MORPHING, SceneCodes::SCENE_DEFAULT);
    EXPECT_FALSE(model->alphaSequencePlaying()) << "tracking not valid yet";
    // A gesture trigger goes to the animator and leaves the alpha sequences alone, even though it
    // passes through the same call.
    model->setAnimation(SceneCodes::TRIGGER_ANIMATION, SceneCodes::SCENE_FIST);
    EXPECT_FALSE(model->alphaSequencePlaying());
    EXPECT_EQ("fist", model->animator().currentGesture());
    // The fourth argument reports valid tracking. It must be set before the morphing trigger,
    // which is sent again here.
    model->setAvatarWeights(weights, glm::vec4(0.0f), 0.0f, true, false);
    model->setAnimation(SceneCodes::TRIGGER_MORPHING, SceneCodes::SCENE_DEFAULT);
    EXPECT_TRUE(model->alphaSequencePlaying());
    model->setAvatarWeights(weights, glm::vec4(0.0f), 0.0f, false, false);
    model->setAnimation(SceneCodes::TRIGGER_MORPHING, SceneCodes::SCENE_DEFAULT);
    EXPECT_TRUE(model->alphaSequencePlaying()) << "never cleared";
}

}  // namespace
