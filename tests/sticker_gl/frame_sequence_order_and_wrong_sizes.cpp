// The frame-sequence player on a real context: frames reach the screen in the order the draw-counting
// clock selects them, at most one upload per drawing call; frames of the wrong size are skipped (never
// read past their pixels); a start delay draws nothing; a reset shows nothing until a new frame lands.
#include <chrono>
#include <vector>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "StickerGlSupport.h"
#include "sticker/sequence/FrameSequence.h"

namespace {

using gltest::Picture;
using gltest::Rgba;
using stickergl::kClear;
using stickergl::solid;

constexpr std::chrono::seconds kDecodeWait(10);
constexpr int kSide = 16;
constexpr float kFull[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
constexpr float kTexcoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const Rgba kFrameColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

class FrameSequenceDraw : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(kSide, kSide);
    }

    // One drawing call of the sequence over the whole target: the colour shown, or kClear.
    Rgba drawOnce(FrameSequence& sequence) {
        begin();
        android::sp<EglProgram> program;
        if (sequence.beginDraw(*mManager, mInfo, program)) {
            EXPECT_TRUE(FrameSequence::drawStrip(*program, kIdentity, kFull, kTexcoords, 4));
        }
        const Picture out = end();
        return out.at(kSide / 2, kSide / 2);
    }

    stickergl::FramePackage mPackage;
};

TEST_F(FrameSequenceDraw, FramesShowInTheOrderTheClockSelectsThem) {
    for (int n = 0; n < 4; ++n) mPackage.writeFrame("seq", n, solid(kSide, kSide, kFrameColours[n]));
    const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_NOSE, 0, kSide, kSide, 4, 0.5f);
    FrameSequence sequence(mPackage.name(), android::String8("seq"), r, FrameSequence::INTRO_PLAYED);
    // Half a frame per call: calls 1..9 select 0, 1, 1, 2, 2, 3, 3, 0, 0 and request on calls 1, 2, 4, 6, 8.
    const int selected[] = {0, 1, 1, 2, 2, 3, 3, 0, 0};
    uint64_t requests = 0;
    for (int call = 1; call <= 9; ++call) {
        SCOPED_TRACE(call);
        const Rgba shown = drawOnce(sequence);
        EXPECT_EQ(selected[call - 1], sequence.getCurrentFrame());
        if (call == 1 || call % 2 == 0) ++requests;
        ASSERT_TRUE(sequence.waitForDecodes(requests, kDecodeWait));
        // A call that requests nothing uploads the frame its predecessor requested.
        if (call >= 3 && call % 2 == 1) {
            EXPECT_EQ(kFrameColours[selected[call - 1]], shown);
        }
    }
    sequence.release();
}

TEST_F(FrameSequenceDraw, FramesOfAnotherSizeAreSkipped) {
    struct Case {
        const char* what;
        int sides[3];        // pixel side of frames 0, 1, 2 (the component's is kSide)
        Rgba shownAfter[2];  // after calls 3 and 5
    };
    const Case cases[] = {
        {"the middle frame is smaller", {kSide, 4, kSide}, {kFrameColours[0], kFrameColours[2]}},
        {"the middle frame is larger", {kSide, 40, kSide}, {kFrameColours[0], kFrameColours[2]}},
        {"every frame is wrong", {8, 4, kSide * 2}, {kClear, kClear}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = std::string("sizes_") + std::to_string(&c - cases);
        for (int n = 0; n < 3; ++n) mPackage.writeFrame(folder, n, solid(c.sides[n], c.sides[n], kFrameColours[n]));
        const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_NOSE, 0, kSide, kSide, 3, 0.5f);
        FrameSequence sequence(mPackage.name(), android::String8(folder.c_str()), r, FrameSequence::INTRO_PLAYED);
        // Calls 1..5 select 0, 1, 1, 2, 2; decodes are requested on calls 1, 2 and 4.
        const uint64_t requestsBy[] = {1, 2, 2, 3, 3};
        std::vector<Rgba> shown;
        for (int call = 1; call <= 5; ++call) {
            shown.push_back(drawOnce(sequence));
            ASSERT_TRUE(sequence.waitForDecodes(requestsBy[call - 1], kDecodeWait));
        }
        EXPECT_EQ(c.shownAfter[0], shown[2]);
        EXPECT_EQ(c.shownAfter[1], shown[4]);
        sequence.release();
    }
}

TEST_F(FrameSequenceDraw, StartDelayAndResetDrawNothingUntilAFrameLands) {
    for (int n = 0; n < 2; ++n) mPackage.writeFrame("delay", n, solid(kSide, kSide, kFrameColours[n]));
    const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_NOSE, 0, kSide, kSide, 2, 0.5f, 0, 1);
    FrameSequence sequence(mPackage.name(), android::String8("delay"), r, FrameSequence::INTRO_PLAYED);
    EXPECT_EQ(kClear, drawOnce(sequence));  // swallowed by the delay: nothing requested
    EXPECT_EQ(-1, sequence.getCurrentFrame());
    EXPECT_FALSE(sequence.waitForDecodes(1, std::chrono::milliseconds(0)));
    drawOnce(sequence);  // requests frame 0
    ASSERT_TRUE(sequence.waitForDecodes(1, kDecodeWait));
    drawOnce(sequence);  // requests frame 1, shows frame 0 at the latest
    ASSERT_TRUE(sequence.waitForDecodes(2, kDecodeWait));
    EXPECT_EQ(kFrameColours[1], drawOnce(sequence));

    sequence.reset();                       // the texture stays, but nothing shows until a new frame is uploaded
    EXPECT_EQ(kClear, drawOnce(sequence));  // the delay again
    EXPECT_EQ(-1, sequence.getCurrentFrame());
    sequence.release();
}

TEST_F(FrameSequenceDraw, WithoutTheQuadProgramNothingMoves) {
    mPackage.writeFrame("none", 0, solid(kSide, kSide, kFrameColours[0]));
    const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_NOSE, 0, kSide, kSide, 3, 1.0f, 0, 1);
    FrameSequence sequence(mPackage.name(), android::String8("none"), r, FrameSequence::INTRO_PLAYED);
    ComponentDrawInfo bare;  // before the GL set-up: no program cache
    android::sp<EglProgram> program;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(sequence.beginDraw(*mManager, bare, program));
    EXPECT_EQ(-1, sequence.getCurrentFrame());
    EXPECT_EQ(kClear, drawOnce(sequence));  // the delay is still there to swallow a call
    sequence.release();
}

TEST_F(FrameSequenceDraw, UnusableSizesAndNonFinitePlacesDrawNothing) {
    for (float side : {0.0f, 0.5f, -16.0f, 1.0e9f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(side);
        const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_NOSE, 0, side, side);
        FrameSequence sequence(mPackage.name(), android::String8("nothing"), r, FrameSequence::INTRO_PLAYED);
        EXPECT_EQ(kClear, drawOnce(sequence));
        EXPECT_EQ(-1, sequence.getCurrentFrame()) << "a sequence without a texture requests no frames";
    }
    mPackage.writeFrame("finite", 0, solid(kSide, kSide, kFrameColours[0]));
    const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_NOSE, 0, kSide, kSide);
    FrameSequence sequence(mPackage.name(), android::String8("finite"), r, FrameSequence::INTRO_PLAYED);
    drawOnce(sequence);
    ASSERT_TRUE(sequence.waitForDecodes(1, kDecodeWait));
    EXPECT_EQ(kFrameColours[0], drawOnce(sequence));
    float wild[16];
    std::copy(kIdentity, kIdentity + 16, wild);
    wild[12] = std::numeric_limits<float>::infinity();
    begin();
    android::sp<EglProgram> program;
    ASSERT_TRUE(sequence.beginDraw(*mManager, mInfo, program));
    EXPECT_FALSE(FrameSequence::drawStrip(*program, wild, kFull, kTexcoords, 4));
    EXPECT_EQ(kClear, end().at(kSide / 2, kSide / 2));
    sequence.release();
}

}  // namespace
