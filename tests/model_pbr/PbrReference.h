// The avatar program's shading computed on the CPU from its formula, for the pixel tests: one
// directional light, constant image-based-lighting maps and a BRDF table whose red rises with x and whose
// green falls with y (one step per texel), so that a look-up at (s, t) has a value known in closed form.
#pragma once

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace pbrtest {

constexpr int kBrdfSide = 256;

/// The table's texel (x, y) of row y (t = (y + 0.5) / 256): red x, green 255 - y.
inline void brdfTexel(int x, int y, unsigned char* rgba) {
    rgba[0] = static_cast<unsigned char>(x);
    rgba[1] = static_cast<unsigned char>(255 - y);
    rgba[2] = 0;
    rgba[3] = 255;
}

/// The bilinear look-up of that table at (s, t) with clamp-to-edge: (scale, bias).
inline glm::vec2 brdfLookup(float s, float t) {
    const float u = std::min(std::max(s * kBrdfSide - 0.5f, 0.0f), 255.0f);
    const float v = std::min(std::max(t * kBrdfSide - 0.5f, 0.0f), 255.0f);
    return glm::vec2(u / 255.0f, (255.0f - v) / 255.0f);
}

struct Inputs {
    glm::vec3 normal{0.0f, 0.0f, 1.0f};  // lighting space, unnormalised
    glm::vec3 view{0.0f, 0.0f, 1.0f};    // towards the eye, unit
    glm::vec3 light{0.0f, 0.0f, 1.0f};   // towards the light
    float lightIntensity = 1.0f;
    glm::vec3 irradiance{0.0f};
    glm::vec3 specular{0.0f};
    float irradianceIntensity = 1.0f;
    float specularIntensity = 1.0f;
    glm::vec4 baseFactor{1.0f};
    glm::vec3 emissiveFactor{0.0f};
    glm::vec3 orm{1.0f, 0.5f, 0.0f};  // occlusion strength, roughness, metallic
    bool metalRoughnessTexture = false;
    glm::vec3 metalRoughness{1.0f};  // its rgb
    int occlusionMode = 0;
    float occlusionTexture = 1.0f;  // red of the occlusion texture
    bool previewBlend = false;
    glm::vec3 preview{0.0f};
    float maskAlpha = 1.0f;  // the factor that face clipping leaves on alpha
};

/// The fragment's colour and alpha (0..1) as the program's formula gives it.
inline glm::vec4 shade(const Inputs& in) {
    const glm::vec4 c = in.baseFactor;
    const float alpha = c.a * in.maskAlpha;
    float metallic = in.orm.z;
    float roughness = in.orm.y;
    float strength = in.orm.x;
    float occlusion = 1.0f;
    if (in.metalRoughnessTexture) {
        roughness *= in.metalRoughness.g;
        metallic *= in.metalRoughness.b;
        if (in.occlusionMode == 1) {
            occlusion = in.occlusionTexture;
        } else if (in.occlusionMode == 2) {
            occlusion = in.metalRoughness.r;
        } else {
            strength = 0.0f;
        }
    }
    roughness = std::min(std::max(roughness, 0.04f), 1.0f);
    metallic = std::min(std::max(metallic, 0.0f), 1.0f);
    const float a4 = std::pow(roughness, 4.0f);
    const glm::vec3 rgb(c);
    const glm::vec3 diffuseColor = rgb * 0.96f * (1.0f - metallic);
    const glm::vec3 specularColor = glm::vec3(0.04f) + (rgb - glm::vec3(0.04f)) * metallic;
    const glm::vec3 r0 = specularColor;
    const float r90 =
        std::min(std::max(25.0f * std::max(std::max(specularColor.r, specularColor.g), specularColor.b), 0.0f), 1.0f);

    const glm::vec3 n = glm::normalize(in.normal);
    const glm::vec3 v = in.view;
    const glm::vec3 l = glm::normalize(in.light);
    const glm::vec3 h = glm::normalize(l + v);
    const float NdotV = std::fabs(glm::dot(n, v)) + 0.01f;
    glm::vec3 colour(0.0f);
    if (in.lightIntensity != 0.0f) {
        const float NdotL = std::min(std::max(glm::dot(n, l), 0.01f), 1.0f);
        const float NdotH = std::min(std::max(glm::dot(n, h), 0.0f), 1.0f);
        const float VdotH = std::min(std::max(glm::dot(v, h), 0.0f), 1.0f);
        const glm::vec3 F = r0 + (glm::vec3(r90) - r0) * std::pow(1.0f - VdotH, 5.0f);
        const float G = std::min(std::min(2.0f * NdotV * NdotH / VdotH, 2.0f * NdotL * NdotH / VdotH), 1.0f);
        const float f = (NdotH * a4 - NdotH) * NdotH + 1.0f;
        const float D = a4 / (3.14159265f * f * f);
        colour += NdotL * ((glm::vec3(1.0f) - F) * diffuseColor / 3.14159265f + F * G * D / (4.0f * NdotL * NdotV)) *
                  in.lightIntensity;
    }
    const glm::vec2 ab = brdfLookup(NdotV, 1.0f - roughness);
    colour += in.irradiance * diffuseColor * in.irradianceIntensity +
              in.specular * (specularColor * ab.x + ab.y) * in.specularIntensity;
    colour = colour + (colour * occlusion - colour) * strength;
    colour += in.emissiveFactor;
    colour = glm::pow(colour, glm::vec3(1.0f / 2.2f));
    if (in.previewBlend) return glm::vec4(colour + (in.preview - colour) * (1.0f - alpha), 1.0f);
    return glm::vec4(colour, alpha);
}

}  // namespace pbrtest
