// The avatar component's per-frame data: the head angle folded with the UI orientation, the mapper's
// first-face initialisation and its one log line, the re-initialisation countdown, and landmark buffers
// that follow the face version.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "AvatarTestSupport.h"
#include "StickerGlSupport.h"
#include "sticker/component/IComponent.h"

using android::sp;
using avatartest::RecordingModel;

namespace {

// Feeds the avatar component the values it gets each frame and checks what it makes of them. One
// test runs a table through the static angle function. The others share a fixture that pushes data
// in through setData, draws through drawModel with a recording model, then reads the model's
// records or the component's getters. Faces count only between initialize and release.
TEST(AvatarYaw, ui_orientation_and_roll_fold_into_one_head_angle) {
    struct Case {
        int surfaceType;
        int cameraMode;
        int orientation;
        float roll;
        float yaw;
    };
    const Case cases[] = {
        // The orientation table with roll 0: surface type 1 front camera, surface type 1 other modes, others.
        {1, 11, 0, 0.0f, 90.0f},
        {1, 10, 0, 0.0f, -90.0f},
        {0, 10, 0, 0.0f, 0.0f},
        {1, 11, 90, 0.0f, 180.0f},
        {1, 10, 90, 0.0f, 180.0f},
        {0, 10, 90, 0.0f, -90.0f},
        {1, 11, 180, 0.0f, -90.0f},
        {1, 20, 180, 0.0f, 90.0f},
        {0, 11, 180, 0.0f, 180.0f},
        {1, 11, 270, 0.0f, 0.0f},
        {1, 10, 270, 0.0f, 0.0f},
        {0, 10, 270, 0.0f, 90.0f},
        // Rolls wrap into -180..180.
        {1, 10, 90, 100.0f, -80.0f},
        {0, 10, 0, -190.0f, 170.0f},
        {0, 10, 90, -100.0f, 170.0f},
        {1, 11, 0, 45.5f, 135.5f},
    };
    for (const Case& c : cases) {
        // Roll is added to the orientation's base angle, then wrapped: surface 1, mode 10,
        // orientation 90 gives 180 + 100 = 280, which becomes -80.
        EXPECT_FLOAT_EQ(c.yaw, Component3DAvatar::avatarYaw(c.surfaceType, c.cameraMode, c.orientation, c.roll))
            << "surface " << c.surfaceType << " mode " << c.cameraMode << " orientation " << c.orientation << " roll "
            << c.roll;
    }
}

class AvatarMapper : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        stickergl::StickerDraw::SetUp();
        prepare(64, 48);
        // The x and y scales must be non-zero: drawModel skips the model under a zero projection,
        // and its records would stay empty.
        mInfo.mProjection3D[0] = 2.0f;
        mInfo.mProjection3D[5] = 2.0f;
        sp<IComponent> c =
            IComponent::create("", "avatar", 0, avatartest::avatarRecord(StickerInfo::CATEGORY_3D_CHARACTER));
        // The cast relies on the factory making a Component3DAvatar for the character category.
        // The strong pointer keeps it alive once c goes out of scope.
        mAvatar = static_cast<Component3DAvatar*>(c.get());
        mModel = new RecordingModel();
    }
    void TearDown() override {
        // Tests that release the component themselves can still end here, since a second release
        // does nothing.
        if (mAvatar != nullptr) mAvatar->release();
        mAvatar = nullptr;
        mModel = nullptr;
        stickergl::StickerDraw::TearDown();
    }
    void face(int version) { mAvatar->setData(IComponent::DATA_FACE, 1.0f, static_cast<float>(version), &mFace); }
    void drawOnce() {
        float matrix[16];
        avatartest::faceMatrix(matrix, -300.0f);
        begin();
        mAvatar->drawModel(*mManager, mInfo, matrix, mModel);
        end();
    }

    sp<Component3DAvatar> mAvatar;
    sp<RecordingModel> mModel;
    FaceInfo::Face mFace = avatartest::numberedFace();
};

TEST_F(AvatarMapper, head_angles_reach_the_model_as_its_yaw) {
    mAvatar->initialize();
    // The height travels as a number inside the pointer argument, so nothing may dereference it.
    mAvatar->setData(IComponent::DATA_PREVIEW, 1.0f, 64.0f, reinterpret_cast<void*>(static_cast<intptr_t>(48)));
    float angles[3] = {5.0f, -3.0f, 100.0f};
    // Mode 10, orientation 90 and roll angles[2] = 100 give -80 by the surface type 1 rows; the
    // other surface types would give -90 + 100 = 10.
    mAvatar->setData(IComponent::DATA_HEAD_ANGLES, 10.0f, 90.0f, angles);
    EXPECT_FLOAT_EQ(-80.0f, mAvatar->getAvatarYaw());
    mAvatar->setData(IComponent::DATA_HEAD_ANGLES, 10.0f, 90.0f, nullptr);  // ignored
    drawOnce();
    ASSERT_EQ(1u, mModel->yaws.size());
    EXPECT_FLOAT_EQ(-80.0f, mModel->yaws[0]);
}

TEST_F(AvatarMapper, first_face_initialises_the_mapper_once_and_logs_its_failure_once) {
    vexhost::LogCapture log;
    face(4);  // not initialized yet: nothing
    EXPECT_FALSE(mAvatar->isMapperInitialized());
    mAvatar->initialize();
    face(4);
    face(4);
    face(4);
    // True although initialisation failed: the flag records that the attempt was made, which is
    // why the later faces neither retry nor log again.
    EXPECT_TRUE(mAvatar->isMapperInitialized());
    EXPECT_EQ(1, log.count("mapper initialize fail"));
    EXPECT_EQ(0, log.count("mapper initialize success"));
    // After release the mapper is given up: faces feed nothing and log nothing.
    mAvatar->release();
    // Drops the failure already captured, so that the last count sees only lines logged after
    // release.
    log.clear();
    face(4);
    EXPECT_FALSE(mAvatar->isMapperInitialized());
    EXPECT_EQ(0, log.count("mapper initialize"));
}

TEST_F(AvatarMapper, a_reset_skips_five_faces_and_the_model_is_told_it_reinitialises) {
    mAvatar->initialize();
    face(4);
    mAvatar->setData(IComponent::DATA_AVATAR_RESET, 0.0f, 4.0f, nullptr);
    EXPECT_EQ(Component3DAvatar::kReinitFrames, mAvatar->getReinitFrames());
    for (int left = Component3DAvatar::kReinitFrames; left > 0; --left) {
        // Draw comes before the face, so with one face left the model still hears true. The other
        // order would reach zero first.
        drawOnce();
        ASSERT_FALSE(mModel->reinitializing.empty());
        EXPECT_TRUE(mModel->reinitializing.back()) << left << " faces left";
        face(4);
        EXPECT_EQ(left - 1, mAvatar->getReinitFrames());
    }
    drawOnce();
    EXPECT_FALSE(mModel->reinitializing.back());
    // One face more than the countdown needs: it stays at 0 and does not go negative.
    face(4);
    EXPECT_EQ(0, mAvatar->getReinitFrames());
}

TEST_F(AvatarMapper, landmark_buffers_grow_with_the_face_version_and_never_shrink_below_it) {
    mAvatar->initialize();
    face(1);
    EXPECT_EQ(FaceInfo::kLandmarks101, mAvatar->getLandmarkCount());
    face(4);
    EXPECT_EQ(FaceInfo::kLandmarks165, mAvatar->getLandmarkCount());
    // Version 2 arrives while the buffers hold version 4's 165 landmarks, and the larger size
    // stays until release sets the count to 0.
    face(2);
    EXPECT_EQ(FaceInfo::kLandmarks165, mAvatar->getLandmarkCount());
    mAvatar->setData(IComponent::DATA_FACE, 1.0f, 4.0f, nullptr);  // no face: ignored
    mAvatar->release();
    EXPECT_EQ(0, mAvatar->getLandmarkCount());
}

}  // namespace
