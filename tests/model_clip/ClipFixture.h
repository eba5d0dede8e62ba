// What the face clipping tests share: a live preview with a program manager, the canonical face's face
// matrix and projection (the sample records' own), the canonical landmark outline in preview pixels, a
// reader that samples the mask the way the model programs do (red channel by window position), and
// polygon measures to compare a mask with the outline.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "CanonicalFace.h"
#include "SampleFace3D.h"
#include "StickerGlSupport.h"
#include "egl/ProgramBuilder.h"
#include "model/clip/ClipHelper.h"

namespace modelclip {

using gltest::Picture;

/// The example's preview, where the canonical records place the face.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

/// The canonical face's face matrix and 3D projection, as its "faceinfo" record carries them.
struct CanonicalRecord {
    float faceMatrix[16];
    float projection[16];
    CanonicalRecord() {
        const glm::mat4 f = devicefiles::exampleFaceMatrix(devicefiles::examplePlacement(), 0.0f);
        const glm::mat4 p = devicefiles::exampleProjection3D();
        std::copy(glm::value_ptr(f), glm::value_ptr(f) + 16, faceMatrix);
        std::copy(glm::value_ptr(p), glm::value_ptr(p) + 16, projection);
    }
};

/// Landmark i of the canonical face in the example's preview pixels (y down).
inline glm::vec2 landmark(int i) {
    return canonicalface::toPixels(canonicalface::point(i), devicefiles::examplePlacement());
}

/// The jaw outline, landmarks 0 (left temple) round the chin (9) to 18 (right temple), closed by the
/// straight line back across the forehead.
inline std::vector<glm::vec2> jawOutline() {
    std::vector<glm::vec2> outline;
    for (int i = 0; i <= 18; ++i) outline.push_back(landmark(i));
    return outline;
}

inline bool inside(const std::vector<glm::vec2>& polygon, glm::vec2 p) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const glm::vec2 a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

/// Distance from p to the polygon's edges.
inline float distanceToEdge(const std::vector<glm::vec2>& polygon, glm::vec2 p) {
    float best = 1e30f;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const glm::vec2 a = polygon[j], ab = polygon[i] - a;
        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (a + t * ab)));
    }
    return best;
}

/// The mask's red (0..1) at preview pixel (x, y-down) of a picture read by MaskTest::readMask.
inline float redAt(const Picture& p, float x, float y) {
    return p.at(static_cast<int>(std::floor(x)), p.height - 1 - static_cast<int>(std::floor(y))).r / 255.0f;
}

/// Along the row through preview height y, from x0 toward x1: the first x at which the mask's red
/// falls below one half (x1 when it never does).
inline float halfCrossing(const Picture& p, float y, float x0, float x1) {
    const float step = x1 > x0 ? 1.0f : -1.0f;
    for (float x = x0; step * (x1 - x) > 0.0f; x += step) {
        if (redAt(p, x, y) < 0.5f) return x;
    }
    return x1;
}

/// Samples a clipping mask the way the model programs do, into a target of the viewport's size.
class MaskReader {
  public:
    MaskReader() {
        EXPECT_EQ(0, buildProgram(R"(precision mediump float;
uniform sampler2D faceSampler;
uniform highp vec2 u_viewSize;
void main() {
    gl_FragColor = vec4(texture2D(faceSampler, gl_FragCoord.xy / u_viewSize).r, 0.0, 0.0, 1.0);
})",
                                  {{"a_position", EglProgram::INDEXER_ATTRIBUTE, GL_FLOAT_VEC4},
                                   {"faceSampler", EglProgram::INDEXER_UNIFORM, GL_SAMPLER_2D},
                                   {"u_viewSize", EglProgram::INDEXER_UNIFORM, GL_FLOAT_VEC2}},
                                  &mProgram));
    }
    ~MaskReader() {
        if (mProgram != nullptr) mProgram->release();
    }
    /// The mask of clip in a picture of width x height (row 0 = bottom).
    Picture read(ClipHelper& clip, int width, int height) {
        const android::sp<EglImage> target =
            EglImage::create(EglImage::IMAGE_TYPE_FRAMEBUFFER, width, height, kPxFourccRGBA, GL_CLAMP_TO_EDGE,
                             GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
        EXPECT_EQ(0, target->initialize());
        target->bindFrameBuffer();
        glViewport(0, 0, width, height);
        mProgram->bindProgram();
        glActiveTexture(GL_TEXTURE2);
        clip.bindTexture();
        mProgram->setUniformi("faceSampler", 2);
        const float size[2] = {static_cast<float>(width), static_cast<float>(height)};
        mProgram->setUniformfv("u_viewSize", 2, 1, size);
        mProgram->bindVertexAttrib("a_position", 3, EglProgramManager::getQuadVertices());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        mProgram->unBindVertexAttrib("a_position");
        glActiveTexture(GL_TEXTURE0);
        PxImage* image = target->getImageData();
        EXPECT_NE(nullptr, image);
        Picture p = image != nullptr ? gltest::pictureOf(*image) : Picture{};
        if (image != nullptr) PxImage_destroy(image);
        target->unbindFrameBuffer();
        target->release();
        return p;
    }

  private:
    android::sp<EglProgram> mProgram;
};

/// Writes the picture (row 0 = bottom) into the working folder for a look.
inline void save(const Picture& p, const std::string& name) {
    EXPECT_TRUE(gltest::saveForViewing(p, "model_clip_" + name + ".png"));
}

/// A live preview of kWidth x kHeight and a reader of the mask.
class MaskTest : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(kWidth, kHeight);
        mReader = std::make_unique<MaskReader>();
    }
    void TearDown() override {
        mReader = nullptr;
        StickerDraw::TearDown();
    }

    /// One mask drawn with the preview target bound, then read.
    Picture drawMask(ClipHelper& clip, float* faceMatrix, float* projection, float clipFactor = 1.0f) {
        begin();
        EXPECT_EQ(0, clip.clippingFace(*mManager, faceMatrix, projection, clipFactor));
        mTarget->unbindFrameBuffer();
        return mReader->read(clip, mWidth, mHeight);
    }

    std::unique_ptr<MaskReader> mReader;
};

}  // namespace modelclip
