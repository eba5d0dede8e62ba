// What the effect tests share: a manager that draws one effect over a camera picture, camera pictures
// with known content, CPU sampling of pictures the way GL samples textures, reference formulas that
// flag the pixels where a value lies on a discontinuity, small PNG builders and a device-root override.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <cutils/properties.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include "GlTestSupport.h"
#include "PxImage.h"
#include "egl/EglProgramManager.h"
#include "filter/VexFilter.h"

namespace effecttest {

using glm::vec2;
using glm::vec3;
using glm::vec4;
using gltest::Picture;
using gltest::Rgba;
using gltest::writePng;

inline vec4 colourOf(Rgba c) {
    return vec4(c.r, c.g, c.b, c.a) / 255.0f;
}

inline uint8_t byteOf(float v) {
    return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline Rgba bytesOf(vec4 c) {
    return Rgba{byteOf(c.r), byteOf(c.g), byteOf(c.b), byteOf(c.a)};
}

/// Evaluates a formula at one pixel the way the shader does, and notes when the result depends on which
/// side of a threshold a value falls (GPU and CPU round differently there); such pixels are not compared.
class Reference {
  public:
    /// Within this distance of a threshold a comparison or floor is ambiguous (values are colours or
    /// multiples of them; the shader's colour maths may be 16-bit).
    static constexpr float kValueMargin = 0.01f;
    /// Within this fraction of a texel from a texel border nearest sampling is ambiguous.
    static constexpr float kTexelMargin = 0.02f;

    bool ambiguous() const { return mAmbiguous; }

    float floorOf(float x) {
        if (std::fabs(x - std::round(x)) < kValueMargin) mAmbiguous = true;
        return std::floor(x);
    }
    vec3 floorOf(vec3 v) { return vec3(floorOf(v.x), floorOf(v.y), floorOf(v.z)); }
    /// GLSL step: 0 when x < edge, else 1.
    float step(float edge, float x) {
        if (std::fabs(x - edge) < kValueMargin) mAmbiguous = true;
        return x < edge ? 0.0f : 1.0f;
    }
    bool less(float a, float b) {
        if (std::fabs(a - b) < kValueMargin) mAmbiguous = true;
        return a < b;
    }

    /// Nearest, clamp-to-edge sampling of a picture (row 0 is t = 0), as the camera texture is read.
    /// On a texel border it is ambiguous only when the texels on both sides differ.
    vec4 nearest(const Picture& p, vec2 uv) {
        const int x = texelIndex(uv.x, p.width);
        const int y = texelIndex(uv.y, p.height);
        const vec4 c = colourOf(p.at(x, y));
        for (int i = 0; i < 2; ++i) {
            const float size = static_cast<float>(i == 0 ? p.width : p.height);
            const float t = uv[i] * size;
            const float fraction = t - std::floor(t);
            if (fraction > kTexelMargin && fraction < 1.0f - kTexelMargin) continue;
            const float other = fraction <= kTexelMargin ? t - 1.0f : t + 1.0f;
            const int ox = i == 0 ? texelIndex(other / size, p.width) : x;
            const int oy = i == 1 ? texelIndex(other / size, p.height) : y;
            const vec4 d = glm::abs(colourOf(p.at(ox, oy)) - c);
            if (glm::max(glm::max(d.r, d.g), glm::max(d.b, d.a)) > 1.5f / 255.0f) mAmbiguous = true;
        }
        return c;
    }

  private:
    static int texelIndex(float u, int size) {
        return glm::clamp(static_cast<int>(std::floor(u * static_cast<float>(size))), 0, size - 1);
    }

    bool mAmbiguous = false;
};

/// Bilinear, clamp-to-edge sampling of an RGBA image (row 0 is t = 0), as GL_LINEAR reads a 2D texture.
inline vec4 linear(const Picture& p, vec2 uv) {
    const float x = glm::clamp(uv.x * p.width - 0.5f, 0.0f, p.width - 1.0f);
    const float y = glm::clamp(uv.y * p.height - 0.5f, 0.0f, p.height - 1.0f);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const int x1 = std::min(x0 + 1, p.width - 1);
    const int y1 = std::min(y0 + 1, p.height - 1);
    const float fx = x - x0;
    const float fy = y - y0;
    const vec4 top = glm::mix(colourOf(p.at(x0, y0)), colourOf(p.at(x1, y0)), fx);
    const vec4 bottom = glm::mix(colourOf(p.at(x0, y1)), colourOf(p.at(x1, y1)), fx);
    return glm::mix(top, bottom, fy);
}

// The luma and chroma weights and the back-conversion of the effects.
inline float lumaOf(vec3 c) {
    return glm::dot(c, vec3(0.299f, 0.587f, 0.114f));
}
inline float chromaUOf(vec3 c) {
    return glm::dot(c, vec3(-0.147f, -0.28886f, 0.436f));
}
inline float chromaVOf(vec3 c) {
    return glm::dot(c, vec3(0.615f, -0.515f, -0.1f));
}
inline vec3 rgbOf(float y, float u, float v) {
    return vec3(y + 1.14f * v, glm::dot(vec3(y, u, v), vec3(1.0f, -0.39f, -0.58f)), y + 2.0f * u);
}

/// The expected colour of the pixel at texture coordinate uv.
using Formula = std::function<vec4(Reference&, vec2 uv)>;

/// Compares every pixel of out (drawn with the camera's size, row 0 = t = 0) with the formula at the pixel
/// centre, within tolerance levels per channel; pixels the formula marks ambiguous are skipped, but at
/// least minChecked of all pixels must be compared.
inline ::testing::AssertionResult matchesFormula(const Picture& out, const Formula& formula, int tolerance,
                                                 float minChecked = 0.8f) {
    int checked = 0;
    int failures = 0;
    std::string report;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            Reference reference;
            const vec2 uv((x + 0.5f) / out.width, (y + 0.5f) / out.height);
            const Rgba expected = bytesOf(formula(reference, uv));
            if (reference.ambiguous()) continue;
            ++checked;
            const Rgba got = out.at(x, y);
            const bool close = std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
                               std::abs(got.b - expected.b) <= tolerance && std::abs(got.a - expected.a) <= tolerance;
            if (!close && ++failures <= 5) {
                report += " (" + std::to_string(x) + "," + std::to_string(y) + "): got " +
                          ::testing::PrintToString(got) + " expected " + ::testing::PrintToString(expected) + ";";
            }
        }
    }
    const int total = out.width * out.height;
    if (total == 0) return ::testing::AssertionFailure() << "nothing was drawn";
    if (checked < minChecked * total) {
        return ::testing::AssertionFailure() << "only " << checked << " of " << total << " pixels are unambiguous";
    }
    if (failures > 0)
        return ::testing::AssertionFailure() << failures << " of " << checked << " pixels differ:" << report;
    return ::testing::AssertionSuccess();
}

// ---- Camera pictures -----------------------------------------------------------------------------

inline Picture solid(int width, int height, Rgba c) {
    return Picture{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, c)};
}

/// A 160 x 120 scene: a smooth colour gradient, a yellow disc with a hard rim, a dark box and a
/// translucent grey box (alpha 160).
inline Picture scene() {
    Picture p = solid(160, 120, Rgba{0, 0, 0, 255});
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            Rgba c{static_cast<uint8_t>(x * 255 / 159), static_cast<uint8_t>(y * 255 / 119),
                   static_cast<uint8_t>(230 - (x + y) * 200 / 278), 255};
            const int dx = x - 50;
            const int dy = y - 60;
            if (dx * dx + dy * dy <= 25 * 25) c = Rgba{230, 200, 40, 255};
            if (x >= 100 && x < 140 && y >= 20 && y < 50) c = Rgba{20, 24, 28, 255};
            if (x >= 100 && x < 140 && y >= 70 && y < 100) c = Rgba{128, 128, 128, 160};
            p.pixels[static_cast<size_t>(y) * p.width + x] = c;
        }
    }
    return p;
}

/// width x height cells of 2 x 2 texels offset by one (texels 2k-1 and 2k share a colour), each cell its
/// own colour: every block corner of a mosaic whose blocks are an even number of texels lies inside a cell.
inline Picture pairedCells(int width, int height) {
    Picture p = solid(width, height, Rgba{0, 0, 0, 255});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int cx = (x + 1) / 2;
            const int cy = (y + 1) / 2;
            p.pixels[static_cast<size_t>(y) * width + x] =
                Rgba{static_cast<uint8_t>(cx * 3 % 256), static_cast<uint8_t>(cy * 5 % 256),
                     static_cast<uint8_t>((cx * 7 + cy * 11) % 256), 255};
        }
    }
    return p;
}

// ---- Files ---------------------------------------------------------------------------------------

/// A PNG decoded as the effects decode their textures.
inline Picture readPicture(const std::string& path) {
    PxImage record(kPxFourccRGBA);
    if (PxImage_loadFromFile(&record, path.c_str()) != kPxOk || record.data == nullptr) return Picture{};
    return gltest::pictureOf(record);
}

/// A new empty folder for one test.
inline std::string newFolder(const std::string& name) {
    const std::string path = ::testing::TempDir() + "effects_" + name + "_" + std::to_string(::getpid());
    std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
    EXPECT_EQ(0, std::system(command.c_str()));
    return path;
}

/// Makes folder stand for the device's "/" while it lives.
class DeviceRootOverride {
  public:
    explicit DeviceRootOverride(const std::string& folder) {
        property_get("vexlo.device.root", mSaved, "");
        property_set("vexlo.device.root", folder.c_str());
    }
    ~DeviceRootOverride() { property_set("vexlo.device.root", mSaved); }

  private:
    char mSaved[PROPERTY_VALUE_MAX];
};

/// Where the tests put pictures to look at: the folder named by VEX_EFFECTS_SAVE, or none.
inline const char* saveFolder() {
    return std::getenv("VEX_EFFECTS_SAVE");
}

/// Writes a drawn picture (row 0 = bottom) as the PNG name in the save folder, top row first, as a
/// screen shows it; nothing without a save folder.
inline void saveForViewing(const Picture& p, const std::string& name) {
    if (saveFolder() == nullptr) return;
    EXPECT_TRUE(gltest::saveForViewing(p, std::string(saveFolder()) + "/" + name));
}

// ---- Drawing -------------------------------------------------------------------------------------

/// A current context and a program manager that draws one effect over a camera picture into frame
/// buffers of the camera's size, with the camera upright (texel (x, y) lands on pixel (x, y)).
class EffectDraw : public gltest::GlTest {
  protected:
    void TearDown() override {
        unload();
        gltest::GlTest::TearDown();
    }

    /// Makes the filter of id (owned by the fixture until the next load or the end of the test), sets the
    /// camera texture and geometry and loads the filter in the given camera mode. Null when id makes none.
    VexFilter* load(int id, const Picture& camera, int cameraMode = EglProgramManager::CAMERA_MODE_SINGLE) {
        unload();
        mOwned.reset(VexFilter::create(id, nullptr));
        if (mOwned == nullptr) {
            ADD_FAILURE() << "no filter for " << id;
            return nullptr;
        }
        mCameraPicture = camera;
        mCamera = makeCamera(camera);
        mManager = EglProgramManager::create(0);
        mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
        EXPECT_EQ(0, mManager->setCameraGeometry(camera.width, camera.height, 0, 0));
        EXPECT_EQ(0, mManager->setPreviewGeometry(camera.width, camera.height, EglProgramManager::DRAW_TYPE_PREVIEW));
        mManager->setFilter(mOwned.get());
        EXPECT_EQ(0, mManager->initialize(cameraMode, false));
        return mOwned.get();
    }

    /// One frame through the manager.
    Picture draw() {
        int result = -100;
        Picture out = drawFrame(*mManager, &result);
        EXPECT_EQ(0, result);
        return out;
    }

    /// The float uniform of the manager's primary program as GL holds it; NaN when the program lacks it.
    float uniformValue(const char* name) {
        const GLuint program = mManager->getProgramID();
        const GLint location = glGetUniformLocation(program, name);
        if (location < 0) return NAN;
        GLfloat value = NAN;
        glGetUniformfv(program, location, &value);
        return value;
    }

    /// The integer (sampler) uniform; -1 when the program lacks it.
    int uniformInt(const char* name) {
        const GLuint program = mManager->getProgramID();
        const GLint location = glGetUniformLocation(program, name);
        if (location < 0) return -1;
        GLint value = -1;
        glGetUniformiv(program, location, &value);
        return value;
    }

    /// Takes the filter out of the manager (its releaseGL), drops the manager, then deletes the filter.
    void unload() {
        if (mManager != nullptr) mManager->setFilter(nullptr);
        mManager = nullptr;
        mOwned.reset();
        mCamera = nullptr;  // freed with the others at the end of the test
    }

    Picture mCameraPicture;
    Camera* mCamera = nullptr;
    android::sp<EglProgramManager> mManager;
    std::unique_ptr<VexFilter> mOwned;
};

}  // namespace effecttest
