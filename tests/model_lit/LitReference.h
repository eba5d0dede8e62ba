// The lit model programs computed on the CPU, step by step as their vertex and fragment stages define
// them, so that drawn pixels can be compared with the formula: vertex values, their interpolation over
// a triangle, and the fragment colour with face clipping. Also the pixel helpers the lit tests share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "egl/EglImage.h"
#include "egl/GlTestSupport.h"

namespace litref {

using glm::mat3;
using glm::mat4;
using glm::vec2;
using glm::vec3;
using glm::vec4;
using gltest::Picture;
using gltest::Rgba;

inline vec4 colourOf(Rgba c) {
    return vec4(c.r, c.g, c.b, c.a) / 255.0f;
}

inline Rgba bytesOf(vec4 c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Rgba{b(c.r), b(c.g), b(c.b), b(c.a)};
}

inline Picture solid(int width, int height, Rgba c) {
    return Picture{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, c)};
}

/// A plain 2D texture of the picture (row 0 = t 0) with the given filter, clamped.
inline android::sp<EglImage> textureOf(const Picture& p, int filter = GL_NEAREST) {
    android::sp<EglImage> image = EglImage::create(EglImage::IMAGE_TYPE_TEXTURE, p.width, p.height, kPxFourccRGBA,
                                                   GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, filter, filter);
    EXPECT_EQ(0, image->initialize());
    EXPECT_EQ(0, image->setImageData(reinterpret_cast<const uint8_t*>(p.pixels.data()), 0));
    return image;
}

/// Nearest, clamp-to-edge texel (row 0 = t 0). A coordinate that is not finite (a sphere-map reflection
/// straight back at the eye) reads texel 0: the tests that meet it sample 1x1 pictures.
inline vec4 nearest(const Picture& p, vec2 uv) {
    const auto texel = [](float t, int size) {
        return std::isfinite(t)
                   ? std::clamp(static_cast<int>(std::floor(std::clamp(t, -1.0f, 2.0f) * size)), 0, size - 1)
                   : 0;
    };
    const int x = texel(uv.x, p.width);
    const int y = texel(uv.y, p.height);
    return colourOf(p.at(x, y));
}

/// Compares every pixel with expected(x, y), which returns nothing for a pixel not to compare.
inline ::testing::AssertionResult matches(const Picture& out,
                                          const std::function<std::optional<vec4>(int, int)>& expected, int tolerance,
                                          int minimumChecked) {
    int failures = 0;
    int checked = 0;
    std::string report;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const std::optional<vec4> e = expected(x, y);
            if (!e) continue;
            ++checked;
            const Rgba want = bytesOf(*e);
            const Rgba got = out.at(x, y);
            if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                std::abs(got.b - want.b) > tolerance || std::abs(got.a - want.a) > tolerance) {
                if (++failures <= 5) {
                    report += " (" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                              ::testing::PrintToString(got) + " want " + ::testing::PrintToString(want) + ";";
                }
            }
        }
    }
    if (checked < minimumChecked) {
        return ::testing::AssertionFailure() << "only " << checked << " pixels compared";
    }
    if (failures) return ::testing::AssertionFailure() << failures << " of " << checked << " differ:" << report;
    return ::testing::AssertionSuccess();
}

inline mat3 upperLeft(const mat4& m) {
    return mat3(vec3(m[0]), vec3(m[1]), vec3(m[2]));
}

/// One vertex of the lit programs.
struct Vertex {
    vec3 position;
    vec3 normal;
    vec2 texcoord;
    vec3 tangent;
};

/// The uniforms of the lit programs and the maps they sample (empty pictures: not bound).
struct Lit {
    bool reflectionMap = false;  // 106, 108
    bool normalMap = false;      // 107, 108
    mat4 mvp{1.0f};
    mat4 model{1.0f};
    mat4 clip{1.0f};
    mat4 reflection{1.0f};
    mat4 normalMatrix{1.0f};
    vec4 clipFactor{0.0f, 0.0f, 0.0f, 2.0f};  // clip value 2: never clipped
    vec3 lightPos{0.0f, 0.0f, 500.0f};
    vec3 viewPos{0.0f, 0.0f, 500.0f};
    vec3 ambient{0.0f};
    vec3 diffuse{0.0f};
    vec3 specular{0.0f};
    float opacity = 1.0f;
    float shininess = 0.0f;
    float reflectionWeight = 0.0f;
    vec4 usage{0.0f};
    float faceClipping = 0.0f;
    Picture diffuseMap, specularMap, reflectionTexture, normalTexture, mask;
};

/// What the vertex stage hands on.
struct Varyings {
    vec2 texcoord;
    float clip = 0.0f;
    vec3 light, halfway, normal;
    vec2 reflection;
    Varyings operator*(float k) const {
        return Varyings{texcoord * k, clip * k, light * k, halfway * k, normal * k, reflection * k};
    }
    Varyings operator+(const Varyings& o) const {
        return Varyings{texcoord + o.texcoord, clip + o.clip,     light + o.light,
                        halfway + o.halfway,   normal + o.normal, reflection + o.reflection};
    }
};

inline Varyings vertexStage(const Lit& u, const Vertex& v) {
    Varyings out;
    out.texcoord = v.texcoord;
    const vec3 world = vec3(u.model * vec4(v.position, 1.0f));
    out.clip = glm::dot(upperLeft(u.clip) * v.position, vec3(u.clipFactor)) + u.clipFactor.w;
    vec3 view;
    if (u.normalMap) {
        const mat3 turn = upperLeft(u.normalMatrix);
        const vec3 n = glm::normalize(turn * v.normal);
        vec3 t = glm::normalize(turn * v.tangent);
        t = glm::normalize(t - glm::dot(t, n) * n);
        const vec3 b = glm::normalize(glm::cross(t, n));
        const vec3 toLight = glm::normalize(u.lightPos - world);
        const vec3 toView = glm::normalize(u.viewPos - world);
        out.light = vec3(glm::dot(t, toLight), glm::dot(b, toLight), glm::dot(n, toLight));
        view = vec3(glm::dot(t, toView), glm::dot(b, toView), glm::dot(n, toView));
    } else {
        out.normal = glm::normalize(upperLeft(u.model) * v.normal);
        out.light = glm::normalize(u.lightPos - world);
        view = glm::normalize(u.viewPos - world);
    }
    out.halfway = glm::normalize(out.light + view);
    if (u.reflectionMap) {
        const vec3 p = glm::normalize(vec3(u.reflection * vec4(v.position, 1.0f)));
        vec3 r = glm::reflect(p, glm::normalize(upperLeft(u.reflection) * v.normal));
        r.z += 1.0f;
        out.reflection = vec2(r) * (0.5f / glm::length(r)) + vec2(0.5f);
    }
    return out;
}

/// The fragment colour, or nothing for a discarded fragment; windowUV: gl_FragCoord.xy / u_viewSize.
inline std::optional<vec4> fragmentStage(const Lit& u, const Varyings& v, vec2 windowUV) {
    float alpha = u.opacity;
    if (v.clip < 1.0f) {
        if (u.faceClipping == 0.0f) return std::nullopt;
        const float m = nearest(u.mask, windowUV).r;
        if (m == 1.0f) return std::nullopt;
        if (m > 0.0f) alpha *= 1.0f - m;
    }
    const vec4 d =
        glm::mix(vec4(1.0f), u.diffuseMap.pixels.empty() ? vec4(0.0f) : nearest(u.diffuseMap, v.texcoord), u.usage.x);
    alpha *= d.a;
    const vec3 s = glm::mix(
        vec3(1.0f), u.specularMap.pixels.empty() ? vec3(0.0f) : vec3(nearest(u.specularMap, v.texcoord)), u.usage.y);
    vec3 n = v.normal;
    if (u.normalMap) {
        const vec3 t = glm::normalize(vec3(nearest(u.normalTexture, v.texcoord)) * 2.0f - 1.0f);
        n = glm::normalize(t * vec3(1.0f, -1.0f, 1.0f));
    }
    const float facing = glm::dot(n, v.halfway);
    const float highlight = facing > 0.0f ? std::pow(facing, u.shininess) : 0.0f;
    vec3 colour =
        u.ambient * vec3(d) + u.diffuse * std::max(glm::dot(n, v.light), 0.0f) * vec3(d) + u.specular * highlight * s;
    if (u.reflectionMap)
        colour = glm::mix(colour, vec3(nearest(u.reflectionTexture, v.reflection)), u.reflectionWeight);
    return vec4(colour, alpha);
}

/// The formula at pixel (x, y) of a width x height view (row 0 = bottom) for a triangle list: the vertex
/// stage at the corners of the triangle that holds the pixel centre, interpolated over it in window
/// space (exact while w is the same at its corners), then the fragment stage; the clear colour 0 where
/// no triangle is or the fragment is discarded. skip(varyings) leaves out pixels whose nearest texel is
/// not certain.
inline std::optional<vec4> expectedPixel(const Lit& u, const std::vector<Vertex>& mesh, int width, int height, int x,
                                         int y, const std::function<bool(const Varyings&)>& skip = nullptr) {
    const vec2 q((x + 0.5f) / width * 2.0f - 1.0f, (y + 0.5f) / height * 2.0f - 1.0f);
    for (size_t t = 0; t + 2 < mesh.size(); t += 3) {
        vec2 s[3];
        for (int i = 0; i < 3; ++i) {
            const vec4 c = u.mvp * vec4(mesh[t + i].position, 1.0f);
            s[i] = vec2(c) / c.w;
        }
        const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
        if (area == 0.0f) continue;
        const float l1 = ((q.x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (q.y - s[0].y)) / area;
        const float l2 = ((s[1].x - s[0].x) * (q.y - s[0].y) - (q.x - s[0].x) * (s[1].y - s[0].y)) / area;
        const float l0 = 1.0f - l1 - l2;
        constexpr float kEdge = -1e-4f;
        if (l0 < kEdge || l1 < kEdge || l2 < kEdge) continue;
        const Varyings v =
            vertexStage(u, mesh[t]) * l0 + vertexStage(u, mesh[t + 1]) * l1 + vertexStage(u, mesh[t + 2]) * l2;
        if (skip && skip(v)) return std::nullopt;
        const std::optional<vec4> c = fragmentStage(u, v, vec2((x + 0.5f) / width, (y + 0.5f) / height));
        return c ? c : std::optional<vec4>(vec4(0.0f));
    }
    return vec4(0.0f);
}

}  // namespace litref
