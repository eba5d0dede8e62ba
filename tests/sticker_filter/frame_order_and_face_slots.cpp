// One frame draws the camera, then the bottom overlay layer, the face slots and the top layer; inside
// a group the z-order passes decide, whatever the scene's list order, and components of one z-order
// keep their order from frame to frame. Each face id has its slot: a slot follows the sequence whose
// order is its id modulo the number of sequences, and face_num limits the slots drawn.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "StickerFilterFixture.h"

namespace {

using gltest::Rgba;
using stickerfilter::Picture;

constexpr Rgba kYellow{255, 255, 0, 255};

class FrameOrder : public stickerfilter::FilterTest {};

// Rings around the nose tip: the top layer's hand sprite, the z-order 1 face sprite, the z-order 0 face
// sprite, the bottom layer's hand sprite, then the camera.
TEST_F(FrameOrder, BottomLayerThenFacesThenTopLayerAndZOrderWithinAGroup) {
    constexpr int kWidth = 320, kHeight = 240;
    start(5014, kWidth, kHeight);
    stickerfilter::Package package;
    package.writeDescription("order", R"({
      "name": "order",
      "componentList": [
        {"category": "nose", "index": 0, "size": [100, 100]},
        {"category": "nose", "index": 1, "size": [60, 60]},
        {"category": "gesture", "index": 0, "size": [50, 50]},
        {"category": "gesture", "index": 1, "size": [10, 10]}
      ],
      "sequenceList": [ {"order": 0, "scene": [ {"type": "default", "component": [
        {"category": "nose", "index": 1, "z-order": 1}, {"category": "nose", "index": 0, "z-order": 0} ]} ]} ],
      "overlayFrameList": [
        {"layer": "bottom", "scene": [ {"type": "default", "component": [ {"category": "gesture", "index": 0} ]} ]},
        {"layer": "top", "scene": [ {"type": "default", "component": [ {"category": "gesture", "index": 1} ]} ]}
      ]
    })");
    package.writeFrame("order/nose_0", 0, stickergl::solid(100, 100, gltest::kRed));
    package.writeFrame("order/nose_1", 0, stickergl::solid(60, 60, gltest::kBlue));
    package.writeFrame("order/gesture_0", 0, stickergl::solid(50, 50, gltest::kGreen));
    package.writeFrame("order/gesture_1", 0, stickergl::solid(10, 10, kYellow));
    select(package.spec("order"));

    const canonicalface::FaceEntry face = stickerfilter::faceAt(kWidth, kHeight, 160.0f, 120.0f, 150.0f);
    const glm::vec2 nose = canonicalface::toPixels(canonicalface::point(98), face.placement);
    const float scale = glm::distance(canonicalface::toPixels(canonicalface::point(1), face.placement),
                                      canonicalface::toPixels(canonicalface::point(17), face.placement)) /
                        240.0f;
    // The hand rectangle centred on the nose tip, sent before the hand sprites exist (they keep the first).
    send("gestureinfo", canonicalface::gestureRecord(0, nose.x - 5, nose.y - 5, nose.x + 5, nose.y + 5));
    sendFaces({face});
    const Picture p = settled();

    struct Ring {
        float distance;  // from the nose tip along +x, preview pixels
        Rgba colour;
    };
    const float yellow = 10.0f, blue = 30.0f * scale, red = 50.0f * scale, green = 50.0f;
    ASSERT_LT(yellow, blue);
    ASSERT_LT(blue, red);
    ASSERT_LT(red, green);
    const Ring rings[] = {
        {yellow / 2, kYellow},
        {(yellow + blue) / 2, gltest::kBlue},
        {(blue + red) / 2, gltest::kRed},
        {(red + green) / 2, gltest::kGreen},
        {green + 4.0f, stickerfilter::kGrey},
    };
    for (const Ring& r : rings) {
        SCOPED_TRACE(r.distance);
        EXPECT_EQ(r.colour, stickerfilter::atPreview(p, nose.x + r.distance, nose.y));
    }

    // The same frame again: the order does not change.
    EXPECT_EQ(p.pixels, frame().pixels);
}

struct SlotCase {
    const char* what;
    int faceNum;
    std::vector<int> ids;      // of the faces, left to right
    std::vector<Rgba> atNose;  // what each face shows
};

class FaceSlots : public stickerfilter::FilterTest {};

TEST_F(FaceSlots, EachIdHasItsSlotAndItsSequence) {
    constexpr int kWidth = 480, kHeight = 240;
    const Rgba kRed = gltest::kRed, kBlue = gltest::kBlue, kGrey = stickerfilter::kGrey;
    const SlotCase cases[] = {
        {"three faces: ids 0 and 2 share the order-0 sequence", 3, {0, 1, 2}, {kRed, kBlue, kRed}},
        {"face_num 1: only the first visible slot", 1, {0, 1, 2}, {kRed, kGrey, kGrey}},
        {"ids in another order keep their slots", 3, {2, 0, 1}, {kRed, kRed, kBlue}},
        {"two faces: slot 2 is hidden", 3, {1, 0}, {kBlue, kRed}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.what);
        start(5014, kWidth, kHeight);
        stickerfilter::Package package;
        package.writeDescription("slots", std::string(R"({
          "name": "slots", "camera": {"type": "enable", "face_num": )") +
                                              std::to_string(c.faceNum) + R"(},
          "componentList": [ {"category": "nose", "index": 0, "size": [24, 24]},
                             {"category": "nose", "index": 1, "size": [24, 24]} ],
          "sequenceList": [
            {"order": 1, "scene": [ {"type": "default", "component": [ {"category": "nose", "index": 1} ]} ]},
            {"order": 0, "scene": [ {"type": "default", "component": [ {"category": "nose", "index": 0} ]} ]}
          ]
        })");
        package.writeFrame("slots/nose_0", 0, stickergl::solid(24, 24, kRed));
        package.writeFrame("slots/nose_1", 0, stickergl::solid(24, 24, kBlue));
        select(package.spec("slots"));
        std::vector<canonicalface::FaceEntry> faces;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            faces.push_back(stickerfilter::faceAt(kWidth, kHeight, 80.0f + 160.0f * i, 120.0f, 100.0f, c.ids[i]));
        }
        sendFaces(faces, 4);
        const Picture p = settled(c.faceNum < 2 ? 1 : StickerFilterBase::kSlotCount);
        for (size_t i = 0; i < faces.size(); ++i) {
            SCOPED_TRACE(i);
            const glm::vec2 nose = canonicalface::toPixels(canonicalface::point(98), faces[i].placement);
            EXPECT_EQ(c.atNose[i], stickerfilter::atPreview(p, nose.x, nose.y));
        }
        EXPECT_EQ(c.ids.size() >= 3, mFilter->getSequenceGroup(2).getComponentVisibility());
        detach();
        mManager->release();
        mManager = nullptr;
    }
}

}  // namespace
