// What the GL tests share: a current ES 3 context on a pixel buffer, camera textures made from
// pixels, frame-buffer targets read back as RGBA, a filter whose steps fail on demand, and a
// listener that waits for captures.
#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include "support/RgbaPng.h"

#include "PxImage.h"
#include "egl/EglEnvironment.h"
#include "egl/EglImage.h"
#include "egl/EglProgramManager.h"
#include "egl/EglSurface.h"
#include "filter/VexFilter.h"
#include <veximaging/OnFrameListener.h>

namespace gltest {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

/// Pixels of width x height, row 0 first (row 0 is t = 0 of a texture, the bottom row of a frame buffer).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    Rgba at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Picture pictureOf(const PxImage& image) {
    Picture p;
    p.width = image.width;
    p.height = image.height;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    std::copy(image.data, image.data + p.pixels.size() * 4, reinterpret_cast<uint8_t*>(p.pixels.data()));
    return p;
}

/// A new owned RGBA record holding the picture.
inline PxImage* recordOf(const Picture& p) {
    PxImage* image = PxImage_createNew(p.width, p.height, kPxFourccRGBA);
    std::copy(reinterpret_cast<const uint8_t*>(p.pixels.data()),
              reinterpret_cast<const uint8_t*>(p.pixels.data()) + p.pixels.size() * 4, image->data);
    return image;
}

/// The 2x2 camera of the geometry tests: red at texel (0,0), green (1,0), blue (0,1), white (1,1).
inline Picture quadrantCamera() {
    return Picture{2, 2, {kRed, kGreen, kBlue, kWhite}};
}

/// Writes the picture as an RGBA PNG, its row 0 as the file's first row; true on success.
inline bool writePng(const Picture& p, const std::string& path) {
    return support::writeRgbaPng(reinterpret_cast<const uint8_t*>(p.pixels.data()), p.width, p.height, path);
}

/// Writes the frame-buffer picture (row 0 = bottom) as a PNG seen the way a screen shows it (top row
/// first); true on success.
inline bool saveForViewing(const Picture& p, const std::string& path) {
    Picture flipped = p;
    for (int y = 0; y < p.height; ++y) {
        std::copy(p.pixels.begin() + static_cast<long>(y) * p.width,
                  p.pixels.begin() + static_cast<long>(y + 1) * p.width,
                  flipped.pixels.begin() + static_cast<long>(p.height - 1 - y) * p.width);
    }
    return writePng(flipped, path);
}

/// A current context on a 1x1 pixel buffer for the life of the test.
class GlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mEnv = EglEnvironment::create();
        ASSERT_EQ(0, mEnv->initialize());
        mSurface = EglSurface::create(mEnv);
        ASSERT_EQ(0, mSurface->initialize());
        ASSERT_EQ(0, mSurface->bindSurface());
    }
    void TearDown() override {
        for (auto& camera : mCameras) camera->release();
        mCameras.clear();
        if (mSurface != nullptr) {
            mSurface->unbindSurface();
            mSurface->release();
        }
        if (mEnv != nullptr) mEnv->release();
    }

    void* display() { return mEnv->getEGLDisplay(); }

    /// A camera-like external texture holding the picture, bound on unit 0: a 2D texture shared as an
    /// EGL image, as a camera frame reaches the engine. Free it with releaseCamera.
    struct Camera {
        GLuint texture2D = 0;
        GLuint external = 0;
        EGLImageKHR image = EGL_NO_IMAGE_KHR;
        void release() {
            glDeleteTextures(1, &external);
            glDeleteTextures(1, &texture2D);
            eglDestroyImageKHR(eglGetCurrentDisplay(), image);
            external = texture2D = 0;
        }
    };
    Camera* makeCamera(const Picture& p, int filter = GL_NEAREST) {
        auto camera = std::make_unique<Camera>();
        glGenTextures(1, &camera->texture2D);
        glBindTexture(GL_TEXTURE_2D, camera->texture2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        camera->image =
            eglCreateImageKHR(eglGetCurrentDisplay(), eglGetCurrentContext(), EGL_GL_TEXTURE_2D_KHR,
                              reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(camera->texture2D)), nullptr);
        EXPECT_NE(EGL_NO_IMAGE_KHR, camera->image);
        glGenTextures(1, &camera->external);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_EXTERNAL_OES, camera->external);
        glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_EXTERNAL_OES, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glEGLImageTargetTexture2DOES(GL_TEXTURE_EXTERNAL_OES, static_cast<GLeglImageOES>(camera->image));
        mCameras.push_back(std::move(camera));
        return mCameras.back().get();
    }

    /// A texture-with-frame-buffer target of the given size.
    static android::sp<EglImage> makeTarget(int width, int height) {
        android::sp<EglImage> target = EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER, width, height, kPxFourccRGBA,
                                                        GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        EXPECT_EQ(0, target->initialize());
        return target;
    }

    /// The target's pixels, row 0 = bottom row.
    static Picture readBack(const android::sp<EglImage>& target) {
        PxImage* image = target->getImageData();
        EXPECT_NE(nullptr, image);
        if (image == nullptr) return Picture{};
        Picture p = pictureOf(*image);
        PxImage_destroy(image);
        return p;
    }

    /// One draw of the manager into a scratch target of its preview size, as the render thread's next
    /// pass: it frees the GL objects queued for release first.
    static void flushRelease(EglProgramManager& manager) {
        android::sp<EglImage> scratch = makeTarget(manager.getPreviewWidth(), manager.getPreviewHeight());
        scratch->bindFrameBuffer();
        manager.onDrawFrame();
        scratch->unbindFrameBuffer();
        scratch->release();
    }

    /// Draws one frame of the manager into a new target of its preview size and reads it back.
    static Picture drawFrame(EglProgramManager& manager, int* result = nullptr) {
        android::sp<EglImage> target = makeTarget(manager.getPreviewWidth(), manager.getPreviewHeight());
        target->bindFrameBuffer();
        const int code = manager.onDrawFrame();
        if (result != nullptr) *result = code;
        Picture p = readBack(target);
        target->unbindFrameBuffer();
        target->release();
        return p;
    }

    android::sp<EglEnvironment> mEnv;
    android::sp<EglSurface> mSurface;
    std::vector<std::unique_ptr<Camera>> mCameras;
};

/// A filter through the primary program whose load and draw results are set by the test; its
/// snippet inverts the colours so that a drawn filter is told from the plain camera.
class TestFilter : public VexFilter {
  public:
    static constexpr const char* kInvertSnippet =
        "vec4 doEffect() { vec4 c = texture2D(texSampler, v_texcoord); return vec4(1.0 - c.rgb, 1.0); }";

    int getFilterType() const override { return 9999; }
    int loadPartialShader(EglProgramManager& manager) override {
        ++loads;
        manager.setUsePrimaryProgram(usePrimary);
        if (loadResult != 0) return loadResult;
        const GLuint shader = manager.loadFragmentShader(kInvertSnippet, false);
        if (shader == 0) return -1;
        return manager.bindFragmentShader(shader);
    }
    int onDrawFrame(EglProgramManager&) override {
        ++draws;
        return drawResult;
    }
    int releaseGL(EglProgramManager&) override {
        ++releases;
        return 0;
    }

    bool usePrimary = true;
    int loadResult = 0;
    int drawResult = 0;
    int loads = 0;
    int draws = 0;
    int releases = 0;
};

/// Collects delivered captures; waits for them with a time-out.
class CaptureListener : public OnFrameListener {
  public:
    void onFrameProcessed(const PxImage& image, long long timestamp) override {
        std::lock_guard<std::mutex> lock(mLock);
        mFrames.push_back(pictureOf(image));
        mTimestamps.push_back(timestamp);
        mChanged.notify_all();
    }
    int requiredFormat() const override { return static_cast<int>(kPxFourccRGBA); }
    void onProcessingError(int code, const char*) override {
        std::lock_guard<std::mutex> lock(mLock);
        mErrors.push_back(code);
        mChanged.notify_all();
    }

    /// Waits until count frames arrived (or 10 s); true when they did.
    bool waitForFrames(size_t count) {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mFrames.size() >= count; });
    }
    std::vector<Picture> frames() {
        std::lock_guard<std::mutex> lock(mLock);
        return mFrames;
    }
    std::vector<long long> timestamps() {
        std::lock_guard<std::mutex> lock(mLock);
        return mTimestamps;
    }

  private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Picture> mFrames;
    std::vector<long long> mTimestamps;
    std::vector<int> mErrors;
};

}  // namespace gltest
