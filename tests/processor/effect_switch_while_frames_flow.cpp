// Effects chosen by id, by name and by package specification while frames flow, with their fallbacks.
#include "ProcessorRig.h"

namespace {

// The screen shows the quadrants (after the NV21 round trip), negated when negative is set.
bool shows(rig::Running& r, bool negative) {
    vexhost::ScreenFrame frame;
    // A frame that does not match makes showUntil() go on to the next, so frames still drawn with
    // the previous effect are passed over after a switch.
    return rig::showUntil(r.camera, r.preview, &frame, [&](const vexhost::ScreenFrame& f) {
        const int xs[2] = {f.width / 8, f.width - 1 - f.width / 8};
        const int ys[2] = {f.height / 8, f.height - 1 - f.height / 8};
        // k % 2 picks the column and k / 2 the row, so k = 2 samples the bottom-left corner.
        for (int k = 0; k < 4; ++k) {
            rig::Rgb want = rig::expected(rig::kQuadrants, k);
            // The negative is taken from the colour after the round trip: red (220, 30, 30) comes
            // back unchanged and is expected as (35, 225, 225).
            if (negative) want = {255 - want.r, 255 - want.g, 255 - want.b};
            if (!rig::near(rig::pixelAt(f.rgba, f.width, xs[k % 2], ys[k / 2]), want)) return false;
        }
        return true;
    });
}

TEST(EffectSwitchWhileFramesFlow, ByIdByNameAndFallbacks) {
    rig::Running r(64, 48, 64, 48);
    ASSERT_TRUE(shows(r, false));
    EXPECT_EQ(r.processor->setEffect(403), 0);  // negative
    EXPECT_TRUE(shows(r, true));
    EXPECT_EQ(r.processor->setEffect(403), 0);  // the same id keeps the filter
    EXPECT_TRUE(shows(r, true));
    EXPECT_EQ(r.processor->setEffect("com.vexlo.android.provider.filterprovider,libnoeffect.so"), 0);
    EXPECT_TRUE(shows(r, false));
    // Going back to the negative first makes the fallback visible: the plain picture after id 999
    // cannot be left over from the step before.
    EXPECT_EQ(r.processor->setEffect(403), 0);
    EXPECT_TRUE(shows(r, true));
    EXPECT_EQ(r.processor->setEffect(999), 0);  // no such filter: the plain effect
    EXPECT_TRUE(shows(r, false));
}

TEST(EffectSwitchWhileFramesFlow, PackageSpecificationsAndParameters) {
    rig::Running r(64, 48, 64, 48);
    EXPECT_EQ(r.processor->setEffect(nullptr, nullptr, nullptr), VexEffectProcessor::kBadSpecification);
    // Two fields are too few, and in the next call the fields after the package are empty; both
    // are refused with -7.
    EXPECT_EQ(r.processor->setEffect("onlypackage,item", nullptr, nullptr), -7);
    EXPECT_EQ(r.processor->setEffect("pkg,,", nullptr, nullptr), -7);
    // The negative is shown first so that the plain effect chosen next is a visible change.
    EXPECT_EQ(r.processor->setEffect(403), 0);
    ASSERT_TRUE(shows(r, true));
    // An unknown kind selects the plain effect.
    EXPECT_EQ(r.processor->setEffect("pkg,item,whatever", nullptr, nullptr), 0);
    EXPECT_TRUE(shows(r, false));
    unsigned char bytes[52] = {};
    // The result depends on the parameter id and on the form of the call: 7 gives -6 with one
    // buffer and with two, while 4 and 9 are accepted in the forms used here.
    EXPECT_EQ(r.processor->setEffectParameter(4, bytes, sizeof(bytes)), 0);
    EXPECT_EQ(r.processor->setEffectParameter(7, bytes, sizeof(bytes)), -6);
    EXPECT_EQ(r.processor->setEffectParameter(3, bytes, 4, 3), -7);  // no watermark filter
    EXPECT_EQ(r.processor->setEffectParameter(9, bytes, 4, 3), 0);
    EXPECT_EQ(r.processor->setEffectParameter(7, bytes, 10L, bytes, 4u), -6);
    EXPECT_EQ(r.processor->setProcessorParameter("clipmovie,clipping=1,ratio=0.5"), 0);
    EXPECT_EQ(r.processor->setProcessorParameter(nullptr), 0);
    // None of the parameter calls above, accepted or refused, may disturb the plain picture.
    EXPECT_TRUE(shows(r, false));
}

TEST(EffectSwitchWhileFramesFlow, CameraModeReportsTheSurfaceType) {
    VexEffectProcessor processor;
    // The value set is not the value reported: 5 reads back as 11 and 0 as 10. The last argument
    // of setPreviewTarget() counts too, as passing 1 turns 11 into 10. None of this needs a
    // started render thread.
    processor.setCameraMode(5);
    EXPECT_EQ(processor.getCameraMode(), 11);
    processor.setPreviewTarget(nullptr, nullptr, 1);
    EXPECT_EQ(processor.getCameraMode(), 10);
    processor.setPreviewTarget(nullptr, nullptr, 0);
    processor.setCameraMode(0);
    EXPECT_EQ(processor.getCameraMode(), 10);
    EXPECT_EQ(processor.setPreviewSource(nullptr, nullptr), VexEffectProcessor::kNoSource);
    EXPECT_EQ(processor.release(), 0);
}

}  // namespace
