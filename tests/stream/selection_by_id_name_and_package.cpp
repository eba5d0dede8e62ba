// Effect selection of the stream processor: by id always a new filter (its parameters start afresh);
// packages of kind "sticker" and "stamp" select their filters, any other kind the no-effect filter;
// only the depth, face and smart-filter records are taken as byte parameters.
#include "StreamRig.h"

#include <vexhost/TestHooks.h>

namespace {

constexpr int kNoEffect = 400;
constexpr int kBrightness = 431;
constexpr int kSticker = 5014;
constexpr int kStamp = 5001;

TEST(SelectionByIdNameAndPackage, SameIdAgainStartsWithFreshParameters) {
    stream::Running r(64, 48, 64, 48);
    r.processor->setEffect(kBrightness);
    ASSERT_TRUE(r.shows(rig::kUpright));  // no intensity yet: the camera as it is
    r.processor->setEffectParameter("intensity=200");
    vexhost::ScreenFrame frame;
    const rig::Rgb red = rig::expected(rig::kQuadrants, 0);
    rig::Rgb seen{0, 0, 0};
    ASSERT_TRUE(stream::showNewestUntil(r.camera, r.preview, &frame,
                                        [&](const vexhost::ScreenFrame& f) {
                                            seen = rig::pixelAt(f.rgba, f.width, f.width / 8, f.height / 8);
                                            return seen.g > red.g + 15 && seen.b > red.b + 15;
                                        }))
        << "the brightness never showed: " << seen.r << "," << seen.g << "," << seen.b;
    // The same id again is a new filter, without the intensity.
    r.processor->setEffect(kBrightness);
    EXPECT_TRUE(r.shows(rig::kUpright));
    EXPECT_EQ(StreamProcessorProbe::filterType(*r.processor), kBrightness);
}

TEST(SelectionByIdNameAndPackage, NamesSelectCatalogueFiltersOrFallBack) {
    KelFilterStreamProcessorImpl p;
    const struct {
        const char* name;
        int type;
    } cases[] = {
        {"com.vexlo.android.provider.filterprovider,libgrayscale.so", 506},
        {"com.vexlo.android.provider.filterprovider,libnoeffect.so", kNoEffect},
        {"missing_table.vfl", kNoEffect},  // no look-up-table branch: an external library that fails
        {"libmissing.so", kNoEffect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p.setEffect(c.name), 0);
        EXPECT_EQ(StreamProcessorProbe::filterType(p), c.type);
    }
    EXPECT_EQ(p.setEffect(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(StreamProcessorProbe::filterType(p), kNoEffect);
    p.release();
}

TEST(SelectionByIdNameAndPackage, PackageKindsAndMalformedSpecifications) {
    KelFilterStreamProcessorImpl p;
    p.setEffect(kBrightness);
    // chosen: the filter id the kind asks for (-1: no choice is made); the filter made for it may
    // fall back to 400 when that family is not part of this build.
    const struct {
        const char* spec;
        int result;
        int chosen;
    } cases[] = {
        {"com.vexlo.pkg,hat,sticker", 0, kSticker},
        {"com.vexlo.pkg,hat,sticker,extra", 0, kSticker},
        {"com.vexlo.pkg,frame,stamp", 0, kStamp},
        {"com.vexlo.pkg,face,arbeauty", 0, kNoEffect},  // no makeup kind here
        {"com.vexlo.pkg,hat", -7, -1},
        {nullptr, -2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec != nullptr ? c.spec : "null");
        vexhost::LogCapture log;
        const int before = StreamProcessorProbe::filterType(p);
        EXPECT_EQ(p.setEffect(c.spec, nullptr, nullptr), c.result);
        if (c.chosen < 0) {
            EXPECT_FALSE(log.contains("newFitlerId"));
            EXPECT_EQ(StreamProcessorProbe::filterType(p), before);
        } else {
            EXPECT_EQ(log.count("newFitlerId = " + std::to_string(c.chosen)), 1);
        }
    }
    EXPECT_EQ(StreamProcessorProbe::filterType(p), kNoEffect);
    p.release();
}

TEST(SelectionByIdNameAndPackage, OnlyDepthFaceAndSmartFilterRecordsAreTaken) {
    KelFilterStreamProcessorImpl p;
    std::vector<unsigned char> record(52, 0);
    EXPECT_EQ(p.setEffectParameter(1, record.data(), static_cast<unsigned int>(record.size())), -2);  // no filter
    p.setEffect(kNoEffect);
    const struct {
        int type;
        int result;
    } cases[] = {{0, 0}, {1, 0}, {4, 0}, {2, -6}, {5, -6}, {6, -6}, {8, -6}, {-1, -6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(p.setEffectParameter(c.type, record.data(), static_cast<unsigned int>(record.size())), c.result);
    }
    p.release();
}

}  // namespace
