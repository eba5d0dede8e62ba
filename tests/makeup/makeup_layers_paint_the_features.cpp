// The face makeup component on a real GL context, fed the canonical face as the face data decodes it:
// each layer lands on its feature and nowhere else, at one eighth opacity until a parameter string sets
// OVERLAY; levels switch layers and pick styles; both landmark layouts draw the face layers; a reset
// skips one drawing call; release leaves its GL objects to the manager's deferred release.
#include <string>
#include <thread>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "GlObjectCount.h"
#include "MakeupTestSupport.h"
#include "sticker/component/ComponentFaceMakeup.h"
#include "sticker/component/IComponent.h"

namespace {

using gltest::Picture;
using gltest::Rgba;
using makeup::Probes;

constexpr int kSize = 400;
constexpr const char* kFolder = "mk";
constexpr Rgba kClear{0, 0, 0, 0};

class MakeupLayers : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(kSize, kSize);
        mPackage.writeLayers(kFolder, 0, 1);
    }
    void TearDown() override {
        if (mMakeup != nullptr) mMakeup->release();
        mMakeup = nullptr;
        StickerDraw::TearDown();
    }

    /// A makeup component from the factory, initialized and fed the canonical face of version.
    void make(int version = 4) {
        StickerInfo::Component record;
        record.category = StickerInfo::CATEGORY_FACE_MAKEUP;
        record.index = 0;
        mMakeup = IComponent::create(mPackage.name(), kFolder, 0, record);
        ASSERT_NE(nullptr, dynamic_cast<ComponentFaceMakeup*>(mMakeup.get()));
        ASSERT_EQ(0, mMakeup->initialize());
        feed(version);
    }
    void feed(int version) {
        canonicalface::Placement placement;
        placement.previewWidth = kSize;
        placement.previewHeight = kSize;
        placement.centreX = kSize / 2.0f;
        placement.centreY = kSize / 2.0f;
        placement.scale = 300.0f;
        mFace = components::decodedFace(placement, version, 10);
        mProbes = makeup::probesOf(mFace);
        const float v = static_cast<float>(version);
        mMakeup->setData(IComponent::DATA_LANDMARKS, 0.0f, v, &mFace);
        mMakeup->setData(IComponent::DATA_MAKEUP, ComponentFaceMakeup::kMeshPointsPayload, v, &mFace.meshPoints[0][0]);
    }
    void parameters(const std::string& text) {
        mMakeup->setData(IComponent::DATA_MAKEUP, ComponentFaceMakeup::kParametersPayload, 4.0f,
                         const_cast<char*>(text.c_str()));
    }
    /// One drawing call blended over transparent black, as the filters draw their groups.
    Picture draw() {
        begin();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(0, mMakeup->onDrawFrame(*mManager, mInfo, nullptr));
        glDisable(GL_BLEND);
        return end();
    }
    Rgba at(const Picture& p, glm::vec2 point) const { return atPreview(p, point.x, point.y); }

    makeup::MakeupPackage mPackage;
    android::sp<IComponent> mMakeup;
    FaceInfo::Face mFace;
    Probes mProbes;
};

// The colour c at opacity a over transparent black: rgb c x a, alpha a x a.
Rgba blended(Rgba c, float a) {
    const auto scale = [](uint8_t v, float f) { return static_cast<uint8_t>(std::lround(v * f)); };
    return {scale(c.r, a), scale(c.g, a), scale(c.b, a), scale(255, a * a)};
}

::testing::AssertionResult near(Rgba expected, Rgba actual) {
    const int d = std::max({std::abs(expected.r - actual.r), std::abs(expected.g - actual.g),
                            std::abs(expected.b - actual.b), std::abs(expected.a - actual.a)});
    if (d <= 2) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", drawn " << actual;
}

TEST_F(MakeupLayers, EachLayerLandsOnItsFeatureAtFullOpacity) {
    make();
    struct Case {
        const char* level;
        std::vector<glm::vec2 Probes::*> on;
        Rgba colour;
    };
    const Case cases[] = {
        {"MO", {&Probes::upperLip}, makeup::kLipUpColour},
        {"MO", {&Probes::lowerLip}, makeup::kLipDownColour},
        {"BR", {&Probes::leftBrow, &Probes::rightBrow}, makeup::kEyebrowColour},
        {"SH", {&Probes::leftLid, &Probes::rightLid}, makeup::kEyeshadowColour},
        {"LA", {&Probes::leftLid, &Probes::rightLid}, makeup::kEyelashColour},
        {"CH", {&Probes::leftCheek, &Probes::noseTip, &Probes::betweenBrows}, makeup::kFaceColour},
        {"FH", {&Probes::leftCheek}, makeup::kFaceHairColour},
        {"FS", {&Probes::leftCheek}, makeup::kShadingColour},
    };
    const std::vector<glm::vec2 Probes::*> all = {&Probes::upperLip,  &Probes::lowerLip, &Probes::leftBrow,
                                                  &Probes::rightBrow, &Probes::leftLid,  &Probes::rightLid,
                                                  &Probes::leftCheek, &Probes::noseTip,  &Probes::betweenBrows};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        parameters(std::string("arbeauty=0,OVERLAY=8,") + c.level + "=1");
        const Picture p = draw();
        for (auto probe : all) {
            const bool on = std::find(c.on.begin(), c.on.end(), probe) != c.on.end();
            if (on) {
                EXPECT_EQ(c.colour, at(p, mProbes.*probe));
            } else if (std::string(c.level) != "CH" && std::string(c.level) != "FH" && std::string(c.level) != "FS") {
                // Eye, brow and lip layers leave every other feature alone.
                EXPECT_FALSE(c.colour == at(p, mProbes.*probe));
            }
        }
        EXPECT_EQ(kClear, p.at(2, 2)) << "a corner of the preview";
    }
}

TEST_F(MakeupLayers, WithoutParametersEveryLayerShowsStyleOneAtAnEighth) {
    make();
    const Picture p = draw();
    // The last layer drawn at a feature shows through the ones below it at 1/8 each.
    const auto over = [](std::initializer_list<Rgba> layers) {
        float r = 0, g = 0, b = 0, a = 0;
        for (Rgba c : layers) {
            const float k = 1.0f / 8.0f;
            r = c.r * k + r * (1 - k);
            g = c.g * k + g * (1 - k);
            b = c.b * k + b * (1 - k);
            a = k * k + a * (1 - k);
        }
        return Rgba{static_cast<uint8_t>(std::lround(r)), static_cast<uint8_t>(std::lround(g)),
                    static_cast<uint8_t>(std::lround(b)), static_cast<uint8_t>(std::lround(a * 255))};
    };
    const Rgba face = over({makeup::kFaceColour, makeup::kFaceHairColour, makeup::kShadingColour});
    EXPECT_TRUE(near(face, at(p, mProbes.leftCheek)));
    EXPECT_TRUE(
        near(over({makeup::kFaceColour, makeup::kFaceHairColour, makeup::kShadingColour, makeup::kEyebrowColour}),
             at(p, mProbes.leftBrow)));
    EXPECT_EQ(kClear, p.at(2, 2));
    auto* component = static_cast<ComponentFaceMakeup*>(mMakeup.get());
    EXPECT_FLOAT_EQ(0.125f, component->getDisplayLevel());
    for (int k = 0; k < ComponentFaceMakeup::kParameterCount; ++k) {
        EXPECT_EQ(1, component->getParameter(static_cast<ComponentFaceMakeup::Parameter>(k)));
    }
}

TEST_F(MakeupLayers, OverlaySetsTheOpacityAndMissingKeysSwitchLayersOff) {
    make();
    parameters("arbeauty=0,OVERLAY=4,MO=1");
    const Picture p = draw();
    EXPECT_TRUE(near(blended(makeup::kLipUpColour, 0.5f), at(p, mProbes.upperLip)));
    EXPECT_EQ(kClear, at(p, mProbes.leftCheek));  // CH, FH, FS missing: level 0
    EXPECT_EQ(kClear, at(p, mProbes.leftBrow));

    // A string that is not the makeup's (arbeauty is not 0) changes nothing.
    parameters("arbeauty=1,OVERLAY=8,MO=0,CH=1");
    EXPECT_TRUE(near(blended(makeup::kLipUpColour, 0.5f), at(draw(), mProbes.upperLip)));
}

TEST_F(MakeupLayers, AStyleChangeLoadsTheNewPictureAndAMissingOneKeepsTheOld) {
    const Rgba style3{10, 200, 200, 255};
    mPackage.writeLayer(kFolder, 0, "face/face_%d.png", 3, style3);
    make();
    parameters("arbeauty=0,OVERLAY=8,CH=3");
    EXPECT_EQ(style3, at(draw(), mProbes.leftCheek));
    // Style 5 has no picture: the face layer keeps style 3's and draws it at level 5.
    parameters("arbeauty=0,OVERLAY=8,CH=5");
    EXPECT_EQ(style3, at(draw(), mProbes.leftCheek));
    EXPECT_TRUE(static_cast<ComponentFaceMakeup*>(mMakeup.get())->hasTexture(ComponentFaceMakeup::TEXTURE_FACE));
}

TEST_F(MakeupLayers, LipsNeedBothPictures) {
    mPackage.removeLayer(kFolder, 0, "lip/lip_down_%d.png", 1);
    make();
    parameters("arbeauty=0,OVERLAY=8,MO=1");
    const Picture p = draw();
    EXPECT_EQ(kClear, at(p, mProbes.upperLip));
    EXPECT_EQ(kClear, at(p, mProbes.lowerLip));
}

TEST_F(MakeupLayers, BothLandmarkLayoutsDrawTheFaceLayers) {
    for (int version : {2, 4, 1, 3}) {
        SCOPED_TRACE(version);
        if (mMakeup == nullptr) {
            make(version);
        } else {
            feed(version);
        }
        parameters("arbeauty=0,OVERLAY=8,CH=1,MO=1");
        const Picture p = draw();
        EXPECT_EQ(version <= 2 ? 108 : 172, static_cast<ComponentFaceMakeup*>(mMakeup.get())->getFacePointCount());
        EXPECT_EQ(makeup::kFaceColour, at(p, mProbes.leftCheek));
        EXPECT_EQ(makeup::kLipUpColour, at(p, mProbes.upperLip));
        EXPECT_EQ(kClear, p.at(2, 2));
    }
}

TEST_F(MakeupLayers, NothingBeforeTheFaceAndOneCallSkippedAfterReset) {
    StickerInfo::Component record;
    record.category = StickerInfo::CATEGORY_FACE_MAKEUP;
    mMakeup = IComponent::create(mPackage.name(), kFolder, 0, record);
    mMakeup->initialize();
    Picture p = draw();
    EXPECT_EQ(static_cast<int>(p.pixels.size()), std::count(p.pixels.begin(), p.pixels.end(), kClear));
    feed(4);
    parameters("arbeauty=0,OVERLAY=8,MO=1");
    EXPECT_EQ(makeup::kLipUpColour, at(draw(), mProbes.upperLip));
    mMakeup->reset();
    EXPECT_EQ(kClear, at(draw(), mProbes.upperLip));
    EXPECT_EQ(makeup::kLipUpColour, at(draw(), mProbes.upperLip));
}

TEST_F(MakeupLayers, ReleaseOnTheReplacingThreadLeavesNoGlObject) {
    flush();
    const stickerfilter::GlObjects before = stickerfilter::countGlObjects();
    make();
    draw();
    const stickerfilter::GlObjects drawn = stickerfilter::countGlObjects();
    EXPECT_EQ(before.textures + ComponentFaceMakeup::kTextureCount, drawn.textures);
    EXPECT_EQ(before.programs + 1, drawn.programs);
    std::thread replacing([this] { mMakeup->release(); });
    replacing.join();
    EXPECT_FALSE(mMakeup->isInitialized());
    flush();
    EXPECT_EQ(before, stickerfilter::countGlObjects());
    mMakeup = nullptr;
}

}  // namespace
