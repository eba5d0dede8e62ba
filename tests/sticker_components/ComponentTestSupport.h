// What the component tests share beyond the sticker GL fixture: the canonical face decoded by the face
// data as the groups receive it, and waiting for a component's frame decodes.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "CanonicalFace.h"
#include "sticker/face/FaceInfo.h"

namespace components {

constexpr std::chrono::seconds kDecodeWait(10);

/// The canonical face placed in a preview and decoded by the face data: the face the groups hand to
/// the components. version: the "faceinfo" version (1 and 2: 101 landmarks, else 165).
inline FaceInfo::Face decodedFace(const canonicalface::Placement& placement, int version, int cameraMode) {
    android::sp<FaceInfo> faces = new FaceInfo();
    faces->setPreviewSize(static_cast<int>(placement.previewWidth), static_cast<int>(placement.previewHeight));
    faces->setCameraMode(cameraMode);
    canonicalface::FaceEntry entry;
    entry.placement = placement;
    const std::vector<uint8_t> bytes = canonicalface::FaceRecordBuilder().version(version).addFace(entry).build();
    int count = 0;
    float warp[FaceInfo::FACE_DATA_SIZE];
    faces->setFaceInfo(count, warp, {}, bytes.data(), static_cast<uint32_t>(bytes.size()));
    FaceInfo::FaceList list;
    faces->getFaceList(list);
    EXPECT_EQ(1u, list.size());
    return list.empty() ? FaceInfo::Face() : list.front();
}

inline glm::vec2 pointOf(const FaceInfo::Face& face, int i) {
    return {face.points[i][0], face.points[i][1]};
}

}  // namespace components
