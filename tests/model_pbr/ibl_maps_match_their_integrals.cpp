// The image-based-lighting set of the device: the BRDF table against a direct quadrature of the
// split-sum integrals (no importance sampling), irradiance of environments whose integral is known, and
// the files of the device root with their sizes and layout.
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "IblMaps.h"
#include "PxImage.h"

using devicefiles::Image;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Scale and bias of the split sum by a plain (theta, phi) quadrature over the light hemisphere:
// A = integral of D G (1 - Fc) / (4 NdotV), B = integral of D G Fc / (4 NdotV), with GGX D (alpha =
// roughness^2), Schlick-GGX G (k = roughness^2 / 2) and Fc = (1 - VdotH)^5.
glm::dvec2 quadrature(double NdotV, double roughness) {
    const int steps = 700;
    const double alpha = roughness * roughness;
    const double a2 = alpha * alpha;
    const double k = alpha / 2.0;
    const glm::dvec3 v(std::sqrt(1.0 - NdotV * NdotV), 0.0, NdotV);
    auto g1 = [k](double x) { return x / (x * (1.0 - k) + k); };
    double A = 0.0;
    double B = 0.0;
    const double dTheta = kPi / 2.0 / steps;
    const double dPhi = 2.0 * kPi / steps;
    for (int i = 0; i < steps; ++i) {
        const double theta = (i + 0.5) * dTheta;
        for (int j = 0; j < steps; ++j) {
            const double phi = (j + 0.5) * dPhi;
            const glm::dvec3 l(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            const glm::dvec3 h = glm::normalize(l + v);
            const double NdotH = h.z;
            const double VdotH = glm::dot(v, h);
            const double d = a2 / (kPi * std::pow(NdotH * NdotH * (a2 - 1.0) + 1.0, 2.0));
            const double g = g1(NdotV) * g1(l.z);
            const double fc = std::pow(1.0 - VdotH, 5.0);
            const double w = d * g / (4.0 * NdotV) * std::sin(theta) * dTheta * dPhi;
            A += (1.0 - fc) * w;
            B += fc * w;
        }
    }
    return glm::dvec2(A, B);
}

float channel(const Image& image, int x, int y, int c) {
    return image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + c] / 255.0f;
}

TEST(BrdfTable, scale_and_bias_match_a_direct_quadrature) {
    struct Point {
        float NdotV;
        float roughness;
    };
    const Point points[] = {{0.9f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0.8f}, {0.7f, 0.3f}, {0.3f, 1.0f}, {0.95f, 0.7f}};
    for (const Point& p : points) {
        const glm::dvec2 expected = quadrature(p.NdotV, p.roughness);
        const glm::vec2 sampled = devicefiles::integrateBrdf(p.NdotV, p.roughness, 2048);
        EXPECT_NEAR(expected.x, sampled.x, 0.01) << "scale at NdotV " << p.NdotV << " roughness " << p.roughness;
        EXPECT_NEAR(expected.y, sampled.y, 0.01) << "bias at NdotV " << p.NdotV << " roughness " << p.roughness;
    }
}

TEST(BrdfTable, table_is_looked_up_at_ndotv_and_one_minus_roughness) {
    const int n = devicefiles::kBrdfTableSize;
    const Image table = devicefiles::makeBrdfTable(n, devicefiles::kBrdfSamples);
    ASSERT_EQ(n, table.width);
    ASSERT_EQ(n, table.height);
    // Texel (x, y) holds NdotV = (x + 0.5) / n and 1 - roughness = (y + 0.5) / n, y from the top row.
    for (const int x : {12, 64, 115}) {
        for (const int y : {20, 64, 100}) {
            const double NdotV = (x + 0.5) / n;
            const double roughness = 1.0 - (y + 0.5) / n;
            const glm::dvec2 expected = quadrature(NdotV, roughness);
            EXPECT_NEAR(expected.x, channel(table, x, y, 0), 0.02) << "texel " << x << "," << y;
            EXPECT_NEAR(expected.y, channel(table, x, y, 1), 0.02) << "texel " << x << "," << y;
        }
    }
    // Limits: a smooth surface seen head-on reflects all (scale 1, bias 0); nothing exceeds 1 in sum.
    EXPECT_NEAR(1.0f, channel(table, n - 1, n - 1, 0), 0.03f);
    EXPECT_NEAR(0.0f, channel(table, n - 1, n - 1, 1), 0.02f);
    for (int y = 0; y < n; y += 7) {
        for (int x = 0; x < n; x += 7) EXPECT_LE(channel(table, x, y, 0) + channel(table, x, y, 1), 1.0f + 2.0f / 255);
    }
}

glm::vec3 texel(const Image& cube, int face, int x, int y) {
    const int side = cube.width;
    return glm::vec3(channel(cube, x, face * side + y, 0), channel(cube, x, face * side + y, 1),
                     channel(cube, x, face * side + y, 2));
}

TEST(IrradianceCube, a_constant_environment_gives_that_constant_everywhere) {
    const glm::vec3 constant(0.25f, 0.5f, 0.75f);
    auto flat = [constant](const glm::vec3&) { return constant; };
    const Image irradiance = devicefiles::makeIrradianceCube(flat, 4, 64);
    const Image specular = devicefiles::makeSpecularCube(flat, 4, 0.5f, 64);
    ASSERT_EQ(4 * 6, irradiance.height);
    for (int face = 0; face < 6; ++face) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                for (const Image* cube : {&irradiance, &specular}) {
                    // Exactly the constant's 8-bit value.
                    const glm::vec3 got = texel(*cube, face, x, y) * 255.0f;
                    EXPECT_EQ(std::lround(constant.r * 255.0f), std::lround(got.r));
                    EXPECT_EQ(std::lround(constant.g * 255.0f), std::lround(got.g));
                    EXPECT_EQ(std::lround(constant.b * 255.0f), std::lround(got.b));
                }
            }
        }
    }
}

TEST(IrradianceCube, a_sky_of_cosine_brightness_gives_two_thirds_up_and_two_over_three_pi_sideways) {
    // Radiance max(0, y): the cosine-weighted mean is 2/3 for the up normal, 2/(3 pi) for a horizontal
    // one and 0 for the down normal. Face centres of a 2-texel cube are off-axis, so use a 1-texel cube.
    auto sky = [](const glm::vec3& d) { return glm::vec3(std::max(0.0f, glm::normalize(d).y)); };
    const Image cube = devicefiles::makeIrradianceCube(sky, 1, 4096);
    const float side = static_cast<float>(2.0 / (3.0 * kPi));
    const float expected[6] = {side, side, 2.0f / 3.0f, 0.0f, side, side};  // +X, -X, +Y, -Y, +Z, -Z
    for (int face = 0; face < 6; ++face)
        EXPECT_NEAR(expected[face], texel(cube, face, 0, 0).r, 0.01f) << "face " << face;
}

TEST(IrradianceCube, faces_look_where_gl_samples_them) {
    // Face centres along the axes, and the first texel of +X towards +y and +z (s = 0 is -z... for +X the
    // s axis runs towards -z, the t axis towards -y).
    EXPECT_NEAR(1.0f, devicefiles::cubeDirection(0, 0.5f, 0.5f).x, 1e-6f);
    EXPECT_NEAR(-1.0f, devicefiles::cubeDirection(1, 0.5f, 0.5f).x, 1e-6f);
    EXPECT_NEAR(1.0f, devicefiles::cubeDirection(2, 0.5f, 0.5f).y, 1e-6f);
    EXPECT_NEAR(-1.0f, devicefiles::cubeDirection(3, 0.5f, 0.5f).y, 1e-6f);
    EXPECT_NEAR(1.0f, devicefiles::cubeDirection(4, 0.5f, 0.5f).z, 1e-6f);
    EXPECT_NEAR(-1.0f, devicefiles::cubeDirection(5, 0.5f, 0.5f).z, 1e-6f);
    const glm::vec3 corner = devicefiles::cubeDirection(0, 0.0f, 0.0f);
    EXPECT_GT(corner.y, 0.5f);
    EXPECT_GT(corner.z, 0.5f);
    // The top face's first row looks towards -z; the bottom face's towards +z.
    EXPECT_LT(devicefiles::cubeDirection(2, 0.5f, 0.0f).z, -0.5f);
    EXPECT_GT(devicefiles::cubeDirection(3, 0.5f, 0.0f).z, 0.5f);
}

std::string deviceFile(const char* name) {
    return vexhost::deviceRoot() + "/system/cameradata/ibl/" + name;
}

TEST(IblFiles, the_device_holds_the_table_the_irradiance_cube_and_nine_specular_levels) {
    PxImage table(kPxFourccRGBA);
    ASSERT_EQ(kPxOk, PxImage_loadFromFile(&table, deviceFile("brdfLUT.png").c_str()));
    EXPECT_EQ(devicefiles::kBrdfTableSize, table.width);
    EXPECT_EQ(devicefiles::kBrdfTableSize, table.height);
    // The top row is the roughest: its scale head-on is well below the smooth bottom row's.
    const int n = table.width;
    EXPECT_LT(table.data[(n - 1) * 4], table.data[((n - 1) * n + n - 1) * 4]);

    PxImage irradiance(kPxFourccRGBA);
    ASSERT_EQ(kPxOk, PxImage_loadFromFile(&irradiance, deviceFile("ibl_irradiance.jpg").c_str()));
    EXPECT_EQ(devicefiles::kIrradianceSide, irradiance.width);
    EXPECT_EQ(6 * devicefiles::kIrradianceSide, irradiance.height);

    for (int level = 0; level < devicefiles::kSpecularLevels; ++level) {
        PxImage specular(kPxFourccRGBA);
        const std::string name = "ibl_specular_" + std::to_string(level) + ".jpg";
        ASSERT_EQ(kPxOk, PxImage_loadFromFile(&specular, deviceFile(name.c_str()).c_str())) << name;
        EXPECT_EQ(256 >> level, specular.width) << name;
        EXPECT_EQ(6 * (256 >> level), specular.height) << name;
    }
    // Level 0 is the environment itself: the sky is brighter above than the floor below.
    PxImage sharp(kPxFourccRGBA);
    ASSERT_EQ(kPxOk, PxImage_loadFromFile(&sharp, deviceFile("ibl_specular_0.jpg").c_str()));
    const int side = sharp.width;
    auto at = [&](int face, int x, int y) {
        const uint8_t* p = sharp.data + ((static_cast<size_t>(face) * side + y) * side + x) * 4;
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    };
    const glm::vec3 up = at(2, side / 2, side / 2);
    const glm::vec3 down = at(3, side / 2, side / 2);
    const glm::vec3 expectedUp = devicefiles::skyEnvironment(glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(expectedUp.r, up.r, 0.03f);
    EXPECT_NEAR(expectedUp.b, up.b, 0.03f);
    EXPECT_GT(up.r, down.r + 0.3f);
}

}  // namespace
