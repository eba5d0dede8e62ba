// The package reader on small package descriptions: every kind of value, clamps, saturation, dropped
// extras, type errors that leave a partial package, names that would leave the package, and failed loads.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "PackageFolder.h"
#include "sticker/package/StickerInfo.h"
#include "vexhost/TestHooks.h"

using android::sp;
using S = StickerInfo;

namespace {

// Each load writes the same path again and builds a fresh StickerInfo, so one test can run many
// descriptions without state passing between them. Tests about state that survives a load call
// initialize twice on one object instead.
class PackageReader : public ::testing::Test {
  protected:
    // Loads json as "pack/sticker.json" into a fresh package object of filterId.
    sp<StickerInfo> load(const std::string& json, int filterId = 5014) {
        folder.write("pack/sticker.json", json);
        sp<StickerInfo> info = new StickerInfo(filterId);
        result = info->initialize(folder.package(), "pack/sticker.json");
        return info;
    }
    // A component list of one component with the given members.
    sp<StickerInfo> loadComponent(const std::string& members, int filterId = 5014) {
        return load("{\"componentList\": [{" + members + "}]}", filterId);
    }
    // A sequence list of one sequence with one scene of the given members.
    sp<StickerInfo> loadScene(const std::string& members) {
        return load("{\"sequenceList\": [{\"scene\": [{" + members + "}]}]}");
    }
    // EXPECT is used because ASSERT can't return from a function that yields a value; the default
    // component then stands in, so front() is not called on an empty list.
    static S::Component only(const sp<StickerInfo>& info) {
        S::ComponentList list;
        info->getComponentInfo(list);
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? S::Component() : list.front();
    }

    PackageFolder folder;
    // 99 is none of the results the tests expect (0, -1, -8), so checking it before a load fails.
    int result = 99;
};

// The neutral effect: each curve is the straight line from (0, 0) to (255, 255), and the sliders
// are 0. The ASSERT on the count ends this helper alone, not the test that called it.
void expectFlatEffect(const EffectTableParms& e) {
    EXPECT_EQ(e.filterId, 400);
    for (const EffectTableCurve* c : {&e.master, &e.red, &e.green, &e.blue}) {
        ASSERT_EQ(c->count, 2);
        EXPECT_EQ(c->points[0].x, 0);
        EXPECT_EQ(c->points[0].y, 0);
        EXPECT_EQ(c->points[1].x, 255);
        EXPECT_EQ(c->points[1].y, 255);
    }
    EXPECT_EQ(e.contrast, 0.0f);
    EXPECT_EQ(e.saturate, 0.0f);
    EXPECT_EQ(e.exposure, 0.0f);
    EXPECT_EQ(e.fade, 0.0f);
    EXPECT_EQ(e.level, 0.0f);
    EXPECT_EQ(e.bw, 0.0f);
}

// Lists the defaults of a description with no members. It still loads with result 0, and the
// camera asks for three faces with no limits set.
TEST_F(PackageReader, EmptyObjectGivesThePlainPackage) {
    sp<StickerInfo> info = load("{}");
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(info->getName(), "none");
    EXPECT_STREQ(info->getPackageName(), folder.package());
    EXPECT_EQ(info->getSupportedSound(), S::SCENE_NONE);
    EXPECT_EQ(info->getStickerType(), S::STICKER_PLAIN);
    EffectTableParms e;
    info->getEffect(e);
    expectFlatEffect(e);
    S::Camera c;
    info->getCamera(c);
    EXPECT_EQ(c.type, S::CAMERA_ENABLE);
    EXPECT_EQ(c.face_num, 3);
    EXPECT_FALSE(c.face_size.set || c.face_roll.set || c.face_clipping.set);
    const auto pkg = info->getPackage();
    EXPECT_TRUE(pkg->transforms.empty() && pkg->components.empty() && pkg->sequences.empty() &&
                pkg->overlayFrames.empty());
}

TEST_F(PackageReader, BeforeAnyLoadTheEffectIsNoEffect) {
    sp<StickerInfo> info = new StickerInfo(5015);
    EffectTableParms e;
    // Fills the struct with junk first, so a field that getEffect leaves unwritten shows up
    // instead of passing by chance as zero.
    memset(&e, 0x5a, sizeof(e));
    info->getEffect(e);
    expectFlatEffect(e);
    EXPECT_STREQ(info->getName(), "none");
    EXPECT_STREQ(info->getPackageName(), "");
}

// Two different fallbacks: no sound member, or one that isn't a string, means there is no sound,
// while a string that isn't a scene word means the default scene. Matching is case-sensitive, so
// "Wink" is not "wink".
TEST_F(PackageReader, SoundWords) {
    struct Case {
        const char* json;
        S::SceneType sound;
    } cases[] = {
        {"{}", S::SCENE_NONE},
        {"{\"sound\": 3}", S::SCENE_NONE},
        {"{\"sound\": \"none\"}", S::SCENE_DEFAULT},  // not a scene word: the sound plays in the default scene
        {"{\"sound\": \"wink\"}", S::SCENE_WINK},
        {"{\"sound\": \"Wink\"}", S::SCENE_DEFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(load(c.json)->getSupportedSound(), c.sound);
    }
}

// Once an effect object is present, the filter id becomes 500, the level 1, and a curve that isn't
// given has no points, unlike the two-point lines used when there is no effect at all.
TEST_F(PackageReader, EffectValuesAndCurves) {
    sp<StickerInfo> info = load(
        "{\"effect\": {\"curve_a\": [0, 0, 128, 150, 255], \"curve_g\": [5], \"saturate\": 20, \"fade\": 20,"
        " \"contrast\": -10, \"exposure\": 4, \"black_white\": 1}}");
    EffectTableParms e;
    info->getEffect(e);
    EXPECT_EQ(e.filterId, 500);
    EXPECT_EQ(e.level, 1.0f);
    ASSERT_EQ(e.master.count, 2);  // the odd 255 is ignored
    EXPECT_EQ(e.master.points[1].x, 128);
    EXPECT_EQ(e.master.points[1].y, 150);
    EXPECT_EQ(e.red.count, 0);
    EXPECT_EQ(e.green.count, 0);  // one number is no point
    EXPECT_EQ(e.blue.count, 0);
    // The stored sliders are scaled from the package's numbers: saturate 20 becomes -1 with its
    // sign reversed, contrast -10 and exposure 4 are divided by 20, fade 20 is divided by 40, and
    // black_white passes through.
    EXPECT_FLOAT_EQ(e.saturate, -1.0f);
    EXPECT_FLOAT_EQ(e.fade, 0.5f);
    EXPECT_FLOAT_EQ(e.contrast, -0.5f);
    EXPECT_FLOAT_EQ(e.exposure, 0.2f);
    EXPECT_FLOAT_EQ(e.bw, 1.0f);
}

TEST_F(PackageReader, CurvePointsPastTenAreDropped) {
    std::string ints;
    // Builds 13 pairs (i * 20, i * 19). The curve holds ten points, so the last one kept is i = 9,
    // that is (180, 171); writing the other three would run past the array into the members after
    // it.
    for (int i = 0; i < 13; ++i) ints += (i ? ", " : "") + std::to_string(i * 20) + ", " + std::to_string(i * 19);
    sp<StickerInfo> info = load("{\"effect\": {\"curve_b\": [" + ints + "]}}");
    EffectTableParms e;
    info->getEffect(e);
    ASSERT_EQ(e.blue.count, 10);
    EXPECT_EQ(e.blue.points[9].x, 180);
    EXPECT_EQ(e.blue.points[9].y, 171);
    EXPECT_EQ(e.filterId, 500);  // the next field is untouched
}

// Positions are held to 0..114, so 200 becomes 114 and -3 becomes 0; range stops at 20 and
// intensity at -5. Fractions are cut, not rounded, so 7.9 gives 7. A value of the wrong type keeps
// the field's default instead of failing the load.
TEST_F(PackageReader, TransformClampsAndDefaults) {
    sp<StickerInfo> info = load(
        "{\"transformList\": [{\"position\": 200, \"range\": 25, \"intensity\": -9},"
        " {\"position\": -3, \"ratio\": 0.5, \"x_direction\": -2, \"y_direction\": 1.5},"
        " {\"position\": 7.9, \"intensity\": \"big\"}, {}]}");
    S::TransformList t;
    info->getTransformInfo(t);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].position, 114);
    EXPECT_EQ(t[0].range, 20);
    EXPECT_EQ(t[0].intensity, -5);
    EXPECT_EQ(t[1].position, 0);
    EXPECT_FLOAT_EQ(t[1].ratio, 0.5f);
    EXPECT_FLOAT_EQ(t[1].x_direction, -2.0f);
    EXPECT_FLOAT_EQ(t[1].y_direction, 1.5f);
    EXPECT_EQ(t[2].position, 7);
    EXPECT_EQ(t[2].intensity, 0);
    EXPECT_EQ(t[3].position, 98);
    EXPECT_FLOAT_EQ(t[3].ratio, 1.0f);
}

// Converting an out-of-range double to int is undefined in C++, so the reader has to clamp before
// the cast. 4294967296 is 2^32, which would turn into 0 if just its low 32 bits were kept.
TEST_F(PackageReader, NumbersTooLargeForTheirFieldSaturate) {
    sp<StickerInfo> info = loadComponent(
        "\"index\": 1e30, \"version\": -9007199254740993, \"total_frames\": 4294967296,"
        " \"intro_frames\": -1e300, \"size\": [1e300, -1e300], \"fps\": 1e300");
    const S::Component c = only(info);
    EXPECT_EQ(c.index, INT_MAX);
    EXPECT_EQ(c.version, INT_MIN);
    EXPECT_EQ(c.total_frames, INT_MAX);
    EXPECT_EQ(c.intro_frames, INT_MIN);
    EXPECT_EQ(c.size[0], FLT_MAX);
    EXPECT_EQ(c.size[1], -FLT_MAX);
    EXPECT_TRUE(std::isfinite(c.frame_step));
    // The fps is clamped to FLT_MAX before it is divided by 12, which keeps the step finite;
    // dividing an infinite fps would leave it infinite.
    EXPECT_EQ(c.frame_step, FLT_MAX / 12.0f);

    S::Scene scene = loadScene("\"extra_play_time\": 1e12")->getPackage()->sequences.at(0).scene.at(0);
    EXPECT_EQ(scene.extra_play_time, INT_MAX);
}

TEST_F(PackageReader, ExtraPlayTimeIsZeroOrAtLeastHalfASecond) {
    // Positive values below 500 are raised to 500, negative ones become 0, and 0 itself stays 0
    // because it means no extra time rather than a very short one.
    const std::pair<int, int> cases[] = {{1, 500}, {499, 500}, {500, 500}, {1200, 1200}, {0, 0}, {-20, 0}};
    for (const auto& [given, stored] : cases) {
        SCOPED_TRACE(given);
        const auto pkg = loadScene("\"type\": \"wink\", \"extra_play_time\": " + std::to_string(given))->getPackage();
        EXPECT_EQ(pkg->sequences.at(0).scene.at(0).extra_play_time, stored);
        EXPECT_EQ(pkg->sequences.at(0).scene.at(0).type, S::SCENE_WINK);
    }
}

// The camera type decides which members count: adaptive_face reads the three face limits, enable
// reads face_clipping but not face_size, and disable reads none of them. The default face count
// depends on the type too, 1 for adaptive_face and 3 for enable.
TEST_F(PackageReader, CameraKinds) {
    S::Camera c;
    load("{\"camera\": {\"type\": \"adaptive_face\"}}")->getCamera(c);
    EXPECT_EQ(c.type, S::CAMERA_ADAPTIVE_FACE);
    EXPECT_EQ(c.face_num, 1);
    EXPECT_FALSE(c.face_size.set || c.face_roll.set || c.face_clipping.set);

    load(
        "{\"camera\": {\"type\": \"adaptive_face\", \"face_num\": \"two\", \"face_size\": [0.2, 300],"
        " \"face_roll\": [45], \"face_clipping\": \"on\"}}")
        ->getCamera(c);
    // A face count of the wrong type falls back to the type's default of 1.
    EXPECT_EQ(c.face_num, 1);
    EXPECT_TRUE(c.face_size.set);
    EXPECT_FLOAT_EQ(c.face_size.value[0], 0.2f);
    EXPECT_FLOAT_EQ(c.face_size.value[1], 300.0f);
    EXPECT_TRUE(c.face_roll.set);
    EXPECT_FLOAT_EQ(c.face_roll.value[0], 45.0f);
    EXPECT_EQ(c.face_roll.value[1], 0.0f);  // a short array keeps the default
    EXPECT_TRUE(c.face_clipping.set);
    // The set flag records that the member was there, not that its value was usable: "on" is no
    // number, so the limit counts as set with value 0. Code that reads the value must expect that.
    EXPECT_EQ(c.face_clipping.value, 0.0f);

    load("{\"camera\": {\"type\": \"disable\", \"face_num\": 2, \"face_size\": [1, 2], \"face_clipping\": 3}}")
        ->getCamera(c);
    EXPECT_EQ(c.type, S::CAMERA_DISABLE);
    EXPECT_EQ(c.face_num, 2);
    EXPECT_FALSE(c.face_size.set || c.face_roll.set || c.face_clipping.set);

    load("{\"camera\": {\"face_clipping\": 0.5, \"face_size\": [1, 2]}}")->getCamera(c);
    EXPECT_EQ(c.type, S::CAMERA_ENABLE);
    EXPECT_EQ(c.face_num, 3);
    EXPECT_TRUE(c.face_clipping.set);
    EXPECT_FLOAT_EQ(c.face_clipping.value, 0.5f);
    EXPECT_FALSE(c.face_size.set);  // enable never reads it
}

// Loads two packages into one object. An enable camera doesn't read face_roll, and it doesn't
// clear it either, so the limit of the adaptive package before it is still set. A fresh object
// would report it as not set.
TEST_F(PackageReader, EnableKeepsTheLimitsOfTheLoadBefore) {
    folder.write("a/sticker.json", "{\"camera\": {\"type\": \"adaptive_face\", \"face_roll\": [30, 400]}}");
    folder.write("b/sticker.json", "{\"camera\": {\"type\": \"enable\"}}");
    sp<StickerInfo> info = new StickerInfo(5014);
    ASSERT_EQ(info->initialize(folder.package(), "a/sticker.json"), 0);
    ASSERT_EQ(info->initialize(folder.package(), "b/sticker.json"), 0);
    S::Camera c;
    info->getCamera(c);
    EXPECT_EQ(c.type, S::CAMERA_ENABLE);
    EXPECT_TRUE(c.face_roll.set);
    EXPECT_FLOAT_EQ(c.face_roll.value[1], 400.0f);
}

TEST_F(PackageReader, StartDelaysAlternateOverAnimatedComponents) {
    sp<StickerInfo> info = load(
        "{\"componentList\": [{\"total_frames\": 1}, {\"total_frames\": 5}, {\"total_frames\": 3},"
        " {\"total_frames\": 8}, {}]}");
    S::ComponentList list;
    info->getComponentInfo(list);
    ASSERT_EQ(list.size(), 5u);
    // Components with one frame or no frame count get no delay. The animated ones, with 5, 3 and 8
    // frames, get 1, 0, 1, so neighbouring animations don't start together.
    const int expected[] = {0, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i].start_delay, expected[i]) << i;
}

// The step is the fps divided by a base rate that depends on the filter id: 24 / 12 = 2 for 5014,
// 24 / 24 = 1 for 5011 and 5015. Without an fps member 12 is used, giving 1 for 5014 and 12 / 24 =
// 0.5 for 5013.
TEST_F(PackageReader, FrameStepFollowsTheFilterId) {
    struct Case {
        int filterId;
        const char* members;
        float step;
    } cases[] = {{5014, "\"fps\": 24", 2.0f},
                 {5011, "\"fps\": 24", 1.0f},
                 {5015, "\"fps\": 24", 1.0f},
                 {5014, "", 1.0f},
                 {5013, "", 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterId);
        EXPECT_FLOAT_EQ(only(loadComponent(c.members, c.filterId)).frame_step, c.step);
    }
}

// Arrays are read element by element into fields that already hold defaults. A short array leaves
// the rest at those defaults, as size[1] stays 1, and extra elements such as the 9 in offset are
// ignored.
TEST_F(PackageReader, ComponentFieldsAndShortArrays) {
    const S::Component c = only(loadComponent(
        "\"category\": \"eye_left\", \"version\": 10002, \"index\": 3, \"size\": [120], \"offset\": [0.5, -0.25, 9],"
        " \"face_bound\": [0.1, 0.9], \"intro_frames\": 4, \"total_frames\": 12, \"frame_type\": \"skybox\","
        " \"clip_type\": 2, \"clip_factor\": [1, 2, \"x\", 4], \"light_position\": [1, 2]"));
    EXPECT_EQ(c.category, S::CATEGORY_EYE_LEFT);
    EXPECT_EQ(c.version, 10002);
    EXPECT_EQ(c.index, 3);
    EXPECT_FLOAT_EQ(c.size[0], 120.0f);
    EXPECT_FLOAT_EQ(c.size[1], 1.0f);
    EXPECT_FLOAT_EQ(c.offset[0], 0.5f);
    EXPECT_FLOAT_EQ(c.offset[1], -0.25f);
    EXPECT_FLOAT_EQ(c.face_bound[0], 0.1f);
    EXPECT_EQ(c.intro_frames, 4);
    EXPECT_EQ(c.total_frames, 12);
    EXPECT_EQ(c.frame_type, S::FRAME_SKYBOX);
    EXPECT_EQ(c.clip_type, 2);
    EXPECT_FLOAT_EQ(c.clip_factor[1], 2.0f);
    EXPECT_FLOAT_EQ(c.clip_factor[2], 1.0f);  // the first non-number ends the array
    // The 4 behind the "x" is not picked up, because reading has already stopped; the default 0
    // remains.
    EXPECT_FLOAT_EQ(c.clip_factor[3], 0.0f);
    EXPECT_FLOAT_EQ(c.light_position[0][0], 1.0f);
    EXPECT_FLOAT_EQ(c.light_position[0][1], 2.0f);
    EXPECT_FLOAT_EQ(c.light_position[0][2], 500.0f);

    // "Face" with a capital is not a known word; it ends up as the face category because that is
    // the fallback.
    const S::Component plain = only(loadComponent("\"category\": \"Face\", \"frame_type\": \"plane\""));
    EXPECT_EQ(plain.category, S::CATEGORY_FACE);
    EXPECT_EQ(plain.frame_type, S::FRAME_PLANE);
}

// From version 20003 on, lights come from the "light" array. Directional, point and spot lights
// take the three slots in order; the two ibl kinds go to fields of their own and use no slot, so
// the ibl_specular entry is still read after the slots are full.
TEST_F(PackageReader, LightArrayFillsSlotsAndDropsExtras) {
    const S::Component c =
        only(loadComponent("\"version\": 20003, \"light_position\": [7, 7, 7], \"light\": ["
                           "{\"type\": \"ibl_irradiance\", \"intensity\": 0.7, \"customized_ibl_data\": true},"
                           "{\"type\": \"directional\", \"position\": [1, 2, 3], \"intensity\": 0.5},"
                           "{\"type\": \"point\", \"position\": [4, 5, 6]},"
                           "{\"type\": \"spot\", \"position\": [8, 9]},"
                           "{\"type\": \"spot\", \"position\": [10, 11, 12], \"intensity\": 9},"
                           "{\"type\": \"ibl_specular\", \"intensity\": 0.3, \"customized_ibl_data\": 1}]"));
    EXPECT_FLOAT_EQ(c.irradiance_intensity, 0.7f);
    EXPECT_TRUE(c.customized_irradiance);
    EXPECT_FLOAT_EQ(c.specular_intensity, 0.3f);
    EXPECT_FALSE(c.customized_specular);  // 1 is not a boolean
    EXPECT_EQ(c.light_type[0], S::LIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(c.light_position[0][2], 3.0f);  // "light_position" is not read from 20003 on
    EXPECT_FLOAT_EQ(c.light_intensity[0], 0.5f);
    EXPECT_EQ(c.light_type[1], S::LIGHT_POINT);
    EXPECT_FLOAT_EQ(c.light_position[1][0], 4.0f);
    EXPECT_FLOAT_EQ(c.light_intensity[1], 1.0f);
    EXPECT_EQ(c.light_type[2], S::LIGHT_SPOT);
    EXPECT_FLOAT_EQ(c.light_position[2][0], 8.0f);
    // The short position [8, 9] leaves z at 0 in this slot.
    EXPECT_FLOAT_EQ(c.light_position[2][2], 0.0f);
    EXPECT_FLOAT_EQ(c.light_intensity[2], 1.0f);  // the fourth light has no slot

    // Without a version the component counts as an old one: the "light" array is ignored and
    // "light_position" fills slot 0, keeping the default 500 for z.
    const S::Component old = only(loadComponent("\"light\": [{\"position\": [1, 1, 1]}], \"light_position\": [4]"));
    EXPECT_FLOAT_EQ(old.light_position[0][0], 4.0f);
    EXPECT_FLOAT_EQ(old.light_position[0][2], 500.0f);
}

TEST_F(PackageReader, TriggersAndStickerType) {
    const S::Component c =
        only(loadComponent("\"trigger\": [{\"scene\": \"wink\", \"type\": \"morphing\"}, {\"scene\": \"wink\"}, "
                           "{\"type\": \"morphing\"}]"));
    // Triggers are keyed by scene, so three entries give two. The second wink entry names no type,
    // falls back to animation and replaces the morphing set by the first; the third names no scene
    // and goes to the default one.
    ASSERT_EQ(c.triggers.size(), 2u);
    EXPECT_EQ(c.triggers.at(S::SCENE_WINK), S::TRIGGER_ANIMATION);
    EXPECT_EQ(c.triggers.at(S::SCENE_DEFAULT), S::TRIGGER_MORPHING);

    // The fragment leaves its outer brace open, so that a case can append another list and close
    // it.
    const std::string morph = "{\"componentList\": [{\"trigger\": [{\"type\": \"morphing\"}]}]";
    const std::string scene3D = "\"sequenceList\": [{\"scene\": [{\"component\": [{\"category\": \"3D_avatar\"}]}]}]";
    const std::string scene2D = "\"sequenceList\": [{\"scene\": [{\"component\": [{\"category\": \"nose\"}]}]}]";
    const std::string frame3D =
        "\"overlayFrameList\": [{\"scene\": [{\"component\": [{\"category\": \"3D_model\"}]}]}]";
    // The type comes from the sequences: a 3D category there makes the sticker 3D, and a morphing
    // trigger on a component raises that to 3D morphing. A morphing trigger without a 3D scene
    // changes nothing, and a 3D category in an overlay frame doesn't count.
    struct Case {
        std::string json;
        S::StickerType type;
    } cases[] = {
        {morph + ", " + scene3D + "}", S::STICKER_3D_MORPHING}, {"{" + scene3D + "}", S::STICKER_3D},
        {morph + ", " + scene2D + "}", S::STICKER_PLAIN},       {morph + ", " + frame3D + "}", S::STICKER_PLAIN},
        {"{\"sequenceList\": []}", S::STICKER_PLAIN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.json);
        EXPECT_EQ(load(k.json)->getStickerType(), k.type);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(PackageReader, SequencesOverlayFramesAndSceneComponents) {
    const auto pkg =
        load(
            "{\"sequenceList\": [{\"order\": 1, \"scene\": [{\"type\": \"open_mouth\", \"component\": "
            "[{\"category\": \"mouth\", \"index\": 2, \"z-order\": 4}, {}]}]}, {}],"
            " \"overlayFrameList\": [{\"layer\": \"bottom\", \"scene\": [{\"component\": [{\"index\": 1}]}]},"
            " {\"layer\": 7}]}")
            ->getPackage();
    ASSERT_EQ(pkg->sequences.size(), 2u);
    EXPECT_EQ(pkg->sequences[0].order, 1);
    const S::Scene& scene = pkg->sequences[0].scene.at(0);
    EXPECT_EQ(scene.type, S::SCENE_OPEN_MOUTH);
    ASSERT_EQ(scene.component.size(), 2u);
    EXPECT_EQ(scene.component[0].category, S::CATEGORY_MOUTH);
    EXPECT_EQ(scene.component[0].index, 2);
    EXPECT_EQ(scene.component[0].zOrder, 4);
    // An empty component object is kept with the defaults. The default category depends on the
    // list it stands in: face in a sequence, overlay frame in an overlay frame list, as checked
    // below.
    EXPECT_EQ(scene.component[1].category, S::CATEGORY_FACE);
    // A sequence without scenes still takes its place in the list, so code that uses sequences has
    // to cope with an empty scene vector.
    EXPECT_TRUE(pkg->sequences[1].scene.empty());
    ASSERT_EQ(pkg->overlayFrames.size(), 2u);
    EXPECT_EQ(pkg->overlayFrames[0].layer, S::LAYER_BOTTOM);
    EXPECT_EQ(pkg->overlayFrames[0].scene.at(0).component.at(0).category, S::CATEGORY_OVERLAY_FRAME);
    // A layer that isn't a string falls back to the top layer.
    EXPECT_EQ(pkg->overlayFrames[1].layer, S::LAYER_TOP);
}

// What shows nothing says so at warning priority: a description that is missing or does not parse, and
// a name that is not the description's folder (the package loads, but its pictures are looked for
// elsewhere).
TEST_F(PackageReader, APackageThatShowsNothingWarns) {
    // Counts the warnings whose text contains piece. An empty piece is found in any text, so
    // passing "" counts every warning.
    const auto warnings = [](const vexhost::LogCapture& log, const std::string& piece) {
        int n = 0;
        for (const vexhost::LogEntry& e : log.entries())
            n += e.priority == 5 && e.text.find(piece) != std::string::npos;
        return n;
    };
    struct Case {
        const char* what;
        const char* file;  // written as pack/sticker.json, or nothing
        int result;
        const char* warning;
    };
    // -8 means the description could not be read or parsed, and nothing was loaded. The mismatched
    // name is a warning alone: the load returns 0.
    const Case cases[] = {
        {"missing folder", nullptr, -8, "StickerInfo Failed : loadJSONFile"},
        {"syntax error", "{\"name\": \"pack\",", -8, "StickerInfo Failed : loadJSONFile"},
        {"name of another folder", "{\"name\": \"other\"}", 0, "the package name \"other\" is not the folder \"pack\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture has to exist before initialize runs, or the warning would be missed; a new
        // one per case keeps the counts apart.
        vexhost::LogCapture log;
        sp<StickerInfo> info = new StickerInfo(5014);
        const std::string path = c.file != nullptr ? "pack/sticker.json" : "gone/sticker.json";
        if (c.file != nullptr) folder.write(path, c.file);
        EXPECT_EQ(info->initialize(folder.package(), path.c_str()), c.result);
        EXPECT_EQ(warnings(log, c.warning), 1);
    }
    vexhost::LogCapture log;
    load("{\"name\": \"pack\"}");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(warnings(log, ""), 0) << "a name that is its folder loads quietly";
}

// A type error inside the description returns -1, not -8, and what was read before it stays. The
// string "oops" in the component list stops the reader: component 4 is kept, component 5 and the
// sequences are not reached.
TEST_F(PackageReader, TypeErrorLeavesThePartialPackage) {
    sp<StickerInfo> info = load("{\"name\": \"first\", \"sequenceList\": [{\"scene\": []}]}");
    ASSERT_EQ(result, 0);
    vexhost::LogCapture log;
    info = load(
        "{\"name\": \"cat\", \"sound\": \"wink\", \"componentList\": [{\"index\": 4}, \"oops\", {\"index\": 5}],"
        " \"sequenceList\": [{\"scene\": [{\"component\": [{\"category\": \"3D_model\"}]}]}]}");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(log.count("initialize: "), 1);
    EXPECT_TRUE(log.contains("stickerInfo initialize packageName : "));
    EXPECT_STREQ(info->getName(), "cat");
    EXPECT_EQ(info->getSupportedSound(), S::SCENE_WINK);
    const auto pkg = info->getPackage();
    ASSERT_EQ(pkg->components.size(), 1u);
    EXPECT_EQ(pkg->components[0].index, 4);
    EXPECT_TRUE(pkg->sequences.empty());
    // The sequence holds a 3D model, but it was never read, so the type stays plain.
    EXPECT_EQ(info->getStickerType(), S::STICKER_PLAIN);

    // On the same object: the type error comes after the name, so the old lists go and the name changes.
    folder.write("pack/broken.json", "{\"name\": \"dog\", \"effect\": [1, 2], \"sound\": \"like\"}");
    EXPECT_EQ(info->initialize(folder.package(), "pack/broken.json"), -1);
    // Unlike a failed parse, this load has already replaced the earlier package when it stops: the
    // name is the new one and the old component is gone. A caller that gets -1 can't count on
    // still having the previous package.
    EXPECT_STREQ(info->getName(), "dog");
    // The members are read in the reader's own fixed order, not in the order of the text, where
    // "sound" stands after "effect".
    EXPECT_EQ(info->getSupportedSound(), S::SCENE_LIKE);  // read before "effect"
    EXPECT_TRUE(info->getPackage()->components.empty());
}

// Puts a wrong type at different depths, from the root down to a single light. Where an object or
// list is expected, the load fails with -1, while a wrong scalar, such as a text for a number,
// just keeps its default.
TEST_F(PackageReader, ContainersOfTheWrongTypeFail) {
    const char* cases[] = {
        "[1, 2]",
        "{\"camera\": 3}",
        "{\"transformList\": {}}",
        "{\"sequenceList\": [{\"scene\": 4}]}",
        "{\"sequenceList\": [{\"scene\": [{\"component\": [5]}]}]}",
        "{\"componentList\": [{\"version\": 20003, \"light\": [\"sun\"]}]}",
        "{\"componentList\": [{\"trigger\": {}}]}",
        "{\"overlayFrameList\": [[]]}",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        load(json);
        EXPECT_EQ(result, -1);
    }
    // A version below 20003 never reads "light", so its type does not matter.
    load("{\"componentList\": [{\"light\": 5}]}");
    EXPECT_EQ(result, 0);
}

// The name is used as a folder, so one that climbs out with "..", starts at the root, is empty or
// contains a line break is replaced by "none". A slash inside is allowed, as "pets/cat" shows. A
// name that isn't a string gives "none" too.
TEST_F(PackageReader, NamesThatWouldLeaveThePackageAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"cat\"", "cat"}, {"\"pets/cat\"", "pets/cat"},   {"\"%s%n%d\"", "%s%n%d"},  // plain text, kept as it is
        {"\"..\"", "none"}, {"\"a/../../secret\"", "none"}, {"\"/etc\"", "none"},
        {"\"\"", "none"},   {"\"a\\nb\"", "none"},          {"42", "none"},
    };
    for (const auto& [json, name] : cases) {
        SCOPED_TRACE(json);
        EXPECT_STREQ(load(std::string("{\"name\": ") + json + "}")->getName(), name);
    }
}

// Each of the five calls fails before the new package takes the place of the old one, so name and
// components survive. They cover bad syntax, a file that doesn't exist, an unregistered package, a
// path that leaves the package, and null arguments.
TEST_F(PackageReader, FailedLoadsChangeNothing) {
    sp<StickerInfo> info = load("{\"name\": \"kept\", \"componentList\": [{}]}");
    ASSERT_EQ(result, 0);
    vexhost::LogCapture log;
    folder.write("pack/bad.json", "{\"name\": ");
    EXPECT_EQ(info->initialize(folder.package(), "pack/bad.json"), -8);
    EXPECT_EQ(info->initialize(folder.package(), "pack/missing.json"), -8);
    EXPECT_EQ(info->initialize("not-registered", "pack/sticker.json"), -8);
    EXPECT_EQ(info->initialize(folder.package(), "../outside.json"), -8);
    EXPECT_EQ(info->initialize(nullptr, nullptr), -8);
    EXPECT_EQ(log.count("StickerInfo Failed : loadJSONFile"), 5);
    for (const auto& e : log.entries()) {
        if (e.text.find("StickerInfo") != std::string::npos) {
            // These messages carry their name inside the text and leave the log tag empty, so a
            // filter on the tag would not find them.
            EXPECT_EQ(e.tag, "") << e.text;
        }
    }
    EXPECT_STREQ(info->getName(), "kept");
    EXPECT_EQ(info->getPackage()->components.size(), 1u);
}

TEST_F(PackageReader, CopiesAreIndependentAndReleaseEmptiesOnlyTheLists) {
    sp<StickerInfo> info =
        load("{\"name\": \"cat\", \"sequenceList\": [{\"scene\": [{\"component\": [{\"index\": 3}]}]}]}");
    // Two ways to read: getSequenceInfo copies the list into the caller's variable, while
    // getPackage hands out a shared package. release puts an emptied package in place of the
    // current one rather than clearing it, so neither reader loses its data.
    S::SequenceList copy;
    info->getSequenceInfo(copy);
    const auto held = info->getPackage();
    info->release();
    S::SequenceList after;
    info->getSequenceInfo(after);
    EXPECT_TRUE(after.empty());
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].scene.at(0).component.at(0).index, 3);
    EXPECT_EQ(held->sequences.size(), 1u);  // a held package never changes
    EXPECT_STREQ(info->getName(), "cat");

    sp<StickerInfo> fresh = new StickerInfo(5014);
    // release is also allowed before any load; the name stays "none" and there is still a package
    // to read, not a null pointer.
    fresh->release();
    EXPECT_STREQ(fresh->getName(), "none");
    EXPECT_TRUE(fresh->getPackage()->components.empty());
}

// Covers the word parsers, which never fail: an unknown word gives the kind's fallback, here face,
// default scene, top, enable, directional, animation and plane, and the null pointers tried here
// do the same. A part of a word is not enough, so "adaptive" gives enable and "morph" gives
// animation.
TEST(StickerWords, ExactWordsOnly) {
    sp<StickerInfo> info = new StickerInfo(5014);
    EXPECT_EQ(info->parseCategory("face"), S::CATEGORY_FACE);
    EXPECT_EQ(info->parseCategory("Face"), S::CATEGORY_FACE);
    EXPECT_EQ(info->parseCategory("hair"), S::CATEGORY_HAIR);
    EXPECT_EQ(info->parseCategory("gesture"), S::CATEGORY_GESTURE);
    EXPECT_EQ(info->parseCategory("3D_character"), S::CATEGORY_3D_CHARACTER);
    EXPECT_EQ(info->parseCategory(nullptr), S::CATEGORY_FACE);
    EXPECT_EQ(info->parseSceneType("none"), S::SCENE_DEFAULT);
    EXPECT_EQ(info->parseSceneType("heart"), S::SCENE_HEART);
    EXPECT_EQ(info->parseSceneType("shake_face_horizon"), S::SCENE_SHAKE_FACE_HORIZON);
    EXPECT_EQ(info->parseLayer(""), S::LAYER_TOP);
    EXPECT_EQ(info->parseLayer("bottom"), S::LAYER_BOTTOM);
    EXPECT_EQ(info->parseCameraType("adaptive_face"), S::CAMERA_ADAPTIVE_FACE);
    EXPECT_EQ(info->parseCameraType("adaptive"), S::CAMERA_ENABLE);
    EXPECT_EQ(info->parseLightType("ibl_specular"), S::LIGHT_IBL_SPECULAR);
    EXPECT_EQ(info->parseLightType(nullptr), S::LIGHT_DIRECTIONAL);
    EXPECT_EQ(info->parseTriggerType("morphing"), S::TRIGGER_MORPHING);
    EXPECT_EQ(info->parseTriggerType("morph"), S::TRIGGER_ANIMATION);
    EXPECT_EQ(info->parseFrameType("skybox"), S::FRAME_SKYBOX);
    EXPECT_EQ(info->parseFrameType("sky"), S::FRAME_PLANE);
}

}  // namespace
