// The face rule of the distortion correction: the level and tilt a face rectangle gives, the corner rule,
// a missing or absent face, and option values at the ends of the integer range.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "filter/distortion/DistortionCorrection.h"

namespace {

TEST(FaceRectangle, FirstReportsGiveTheirLevelAndTilt) {
    struct Case {
        const char* parameter;
        float level;
        float tiltX;
        float tiltY;
    };
    const Case cases[] = {
        // Centred: dist 0, so level 0 and no tilt.
        {"FA=1,LE=-300,TO=-200,RI=300,BO=200", 0.0f, 0.0f, 0.0f},
        // cx = 0.3, cy = 0: a = 90 degrees, factor 1, level 0.8 x 0.8; the tilt offset is capped at 0.275.
        {"FA=1,LE=500,TO=-100,RI=700,BO=100", 0.64f, 0.0f, -1.75f * 0.275f},
        // cx = -0.1, cy = 0.1: a = 135 degrees, factor 1: level (3 x 0.1414 - 0.1) x 0.8.
        {"FA=1,LE=-300,TO=100,RI=-100,BO=300", (3.0f * std::sqrt(0.02f) - 0.1f) * 0.8f, 1.75f * 0.1f, 1.75f * 0.1f},
        // cy = 0.25, cx = 0.05: a about 11 degrees, so factor 0.6 + 0.8 sin(a).
        {"FA=1,LE=0,TO=400,RI=200,BO=600",
         (3.0f * std::sqrt(0.065f) - 0.1f) * std::min(0.6f + 0.8f * std::sin(std::atan2(0.05f, 0.25f)), 1.0f) * 0.8f,
         1.75f * 0.25f, -1.75f * 0.05f},
        // Corner rule: RI >= 334 and TO >= 334 set 0.7; the tilt stays what the centre gave (none here).
        {"FA=1,LE=-500,TO=400,RI=500,BO=-400", 0.7f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        DistortionCorrection filter(447);
        EXPECT_EQ(1, filter.setOption("parameter", c.parameter));
        EXPECT_NEAR(c.level, filter.targetLevel(), 1e-5f) << c.parameter;
        EXPECT_NEAR(c.tiltX, filter.tiltX(), 1e-5f) << c.parameter;
        EXPECT_NEAR(c.tiltY, filter.tiltY(), 1e-5f) << c.parameter;
    }
}

TEST(FaceRectangle, MissingFaceKeepsAndNoFaceClears) {
    DistortionCorrection filter(447);
    filter.setOption("parameter", "FA=1,LE=500,TO=-100,RI=700,BO=100");
    EXPECT_EQ(1, filter.setOption("parameter", "LE=0,RI=0"));
    EXPECT_NEAR(0.64f, filter.targetLevel(), 1e-5f);
    EXPECT_EQ(0, filter.setOption("face", "FA=0"));
    EXPECT_NEAR(0.64f, filter.targetLevel(), 1e-5f);
    EXPECT_EQ(1, filter.setOption("parameter", "FA=0,LE=500,RI=700"));
    EXPECT_EQ(0.0f, filter.targetLevel());
    EXPECT_EQ(0.0f, filter.tiltX());
    EXPECT_EQ(0.0f, filter.tiltY());
    EXPECT_EQ(1, filter.setOption("parameter", nullptr));
    EXPECT_EQ(447, filter.getFilterType());
    EXPECT_EQ(448, DistortionCorrection(448).getFilterType());
}

TEST(FaceRectangle, ExtremeCoordinatesStayFinite) {
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    const std::string values[] = {
        "FA=1,LE=" + std::to_string(big) + ",RI=" + std::to_string(big) + ",TO=0,BO=0",
        "FA=1,LE=" + std::to_string(small) + ",RI=" + std::to_string(small) + ",TO=" + std::to_string(big) +
            ",BO=" + std::to_string(big),
    };
    for (const std::string& value : values) {
        DistortionCorrection filter(447);
        filter.setOption("parameter", value.c_str());
        EXPECT_TRUE(std::isfinite(filter.targetLevel())) << value;
        EXPECT_GE(filter.targetLevel(), 0.0f);
        EXPECT_LE(filter.targetLevel(), 1.0f);
        // The face lies far outside the picture: the tilt offset is capped.
        EXPECT_NEAR(1.75f * 0.275f, std::fabs(filter.tiltY()), 1e-5f) << value;
    }
}

}  // namespace

namespace {

TEST(FaceRectangle, TheFactoryMakesBothCorrections) {
    for (int id : {447, 448}) {
        std::unique_ptr<VexFilter> filter(VexFilter::create(id, nullptr));
        ASSERT_NE(nullptr, dynamic_cast<DistortionCorrection*>(filter.get())) << id;
        EXPECT_EQ(id, filter->getFilterType());
    }
}

}  // namespace
