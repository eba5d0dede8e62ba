// The image-sequence sprite at a face point, fed the anchor that the face data derives from a canonical
// face, lands at the place and size computed from that face's landmark, the record's size and offset
// and the group's face matrix, the right way up, in both camera modes; the hand sprite takes the centre
// of its first hand rectangle, doubled and turned by a quarter turn.
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "CanonicalFace.h"
#include "StickerGlSupport.h"
#include "sticker/component/ComponentCommon.h"
#include "sticker/component/ComponentGesture.h"
#include "sticker/component/IComponent.h"
#include "sticker/face/FaceInfo.h"

namespace {

using glm::vec2;
using gltest::Picture;
using gltest::Rgba;
using stickergl::kClear;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr std::chrono::seconds kDecodeWait(10);

// Which quadrant colour a point of the frame shows (u, v from the first pixel row), or null near a
// quadrant border.
const Rgba* quadrantAt(float u, float v, float marginU, float marginV) {
    static const Rgba colours[4] = {gltest::kRed, gltest::kGreen, gltest::kBlue, gltest::kWhite};
    if (std::fabs(u - 0.5f) < marginU || std::fabs(v - 0.5f) < marginV) return nullptr;
    return &colours[(v >= 0.5f ? 2 : 0) + (u >= 0.5f ? 1 : 0)];
}

// Compares the picture with a sprite whose frame point (u, v) for a preview point is given by toFrame
// (false: outside the sprite); pixels within a pixel of the sprite's rim or a quadrant border are not
// compared.
::testing::AssertionResult showsSprite(const Picture& out, const std::function<bool(vec2, vec2*)>& toFrame,
                                       vec2 framePixels, float pixelsPerUnit) {
    int inside = 0;
    int failures = 0;
    std::string report;
    for (int r = 0; r < out.height; ++r) {
        for (int x = 0; x < out.width; ++x) {
            const vec2 q(x + 0.5f, out.height - r - 0.5f);  // the preview point of this pixel
            vec2 uv;
            const bool in = toFrame(q, &uv);
            const vec2 margin = vec2(1.5f) / (framePixels * pixelsPerUnit);
            const bool nearRim = uv.x > -margin.x && uv.x < 1 + margin.x && uv.y > -margin.y && uv.y < 1 + margin.y &&
                                 (uv.x < margin.x || uv.x > 1 - margin.x || uv.y < margin.y || uv.y > 1 - margin.y);
            if (nearRim) continue;
            Rgba want = kClear;
            if (in) {
                const Rgba* c =
                    quadrantAt(uv.x, uv.y, margin.x + 1.0f / framePixels.x, margin.y + 1.0f / framePixels.y);
                if (c == nullptr) continue;
                want = *c;
                ++inside;
            }
            const Rgba got = out.at(x, r);
            if (!(got == want) && ++failures <= 5) {
                report += " (" + std::to_string(q.x) + "," + std::to_string(q.y) + ") got " +
                          ::testing::PrintToString(got) + " want " + ::testing::PrintToString(want) + ";";
            }
        }
    }
    if (inside < 20) return ::testing::AssertionFailure() << "the sprite covers too few pixels: " << inside;
    if (failures) return ::testing::AssertionFailure() << failures << " pixels differ:" << report;
    return ::testing::AssertionSuccess();
}

class SpriteOnFace : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(kWidth, kHeight);
    }

    // The canonical face in the preview, decoded by the face data in the camera mode.
    FaceInfo::Face faceFor(const canonicalface::Placement& placement, int cameraMode) {
        android::sp<FaceInfo> faces = new FaceInfo();
        faces->setPreviewSize(kWidth, kHeight);
        faces->setCameraMode(cameraMode);
        canonicalface::FaceEntry entry;
        entry.placement = placement;
        const std::vector<uint8_t> bytes = canonicalface::FaceRecordBuilder().version(1).addFace(entry).build();
        int count = 0;
        float warp[FaceInfo::FACE_DATA_SIZE];
        faces->setFaceInfo(count, warp, {}, bytes.data(), static_cast<uint32_t>(bytes.size()));
        FaceInfo::FaceList list;
        faces->getFaceList(list);
        EXPECT_EQ(1u, list.size());
        return list.empty() ? FaceInfo::Face() : list.front();
    }

    // Two drawing calls (the first requests the frame, the second uploads and draws it) over a clear target.
    Picture drawTwice(IComponent& component, ComponentCommon& frames, float* matrix) {
        begin();
        component.onDrawFrame(*mManager, mInfo, matrix);
        end();
        EXPECT_TRUE(frames.waitForDecodes(1, kDecodeWait));
        begin();
        component.onDrawFrame(*mManager, mInfo, matrix);
        return end();
    }

    stickergl::FramePackage mPackage;
};

struct Placed {
    const char* what;
    StickerInfo::Category category;
    const char* folder;
    int landmark;  // the face point the anchor comes from in this camera mode
    int cameraMode;
    vec2 size;
    vec2 offset;
    float scale;  // of the group's face matrix
    float degrees;
};

TEST_F(SpriteOnFace, DrawnAtTheLandmarkWithTheRecordsSizeOffsetAndTheGroupMatrix) {
    canonicalface::Placement placement;
    placement.previewWidth = kWidth;
    placement.previewHeight = kHeight;
    placement.centreX = 150.0f;
    placement.centreY = 130.0f;
    placement.scale = 150.0f;
    const Placed cases[] = {
        {"nose, plain", StickerInfo::CATEGORY_NOSE, "nose_0", 98, 10, {40, 30}, {0, 0}, 1.0f, 0.0f},
        {"left eye", StickerInfo::CATEGORY_EYE_LEFT, "eye_left_0", 95, 10, {24, 16}, {0, 0}, 1.0f, 0.0f},
        {"left eye, front camera", StickerInfo::CATEGORY_EYE_LEFT, "eye_left_0", 96, 11, {24, 16}, {0, 0}, 1.0f, 0.0f},
        {"chin, offset and scaled", StickerInfo::CATEGORY_CHIN, "chin_0", 9, 10, {40, 20}, {0.5f, -0.25f}, 1.5f, 0.0f},
        {"nose, turned", StickerInfo::CATEGORY_NOSE, "nose_0", 98, 11, {48, 24}, {0.25f, 0}, 0.8f, 30.0f},
    };
    for (const Placed& c : cases) {
        SCOPED_TRACE(c.what);
        mPackage.writeFrame(std::string("sprite/") + c.folder, 0,
                            stickergl::quadrants(static_cast<int>(c.size.x), static_cast<int>(c.size.y)));
        const FaceInfo::Face face = faceFor(placement, c.cameraMode);
        glm::vec2 anchor;
        ASSERT_TRUE(face.getPoint(c.category, anchor));
        const vec2 landmark = canonicalface::toPixels(canonicalface::point(c.landmark), placement, c.cameraMode);
        ASSERT_NEAR(landmark.x, anchor.x, 0.5f);
        ASSERT_NEAR(landmark.y, anchor.y, 0.5f);

        StickerInfo::Component r = stickergl::record(c.category, 0, c.size.x, c.size.y);
        r.offset[0] = c.offset.x;
        r.offset[1] = c.offset.y;
        android::sp<IComponent> component = IComponent::create(mPackage.name(), "sprite", 0, r);
        ASSERT_NE(nullptr, component.get());
        auto* sprite = static_cast<ComponentCommon*>(component.get());
        EXPECT_EQ(std::string("sprite/") + c.folder, component->getAssetPath());
        component->initialize();
        component->setData(IComponent::DATA_POSITION, anchor.x, anchor.y, nullptr);
        const float a = glm::radians(c.degrees);
        float matrix[16] = {c.scale * std::cos(a),
                            c.scale * std::sin(a),
                            0,
                            0,
                            -c.scale * std::sin(a),
                            c.scale * std::cos(a),
                            0,
                            0,
                            0,
                            0,
                            1,
                            0,
                            0,
                            0,
                            0,
                            1};
        const Picture out = drawTwice(*component, *sprite, matrix);
        component->release();

        EXPECT_TRUE(showsSprite(
            out,
            [&](vec2 q, vec2* uv) {
                const vec2 d = (q - landmark) / c.scale;
                const vec2 local(std::cos(a) * d.x + std::sin(a) * d.y, -std::sin(a) * d.x + std::cos(a) * d.y);
                *uv = (local - c.size * (c.offset - 0.5f)) / c.size;
                return uv->x >= 0 && uv->x <= 1 && uv->y >= 0 && uv->y <= 1;
            },
            c.size, c.scale));
    }
}

TEST_F(SpriteOnFace, HandSpriteTakesTheFirstRealRectangleDoubledAndQuarterTurned) {
    const vec2 size(40, 20);
    mPackage.writeFrame("sprite/gesture_2", 0, stickergl::quadrants(40, 20));
    const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_GESTURE, 2, size.x, size.y);
    android::sp<IComponent> component = IComponent::create(mPackage.name(), "sprite", 0, r);
    ASSERT_NE(nullptr, component.get());
    EXPECT_STREQ("sprite/gesture_2", component->getAssetPath());
    component->initialize();
    FaceInfo::FaceRect none{};  // what the groups send before any gesture record arrived
    FaceInfo::FaceRect first{100, 60, 180, 140};
    FaceInfo::FaceRect later{10, 10, 30, 30};
    component->setData(IComponent::DATA_POSITION, 0, 0, &none);
    component->setData(IComponent::DATA_POSITION, 0, 0, &first);
    component->setData(IComponent::DATA_POSITION, 0, 0, &later);
    component->setData(IComponent::DATA_POSITION, 0, 0, &later);
    float ignored[16] = {};  // the hand sprite does not use the group matrix
    const Picture out = drawTwice(*component, *static_cast<ComponentCommon*>(component.get()), ignored);
    component->release();

    const vec2 centre(140, 100);
    // Local (x, y) lands at centre + 2 (y, -x).
    EXPECT_TRUE(showsSprite(
        out,
        [&](vec2 q, vec2* uv) {
            const vec2 local(-(q.y - centre.y) / 2.0f, (q.x - centre.x) / 2.0f);
            *uv = (local + size * 0.5f) / size;
            return uv->x >= 0 && uv->x <= 1 && uv->y >= 0 && uv->y <= 1;
        },
        size, 2.0f));
}

}  // namespace
