// The image-based-lighting set of the avatar program: a split-sum BRDF table, an irradiance cube and
// the pre-filtered specular cubes of one procedural environment (a warm sky over a darker floor).
//
// Cube pictures hold six square faces stacked top to bottom in the order +X, -X, +Y, -Y, +Z, -Z; row 0
// of a face is t = 0 of the GL cube face and column 0 is s = 0, so the texel (s, t) of face f looks in the
// direction that GL samples there (cubeDirection). Values are linear light in 0..1, as the program reads
// them. +Y is up.
//
// BRDF table: column i is NdotV = (i + 0.5) / width, row j (top row first, t = (j + 0.5) / height) is
// 1 - roughness; red holds the scale and green the bias that multiply and add to the specular colour
// (GGX distribution, Smith geometry with Schlick-GGX k = roughness^2 / 2, Schlick Fresnel,
// importance-sampled). Thread: any.
#pragma once

#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "DeviceFiles.h"
#include "PngWriter.h"

namespace devicefiles {

/// Linear radiance seen in a (unit) direction.
using Environment = std::function<glm::vec3(const glm::vec3&)>;

constexpr int kBrdfTableSize = 128;
constexpr int kBrdfSamples = 1024;
constexpr int kIrradianceSide = 32;
constexpr int kIrradianceSamples = 512;
constexpr int kSpecularBaseSide = 256;
constexpr int kSpecularLevels = 9;  // 256 px down to 1 px; roughness level / 8

/// The unit direction GL samples at face coordinates s, t (0..1) of cube face 0..5 (+X, -X, +Y, -Y, +Z, -Z).
glm::vec3 cubeDirection(int face, float s, float t);

/// The split-sum scale (x) and bias (y) of the specular BRDF for NdotV and roughness (0..1).
glm::vec2 integrateBrdf(float NdotV, float roughness, int samples);
/// The BRDF table picture (layout above).
Image makeBrdfTable(int size, int samples);

/// The environment of the device's lighting set.
glm::vec3 skyEnvironment(const glm::vec3& direction);
/// Cosine-weighted mean of environment over the hemisphere around each texel's direction (the diffuse
/// irradiance divided by pi), faces side x side.
Image makeIrradianceCube(const Environment& environment, int side, int samples);
/// environment pre-filtered with the GGX lobe of roughness (normal = view = reflection), faces side x
/// side; roughness 0 is the environment itself.
Image makeSpecularCube(const Environment& environment, int side, float roughness, int samples);
/// The specular cube of mip level (0..8) of the device's set.
Image makeSpecularLevel(int level);

/// The picture as a JPEG file at quality 98; empty on failure.
Bytes encodeJpeg(const Image& image);

}  // namespace devicefiles
