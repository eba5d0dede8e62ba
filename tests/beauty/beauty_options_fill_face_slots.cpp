// The beauty filter's option string: the level, the face slot that a "face" value fills, the ellipse of
// the face rectangle, the skin-tone hysteresis, and the inputs that must leave no non-finite value.
#include <cmath>

#include <gtest/gtest.h>

#include "filter/beauty/Beauty.h"

namespace {

constexpr float kEps = 1e-5f;

Beauty::Face faceAfter(std::initializer_list<const char*> options) {
    Beauty beauty;
    for (const char* o : options) EXPECT_EQ(1, beauty.setOption("parameter", o));
    return beauty.face();
}

TEST(BeautyOptions, IntensityIsClampedToFourLevels) {
    struct Case {
        const char* options;
        int level;
    };
    const Case cases[] = {{"face=0", 1}, {"intensity=7", 4}, {"intensity=-3", 0}, {"intensity=2", 2}};
    for (const Case& c : cases) EXPECT_EQ(c.level, faceAfter({c.options}).level) << c.options;
    EXPECT_EQ(1, Beauty().setOption("anything", "intensity=3"));
}

TEST(BeautyOptions, FaceRectangleFillsItsSlot) {
    const Beauty::Face f = faceAfter({"face=2,width=1000,height=500,left=200,top=100,right=600,bottom=400"});
    EXPECT_EQ(2, f.count);
    EXPECT_NEAR(0.05f + 0.4f, f.coord[1][0], kEps);
    EXPECT_NEAR(0.07f + 0.5f, f.coord[1][1], kEps);
    EXPECT_NEAR(1.5f / 0.4f, f.coord[1][2], kEps);
    EXPECT_NEAR(1.5f / 0.6f, f.coord[1][3], kEps);
    EXPECT_FLOAT_EQ(0.0f, f.coord[0][0]);  // slot 0 untouched
}

TEST(BeautyOptions, BadFacesStoreNoFiniteBreakingValues) {
    const char* rect = "width=100,height=100,left=10,top=10,right=50,bottom=50";
    // A "face" above the three slots writes nothing.
    Beauty::Face f = faceAfter({(std::string("face=1,") + rect).c_str(), (std::string("face=4,") + rect).c_str()});
    EXPECT_EQ(1, f.count);
    for (const auto& slot : f.coord) {
        for (float v : slot) EXPECT_TRUE(std::isfinite(v));
    }
    // An empty rectangle or a frame size below 1 sets the count but writes no slot: the face sent before
    // keeps its ellipse (and is still smoothed), and nothing is non-finite.
    const std::string good = std::string("face=1,") + rect;
    const Beauty::Face before = faceAfter({good.c_str()});
    const char* bad[] = {"face=2,width=100,height=100,left=50,top=10,right=50,bottom=50",
                         "face=2,width=0,height=100,left=10,top=10,right=50,bottom=50",
                         "face=2,width=100,height=-4,left=10,top=10,right=50,bottom=50",
                         "face=2,width=100,height=100,left=10,top=60,right=50,bottom=50",
                         "face=1,width=100,height=100,left=50,top=10,right=50,bottom=50"};
    for (const char* o : bad) {
        f = faceAfter({good.c_str(), o});
        EXPECT_EQ(o[5] - '0', f.count) << o;
        EXPECT_EQ(before.coord[0], f.coord[0]) << o;
        for (size_t slot = 1; slot < f.coord.size(); ++slot) {
            for (float v : f.coord[slot]) EXPECT_EQ(0.0f, v) << o;
        }
    }
}

TEST(BeautyOptions, SkinToneMovesOnlyByMoreThanATenthInEveryChannel) {
    const char* rect = "face=1,width=100,height=100,left=10,top=10,right=50,bottom=50";
    auto with = [rect](const char* tones) { return std::string(rect) + "," + tones; };
    // 0x806040 .. 0xE0C0A0: spans 96 per channel, taken (both moved from 0 and from 1 by > 0.1).
    Beauty::Face f = faceAfter({with("tonemin=8413248,tonemax=14729376").c_str()});
    EXPECT_NEAR(128 / 255.0f, f.toneMin[0][0], kEps);
    EXPECT_NEAR(96 / 255.0f, f.toneMin[0][1], kEps);
    EXPECT_NEAR(64 / 255.0f, f.toneMin[0][2], kEps);
    EXPECT_NEAR(224 / 255.0f, f.toneMax[0][0], kEps);

    // Black to white spans 255 everywhere: the stored range stays.
    f = faceAfter({with("tonemin=8413248,tonemax=14729376").c_str(), with("tonemin=0,tonemax=16777215").c_str()});
    EXPECT_NEAR(128 / 255.0f, f.toneMin[0][0], kEps);
    // A span of 180 in one channel (blue 0..180) lets the update through.
    f = faceAfter({with("tonemin=0,tonemax=16777140").c_str()});
    EXPECT_FLOAT_EQ(1.0f, f.toneMax[0][0]);  // max moved by <= 0.1 in red: kept at 1
    EXPECT_FLOAT_EQ(0.0f, f.toneMin[0][0]);

    // A new lower tone that moves only two channels by more than 0.1 leaves it as it was.
    f = faceAfter({with("tonemin=8413248,tonemax=14729376").c_str(),
                   with("tonemin=16736320,tonemax=14729376").c_str()});  // 0xFF6040: red moves only
    EXPECT_NEAR(128 / 255.0f, f.toneMin[0][0], kEps);
    // Both keys missing: a stored tone above 0.1 everywhere is reset to black.
    f = faceAfter({with("tonemin=8413248,tonemax=14729376").c_str(), rect});
    EXPECT_FLOAT_EQ(0.0f, f.toneMin[0][0]);
    EXPECT_FLOAT_EQ(0.0f, f.toneMax[0][0]);
}

TEST(BeautyShaders, TypesGiveTheirTextsAndFormatIsCut) {
    android::String8 text("old");
    Beauty::getFragmentShader(static_cast<Beauty::BLUR_TYPE>(7), text);
    EXPECT_TRUE(text.isEmpty());
    Beauty::getFragmentShader(Beauty::BLUR_TYPE_2D, text);
    EXPECT_GE(text.find("#define BLUR_SAMPLER sampler2D"), 0);
    Beauty::getFragmentShader(Beauty::BLUR_TYPE_EXTERNAL, text);
    EXPECT_LT(text.find("#define BLUR_SAMPLER sampler2D"), 0);
    const std::string longText(5000, 'x');
    EXPECT_EQ(4094u, Beauty::stringFormatA("%s", longText.c_str()).size());
}

}  // namespace
