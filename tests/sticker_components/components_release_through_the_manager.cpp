// Release of the four components on the thread that replaces the filter (no GL context there): their
// textures wait for the manager's next draw and are then freed, their decoding threads are gone when
// release() returns, and a hundred components of every kind leave no texture and no thread; a
// component dropped without release() gives its texture back the same way. The factory makes each kind
// from its category (and, for overlay frames, its frame type).
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "StickerGlSupport.h"
#include "support/ImageQueueThreads.h"
#include "sticker/component/ComponentFace.h"
#include "sticker/component/ComponentFaceMask.h"
#include "sticker/component/ComponentOverlayFrame.h"
#include "sticker/component/ComponentSkyBox.h"
#include "sticker/sequence/ImageQueue.h"

namespace {

using android::sp;

// Drives one component of each kind through its life: built, drawn until its picture shows,
// released or simply dropped, then checked for leftover textures and decoding threads. The fixture
// writes a small picture package, and drawn() returns the GL name of the texture a component used,
// which the tests probe with glIsTexture. The GL checks run on the test's own thread, while helper
// threads stand in for the one that replaces the filter. Textures are judged after flush(), since
// until then they may still wait with the manager. The factory test at the end needs no GL and
// only inspects freshly made components.
enum Kind { FACE, OVERLAY, MASK, SKY, KIND_COUNT };

class ComponentRelease : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(64, 64);
        // Two frames, numbered 0 and 1, match the 16 x 16 size and the count of 2 in the records
        // drawn() builds for these kinds.
        for (int n = 0; n < 2; ++n) {
            mPackage.writeFrame("pkg/face_0", n, stickergl::solid(16, 16, gltest::kGreen));
            mPackage.writeFrame("pkg/overlay_frame_0", n, stickergl::solid(16, 16, gltest::kBlue));
        }
        mPackage.writeFrame("pkg/face_mask_0", 0, stickergl::solid(32, 32, gltest::kRed));
        // The 8 x 48 strip has room for six 8 x 8 squares, one for each side of a cube map.
        mPackage.writeFrame("pkg/overlay_frame_1", 0, stickergl::solid(8, 48, gltest::kWhite));
        const std::string dir = std::string(mPackage.name()) + "/assets/pkg/overlay_frame_1/";
        // The sky box picture goes by another file name than writeFrame gives, so it is renamed
        // after writing. This rename overload throws when the source is absent, so a wrong path
        // ends SetUp at once instead of surfacing later as an empty picture.
        std::filesystem::rename(dir + "frame_0.png", dir + "frame_skybox_0.png");
        // In OpenGL's column order this gives clip z = 0 and w = -z: a point at z = -2 gets w = 2
        // and depth 0, so anything in front of the eye passes the near and far planes.
        float p[16] = {};
        p[0] = 1.0f;
        p[5] = 1.0f;
        p[11] = -1.0f;
        std::copy(p, p + 16, mInfo.mProjection3D);
        // Kept in the fixture because the mask is handed a pointer to it, which has to outlive the
        // draws.
        mFace = components::decodedFace(placement(), 2, 10);
    }

    // The face is centred on pixel (32, 32), the one drawn() reads back.
    static canonicalface::Placement placement() {
        canonicalface::Placement pl;
        pl.previewWidth = 64;
        pl.previewHeight = 64;
        pl.centreX = 32;
        pl.centreY = 32;
        pl.scale = 40;
        return pl;
    }

    // A component of the kind, drawn until its picture is on screen; its texture's GL name.
    GLuint drawn(Kind kind, sp<IComponent>& component) {
        // Kinds without a frame queue to wait for keep this default; the strip and the overlay
        // frame replace it.
        std::function<bool()> wait = [] { return true; };
        switch (kind) {
            case FACE: {
                auto* c = new ComponentFace(mPackage.name(), "pkg", 0,
                                            stickergl::record(StickerInfo::CATEGORY_FACE, 0, 16, 16, 2, 1.0f));
                // The caller's sp takes ownership here, which keeps the raw pointer captured by
                // the wait below valid.
                component = c;
                c->setData(IComponent::DATA_POSITION, 32, 32, nullptr);
                c->setData(IComponent::DATA_FACE_STRETCH, 16, 0, nullptr);
                wait = [c] { return c->waitForDecodes(1, components::kDecodeWait); };
                break;
            }
            case OVERLAY: {
                auto* c = new ComponentOverlayFrame(
                    mPackage.name(), "pkg", 0, stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 0, 16, 16, 2));
                component = c;
                c->setData(IComponent::DATA_FRAME_SIZE, 64, 64, nullptr);
                wait = [c] { return c->waitForDecodes(1, components::kDecodeWait); };
                break;
            }
            case MASK:
                component = new ComponentFaceMask(mPackage.name(), "pkg", 0,
                                                  stickergl::record(StickerInfo::CATEGORY_FACE_MASK, 0, 1, 1));
                component->setData(IComponent::DATA_LANDMARKS, 0, 2.0f, &mFace);
                break;
            case SKY:
            case KIND_COUNT:
                component = new ComponentSkyBox(mPackage.name(), "pkg", 0,
                                                stickergl::record(StickerInfo::CATEGORY_OVERLAY_FRAME, 1, 1, 1));
                break;
        }
        component->initialize();
        begin();
        // The strip and the overlay frame decode on other threads, so this draw may show nothing
        // yet; the one after the wait must show the picture.
        component->onDrawFrame(*mManager, mInfo, nullptr);
        EXPECT_TRUE(wait());
        component->onDrawFrame(*mManager, mInfo, nullptr);
        const gltest::Picture out = end();
        EXPECT_FALSE(out.at(32, 32) == stickergl::kClear) << "kind " << kind << " shows nothing";
        GLint texture = 0;
        // Binding queries answer for the active unit, so the component's unit is selected first.
        // The result is the right name only because the texture is still bound there after the
        // draw. Unit 0 is selected again afterwards.
        glActiveTexture(GL_TEXTURE0 + mInfo.mTextureUnit);
        glGetIntegerv(kind == SKY ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &texture);
        glActiveTexture(GL_TEXTURE0);
        return static_cast<GLuint>(texture);
    }

    stickergl::FramePackage mPackage;
    FaceInfo::Face mFace;
};

TEST_F(ComponentRelease, OnTheReplacingThreadTexturesWaitForTheNextDraw) {
    for (int k = 0; k < KIND_COUNT; ++k) {
        SCOPED_TRACE(k);
        // Counted before the component exists, so its own threads are not part of the baseline.
        const int threadsBefore = support::imageQueueThreads();
        sp<IComponent> component;
        const GLuint texture = drawn(static_cast<Kind>(k), component);
        ASSERT_NE(0u, texture);
        ASSERT_TRUE(glIsTexture(texture));
        std::thread replacing([&] { component->release(); });
        replacing.join();
        EXPECT_FALSE(component->isInitialized());
        EXPECT_EQ(threadsBefore, support::imageQueueThreadsFallenTo(threadsBefore))
            << "a decoding thread outlived release";
        EXPECT_TRUE(glIsTexture(texture)) << "freed on a thread without the context";
        flush();
        EXPECT_FALSE(glIsTexture(texture));
        // Dropped only after the checks, so what they saw came from release() and not from the
        // destructor.
        component = nullptr;
    }
}

TEST_F(ComponentRelease, AHundredComponentsLeaveNoTextureAndNoThread) {
    const int threadsBefore = support::imageQueueThreads();
    std::vector<GLuint> textures;
    for (int i = 0; i < 100; ++i) {
        sp<IComponent> component;
        textures.push_back(drawn(static_cast<Kind>(i % KIND_COUNT), component));
        // The kind changes with each i and the way of ending every four, so twelve rounds cover
        // each pairing: i = 9 is an overlay frame (9 % 4 = 1) dropped unreleased (9 / 4 % 3 = 2).
        switch (i / KIND_COUNT % 3) {
            case 0: {
                std::thread replacing([&] { component->release(); });
                replacing.join();
                break;
            }
            case 1:
                component->release();  // on the render thread
                component->reset();    // harmless after release
                break;
            default: {
                // Captured by reference, so the loop's own reference is cleared on this thread; a
                // copy would leave the component alive until later.
                std::thread replacing([&] { component = nullptr; });  // dropped unreleased
                replacing.join();
                break;
            }
        }
        component = nullptr;
    }
    // Components ended in the last rounds may still have textures waiting, so this comes before
    // the count.
    flush();
    EXPECT_EQ(threadsBefore, support::imageQueueThreadsFallenTo(threadsBefore));
    int left = 0;
    // GL may hand out a freed name again, so one live texture could count more than once; zero
    // still means that none is left.
    for (GLuint t : textures) left += glIsTexture(t) ? 1 : 0;
    EXPECT_EQ(0, left);
}

TEST(ComponentFactory, MakesTheStripTheMaskTheOverlayFrameAndTheSkyBox) {
    struct Case {
        StickerInfo::Category category;
        StickerInfo::FrameType frameType;
        const char* path;
        std::function<bool(IComponent*)> isKind;
    };
    // The 703 row shows that a frame type without a name still makes a plain overlay frame; only
    // FRAME_SKYBOX selects the sky box.
    const Case cases[] = {
        {StickerInfo::CATEGORY_FACE, StickerInfo::FRAME_PLANE, "name/face_3",
         [](IComponent* c) { return dynamic_cast<ComponentFace*>(c) != nullptr; }},
        {StickerInfo::CATEGORY_FACE_MASK, StickerInfo::FRAME_PLANE, "name/face_mask_3",
         [](IComponent* c) { return dynamic_cast<ComponentFaceMask*>(c) != nullptr; }},
        {StickerInfo::CATEGORY_OVERLAY_FRAME, StickerInfo::FRAME_PLANE, "name/overlay_frame_3",
         [](IComponent* c) { return dynamic_cast<ComponentOverlayFrame*>(c) != nullptr; }},
        {StickerInfo::CATEGORY_OVERLAY_FRAME, static_cast<StickerInfo::FrameType>(703), "name/overlay_frame_3",
         [](IComponent* c) { return dynamic_cast<ComponentOverlayFrame*>(c) != nullptr; }},
        {StickerInfo::CATEGORY_OVERLAY_FRAME, StickerInfo::FRAME_SKYBOX, "name/overlay_frame_3",
         [](IComponent* c) { return dynamic_cast<ComponentSkyBox*>(c) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + std::to_string(c.frameType));
        StickerInfo::Component r = stickergl::record(c.category, 3, 8, 8);
        r.frame_type = c.frameType;
        // Index 3 and z-order 4 differ so that a mix-up of the two would show; the index also ends
        // the expected path.
        const sp<IComponent> made = IComponent::create("package", "name", 4, r);
        ASSERT_NE(nullptr, made.get());
        EXPECT_TRUE(c.isKind(made.get()));
        EXPECT_STREQ(c.path, made->getAssetPath());
        EXPECT_STREQ("package", made->getPackage());
        EXPECT_EQ(c.category, made->getCategory());
        EXPECT_EQ(3, made->getIndex());
        EXPECT_EQ(4, made->getZOrder());
        EXPECT_FALSE(made->isInitialized());
    }
}

}  // namespace
