// The mean face mesh "system/cameradata/face_mean.obj" that the face clipping mask draws, and the face
// model space it lives in.
//
// Face model space: the model units of SampleFace3D.h (those of canonicalface::point3D: x right, y up,
// z toward the camera, in face units, the origin on the face's midline at the height of face unit 0.5),
// which a "faceinfo" record's face matrix places in front of the camera. Drawn with the canonical face's
// record (exampleFaceMatrix, exampleProjection3D) the mesh covers the canonical face's 2D landmarks in
// the example's preview: x and y of each vertex are drawn in toward the face's axis by the perspective
// of its depth at the example's face size, so that the front of the face projects where the landmarks
// lie and not larger.
//
// The mesh is one closed front surface: the face outline (landmarks 0..18) closed over the forehead by
// an arc from temple to temple, filled by rings shrinking toward the face centre (landmark 99), with
// each vertex's depth interpolated from the canonical face's 3D landmarks (the nose tip furthest
// forward). Triangles are counter-clockwise seen from the camera. Texture coordinates are face units
// (u right, v down, as stored after the loader's 1 - v); normals are the mean of the adjacent
// triangles'. No "mtllib": the mesh has no material.
//
// Thread: any; pure functions.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace devicefiles {

/// The face model point of face unit point unit (u right, v down) lying depth face units toward the
/// camera; drawn with exampleFaceMatrix(examplePlacement(), 0) it lands within two pixels of unit's
/// preview pixel.
glm::vec3 faceModelPoint(const glm::vec2& unit, float depth);

/// The depth (face units toward the camera) of the mean face at a face unit point: interpolated from
/// the canonical face's 3D landmarks, exact at each landmark.
float meanFaceDepth(const glm::vec2& unit);

/// The OBJ text of the mean face mesh.
std::vector<uint8_t> makeFaceMeanMesh();

}  // namespace devicefiles
