// The placement that the stamp and watermark filters read from their "parameter" option strings.
#include <climits>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "filter/stamp/OverlayDraw.h"

namespace {

// Parses placement strings and compares the size, the reduced rotation, the centre in -1 to 1
// surface coordinates and whether the result can be drawn. One test parses directly, another goes
// through a slot that must hold its last good placement when a string is refused, and the last
// feeds in the limits of int.
struct PlacementCase {
    const char* text;
    int width, height;
    float rotation, centreX, centreY;
    bool drawable;
};

TEST(PlacementReadsOptionStrings, RectangleRotationAndCentre) {
    // Left plus right is 400, twice the centre, so 400 / 1080 - 1 gives about -0.63. For y, 500 /
    // 1920 - 1 is about -0.74 and the sign is turned, since y points up. Rotation drops full turns
    // but keeps its sign: 370 becomes 10 and -370 becomes -10.
    const PlacementCase cases[] = {
        {"left=100,top=200,right=300,bottom=300,rotate=370,surfaceWidth=1080,surfaceHeight=1920", 200, 100, 10.0f,
         400.0f / 1080.0f - 1.0f, -(500.0f / 1920.0f - 1.0f), true},
        {"left=100,top=200,right=300,bottom=300,rotate=-370,surfaceWidth=1080,surfaceHeight=1920", 200, 100, -10.0f,
         400.0f / 1080.0f - 1.0f, -(500.0f / 1920.0f - 1.0f), true},
        // No surface size: nothing to place it in.
        {"left=100,top=200,right=300,bottom=300,rotate=0", 200, 100, 0.0f, 0.0f, 0.0f, false},
        // An empty rectangle draws nothing.
        {"left=50,top=60,right=50,bottom=90,rotate=0,surfaceWidth=100,surfaceHeight=100", 0, 30, 0.0f, 0.0f, -0.5f,
         false},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.text);
        OverlayPlacement p;
        // Parsing succeeds for the undrawable rows too; only drawable() tells them apart.
        ASSERT_TRUE(OverlayPlacement::parse(c.text, &p));
        EXPECT_EQ(c.width, p.width);
        EXPECT_EQ(c.height, p.height);
        EXPECT_FLOAT_EQ(c.rotation, p.rotation);
        EXPECT_NEAR(c.centreX, p.centreX, 1e-6f);
        EXPECT_NEAR(c.centreY, p.centreY, 1e-6f);
        EXPECT_EQ(c.drawable, p.drawable());
    }
}

TEST(PlacementReadsOptionStrings, MissingKeyKeepsThePreviousPlacement) {
    OverlayPlacementSlot slot;
    ASSERT_EQ(1, slot.setFromOption("left=10,top=20,right=30,bottom=60,rotate=5,surfaceWidth=100,surfaceHeight=200"));
    // The first three lack top, rotate and left in turn. Their values differ from the stored ones,
    // so a partly applied string would show up as a width of 2 instead of 20.
    const char* const incomplete[] = {
        "left=1,right=3,bottom=6,rotate=5,surfaceWidth=100,surfaceHeight=200",
        "left=1,top=2,right=3,bottom=6,surfaceWidth=100,surfaceHeight=200",
        "top=2,right=3,bottom=6,rotate=0",
        "",
        nullptr,
    };
    for (const char* text : incomplete) {
        SCOPED_TRACE(text != nullptr ? text : "(null)");
        EXPECT_EQ(0, slot.setFromOption(text));
        const OverlayPlacement p = slot.get();
        EXPECT_EQ(20, p.width);
        EXPECT_EQ(40, p.height);
        EXPECT_FLOAT_EQ(5.0f, p.rotation);
    }
}

TEST(PlacementReadsOptionStrings, ExtremeValuesStayFinite) {
    const std::string big = std::to_string(INT_MAX);
    const std::string small = std::to_string(INT_MIN);
    OverlayPlacement p;
    // The true width is INT_MAX - INT_MIN = 4294967295, which a 32-bit int can't hold.
    ASSERT_TRUE(OverlayPlacement::parse(("left=" + small + ",top=" + small + ",right=" + big + ",bottom=" + big +
                                         ",rotate=" + big + ",surfaceWidth=1,surfaceHeight=1")
                                            .c_str(),
                                        &p));
    EXPECT_TRUE(std::isfinite(p.centreX));
    EXPECT_TRUE(std::isfinite(p.centreY));
    EXPECT_TRUE(std::isfinite(p.rotation));
    // The width does not fit: the rectangle counts as empty rather than wrapping round.
    EXPECT_FALSE(p.drawable());
}

}  // namespace
