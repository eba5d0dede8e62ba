// The face points derived from 58 of the tracker's landmarks: the upper outline above the brows, the
// anchors of the brow, eye, cheek, mouth and mustache stickers, and the 88-point mesh around eyes, brows
// and lips that the makeup layers are drawn on. Pure maths on caller storage; no allocation; any thread.
#pragma once

#include <glm/vec2.hpp>

namespace facepoints {

constexpr int kAlignedLandmarkCount = 58;
constexpr int kDerivedCount = 102;  // derived points N+0 .. N+101
constexpr int kWorkCount = kAlignedLandmarkCount + kDerivedCount;

/// The landmarks the derivation reads, the same in the 101- and the 165-landmark layout.
constexpr int kAlignedLandmarks[kAlignedLandmarkCount] = {0,  1,  2,  3,  15, 16, 17, 18, 19, 20, 21, 22, 24, 29, 31,
                                                          32, 33, 34, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
                                                          51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 66, 71, 75,
                                                          78, 81, 84, 88, 89, 90, 92, 93, 94, 95, 96, 97, 100};

/// Derived points N+k that later steps name.
enum DerivedPoint : int {
    DERIVED_CHEEK_LEFT = 0,     // N+0
    DERIVED_CHEEK_RIGHT = 1,    // N+1
    DERIVED_FOREHEAD_TOP = 4,   // N+4, also the hair anchor
    DERIVED_EYEBROW_LEFT = 7,   // N+7
    DERIVED_EYEBROW_RIGHT = 8,  // N+8
    DERIVED_EYEBROW = 9,        // N+9
    DERIVED_EYE = 10,           // N+10
    DERIVED_CHEEK = 11,         // N+11
    DERIVED_MOUTH = 12,         // N+12
    DERIVED_MUSTACHE = 13,      // N+13
    DERIVED_MESH_FIRST = 14,    // N+14 .. N+101: the 88 mesh points
};

/// Writes points[N .. N+101] from the landmarks points[0 .. N-1] (detector coordinates); landmarkCount
/// N is 101 or 165 (any other value is taken as 165). The points are aligned first: x multiplied by
/// previewWidth / previewHeight, then rotated by roll degrees (a size that is not positive counts as
/// square); the derived points are mapped back by the exact inverse. The centre only moves the
/// translation parts, which the mapping does not use. work: room for kWorkCount points.
void calcAdditionalFacePoint(glm::vec2* points, int landmarkCount, float previewWidth, float previewHeight,
                             float centreX, float centreY, float roll, glm::vec2* work);

}  // namespace facepoints
