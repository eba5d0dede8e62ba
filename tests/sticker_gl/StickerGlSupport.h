// What the sticker GL tests share: a current context with a program manager and a draw context set up
// for a live preview of a given size (2D projection in preview pixels, y down), a frame-buffer target of
// that size, and a package folder on disk that holds frame images.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "egl/GlTestSupport.h"
#include "platform/asset/AssetHelper.h"
#include "platform/math/GLMath.h"
#include "sticker/draw/ComponentDrawInfo.h"
#include "sticker/package/StickerInfo.h"

namespace stickergl {

using gltest::Picture;
using gltest::Rgba;

/// A package registered without an asset manager: files live in "<root>/assets/<path>".
class FramePackage {
  public:
    FramePackage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-stickergl-XXXXXX").string();
        mRoot = mkdtemp(pattern.data()) ? pattern : std::string();
        AssetHelper::getInstance()->putAssetManager(mRoot.c_str(), nullptr);
    }
    ~FramePackage() {
        std::error_code ec;
        if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ec);
    }
    const char* name() const { return mRoot.c_str(); }
    /// Writes the picture (row 0 = the file's first row) as "<folder>/frame_<n>.png".
    void writeFrame(const std::string& folder, int n, const Picture& picture) const {
        const std::filesystem::path dir = std::filesystem::path(mRoot) / "assets" / folder;
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(gltest::writePng(picture, (dir / ("frame_" + std::to_string(n) + ".png")).string()));
    }

  private:
    std::string mRoot;
};

inline Picture solid(int width, int height, Rgba c) {
    return Picture{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, c)};
}

/// A frame of four quadrants, first row first: red | green over blue | white.
inline Picture quadrants(int width, int height) {
    Picture p = solid(width, height, gltest::kRed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool lower = y >= height / 2;
            p.pixels[static_cast<size_t>(y) * width + x] =
                lower ? (right ? gltest::kWhite : gltest::kBlue) : (right ? gltest::kGreen : gltest::kRed);
        }
    }
    return p;
}

/// A component record of a flat image sequence.
inline StickerInfo::Component record(StickerInfo::Category category, int index, float width, float height,
                                     int totalFrames = 1, float frameStep = 1.0f, int introFrames = 0,
                                     int startDelay = 0) {
    StickerInfo::Component r;
    r.category = category;
    r.index = index;
    r.size[0] = width;
    r.size[1] = height;
    r.total_frames = totalFrames;
    r.frame_step = frameStep;
    r.intro_frames = introFrames;
    r.start_delay = startDelay;
    return r;
}

constexpr Rgba kClear{0, 0, 0, 0};

/// A live preview of width x height: the manager, the draw context with its program cache and the 2D
/// projection of a live preview (x right, y down, in pixels), and a target of that size.
class StickerDraw : public gltest::GlTest {
  protected:
    void prepare(int width, int height) {
        mWidth = width;
        mHeight = height;
        mManager = EglProgramManager::create(0);
        ASSERT_EQ(0, mManager->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW));
        ASSERT_EQ(0, mManager->setCameraGeometry(width, height, 0, 0));
        ASSERT_EQ(0, mManager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
        mInfo.initialize();
        GLMath::orthoM(mInfo.mProjection2D, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f,
                       -static_cast<float>(width), static_cast<float>(width));
        mTarget = makeTarget(width, height);
    }
    void TearDown() override {
        if (mManager != nullptr) {
            mInfo.release(*mManager);
            flush();
            mManager->release();
        }
        mManager = nullptr;
        if (mTarget != nullptr) mTarget->release();
        mTarget = nullptr;
        gltest::GlTest::TearDown();
    }

    /// Binds the target and clears it to transparent black.
    void begin() {
        mTarget->bindFrameBuffer();
        glViewport(0, 0, mWidth, mHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    /// The target's pixels (row 0 = bottom) with the frame buffer unbound.
    Picture end() {
        Picture p = readBack(mTarget);
        mTarget->unbindFrameBuffer();
        return p;
    }
    /// One draw of the manager (without a filter): it frees the GL objects queued for release first.
    void flush() { flushRelease(*mManager); }

    /// The pixel of the picture that shows preview point (x, y) (y down from the top).
    static Rgba atPreview(const Picture& p, float x, float y) {
        return p.at(static_cast<int>(std::floor(x)), p.height - 1 - static_cast<int>(std::floor(y)));
    }

    int mWidth = 0;
    int mHeight = 0;
    android::sp<EglProgramManager> mManager;
    ComponentDrawInfo mInfo;
    android::sp<EglImage> mTarget;
};

}  // namespace stickergl
