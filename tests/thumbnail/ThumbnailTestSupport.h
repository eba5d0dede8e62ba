// What the thumbnail tests share: a current context with a frame-buffer target the size of a grid,
// a Java VM for the SurfaceTexture the processor reads its queue from, one thumbnail cell drawn
// straight through an effect, and the colour-table formula of a tone-curve preset.
#pragma once
#include <jni.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <cutils/properties.h>
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "GlTestSupport.h"
#include "filter/thumbnail/ThumbnailEffectImpl.h"
#include "filter/tone/ModernEffects.h"
#include "support/EmbeddedJvm.h"

namespace thumbtest {

using effecttest::Picture;
using effecttest::Rgba;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// The board (and so the vendor) of this run: ctest runs the processor cases once per vendor rule.
inline const bool kBoardChosen = [] {
    if (const char* board = std::getenv("VEX_TEST_BOARD")) property_set("ro.board.platform", board);
    return true;
}();

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// Draws a thumbnail processor's current effect (through a pointer or a holder of one) into the cell at
/// column, row of a grid `columns` cells wide and `rows` high over the bound target, row 0 at the top,
/// with the identity matrix and the cell's whole texture; a grid of one cell is the whole target.
template <class ProcessorPointer>
void drawCell(ProcessorPointer& processor, int column, int row, int columns, int rows) {
    const float w = 2.0f / columns;
    const float h = 2.0f / rows;
    float rect[4] = {-1.0f + column * w, 1.0f - row * h, -1.0f + (column + 1) * w, 1.0f - (row + 1) * h};
    float texcoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    float mvp[16];
    std::copy(std::begin(kIdentity), std::end(kIdentity), mvp);
    processor->onDrawFrame(mvp, rect, texcoords, 0.0f);
}

/// The process's Java VM and this thread's environment; null without a VM. The class path holds the
/// host's SurfaceTexture.
using support::env;

/// A Java android.graphics.SurfaceTexture with a default buffer size (none when width or height is 0, as
/// an application that never sets one); released at the end of the scope.
class JavaSurfaceTexture {
  public:
    JavaSurfaceTexture(JNIEnv* e, int width, int height) : mEnv(e) {
        jclass clazz = e->FindClass("android/graphics/SurfaceTexture");
        if (clazz == nullptr) {
            e->ExceptionDescribe();
            e->ExceptionClear();
            return;
        }
        jobject local = e->NewObject(clazz, e->GetMethodID(clazz, "<init>", "(I)V"), 0);
        if (width != 0 && height != 0) {
            e->CallVoidMethod(local, e->GetMethodID(clazz, "setDefaultBufferSize", "(II)V"), width, height);
        }
        mObject = e->NewGlobalRef(local);
        e->DeleteLocalRef(local);
        e->DeleteLocalRef(clazz);
    }
    ~JavaSurfaceTexture() {
        if (mObject == nullptr) return;
        jclass clazz = mEnv->GetObjectClass(mObject);
        mEnv->CallVoidMethod(mObject, mEnv->GetMethodID(clazz, "release", "()V"));
        mEnv->DeleteLocalRef(clazz);
        mEnv->DeleteGlobalRef(mObject);
    }
    jobject get() const { return mObject; }

  private:
    JNIEnv* mEnv;
    jobject mObject = nullptr;
};

/// A current context with a camera texture and a frame-buffer target.
class ThumbnailGl : public gltest::GlTest {
  protected:
    /// A bound target of width x height with its viewport, cleared to transparent black.
    void bindTarget(int width, int height) {
        mTarget = makeTarget(width, height);
        ASSERT_EQ(0, mTarget->bindFrameBuffer());
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    Picture readTarget() { return readBack(mTarget); }
    void TearDown() override {
        if (mTarget != nullptr) mTarget->release();
        mTarget = nullptr;
        gltest::GlTest::TearDown();
    }

    /// Draws effect over the whole bound target with the camera picture on unit 0, texel (x, y) on pixel
    /// (x, y).
    void drawWhole(ThumbnailEffect& effect, const Picture& camera) {
        makeCamera(camera);
        float vertices[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        float texcoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        float mvp[16];
        float st[16];
        std::copy(std::begin(kIdentity), std::end(kIdentity), mvp);
        std::copy(std::begin(kIdentity), std::end(kIdentity), st);
        effect.onDrawFrame(camera.width, camera.height, mvp, vertices, texcoords, st);
    }

    android::sp<EglImage> mTarget;
};

/// The colour-table formula of the thumbnail for the preset of id at the camera colour c.
inline vec3 colourTableFormula(const ModernEffects& preset, vec3 c) {
    Picture table{256, 1, std::vector<Rgba>(256)};
    const uint8_t* bytes = preset.getCurveData();
    for (int i = 0; i < 256; ++i) table.pixels[i] = Rgba{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], 255};
    vec3 t(effecttest::linear(table, vec2(c.r, 1.0f)).r, effecttest::linear(table, vec2(c.g, 1.0f)).g,
           effecttest::linear(table, vec2(c.b, 1.0f)).b);
    const float level = preset.getEffectParms(ModernEffects::kParmLevel);
    float k = level;
    if (preset.getEffectParms(ModernEffects::kParmBw) == 0.0f) {
        t = glm::mix(c, t, level);
        k = preset.getEffectParms(ModernEffects::kParmSaturate);
    }
    t = glm::mix(t, vec3(effecttest::lumaOf(t)), k);
    return glm::mix(t, vec3(1.0f), preset.getEffectParms(ModernEffects::kParmFade));
}

/// A 52-byte smart-filter record, little-endian as the caller writes it.
struct RecordBuilder {
    float saturation = 0, contrast = 0, highlight = 0, shadow = 0, faceExists = 0;
    int32_t faceHueMean = 0;
    float splitToningStrength = 0;
    int32_t lowlight[3] = {0, 0, 0};
    int32_t highlightRgb[3] = {0, 0, 0};

    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> out;
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
        };
        auto putFloat = [&](float f) {
            uint32_t v;
            memcpy(&v, &f, 4);
            put(v);
        };
        putFloat(saturation);
        putFloat(contrast);
        putFloat(highlight);
        putFloat(shadow);
        putFloat(faceExists);
        put(static_cast<uint32_t>(faceHueMean));
        putFloat(splitToningStrength);
        for (int32_t v : lowlight) put(static_cast<uint32_t>(v));
        for (int32_t v : highlightRgb) put(static_cast<uint32_t>(v));
        return out;
    }
};

}  // namespace thumbtest
