/*
 * Computes lighting tables by averaging many sampled directions for each texel. makeCube turns
 * every texel of the six faces into a direction through cubeDirection and asks a shading function
 * for its colour; the irradiance and specular cubes differ only in that function. Sample points
 * come from hammersley, and sampleGgx bends them into half vectors around a normal. The points are
 * a fixed set shared by all texels, so results are repeatable and carry no random speckle. Sums
 * stay in floating point until put clamps them to bytes.
 */
#include "IblMaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "PxImage.h"

namespace devicefiles {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCubeFaces = 6;
constexpr int kJpegQuality = 98;

// Point i of n of the Hammersley set: (i / n, radical inverse of i in base 2).
glm::vec2 hammersley(unsigned i, unsigned n) {
    // Reverses the 32 bits by swapping ever smaller or larger groups, then scales by 2^-32. So i =
    // 1 gives 0.5, i = 2 gives 0.25 and i = 3 gives 0.75. n must not be 0.
    unsigned bits = i;
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return glm::vec2(static_cast<float>(i) / static_cast<float>(n), static_cast<float>(bits) * 2.3283064365386963e-10f);
}

// Two unit vectors that complete n to a right-handed frame.
void tangentFrame(const glm::vec3& n, glm::vec3& tangent, glm::vec3& bitangent) {
    // Near the poles of z the usual helper axis is almost parallel to n and the cross product
    // would vanish, leaving nothing to normalize, so x takes over.
    const glm::vec3 up = std::fabs(n.z) < 0.999f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    tangent = glm::normalize(glm::cross(up, n));
    bitangent = glm::cross(n, tangent);
}

// A half vector around n drawn from the GGX distribution of roughness (alpha = roughness^2).
glm::vec3 sampleGgx(const glm::vec2& xi, float roughness, const glm::vec3& n) {
    const float a = roughness * roughness;
    const float phi = 2.0f * kPi * xi.x;
    // Inverts the distribution: xi.y = 0 gives n itself and larger values tilt further away. At
    // roughness 0.5 (a = 0.25), xi.y = 0.5 gives sqrt(0.5 / 0.531) = 0.97; at roughness 1 it gives
    // 0.71.
    const float cosTheta = std::sqrt((1.0f - xi.y) / (1.0f + (a * a - 1.0f) * xi.y));
    // Rounding can push the square of the cosine just above 1; max keeps the root real.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    glm::vec3 tangent;
    glm::vec3 bitangent;
    tangentFrame(n, tangent, bitangent);
    return glm::normalize(tangent * (sinTheta * std::cos(phi)) + bitangent * (sinTheta * std::sin(phi)) + n * cosTheta);
}

// Schlick-GGX geometry of one direction with the image-based-lighting k = roughness^2 / 2.
float geometrySchlick(float NdotX, float roughness) {
    // At roughness 1, k is 0.5 and NdotX = 0.5 gives 0.5 / 0.75 = 0.67. Roughness and NdotX must
    // not both be 0, which would be 0 / 0.
    const float k = roughness * roughness / 2.0f;
    return NdotX / (NdotX * (1.0f - k) + k);
}

uint8_t toByte(float value) {
    return static_cast<uint8_t>(std::lround(std::min(std::max(value, 0.0f), 1.0f) * 255.0f));
}

void put(Image& image, int x, int y, const glm::vec3& colour) {
    uint8_t* p = image.at(x, y);
    p[0] = toByte(colour.r);
    p[1] = toByte(colour.g);
    p[2] = toByte(colour.b);
    p[3] = 255;
}

// Fills each texel of a cube picture with shade(direction).
template <typename Shade>
Image makeCube(int side, Shade shade) {
    // Faces are stacked downwards: with side 256 the picture is 256 x 1536 and face 2 starts at
    // row 512.
    Image image(side, side * kCubeFaces);
    for (int face = 0; face < kCubeFaces; ++face) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Half a texel is added so that directions go through texel centres and never fall
                // on the seam between faces.
                const glm::vec3 d = cubeDirection(face, (x + 0.5f) / side, (y + 0.5f) / side);
                put(image, x, face * side + y, shade(d));
            }
        }
    }
    return image;
}

glm::vec3 mix(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * t;
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::min(std::max((x - edge0) / (edge1 - edge0), 0.0f), 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

glm::vec3 cubeDirection(int face, float s, float t) {
    // Maps 0..1 to -1..1 across the face. On the four side faces t = 0 gives y = +1 before
    // normalizing, so their top row looks upwards.
    const float sc = 2.0f * s - 1.0f;
    const float tc = 2.0f * t - 1.0f;
    glm::vec3 d;
    switch (face) {
        case 0:  // +X: sc = -z, tc = -y
            d = glm::vec3(1.0f, -tc, -sc);
            break;
        case 1:  // -X: sc = +z, tc = -y
            d = glm::vec3(-1.0f, -tc, sc);
            break;
        case 2:  // +Y: sc = +x, tc = +z
            d = glm::vec3(sc, 1.0f, tc);
            break;
        case 3:  // -Y: sc = +x, tc = -z
            d = glm::vec3(sc, -1.0f, -tc);
            break;
        case 4:  // +Z: sc = +x, tc = -y
            d = glm::vec3(sc, -tc, 1.0f);
            break;
        // Any face number outside 0..4 ends up here too.
        default:  // -Z: sc = -x, tc = -y
            d = glm::vec3(-sc, -tc, -1.0f);
            break;
    }
    return glm::normalize(d);
}

glm::vec2 integrateBrdf(float NdotV, float roughness, int samples) {
    const glm::vec3 n(0.0f, 0.0f, 1.0f);
    // The GGX lobe is the same all round the normal, so the view can lie in the xz plane and only
    // its angle matters. With n on +z, the z components of l and h are their cosines with n.
    const glm::vec3 v(std::sqrt(std::max(0.0f, 1.0f - NdotV * NdotV)), 0.0f, NdotV);
    float scale = 0.0f;
    float bias = 0.0f;
    for (int i = 0; i < samples; ++i) {
        const glm::vec3 h =
            sampleGgx(hammersley(static_cast<unsigned>(i), static_cast<unsigned>(samples)), roughness, n);
        const float VdotH = glm::dot(v, h);
        // Mirrors the view direction about the half vector to get the light direction.
        const glm::vec3 l = 2.0f * VdotH * h - v;
        const float NdotL = l.z;
        const float NdotH = std::max(h.z, 0.0f);
        // Directions below the surface add nothing but still count in the final division by
        // samples, as the estimate requires.
        if (NdotL <= 0.0f || VdotH <= 0.0f || NdotH <= 0.0f) continue;
        const float g = geometrySchlick(NdotV, roughness) * geometrySchlick(NdotL, roughness);
        // The sample's weight after dividing by its probability: G VdotH / (NdotH NdotV).
        const float visibility = g * VdotH / (NdotH * NdotV);
        // Schlick's Fresnel F0 + (1 - F0) * f is regrouped as F0 * (1 - f) + f, so F0 leaves the
        // integral and the two sums serve every specular colour.
        const float fresnel = std::pow(1.0f - VdotH, 5.0f);
        scale += (1.0f - fresnel) * visibility;
        bias += fresnel * visibility;
    }
    return glm::vec2(scale, bias) / static_cast<float>(samples);
}

Image makeBrdfTable(int size, int samples) {
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        // The top row is the roughest: with size 128 it has 0.996 and the last row 0.004, so 0 is
        // never reached.
        const float roughness = 1.0f - (y + 0.5f) / size;
        for (int x = 0; x < size; ++x) {
            const glm::vec2 ab = integrateBrdf((x + 0.5f) / size, roughness, samples);
            put(image, x, y, glm::vec3(ab.x, ab.y, 0.0f));
        }
    }
    return image;
}

glm::vec3 skyEnvironment(const glm::vec3& direction) {
    const glm::vec3 d = glm::normalize(direction);
    const glm::vec3 horizon(0.95f, 0.78f, 0.55f);
    const glm::vec3 zenith(0.62f, 0.72f, 0.92f);
    const glm::vec3 floorNear(0.30f, 0.24f, 0.18f);
    const glm::vec3 floorFar(0.12f, 0.10f, 0.08f);
    const float up = std::max(d.y, 0.0f);
    // The root makes the colour change fastest near the horizon: at d.y = 0.25 it is already
    // halfway to the zenith.
    glm::vec3 sky = mix(horizon, zenith, std::sqrt(up));
    // A broad warm glow high in front (towards +z), soft enough for few samples.
    const glm::vec3 sun = glm::normalize(glm::vec3(0.3f, 0.6f, 0.75f));
    // Red can pass 1 here, about 1.05 at the centre of the glow. It is cut only when a texel is
    // stored, so the filtered cubes average the uncut value.
    sky += glm::vec3(0.35f, 0.25f, 0.12f) * std::pow(std::max(glm::dot(d, sun), 0.0f), 6.0f);
    const glm::vec3 ground = mix(floorNear, floorFar, std::sqrt(std::max(-d.y, 0.0f)));
    // Blends ground into sky over a narrow band, halfway at d.y = -0.02, which avoids a hard line
    // at the horizon.
    return mix(ground, sky, smoothstep(-0.08f, 0.04f, d.y));
}

Image makeIrradianceCube(const Environment& environment, int side, int samples) {
    return makeCube(side, [&](const glm::vec3& n) {
        glm::vec3 tangent;
        glm::vec3 bitangent;
        tangentFrame(n, tangent, bitangent);
        glm::vec3 sum(0.0f);
        for (int i = 0; i < samples; ++i) {
            // Cosine-weighted directions: the mean of their radiance is the irradiance over pi.
            const glm::vec2 xi = hammersley(static_cast<unsigned>(i), static_cast<unsigned>(samples));
            // An even spread over a disc, lifted onto the hemisphere by z, gives the cosine
            // weighting without a weight per sample. r * r + z * z is 1, so the direction has unit
            // length.
            const float r = std::sqrt(xi.y);
            const float phi = 2.0f * kPi * xi.x;
            const float z = std::sqrt(std::max(0.0f, 1.0f - xi.y));
            sum += environment(tangent * (r * std::cos(phi)) + bitangent * (r * std::sin(phi)) + n * z);
        }
        return sum / static_cast<float>(samples);
    });
}

Image makeSpecularCube(const Environment& environment, int side, float roughness, int samples) {
    // At roughness 0 the lobe is a single direction, so one lookup per texel replaces the
    // sampling.
    if (roughness <= 0.0f) return makeCube(side, environment);
    return makeCube(side, [&](const glm::vec3& n) {
        glm::vec3 sum(0.0f);
        float weight = 0.0f;
        for (int i = 0; i < samples; ++i) {
            const glm::vec3 h =
                sampleGgx(hammersley(static_cast<unsigned>(i), static_cast<unsigned>(samples)), roughness, n);
            // The normal also serves as the view direction, so the half vector mirrors n itself.
            const glm::vec3 l = 2.0f * glm::dot(n, h) * h - n;
            const float NdotL = glm::dot(n, l);
            if (NdotL <= 0.0f) continue;
            sum += environment(l) * NdotL;
            // Dividing by the summed weights rather than the sample count makes up for rejected
            // samples, so an even environment keeps its brightness.
            weight += NdotL;
        }
        // Sample 0 yields n itself with weight 1, so the fallback matters only when samples is 0.
        return weight > 0.0f ? sum / weight : environment(n);
    });
}

Image makeSpecularLevel(int level) {
    // level is a shift count and must not be negative. Level 3 gives side 32, roughness 0.375 and
    // 256 samples, where the sample limit is first reached; level 8 gives a single texel per face.
    const int side = std::max(1, kSpecularBaseSide >> level);
    const float roughness = static_cast<float>(level) / static_cast<float>(kSpecularLevels - 1);
    // Wider lobes need more samples; the smaller faces keep the cost down.
    const int samples = std::min(256, 32 << level);
    return makeSpecularCube(skyEnvironment, side, roughness, samples);
}

Bytes encodeJpeg(const Image& image) {
    Bytes out;
    if (image.width < 1 || image.height < 1) return out;
    PxImage* rgba = PxImage_createNew(image.width, image.height, kPxFourccRGBA);
    if (rgba == nullptr) return out;
    // Copies the smaller of the two sizes, so neither buffer is overrun if they differ.
    std::memcpy(rgba->data, image.rgba.data(), std::min(image.rgba.size(), static_cast<size_t>(rgba->size)));
    PxImage* jpeg = PxImage_encodeToJpeg(rgba, kJpegQuality);
    // Released before the result is tested, so the source picture is freed on failure as well.
    PxImage_destroy(rgba);
    if (jpeg == nullptr) return out;
    // The bytes are copied because the encoder's buffer goes away with jpeg on the next line.
    out.assign(jpeg->data, jpeg->data + jpeg->size);
    PxImage_destroy(jpeg);
    return out;
}

}  // namespace devicefiles
