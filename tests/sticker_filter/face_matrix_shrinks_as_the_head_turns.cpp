// The face matrix of a slot: its scale is the face width over 240, shrinking by up to a tenth as the
// head turns (from 8 degrees of yaw, reaching a tenth at 33); the roll turns it about the view axis.
#include <cmath>

#include <gtest/gtest.h>

#include "sticker/group/SequenceGroup.h"

namespace {

// The matrix is scale x rotation: its first two rows are the rotation's unit rows times the scale.
float rowLength(const float* m, int row) {
    return std::sqrt(m[row] * m[row] + m[4 + row] * m[4 + row] + m[8 + row] * m[8 + row]);
}

struct Turn {
    float yaw;  // pose angle 2, degrees
    float width;
    float scale;  // expected
};

TEST(FaceMatrix, ScaleIsTheFaceWidthOver240LessUpToATenthForTheTurn) {
    const Turn turns[] = {
        {0.0f, 240.0f, 1.0f},  {8.0f, 240.0f, 1.0f},  {18.0f, 240.0f, 0.96f}, {-18.0f, 240.0f, 0.96f},
        {33.0f, 240.0f, 0.9f}, {40.0f, 240.0f, 0.9f}, {0.0f, 120.0f, 0.5f},   {18.0f, 480.0f, 1.92f},
    };
    android::sp<SequenceGroup> group = new SequenceGroup(new StickerInfo(5014));
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.yaw);
        FaceInfo::Face face;
        face.id = 0;
        face.size = {t.width, 100.0f};
        face.pose.angle[2] = t.yaw;
        group->updateComponent(10, 320, 240, 4, 0, face, 0, 1);
        const float* m = group->getMatrix2D();
        EXPECT_NEAR(t.scale, rowLength(m, 0), 1e-4f);
        EXPECT_NEAR(t.scale, rowLength(m, 1), 1e-4f);
        EXPECT_NEAR(0.0f, m[12], 1e-6f);  // no translation: the components add their anchor
        EXPECT_TRUE(group->getComponentVisibility());
    }
}

TEST(FaceMatrix, TheRollTurnsAboutTheViewAxis) {
    android::sp<SequenceGroup> group = new SequenceGroup(new StickerInfo(5014));
    FaceInfo::Face face;
    face.id = 0;
    face.size = {240.0f, 100.0f};
    face.pose.angle[1] = 30.0f;
    for (int orientation : {0, 90}) {
        SCOPED_TRACE(orientation);
        group->updateComponent(10, 320, 240, 4, orientation, face, 0, 1);
        const float* m = group->getMatrix2D();
        // A rotation of 360 - 30 degrees about z, in the layout of the quaternion helper.
        const float a = (360.0f - 30.0f) * 3.14159265f / 180.0f;
        EXPECT_NEAR(std::cos(a), m[0], 1e-4f);
        EXPECT_NEAR(std::fabs(std::sin(a)), std::fabs(m[1]), 1e-4f);
        EXPECT_NEAR(-m[1], m[4], 1e-4f);
        EXPECT_NEAR(1.0f, m[10], 1e-4f);
    }
    group->hideComponent();
    EXPECT_FALSE(group->getComponentVisibility());
    EXPECT_EQ(-1, group->getFaceId());
    EXPECT_FLOAT_EQ(1.0f, group->getMatrix2D()[0]);
}

}  // namespace
