// The component factory's kinds, and the release path: a component released on the thread that
// replaces the filter (no GL context there) leaves its texture to the manager's deferred release, which
// frees it at the render thread's next draw, and its decoding thread is gone when release returns.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "StickerGlSupport.h"
#include "support/ImageQueueThreads.h"
#include "sticker/component/ComponentCommon.h"
#include "sticker/component/ComponentGesture.h"
#include "sticker/component/IComponent.h"

namespace {

using gltest::Picture;

constexpr std::chrono::seconds kDecodeWait(10);

TEST(ComponentFactory, OneKindPerCategoryAndNothingForTheOthers) {
    for (int category = 95; category <= 130; ++category) {
        SCOPED_TRACE(category);
        const StickerInfo::Component r = stickergl::record(static_cast<StickerInfo::Category>(category), 3, 8, 8);
        const android::sp<IComponent> made = IComponent::create("package", "name", 4, r);
        const bool sprite = category == 101 || (category >= 104 && category <= 118);
        if (category == StickerInfo::CATEGORY_GESTURE) {
            ASSERT_NE(nullptr, dynamic_cast<ComponentGesture*>(made.get()));
            EXPECT_STREQ("name/gesture_3", made->getAssetPath());
        } else if (sprite) {
            ASSERT_NE(nullptr, dynamic_cast<ComponentCommon*>(made.get()));
            EXPECT_EQ(nullptr, dynamic_cast<ComponentGesture*>(made.get()));
        } else if (category == StickerInfo::CATEGORY_FACE || category == StickerInfo::CATEGORY_FACE_MASK ||
                   category == StickerInfo::CATEGORY_FACE_MAKEUP || category == StickerInfo::CATEGORY_OVERLAY_FRAME ||
                   category == StickerInfo::CATEGORY_3D_MODEL || category == StickerInfo::CATEGORY_3D_AVATAR ||
                   category == StickerInfo::CATEGORY_3D_CHARACTER) {
            ASSERT_NE(nullptr, made.get());  // kinds of their own, tested beside their classes
        } else {
            EXPECT_EQ(nullptr, made.get());  // kinds without a component class in this build, and no kind at all
            continue;
        }
        EXPECT_EQ(category, made->getCategory());
        EXPECT_EQ(3, made->getIndex());
        EXPECT_EQ(4, made->getZOrder());
        EXPECT_STREQ("package", made->getPackage());
        EXPECT_FALSE(made->isInitialized());
    }
    const StickerInfo::Component hair = stickergl::record(StickerInfo::CATEGORY_HAIR, 2, 8, 8);
    EXPECT_STREQ("name/hair_2", IComponent::create("package", "name", 0, hair)->getAssetPath());
    const StickerInfo::Component mouth = stickergl::record(StickerInfo::CATEGORY_TEETH_DOWN, 0, 8, 8);
    EXPECT_STREQ("name/teeth_down_0", IComponent::create("package", "name", 0, mouth)->getAssetPath());
}

class ComponentRelease : public stickergl::StickerDraw {
  protected:
    void SetUp() override {
        StickerDraw::SetUp();
        prepare(32, 32);
        mPackage.writeFrame("pkg/nose_0", 0, stickergl::solid(16, 16, gltest::kGreen));
        mPackage.writeFrame("pkg/nose_0", 1, stickergl::solid(16, 16, gltest::kBlue));
    }

    // A two-frame sprite drawn until its first frame is on screen; its texture's GL name.
    GLuint drawnSprite(android::sp<IComponent>& component) {
        const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_NOSE, 0, 16, 16, 2, 1.0f);
        component = IComponent::create(mPackage.name(), "pkg", 0, r);
        component->initialize();
        component->setData(IComponent::DATA_POSITION, 16, 16, nullptr);
        auto* sprite = static_cast<ComponentCommon*>(component.get());
        begin();
        component->onDrawFrame(*mManager, mInfo, nullptr);
        EXPECT_TRUE(sprite->waitForDecodes(1, kDecodeWait));
        component->onDrawFrame(*mManager, mInfo, nullptr);
        end();
        GLint texture = 0;
        glActiveTexture(GL_TEXTURE0 + mInfo.mTextureUnit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glActiveTexture(GL_TEXTURE0);
        return static_cast<GLuint>(texture);
    }

    stickergl::FramePackage mPackage;
};

TEST_F(ComponentRelease, OnTheReplacingThreadTheTextureWaitsForTheNextDraw) {
    const int threadsBefore = support::imageQueueThreads();
    android::sp<IComponent> component;
    const GLuint texture = drawnSprite(component);
    ASSERT_NE(0u, texture);
    ASSERT_TRUE(glIsTexture(texture));
    EXPECT_EQ(threadsBefore + 1, support::imageQueueThreads());

    std::thread replacing([&] { component->release(); });
    replacing.join();
    EXPECT_FALSE(component->isInitialized());
    EXPECT_EQ(threadsBefore, support::imageQueueThreadsFallenTo(threadsBefore))
        << "the decoding thread outlived release";
    EXPECT_TRUE(glIsTexture(texture)) << "freed on a thread without the context";
    flush();
    EXPECT_FALSE(glIsTexture(texture));
    component = nullptr;  // nothing is left to free
}

TEST_F(ComponentRelease, AHundredSpritesLeaveNoTextureAndNoThread) {
    const int threadsBefore = support::imageQueueThreads();
    std::vector<GLuint> textures;
    for (int i = 0; i < 100; ++i) {
        android::sp<IComponent> component;
        textures.push_back(drawnSprite(component));
        if (i % 2 == 0) {
            std::thread replacing([&] { component->release(); });
            replacing.join();
        } else {
            component->release();  // on the render thread
        }
        if (i % 3 == 0) component->reset();  // harmless after release
        component = nullptr;
    }
    flush();
    EXPECT_EQ(threadsBefore, support::imageQueueThreadsFallenTo(threadsBefore));
    int left = 0;
    for (GLuint t : textures) left += glIsTexture(t) ? 1 : 0;
    EXPECT_EQ(0, left);
}

TEST_F(ComponentRelease, DroppedWithoutReleaseStillFreesThroughTheManager) {
    android::sp<IComponent> component;
    const GLuint texture = drawnSprite(component);
    std::thread replacing([&] { component = nullptr; });  // the destructor gives the texture back
    replacing.join();
    flush();
    EXPECT_FALSE(glIsTexture(texture));

    // A component that was never drawn made no GL object and needs no context to go.
    const StickerInfo::Component r = stickergl::record(StickerInfo::CATEGORY_NOSE, 0, 16, 16);
    android::sp<IComponent> idle = IComponent::create(mPackage.name(), "pkg", 0, r);
    idle->initialize();
    std::thread other([&] {
        idle->release();
        idle = nullptr;
    });
    other.join();
}

TEST_F(ComponentRelease, AfterTheManagerIsGoneTheRenderThreadFreesAtOnce) {
    android::sp<IComponent> component;
    const GLuint texture = drawnSprite(component);
    ASSERT_TRUE(glIsTexture(texture));
    mInfo.release(*mManager);
    flush();
    mManager->release();
    mManager = nullptr;  // destroyed here, on the thread with the context
    component->release();
    EXPECT_FALSE(glIsTexture(texture));
}

}  // namespace
