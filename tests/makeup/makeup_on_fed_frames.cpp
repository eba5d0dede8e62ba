// Makeup on fed frames: the preview processor selects the makeup filter for a package of kind
// "arbeauty", pairs each fed frame with the face record of its key, and the screen shows the frame of
// the front camera as fed, with the lips on the canonical face of that record.
#include <string>

#include <gtest/gtest.h>

#include "CanonicalFace.h"
#include "ComponentTestSupport.h"
#include "MakeupTestSupport.h"
#include "PreviewRig.h"
#include "sticker/face/FaceInfo.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr const char* kFolder = "mk";

std::string description() {
    return std::string("{\"name\": \"") + kFolder +
           "\", \"componentList\": [{\"category\": \"face_makeup\", \"index\": 0}],"
           " \"sequenceList\": [{\"order\": 0, \"scene\": [{\"type\": \"default\", \"component\":"
           " [{\"category\": \"face_makeup\", \"index\": 0}]}]}]}";
}

TEST(MakeupOnFedFrames, TheLipsFollowTheRecordPairedWithEachFrame) {
    makeup::MakeupPackage package;
    package.writeLayers(kFolder, 0, 1);
    package.writeText(std::string(kFolder) + "/arbeauty.json", description());

    // The front camera, whose face points the face data mirrors: the frame shows as fed.
    preview::Running r(kWidth, kHeight, nullptr, 0, 1);
    const std::string selection = std::string(package.name()) + "," + kFolder + ",arbeauty";
    ASSERT_EQ(0, r.processor->setEffect(selection.c_str(), nullptr, nullptr));
    r.processor->setEffectParameter("arbeauty=0,OVERLAY=8,MO=1");

    // A frame without a record first: the filter's GL set-up, after which it takes face records.
    const std::vector<uint8_t> frame = rig::makeNv21(kWidth, kHeight);
    ASSERT_EQ(0, r.feedFrame(10, frame, kWidth, kHeight));
    ASSERT_TRUE(r.showsUntil([](const vexhost::ScreenFrame& f) {
        return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
    }));

    // Two faces at two places, fed with frames of their keys.
    struct Feed {
        int32_t key;
        float x;
    };
    for (const Feed& feed : {Feed{11, 110.0f}, Feed{13, 210.0f}}) {
        SCOPED_TRACE(feed.key);
        canonicalface::FaceEntry entry;
        entry.placement.previewWidth = kWidth;
        entry.placement.previewHeight = kHeight;
        entry.placement.centreX = feed.x;
        entry.placement.centreY = 120.0f;
        entry.placement.scale = 130.0f;
        std::vector<uint8_t> record =
            canonicalface::FaceRecordBuilder().version(4).timestamp(feed.key).addFace(entry).build();
        const makeup::Probes probes = makeup::probesOf(components::decodedFace(entry.placement, 4, 10));
        const auto lipShown = [&](const vexhost::ScreenFrame& f) {
            const rig::Rgb c =
                rig::pixelAt(f.rgba, f.width, static_cast<int>(probes.upperLip.x), static_cast<int>(probes.upperLip.y));
            return rig::near(c, rig::Rgb{makeup::kLipUpColour.r, makeup::kLipUpColour.g, makeup::kLipUpColour.b});
        };
        // The frame shows upright and unmirrored: each quadrant's colour at its corner.
        const auto upright = [&](const vexhost::ScreenFrame& f) {
            return rig::cornerQuadrants(f.rgba, f.width, f.height) == rig::kUpright;
        };
        // The record, its frame, and a later frame: that one is newer than every record, so the
        // processor pairs and draws the newest key held in both, this one.
        ASSERT_EQ(0, r.processor->setEffectParameter(VexPreviewProcessor::TYPE_PARM_FACE, record.data(),
                                                     static_cast<unsigned int>(record.size())));
        ASSERT_EQ(0, r.feedFrame(feed.key, frame, kWidth, kHeight));
        ASSERT_EQ(0, r.feedFrame(feed.key + 1, frame, kWidth, kHeight));
        EXPECT_TRUE(r.showsUntil([&](const vexhost::ScreenFrame& f) { return lipShown(f) && upright(f); }))
            << "the lips of record " << feed.key << " never showed";
    }
}

}  // namespace
