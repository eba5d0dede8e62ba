// Each effect name picks its kind and id; each built kind draws its formula over a known camera picture.
#include <vexhost/TestHooks.h>

#include "ThumbnailTestSupport.h"

using android::sp;
using namespace thumbtest;
using Kind = ThumbnailEffectImpl::ThumbnailEffectKind;

namespace {

// Serves both as the package argument and as the prefix of full effect names: a dot and a library
// file name are appended to it.
constexpr const char* kProvider = "com.vexlo.android.provider.filterprovider";

// Whatever initialize reports is dropped, so a name that fails still yields an object; callers ask
// isInitialized or hasProgram before relying on it.
sp<ThumbnailEffectImpl> made(const char* name, const char* package) {
    sp<ThumbnailEffectImpl> effect = new ThumbnailEffectImpl();
    effect->initialize(name, package);
    return effect;
}

class ThumbnailEffects : public ThumbnailGl {};

TEST_F(ThumbnailEffects, NamesChooseKindIdAndWhetherAProgramExists) {
    // built is the expected answer of both isInitialized and hasProgram, so a failing name has to
    // come out false in both. The rows also vary the package: libnoeffect.so is BUILTIN 400 even
    // with a null one.
    struct Case {
        const char* name;
        const char* package;
        Kind kind;
        int id;
        bool built;
    } const kCases[] = {
        {nullptr, "anything", Kind::INTERNAL, 0, true},
        {"com.vexlo.android.provider.filterprovider.libsmartfilter.so", kProvider, Kind::BUILTIN, 509, true},
        {"com.vexlo.android.provider.filterprovider.libfilm.so", kProvider, Kind::BUILTIN, 501, true},
        {"com.vexlo.android.provider.filterprovider.libnoeffect.so", nullptr, Kind::BUILTIN, 400, true},
        // Known only to the external-library catalogue; not installed here.
        {"com.vexlo.android.provider.filterprovider.librose.so", "any.package", Kind::EXTERNAL_3RDPARTY, 6, false},
        {"com.vexlo.android.provider.filterprovider.libmaple.so", kProvider, Kind::EXTERNAL_3RDPARTY, 12, false},
        {"wavepack.libwave.so", "wavepack", Kind::EXTERNAL, 2000, false},
        // Names that would leave the library folder, or name no file, load nothing.
        {"../../system/lib/libfilm.so", "wavepack", Kind::EXTERNAL, 2000, false},
        {"sub/libwave.so", nullptr, Kind::EXTERNAL, 2000, false},
        {"..", kProvider, Kind::EXTERNAL, 2000, false},
        {"", nullptr, Kind::EXTERNAL, 2000, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        sp<ThumbnailEffectImpl> effect = made(c.name, c.package);
        EXPECT_EQ(c.kind, effect->kind());
        EXPECT_EQ(c.id, effect->filterId());
        EXPECT_EQ(c.built, effect->isInitialized());
        EXPECT_EQ(c.built, effect->hasProgram());  // a failed effect keeps nothing half made
        effect->release();
    }
}

TEST_F(ThumbnailEffects, PassThroughDrawsTheCameraOpaque) {
    const Picture camera = effecttest::scene();
    sp<ThumbnailEffectImpl> effect = made(nullptr, nullptr);
    // The target has to be bound before drawWhole, which draws into whatever is bound. It is
    // cleared to alpha 0 while the formula demands alpha 1, so a pixel the effect never touched
    // cannot match.
    bindTarget(camera.width, camera.height);
    drawWhole(*effect, camera);
    const Picture out = readTarget();
    EXPECT_TRUE(effecttest::matchesFormula(
        out, [&](effecttest::Reference& r, vec2 uv) { return vec4(vec3(r.nearest(camera, uv)), 1.0f); }, 1));
    effect->release();
}

TEST_F(ThumbnailEffects, ColourTablePresetsFollowTheirTableLevelSaturationBwAndFade) {
    const Picture camera = effecttest::scene();
    struct Case {
        const char* file;
        int id;
    } const kCases[] = {{"libfilm.so", 501},
                        {"libgrayscale.so", 506},
                        {"libclassic.so", 510},
                        {"libcozy.so", 513},
                        {"libautumn.so", 517}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const std::string name = std::string(kProvider) + "." + c.file;
        sp<ThumbnailEffectImpl> effect = made(name.c_str(), kProvider);
        // Stops here on a wrong id, because the expected colours below are computed from the
        // preset of c.id.
        ASSERT_EQ(c.id, effect->filterId());
        ASSERT_TRUE(effect->isInitialized());
        const ModernEffects preset(c.id);
        bindTarget(camera.width, camera.height);
        drawWhole(*effect, camera);
        const Picture out = readTarget();
        EXPECT_TRUE(effecttest::matchesFormula(
            out,
            [&](effecttest::Reference& r, vec2 uv) {
                // With the bw parameter at 0, level blends the camera colour towards its table
                // colour (0.5 is halfway) and saturate then blends towards luma; otherwise the
                // table colour is used in full and level blends towards luma. Fade towards white
                // comes last in both cases.
                return vec4(colourTableFormula(preset, vec3(r.nearest(camera, uv))), 1.0f);
            },
            3));
        effect->release();
        // bindTarget overwrites mTarget without calling release on the old one, so each preset
        // lets go of its own target; the null keeps TearDown from releasing it a second time.
        mTarget->release();
        mTarget = nullptr;
    }
}

TEST_F(ThumbnailEffects, SmartFilterIsNeutralUntilARecordThenFollowsItEverywhere) {
    const Picture camera = effecttest::scene();
    const std::string name = std::string(kProvider) + ".libsmartfilter.so";
    // Two smart-filter instances and one pass-through are needed to show that a record belongs to
    // the class and not to the instance that received it.
    sp<ThumbnailEffectImpl> first = made(name.c_str(), kProvider);
    sp<ThumbnailEffectImpl> second = made(name.c_str(), kProvider);
    sp<ThumbnailEffectImpl> plain = made(nullptr, nullptr);
    ASSERT_TRUE(first->isInitialized());

    // Before any record: the input unchanged.
    bindTarget(camera.width, camera.height);
    drawWhole(*first, camera);
    EXPECT_TRUE(effecttest::matchesFormula(
        readTarget(), [&](effecttest::Reference& r, vec2 uv) { return vec4(vec3(r.nearest(camera, uv)), 1.0f); }, 2));

    // Saturation -200 (saturate -1) turns every colour into the mean of its channels (x 0.333); a record
    // handed to the pass-through effect reaches both smart-filter thumbnails.
    RecordBuilder grey;
    grey.saturation = -200.0f;
    const std::vector<unsigned char> record = grey.bytes();
    EXPECT_EQ(1, plain->setOption(record.data(), static_cast<int>(record.size())));
    for (ThumbnailEffectImpl* effect : {first.get(), second.get()}) {
        // Binding a freshly cleared target for each effect keeps the first one's pixels from
        // passing as the second one's.
        bindTarget(camera.width, camera.height);
        drawWhole(*effect, camera);
        EXPECT_TRUE(effecttest::matchesFormula(
            readTarget(),
            [&](effecttest::Reference& r, vec2 uv) {
                const vec3 c = vec3(r.nearest(camera, uv));
                // For example, a camera colour of (0.9, 0.3, 0.0) sums to 1.2 and gives 0.3996 in
                // all three channels.
                return vec4(vec3((c.r + c.g + c.b) * 0.333f), 1.0f);
            },
            3));
    }
    // A short record is ignored; the values stay.
    RecordBuilder other;
    other.contrast = 100.0f;
    const std::vector<unsigned char> full = other.bytes();
    // The buffer is complete and only the stated length is one byte short. The record has
    // saturation 0, so had it been taken, the saturate of -1 left by the earlier record would be
    // gone.
    EXPECT_EQ(0, first->setOption(full.data(), ThumbnailEffect::kSmartFilterRecordSize - 1));
    EXPECT_EQ(0, first->setOption(nullptr, ThumbnailEffect::kSmartFilterRecordSize));
    EXPECT_FLOAT_EQ(-1.0f, ThumbnailEffectImpl::smartFilterValues().saturate);
    EXPECT_FLOAT_EQ(1.0f, ThumbnailEffectImpl::smartFilterValues().contrast);
    for (ThumbnailEffectImpl* effect : {first.get(), second.get(), plain.get()}) effect->release();
    // Back to neutral for the other tests of this process.
    const std::vector<unsigned char> neutral = RecordBuilder().bytes();
    // plain has already been released, but the values are static and taking a record needs no
    // program.
    plain->setOption(neutral.data(), static_cast<int>(neutral.size()));
}

TEST_F(ThumbnailEffects, RecordHueIsDividedBy255AndTheRestAsTheSmartFilterConverts) {
    // Never initialized: setOption converts the record without a program, and nothing is drawn
    // here.
    sp<ThumbnailEffectImpl> effect = new ThumbnailEffectImpl();
    RecordBuilder b;
    b.faceHueMean = 255;
    b.faceExists = 0.75f;
    b.contrast = -100.0f;
    b.highlight = 100.0f;
    b.lowlight[0] = 255;
    b.lowlight[2] = 128;
    const std::vector<unsigned char> record = b.bytes();
    // The values are shared by the process, so without an accepted record the checks below would
    // read what an earlier test left.
    ASSERT_EQ(1, effect->setOption(record.data(), static_cast<int>(record.size())));
    const SmartFilterValues v = ThumbnailEffectImpl::smartFilterValues();
    EXPECT_FLOAT_EQ(1.0f, v.faceHue);  // the smart filter itself gets 255 / 360
    EXPECT_FLOAT_EQ(0.75f, v.existsFace);
    EXPECT_FLOAT_EQ(0.75f, v.contrast);
    EXPECT_FLOAT_EQ(0.5f, v.inputLevel);
    EXPECT_FLOAT_EQ(0.625f, v.outputLevel);
    EXPECT_FLOAT_EQ(1.0f, v.lowlight[0]);
    // 128 / 255 is 0.5019608, so the five-digit literal needs a tolerance.
    EXPECT_NEAR(0.50196f, v.lowlight[2], 1e-5);
    const std::vector<unsigned char> neutral = RecordBuilder().bytes();
    effect->setOption(neutral.data(), static_cast<int>(neutral.size()));
}

TEST_F(ThumbnailEffects, InitializeAgainRebuildsAndReleaseTwiceIsHarmless) {
    const Picture camera = effecttest::scene();
    sp<ThumbnailEffectImpl> effect = made(nullptr, nullptr);
    const std::string film = std::string(kProvider) + ".libfilm.so";
    // Initializes over the live pass-through effect with no release in between; the id must change
    // to that of the film preset.
    effect->initialize(film.c_str(), kProvider);
    EXPECT_EQ(501, effect->filterId());
    effect->initialize("no.such.library.so", "no.such");  // fails: nothing of the table kind is left
    EXPECT_FALSE(effect->hasProgram());
    bindTarget(camera.width, camera.height);
    drawWhole(*effect, camera);  // draws nothing
    // The target was cleared to transparent black and a working effect draws opaque, so an alpha
    // of 0 shows that nothing was drawn.
    EXPECT_EQ((Rgba{0, 0, 0, 0}), readTarget().at(10, 10));
    // Capturing starts only now, so that messages from the initialize calls above are not counted.
    vexhost::LogCapture log;
    effect->release();
    effect->release();
    // One message per release call: the failed initialize had left nothing to free even for the
    // first. 2000 is the id that such an unknown external name gets.
    EXPECT_EQ(2, log.count("There is nothing to be released. (index : 2000)"));
}

}  // namespace
