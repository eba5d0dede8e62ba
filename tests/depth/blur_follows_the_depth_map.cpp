// The depth blur drawn for real: the contrast lift and blur mix follow the sampled depth map, the
// picture stays sharp and unchanged without a map or with an all-zero one, maps sent from another thread
// while frames are drawn, and the GL objects handed back by releaseGL.
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DepthBlobs.h"
#include "EffectTestSupport.h"
#include "filter/depth/Outfocus.h"

namespace {

using effecttest::linear;
using effecttest::matchesFormula;
using effecttest::Picture;
using effecttest::Reference;
using effecttest::Rgba;
using effecttest::vec2;
using effecttest::vec3;
using effecttest::vec4;

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Columns alternating black and white: its blur is mid grey, far from either.
Picture stripes() {
    Picture p = effecttest::solid(kWidth, kHeight, Rgba{0, 0, 0, 255});
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; x += 2) p.pixels[static_cast<size_t>(y) * kWidth + x] = Rgba{255, 255, 255, 255};
    }
    return p;
}

// The depth map as the shader samples it: one grey picture.
Picture depthPicture(int width, int height, const std::vector<uint8_t>& map) {
    Picture p = effecttest::solid(width, height, Rgba{0, 0, 0, 255});
    for (size_t i = 0; i < map.size(); ++i) p.pixels[i] = Rgba{map[i], map[i], map[i], 255};
    return p;
}

class DepthDraw : public gltest::GlTest {
  protected:
    void TearDown() override {
        if (mManager != nullptr) mManager->setFilter(nullptr);
        mManager = nullptr;
        mFilter.reset();
        gltest::GlTest::TearDown();
    }

    Outfocus& load(const Picture& camera) {
        mFilter = std::make_unique<Outfocus>();
        mCamera = camera;
        makeCamera(camera);
        mManager = EglProgramManager::create(0);
        mManager->setCameraGeometryType(EglProgramManager::GEOMETRY_TYPE_NORMAL, 0);
        EXPECT_EQ(0, mManager->setCameraGeometry(camera.width, camera.height, 0, 0));
        EXPECT_EQ(0, mManager->setPreviewGeometry(camera.width, camera.height, EglProgramManager::DRAW_TYPE_PREVIEW));
        mManager->setFilter(mFilter.get());
        EXPECT_EQ(0, mManager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
        return *mFilter;
    }

    Picture draw() {
        int result = -100;
        Picture out = drawFrame(*mManager, &result);
        EXPECT_EQ(0, result);
        return out;
    }

    void send(const std::vector<unsigned char>& data) {
        mFilter->setOption("depth", data.data(), static_cast<int>(data.size()), 0);
    }

    Picture mCamera;
    android::sp<EglProgramManager> mManager;
    std::unique_ptr<Outfocus> mFilter;
};

// Mean distance of a region's red values from mid grey, in levels.
float distanceFromGrey(const Picture& p, int x0, int x1) {
    float total = 0.0f;
    int count = 0;
    for (int y = 2; y < p.height - 2; ++y) {
        for (int x = x0; x < x1; ++x, ++count) total += std::fabs(static_cast<float>(p.at(x, y).r) - 127.5f);
    }
    return total / static_cast<float>(count);
}

TEST_F(DepthDraw, ContrastLiftFollowsTheSampledDepth) {
    const Rgba colour{200, 100, 40, 255};
    load(effecttest::solid(kWidth, kHeight, colour));
    struct Case {
        const char* parameter;
        float intensity;
    };
    const std::vector<uint8_t> map = {0, 85, 170, 255, 255, 170, 85, 0};
    const Picture depth = depthPicture(4, 2, map);
    send(depthtest::blob(4, 2, map));
    for (const Case& c : {Case{"intensity=100", 1.0f}, Case{"intensity=40", 0.4f}}) {
        mFilter->setOption("parameter", c.parameter);
        const Picture out = draw();
        // A solid picture blurs to itself, so only the contrast term shows: k x depth lifts it.
        const float k = std::min((c.intensity + 1.0f) * (c.intensity + 1.0f) - 1.0f, 1.0f);
        EXPECT_TRUE(matchesFormula(
            out,
            [&](Reference&, vec2 uv) {
                const float d = linear(depth, uv).r * k;
                const vec3 rgb = (vec3(effecttest::colourOf(colour)) - 0.5f) * (1.0f + d * 0.15f * c.intensity) + 0.5f;
                return vec4(rgb, 1.0f);
            },
            2))
            << c.parameter;
    }
}

TEST_F(DepthDraw, BlurOnlyWhereTheMapIsDeep) {
    load(stripes());
    mFilter->setOption("parameter", "intensity=100");
    // Left half 0, right half 255: sampled between texel centres 3 and 4, the map is exactly 0 left of
    // u = 3.5 / 8 and exactly 1 right of u = 4.5 / 8.
    send(depthtest::blob(8, 1, {0, 0, 0, 0, 255, 255, 255, 255}));
    const Picture out = draw();
    const int sharpEnd = kWidth * 3 / 8;
    const int deepStart = kWidth * 5 / 8;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < sharpEnd; ++x) ASSERT_EQ(mCamera.at(x, y), out.at(x, y)) << x << "," << y;
    }
    EXPECT_GT(distanceFromGrey(mCamera, deepStart, kWidth), 120.0f);
    EXPECT_LT(distanceFromGrey(out, deepStart, kWidth), 40.0f) << "the deep half is blurred toward grey";
}

TEST_F(DepthDraw, NoMapOrAnAllZeroMapLeavesThePictureUnchanged) {
    load(stripes());
    mFilter->setOption("parameter", "intensity=100");
    const auto unchanged = [&](const Picture& out) {
        for (size_t i = 0; i < out.pixels.size(); ++i) {
            if (!(out.pixels[i] == mCamera.pixels[i])) return false;
        }
        return true;
    };
    EXPECT_TRUE(unchanged(draw())) << "before the first map";
    send(depthtest::filled(4, 4, 255));
    EXPECT_FALSE(unchanged(draw())) << "a deep map blurs";
    send(depthtest::filled(4, 4, 0));
    EXPECT_TRUE(unchanged(draw())) << "after an all-zero map";
    std::vector<unsigned char> truncated = depthtest::filled(4, 4, 255);
    truncated.resize(10);
    send(truncated);
    EXPECT_TRUE(unchanged(draw())) << "a truncated blob is not a map";
}

TEST_F(DepthDraw, ReleaseHandsBackTheDepthTextureAndAReloadUploadsTheMapAgain) {
    Outfocus& filter = load(stripes());
    send(depthtest::filled(4, 4, 255));
    const Picture blurred = draw();
    const unsigned texture = filter.depthTexture();
    ASSERT_NE(0u, texture);
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(0, filter.releaseGL(*mManager));
    EXPECT_EQ(0u, filter.depthTexture());
    EXPECT_EQ(0, filter.onDrawFrame(*mManager));  // nothing to draw with
    EXPECT_TRUE(glIsTexture(texture)) << "releaseGL hands over; the manager deletes at its next draw";
    draw();
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(0, filter.releaseGL(*mManager));  // twice is harmless

    ASSERT_EQ(0, filter.loadPartialShader(*mManager));
    EXPECT_EQ(blurred.pixels, draw().pixels) << "the held map is uploaded again after a reload";
}

// Run under the thread sanitizer this shows that blobs and options sent while frames are drawn are
// shared safely.
TEST_F(DepthDraw, MapsFromAnotherThreadDuringDraws) {
    load(stripes());
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int i = 0; i < 200; ++i) {
            const int side = 2 + i % 3;
            send(depthtest::filled(side, side, static_cast<uint8_t>(i % 2 == 0 ? 0 : 200)));
            mFilter->setOption("parameter", i % 2 == 0 ? "intensity=30" : "intensity=90");
        }
        done = true;
    });
    int frames = 0;
    while (!done || frames < 3) {
        draw();
        ++frames;
    }
    sender.join();
    EXPECT_GE(frames, 3);
}

}  // namespace
