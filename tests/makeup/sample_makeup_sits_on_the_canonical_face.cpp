// The generated sample makeup package on the canonical face through the makeup filter, both styles:
// lips, brows, lids and cheeks take the layers' colours, the skin between them and the background stay
// as the camera shows them.
#include <cstdlib>
#include <string>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "MakeupTestSupport.h"
#include "egl/GlTestSupport.h"
#include "platform/asset/AssetHelper.h"
#include "sticker/filter/StickerMakeupEffects.h"

namespace {

using gltest::Picture;
using gltest::Rgba;

constexpr int kSize = 480;
constexpr Rgba kSkin{225, 190, 165, 255};
constexpr const char* kPackageFolder = "system/cameradata/veximaging/Makeup/com.vexlo.sample.makeup";

class SampleMakeup : public gltest::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        const char* root = std::getenv("VEXLO_DEVICE_ROOT");
        ASSERT_NE(nullptr, root) << "the tests run with the device root of the build";
        mPackage = std::string(root) + "/" + kPackageFolder;
        AssetHelper::getInstance()->putAssetManager(mPackage.c_str(), nullptr);
        mManager = EglProgramManager::create(0);
        ASSERT_EQ(0, mManager->setPreviewGeometry(kSize, kSize, EglProgramManager::DRAW_TYPE_PICTURE));
        ASSERT_EQ(0, mManager->setCameraGeometry(4, 4, 0, 0));
        ASSERT_EQ(0, mManager->initialize(EglProgramManager::CAMERA_MODE_SINGLE, false));
        makeCamera(stickergl::solid(4, 4, kSkin));
        mFilter = new StickerMakeupEffects(kFilterMakeup);
        mManager->setFilter(mFilter);
        drawFrame(*mManager);
    }
    void TearDown() override {
        mManager->setFilter(nullptr);
        delete mFilter;
        drawFrame(*mManager);
        mManager->release();
        GlTest::TearDown();
    }

    std::string mPackage;
    android::sp<EglProgramManager> mManager;
    StickerMakeupEffects* mFilter = nullptr;
};

TEST_F(SampleMakeup, EveryLayerOnItsFeatureInBothStyles) {
    canonicalface::Placement at;
    at.previewWidth = at.previewHeight = kSize;
    at.centreX = at.centreY = kSize / 2.0f;
    at.scale = 360.0f;
    canonicalface::FaceEntry entry;
    entry.placement = at;
    const std::vector<uint8_t> bytes = canonicalface::FaceRecordBuilder().version(4).addFace(entry).build();
    const makeup::Probes probes = makeup::probesOf(components::decodedFace(at, 4, 10));
    ASSERT_EQ(1, mFilter->setOption("arbeauty", (mPackage + ",glam,arbeauty").c_str()));
    drawFrame(*mManager);  // the package loads: its transforms reach the next record
    mFilter->setOption("faceinfo", bytes.data(), static_cast<int>(bytes.size()), 0);
    for (int style : {1, 2}) {
        SCOPED_TRACE(style);
        const std::string levels = std::to_string(style);
        mFilter->setOption("parameter", ("arbeauty=0,OVERLAY=8,CH=" + levels + ",LA=" + levels + ",SH=" + levels +
                                         ",BR=" + levels + ",MO=" + levels + ",FH=" + levels + ",FS=" + levels)
                                            .c_str());
        drawFrame(*mManager);
        const Picture p = drawFrame(*mManager);
        const auto at = [&p](glm::vec2 q) { return p.at(static_cast<int>(q.x), static_cast<int>(q.y)); };
        // The camera through the package's warm tone curve, where no layer reaches.
        const Rgba skin = p.at(5, 5);
        EXPECT_EQ(skin, p.at(kSize - 5, kSize - 5));
        EXPECT_NEAR(kSkin.g, skin.g, 3);
        const Rgba lip = at(probes.upperLip), lower = at(probes.lowerLip);
        EXPECT_GT(lip.r, lip.g + 60) << lip;  // red lips
        EXPECT_GT(lower.r, lower.g + 60) << lower;
        const Rgba brow = at(probes.leftBrow);
        EXPECT_LT(brow.r + brow.g + brow.b, skin.r + skin.g + skin.b - 150) << brow;  // dark brows
        const Rgba rightBrow = at(probes.rightBrow);
        EXPECT_LT(rightBrow.r + rightBrow.g + rightBrow.b, skin.r + skin.g + skin.b - 150) << rightBrow;
        const Rgba lid = at(probes.leftLid), rightLid = at(probes.rightLid);
        EXPECT_GT(lid.b - lid.r, skin.b - skin.r + 20) << lid;  // a cool shadow
        EXPECT_GT(rightLid.b - rightLid.r, skin.b - skin.r + 20) << rightLid;
        const Rgba cheek = at(probes.leftCheek);
        EXPECT_GT(cheek.r - cheek.g, skin.r - skin.g + 8) << cheek << " blush";
        EXPECT_EQ(skin, at(probes.betweenBrows)) << "no layer between the brows";
    }
}

}  // namespace
