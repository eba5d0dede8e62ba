// Filter 451: a background blur driven by a depth map. The caller sends an 8-bit map with each camera
// frame (byte option "depth": width and height as big-endian 16-bit values, then width x height bytes,
// 0 sharp to 255 fully blurred, row 0 at t = 0); the last ten maps are averaged per pixel and the camera
// blur is mixed in by the average. Option "parameter": "intensity" in percent (62.5 at construction).
// Thread: construction, options and releaseGL on callers' threads; loadPartialShader and onDrawFrame on
// the render thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"

class BlurHelper;
class EglImage;
class EglProgram;

class Outfocus : public VexFilter {
  public:
    static constexpr int kFilterType = 451;
    /// Maps averaged per pixel.
    static constexpr int kHistorySlots = 10;
    /// Bytes before the depth bytes in a blob: width and height.
    static constexpr int kHeaderBytes = 4;

    Outfocus();
    ~Outfocus() override;

    int getFilterType() const override { return kFilterType; }
    /// Builds the program and the blur passes, replacing older ones. 0; -5 the program cannot be made;
    /// -1 the shader does not compile; the link result otherwise.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Blurs the camera picture and mixes it in by the depth map; uploads a new average first. While no
    /// map is held, or the last was all zero, the picture is drawn sharp. Nothing without a program. 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the program, the blur passes and the depth image to the manager. 0.
    int releaseGL(EglProgramManager& manager) override;
    /// "parameter": "intensity" N sets the intensity to N / 100 (N = -1 or missing keeps it); 1. Other
    /// keys: 0.
    int setOption(const char* key, const char* value) override;
    /// "depth": takes one map (see the class comment); a null blob, a size below 4 or one shorter than
    /// 4 + width x height bytes is ignored. Always 0.
    int setOption(const char* key, const unsigned char* data, int size, int extra) override;
    using VexFilter::setOption;

    /// The intensity (0.625 at construction).
    float intensity() const { return mIntensity.load(std::memory_order_relaxed); }
    /// A copy of the averaged map and its size; empty before the first map and after an all-zero one.
    std::vector<uint8_t> averageMap(int* width, int* height) const;
    /// The uploaded depth map's texture; 0 before the first upload and after releaseGL. Render thread.
    unsigned depthTexture() const;

  private:
    mutable std::mutex mLock;  // guards every member from here to mHeight
    android::sp<EglImage> mDepthImage;
    std::vector<uint8_t> mAverage;
    std::vector<uint8_t> mHistory;
    bool mUpdated = false;
    bool mEmpty = false;
    int mHistoryIndex = 0;
    int mWidth = 0;
    int mHeight = 0;

    android::sp<EglProgram> mProgram;  // render thread only
    android::sp<BlurHelper> mBlur;
    std::atomic<float> mIntensity{0.625f};
};
