// The device's mean face mesh, as the mask loads it: one shape whose every triangle faces the camera
// (counter-clockwise seen from +z), with depth: the nose tip furthest forward, the outline furthest back.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "CanonicalFace.h"
#include "egl/GlTestSupport.h"
#include "model/clip/ClipHelper.h"
#include "model/obj/ObjModel.h"
#include "platform/device/DevicePath.h"

namespace {

using MeanFaceMesh = gltest::GlTest;

glm::vec3 position(const std::vector<float>& vertices, int k) {
    const float* v = &vertices[static_cast<size_t>(k) * ObjModel::kVertexFloats];
    return {v[0], v[1], v[2]};
}

TEST_F(MeanFaceMesh, OneShapeFacingTheCameraWithTheNoseForward) {
    android::sp<ObjModel> mesh =
        new ObjModel(android::String8(), android::String8(DevicePath::resolve(ClipHelper::kFaceMeshFile).c_str()));
    ASSERT_EQ(0, mesh->loadObj());
    ASSERT_EQ(1u, mesh->meshes().size());
    const ObjModel::MeshInfo& face = mesh->meshes()[0];
    ASSERT_GT(face.count, 300);
    ASSERT_EQ(0, face.count % 3);
    const std::vector<float>& vertices = mesh->vertexData();
    for (int t = 0; t < face.count / 3; ++t) {
        const glm::vec3 a = position(vertices, 3 * t), b = position(vertices, 3 * t + 1),
                        c = position(vertices, 3 * t + 2);
        ASSERT_GT(glm::cross(b - a, c - a).z, 0.0f) << "triangle " << t;
    }
    // Face units: the outline spans the face's width; the nose tip is the front-most point.
    EXPECT_NEAR(canonicalface::point(18).x - canonicalface::point(0).x, face.bboxMax[0] - face.bboxMin[0], 0.05f);
    glm::vec3 front(0.0f, 0.0f, -1e9f);
    for (int k = 0; k < face.count; ++k) {
        if (position(vertices, k).z > front.z) front = position(vertices, k);
    }
    const glm::vec3 nose = canonicalface::point3D(98);
    EXPECT_NEAR(nose.x, front.x, 0.06f);
    EXPECT_NEAR(nose.y, front.y, 0.06f);
    EXPECT_GT(front.z, face.bboxMin[2] + 0.2f);  // some depth between the outline and the nose
    mesh->release();
}

}  // namespace
