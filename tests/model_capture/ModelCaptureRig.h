// A live effect processor with a sticker package selected and a face record sent before every camera
// frame, with the outputs a user sees: preview frames, snap captures (JPEG) and recording frames. Also
// where a model point lands in an output of any size, and a PNG writer for looking at frames.
// Thread: the test's thread; the listener is filled on the processor's converter thread.
#pragma once
#include "support/RgbaPng.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "JpegBuilder.h"
#include "ProcessorRig.h"
#include "SampleFace3D.h"

namespace modelcapture {

/// The example's preview, for which the canonical face records are made; the camera has the same size.
constexpr int kWidth = static_cast<int>(devicefiles::kExamplePreviewWidth);
constexpr int kHeight = static_cast<int>(devicefiles::kExamplePreviewHeight);
/// The "faceinfo" type of setEffectParameter.
constexpr int kFaceRecordType = 1;

/// An RGBA picture, top row first, as screens and decoded captures give it.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    rig::Rgb at(glm::vec2 p) const {
        const int x = std::clamp(static_cast<int>(std::floor(p.x)), 0, width - 1);
        const int y = std::clamp(static_cast<int>(std::floor(p.y)), 0, height - 1);
        return rig::pixelAt(rgba, width, x, y);
    }
};

/// RGBA of a JPEG (empty when it does not decode).
inline Frame fromJpeg(const std::vector<uint8_t>& bytes) {
    Frame f;
    if (!jpeg::decode(bytes, &f.rgba, &f.width, &f.height)) return Frame();
    return f;
}

/// Writes f as a PNG into the working folder (the build folder), for looking at.
inline void saveForViewing(const Frame& f, const std::string& name) {
    EXPECT_TRUE(support::writeRgbaPng(f.rgba.data(), f.width, f.height, name)) << name;
}

/// Where model point p (the face's model units) lands in an output of width x height, y down: the
/// engine draws P x V x F with V shifting by the fixed face distance, and every output spans the same
/// normalised device coordinates.
inline glm::vec2 outputPixel(const glm::mat4& faceMatrix, glm::vec3 p, int width, int height) {
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -devicefiles::kFaceDistance));
    const glm::vec4 c = devicefiles::exampleProjection3D() * view * faceMatrix * glm::vec4(p, 1.0f);
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - ndc.y * 0.5f) * static_cast<float>(height)};
}

inline std::string describe(const rig::Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

/// Largest channel difference.
inline int difference(const rig::Rgb& a, const rig::Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

/// The camera colour the quadrant picture shows at output pixel p of an output of width x height.
inline rig::Rgb cameraAt(glm::vec2 p, int width, int height) {
    return rig::expected(rig::kQuadrants, rig::quadrantOf(static_cast<int>(std::floor(p.x)),
                                                          static_cast<int>(std::floor(p.y)), width, height));
}

/// True when p lies at least margin pixels away from the quadrant borders of an output.
inline bool clearOfQuadrantBorders(glm::vec2 p, int width, int height, float margin) {
    return std::abs(p.x - 0.5f * width) > margin && std::abs(p.y - 0.5f * height) > margin;
}

/// Camera frames pushed one at a time with the preview frames they bring, over a processor that a
/// derived class runs: it sends what goes with each frame, pushes the frame and names its preview.
class FrameSteps {
  public:
    virtual ~FrameSteps() {}

    /// Sends the frame's inputs, pushes one camera frame and returns the newest preview frame that
    /// arrives for it (empty on time-out).
    Frame step() {
        sendFrameInputs();
        pushFrame();
        Frame newest;
        vexhost::ScreenFrame f;
        for (int wait = 2000; screen().nextFrame(wait, &f); wait = 0) newest = {f.width, f.height, f.rgba};
        return newest;
    }
    /// Steps until a preview frame meets shown, then a few frames more (a model smooths its face matrix
    /// over frames, each keeping a tenth of the last; packages load); the last preview frame, or an
    /// empty one when shown never held.
    Frame settle(const std::function<bool(const Frame&)>& shown, int more = 6) {
        bool seen = false;
        for (int i = 0; i < 60 && !seen; ++i) {
            const Frame f = step();
            seen = !f.rgba.empty() && shown(f);
        }
        if (!seen) return Frame();
        Frame last;
        for (int i = 0; i < more; ++i) {
            const Frame f = step();
            if (!f.rgba.empty()) last = f;
        }
        return last;
    }
    /// The newest recording frame of the recording screen after a few more camera frames (empty when
    /// none arrived).
    Frame recordingFrame(vexhost::Screen& recording) {
        Frame newest;
        vexhost::ScreenFrame f;
        for (int i = 0; i < 40 && (i < 6 || newest.rgba.empty()); ++i) {
            step();
            while (recording.nextFrame(newest.rgba.empty() ? 300 : 0, &f)) newest = {f.width, f.height, f.rgba};
        }
        return newest;
    }

  protected:
    virtual void sendFrameInputs() {}
    virtual void pushFrame() = 0;
    virtual vexhost::Screen& screen() = 0;
};

/// The processor with the quadrant camera and the preview of the example's size, a package selected by
/// its specification "<package folder>,<sticker folder>,sticker", and the face record sent with every
/// camera frame.
class StickerRig : public FrameSteps {
  public:
    StickerRig(const std::string& specification, std::vector<uint8_t> faceRecord)
        : mRunning(kWidth, kHeight, kWidth, kHeight), mRecord(std::move(faceRecord)) {
        EXPECT_EQ(0, mRunning.processor->setEffect(specification.c_str(), nullptr, nullptr));
    }

    /// A snap capture taken while frames flow, decoded (empty when none arrived or it did not decode).
    Frame snapCapture() {
        const size_t before = mRunning.listener.results().size();
        mRunning.processor->startSnapCapture();
        for (int i = 0; i < 100 && mRunning.listener.results().size() <= before; ++i) step();
        if (!mRunning.listener.waitFor(before + 1, 5000)) return Frame();
        const rig::Result result = mRunning.listener.results()[before];
        EXPECT_EQ(VexImagingProcessor::CAPTURE_MODE_SNAP_CAPTURE, result.type);
        return fromJpeg(result.bytes);
    }

    VexEffectProcessor& processor() { return *mRunning.processor; }

  protected:
    void sendFrameInputs() override {
        mRunning.processor->setEffectParameter(kFaceRecordType, mRecord.data(), static_cast<unsigned>(mRecord.size()));
    }
    void pushFrame() override { mRunning.camera.push(); }
    vexhost::Screen& screen() override { return mRunning.preview; }

  private:
    rig::Running mRunning;
    std::vector<uint8_t> mRecord;
};

/// The quadrants the corners of a frame show: the camera picture upright, not mirrored or flipped.
inline std::vector<int> corners(const Frame& f) {
    return rig::cornerQuadrants(f.rgba, f.width, f.height);
}

}  // namespace modelcapture
