// A face sprite lands where the landmarks put it, at the record's size scaled by the face width, in
// the live preview of either camera, mirrored where the front camera's preview is, and in a picture
// whose size differs from the preview's, where it sits on the same face point scaled with the picture.
#include <cmath>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "StickerFilterFixture.h"

namespace {

using stickerfilter::Box;
using stickerfilter::Picture;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kSide = 40;           // the sprite record's size, preview pixels at face scale 1
constexpr float kTolerance = 1.5f;  // pixels, after scaling
constexpr int kNoseTip = 98;        // the nose sprite's landmark

const char* kDescription = R"({
  "name": "nose",
  "componentList": [ {"category": "nose", "index": 0, "size": [40, 40]} ],
  "sequenceList": [ {"order": 0, "scene": [ {"type": "default", "component": [ {"category": "nose", "index": 0} ]} ]} ]
})";

struct Case {
    const char* what;
    int filterId;  // 5011 draws straight into the target, the others through a working image
    int cameraMode;
    int previewSurfaceType;
    EglProgramManager::DrawType drawType;
    int outWidth;  // the target's size; the face was mapped to the preview's
    int outHeight;
    bool mirrored;  // the 2D projection puts x = 0 at the right edge
    bool yUp;       // the 2D projection puts y = 0 at the first stored row
};

class SpriteOnFace : public stickerfilter::FilterTest {};

TEST_F(SpriteOnFace, AtTheLandmarkScaledByTheFaceInPreviewsAndPictures) {
    const Case cases[] = {
        {"back camera, preview", 5014, 10, 0, EglProgramManager::DRAW_TYPE_PREVIEW, kWidth, kHeight, false, false},
        {"front camera, preview", 5014, 11, 0, EglProgramManager::DRAW_TYPE_PREVIEW, kWidth, kHeight, false, false},
        {"front camera, mirrored preview surface", 5014, 11, 1, EglProgramManager::DRAW_TYPE_PREVIEW, kWidth, kHeight,
         true, false},
        {"back camera, picture twice the size", 5014, 10, 0, EglProgramManager::DRAW_TYPE_PICTURE, 2 * kWidth,
         2 * kHeight, false, true},
        {"front camera, picture of another shape", 5014, 11, 0, EglProgramManager::DRAW_TYPE_PICTURE, 400, 400, true,
         true},
        {"back camera, snapshot of half the size", 5014, 10, 0, EglProgramManager::DRAW_TYPE_SNAPSHOT, kWidth / 2,
         kHeight / 2, false, true},
        {"full-size filter, preview", 5011, 10, 0, EglProgramManager::DRAW_TYPE_PREVIEW, kWidth, kHeight, false, false},
        {"full-size filter, picture twice the size", 5011, 10, 0, EglProgramManager::DRAW_TYPE_PICTURE, 2 * kWidth,
         2 * kHeight, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(kWidth, kHeight, c.cameraMode, c.previewSurfaceType);
        attach(c.filterId);
        stickerfilter::Package package;
        package.writeDescription("nose", kDescription);
        package.writeFrame("nose/nose_0", 0, stickergl::solid(kSide, kSide, gltest::kRed));
        select(package.spec("nose"));
        const canonicalface::FaceEntry face = stickerfilter::faceAt(kWidth, kHeight, 150.0f, 110.0f, 150.0f);
        sendFaces({face});
        settled();
        ASSERT_EQ(0, mManager->setPreviewGeometry(c.outWidth, c.outHeight, c.drawType));
        const Picture out = frame();

        // Where the face data put the nose tip, and the face matrix's scale: face width / 240.
        const glm::vec2 anchor = canonicalface::toPixels(canonicalface::point(kNoseTip), face.placement, c.cameraMode);
        const float width = glm::distance(canonicalface::toPixels(canonicalface::point(1), face.placement),
                                          canonicalface::toPixels(canonicalface::point(17), face.placement));
        const float half = kSide * (width / 240.0f) / 2.0f;
        const float sx = static_cast<float>(c.outWidth) / kWidth;
        const float sy = static_cast<float>(c.outHeight) / kHeight;
        float left = (anchor.x - half) * sx;
        float right = (anchor.x + half) * sx;
        if (c.mirrored) {
            left = (kWidth - anchor.x - half) * sx;
            right = (kWidth - anchor.x + half) * sx;
        }
        // Stored rows: row 0 is the bottom of the frame buffer.
        float bottom = (kHeight - anchor.y - half) * sy;
        float top = (kHeight - anchor.y + half) * sy;
        if (c.yUp) {
            bottom = (anchor.y - half) * sy;
            top = (anchor.y + half) * sy;
        }
        const Box box = stickerfilter::boxOf(out, gltest::kRed);
        ASSERT_FALSE(box.empty());
        EXPECT_NEAR(left, box.x0, kTolerance);
        EXPECT_NEAR(right, box.x1, kTolerance);
        EXPECT_NEAR(bottom, box.y0, kTolerance);
        EXPECT_NEAR(top, box.y1, kTolerance);
        // Everything else is the camera.
        const int sprite = (box.x1 - box.x0) * (box.y1 - box.y0);
        EXPECT_EQ(out.width * out.height - sprite, stickerfilter::countOf(out, stickerfilter::kGrey));
        detach();
        mManager->release();
        mManager = nullptr;
    }
}

}  // namespace
