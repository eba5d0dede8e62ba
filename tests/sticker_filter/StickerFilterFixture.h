// What the sticker filter tests share: a package folder on disk with its sticker.json and frame
// images, a program manager with a uniform grey camera on unit 0 that draws a StickerEffects filter
// into targets of the preview size, face records of the canonical face, and a wait for the sprites'
// frame decoding.
#pragma once
#include "support/ImageQueueThreads.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "CanonicalFace.h"
#include "StickerGlSupport.h"
#include "sticker/component/ComponentCommon.h"
#include "sticker/filter/StickerEffects.h"
#include "sticker/sequence/ImageQueue.h"

namespace stickerfilter {

using gltest::Picture;
using gltest::Rgba;

constexpr Rgba kGrey{128, 128, 128, 255};
constexpr std::chrono::seconds kDecodeWait(10);

/// A package folder registered without an asset manager; sticker folders inside it.
class Package : public stickergl::FramePackage {
  public:
    void writeText(const std::string& relative, const std::string& text) const {
        const std::filesystem::path p = std::filesystem::path(name()) / "assets" / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    /// "<folder>/sticker.json".
    void writeDescription(const std::string& folder, const std::string& json) const {
        writeText(folder + "/sticker.json", json);
    }
    /// The "sticker" value that selects folder.
    std::string spec(const std::string& folder) const { return std::string(name()) + "," + folder; }
};

/// A component list item of a square single-frame sprite.
inline std::string spriteItem(const char* category, int index, int side) {
    return std::string("{\"category\": \"") + category + "\", \"index\": " + std::to_string(index) + ", \"size\": [" +
           std::to_string(side) + ", " + std::to_string(side) + "]}";
}

/// A scene of the given components ({category, index, z}).
struct SceneItem {
    const char* category;
    int index;
    int zOrder;
};
inline std::string scene(const char* type, const std::vector<SceneItem>& items, int extraPlayTime = 0) {
    std::string s = std::string("{\"type\": \"") + type + "\", \"extra_play_time\": " + std::to_string(extraPlayTime) +
                    ", \"component\": [";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) s += ", ";
        s += std::string("{\"category\": \"") + items[i].category + "\", \"index\": " + std::to_string(items[i].index) +
             ", \"z-order\": " + std::to_string(items[i].zOrder) + "}";
    }
    return s + "]}";
}

/// Count of pixels equal to c.
inline int countOf(const Picture& p, Rgba c) {
    int n = 0;
    for (const Rgba& q : p.pixels) n += q == c;
    return n;
}

/// The bounding box of the pixels equal to c: x0, y0 inclusive, x1, y1 exclusive (rows as stored).
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
inline Box boxOf(const Picture& p, Rgba c) {
    Box b;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (!(p.at(x, y) == c)) continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x + 1);
            b.y1 = std::max(b.y1, y + 1);
        }
    }
    return b;
}

/// The pixel of a live-preview frame (row 0 = bottom) that shows preview point (x, y) (y down).
inline Rgba atPreview(const Picture& p, float x, float y) {
    return p.at(static_cast<int>(std::floor(x)), p.height - 1 - static_cast<int>(std::floor(y)));
}

using support::imageQueueThreads;
using support::imageQueueThreadsFallenTo;

/// The canonical face entry placed in a preview.
inline canonicalface::FaceEntry faceAt(int previewWidth, int previewHeight, float x, float y, float scale, int id = 0) {
    canonicalface::FaceEntry e;
    e.id = id;
    e.placement.previewWidth = static_cast<float>(previewWidth);
    e.placement.previewHeight = static_cast<float>(previewHeight);
    e.placement.centreX = x;
    e.placement.centreY = y;
    e.placement.scale = scale;
    return e;
}

/// A manager with a grey camera drawing one StickerEffects of the preview size.
class FilterTest : public gltest::GlTest {
  protected:
    /// The manager of a live preview and a camera of one colour, no filter yet.
    void prepare(int width, int height, int cameraMode = EglProgramManager::CAMERA_MODE_SINGLE,
                 int previewSurfaceType = 0, Rgba camera = kGrey) {
        mWidth = width;
        mHeight = height;
        mManager = EglProgramManager::create(previewSurfaceType);
        ASSERT_EQ(0, mManager->setPreviewGeometry(width, height, EglProgramManager::DRAW_TYPE_PREVIEW));
        ASSERT_EQ(0, mManager->setCameraGeometry(width, height, 0, 0));
        ASSERT_EQ(0, mManager->initialize(cameraMode, false));
        makeCamera(stickergl::solid(4, 4, camera));
    }
    /// A new filter set on the manager, drawn once (its GL set-up: face records are taken from here on).
    void attach(int filterId) {
        mFilter = new StickerEffects(filterId);
        mManager->setFilter(mFilter);
        frame();
    }
    void start(int filterId, int width, int height, int cameraMode = EglProgramManager::CAMERA_MODE_SINGLE,
               int previewSurfaceType = 0, Rgba camera = kGrey) {
        prepare(width, height, cameraMode, previewSurfaceType, camera);
        attach(filterId);
    }
    /// The filter leaves the manager and is deleted; the next frame frees what it queued.
    void detach() {
        mManager->setFilter(nullptr);
        delete mFilter;
        mFilter = nullptr;
        frame();
    }
    void TearDown() override {
        if (mManager != nullptr) {
            detach();
            mManager->release();
            mManager = nullptr;
        }
        gltest::GlTest::TearDown();
    }

    /// One frame of the manager's preview size.
    Picture frame() { return drawFrame(*mManager); }
    void select(const std::string& spec) { EXPECT_EQ(1, mFilter->setOption("sticker", spec.c_str())); }
    void send(const char* key, const std::vector<uint8_t>& bytes) {
        EXPECT_EQ(0, mFilter->setOption(key, bytes.data(), static_cast<int>(bytes.size()), 0));
    }
    void sendFaces(const std::vector<canonicalface::FaceEntry>& faces, int version = 1) {
        canonicalface::FaceRecordBuilder b;
        b.version(version);
        for (const auto& f : faces) b.addFace(f);
        send("faceinfo", b.build());
    }
    /// Every image-sequence component of the overlay groups and of the first slots sequence groups,
    /// drawing order.
    std::vector<ComponentCommon*> sprites(int slots = StickerFilterBase::kSlotCount) const {
        std::vector<ComponentCommon*> out;
        const auto take = [&out](IComponent& c) {
            if (auto* s = dynamic_cast<ComponentCommon*>(&c)) out.push_back(s);
        };
        for (int i = 0; i < slots; ++i) mFilter->getSequenceGroup(i).forEachComponent(take);
        mFilter->getOverlayGroup(StickerInfo::LAYER_BOTTOM).forEachComponent(take);
        mFilter->getOverlayGroup(StickerInfo::LAYER_TOP).forEachComponent(take);
        return out;
    }
    /// Two frames that make the scene's components and request their first images (an animated one
    /// may start a frame late), then, once every one drawn is decoded, the frame that shows them.
    /// slots: the sequence groups that are drawn.
    Picture settled(int slots = StickerFilterBase::kSlotCount) {
        frame();
        frame();
        for (ComponentCommon* s : sprites(slots)) EXPECT_TRUE(s->waitForDecodes(1, kDecodeWait));
        return frame();
    }

    int mWidth = 0;
    int mHeight = 0;
    android::sp<EglProgramManager> mManager;
    StickerEffects* mFilter = nullptr;
};

}  // namespace stickerfilter
