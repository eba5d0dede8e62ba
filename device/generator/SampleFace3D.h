// Where the 3D sample packages put their models: the canonical face's 3D frame in the example's preview.
//
// Model units are those of canonicalface::point3D (x right, y up, z toward the camera, in face units,
// the origin on the face's midline at the height of face unit 0.5). The "faceinfo" record's face matrix
// F scales them to pixels-at-500 and turns them by the yaw; the engine draws with P x V x F, V shifting
// by -500 along z, and P a perspective of square pixels whose focal length is kFocalPixels. A point of
// depth 0 then lands on the canonical face's 2D landmark of the same face units. Thread: any.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "CanonicalFace.h"
#include "SamplePainting.h"

namespace devicefiles {

/// The engine's fixed view distance: the face origin lies this far in front of the camera.
constexpr float kFaceDistance = 500.0f;
/// The focal length of the records' projection, in preview pixels (both axes).
constexpr float kFocalPixels = 480.0f;

/// The 3D projection of the records: square pixels of the example's preview, looking along -z. Its depth
/// terms are replaced by the engine.
inline glm::mat4 exampleProjection3D() {
    glm::mat4 p(0.0f);
    p[0][0] = 2.0f * kFocalPixels / kExamplePreviewWidth;
    p[1][1] = 2.0f * kFocalPixels / kExamplePreviewHeight;
    p[2][2] = -1.0289855f;
    p[2][3] = -1.0f;
    p[3][2] = -101.449272f;
    return p;
}

/// The face matrix that puts model units (above) on the canonical face at placement, turned by yaw
/// degrees about the vertical axis (positive yaw turns the face's +x side away from the camera, as the
/// engine's clip matrix does for a record of that yaw on the back camera, whose pose angles it negates).
inline glm::mat4 exampleFaceMatrix(const canonicalface::Placement& placement, float yawDegrees) {
    const float perPixel = kFaceDistance / kFocalPixels;  // model-space units per pixel at the face's depth
    const float scale = placement.scale * perPixel;
    // point3D measures x from the midline; face unit 0.5 is where the placement centre lies.
    const float midline = canonicalface::point(0).x - canonicalface::point3D(0).x;
    const float tx = (placement.centreX - 0.5f * placement.previewWidth) * perPixel + scale * (midline - 0.5f);
    const float ty = (0.5f * placement.previewHeight - placement.centreY) * perPixel;
    glm::mat4 f = glm::translate(glm::mat4(1.0f), glm::vec3(tx, ty, 0.0f));
    f = glm::rotate(f, glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::scale(f, glm::vec3(scale));
}

/// A version-4 "faceinfo" record of the canonical face as the example's camera scene draws it, with the
/// face matrix and projection above and pose angle 2 (yaw) set to yawDegrees. The 2D landmarks stay
/// those of the upright face.
inline std::vector<uint8_t> makeExampleFace3DRecord(float yawDegrees) {
    canonicalface::FaceEntry face;
    face.placement = examplePlacement();
    face.pose2 = yawDegrees;
    const glm::mat4 f = exampleFaceMatrix(face.placement, yawDegrees);
    const glm::mat4 p = exampleProjection3D();
    std::copy(glm::value_ptr(f), glm::value_ptr(f) + 16, face.matrices[0]);
    std::copy(glm::value_ptr(p), glm::value_ptr(p) + 16, face.matrices[2]);
    return canonicalface::FaceRecordBuilder().version(4).addFace(face).build();
}

}  // namespace devicefiles
