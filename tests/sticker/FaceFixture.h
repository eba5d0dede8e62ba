// A face-data object with a known preview, and the expected pixels of canonical-face points.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CanonicalFace.h"
#include "sticker/face/FaceInfo.h"

class FaceFixture : public ::testing::Test {
  protected:
    void prepare(int width, int height, int cameraMode = 10) {
        faces = new FaceInfo();
        faces->setPreviewSize(width, height);
        faces->setCameraMode(cameraMode);
    }
    // Decodes bytes (all of them unless size is given) and returns the current faces.
    FaceInfo::FaceList feed(const std::vector<uint8_t>& bytes, const StickerInfo::TransformList& transforms = {}) {
        return feed(bytes, static_cast<uint32_t>(bytes.size()), transforms);
    }
    FaceInfo::FaceList feed(const std::vector<uint8_t>& bytes, uint32_t size,
                            const StickerInfo::TransformList& transforms = {}) {
        for (float& f : warp) f = -7.0f;
        faces->setFaceInfo(warpCount, warp, transforms, bytes.data(), size);
        FaceInfo::FaceList list;
        faces->getFaceList(list);
        return list;
    }
    static canonicalface::Placement placement(float w, float h, float cx, float cy, float scale, float roll) {
        canonicalface::Placement p;
        p.previewWidth = w;
        p.previewHeight = h;
        p.centreX = cx;
        p.centreY = cy;
        p.scale = scale;
        p.roll = roll;
        return p;
    }
    // A derived point given in upright face units (after the alignment), in preview pixels.
    static glm::vec2 alignedToPixels(const glm::vec2& unit, const canonicalface::Placement& p, int cameraMode = 10) {
        return canonicalface::toPixels(unit, p, cameraMode);
    }

    android::sp<FaceInfo> faces;
    int warpCount = -1;
    float warp[FaceInfo::FACE_DATA_SIZE];
};

inline void expectNear(const float* actual, const glm::vec2& expected, float tolerance = 0.05f) {
    EXPECT_NEAR(actual[0], expected.x, tolerance);
    EXPECT_NEAR(actual[1], expected.y, tolerance);
}
