// Drives the components of one overlay layer. updateComponent() takes a snapshot of the package,
// resolves the layer's frame and scene into a wanted map, lets the ComponentSet create and release
// to match it, and then pushes the frame's data into what is left. drawComponent() draws whatever
// the last update left in the set, so an update has to come first.
#define LOG_TAG "VEXIMAGING"
#include "sticker/group/OverlayFrameGroup.h"

#include <log/log.h>

#include "platform/math/GLMath.h"

using android::sp;

OverlayFrameGroup::OverlayFrameGroup(sp<StickerInfo> package, StickerInfo::Layer layer)
    : mPackage(std::move(package)), mLayer(layer) {
    GLMath::setIdentityM(mMatrix);
}

OverlayFrameGroup::~OverlayFrameGroup() = default;

void OverlayFrameGroup::sendFrameData(IComponent& c, const float* rotation) const {
    c.setData(IComponent::DATA_DEVICE_ROTATION, 0.0f, 0.0f, const_cast<float*>(rotation));
    c.setData(IComponent::DATA_FRAME_SIZE, mWidth, mHeight, nullptr);
}

void OverlayFrameGroup::updateComponent(glm::quat rotation, StickerInfo::SceneType scene, FaceInfo::FaceRect hand,
                                        float width, float height) {
    // Stored before the component set is touched, because sendFrameData() reads both members, also
    // for components that join during this call.
    mWidth = width;
    mHeight = height;
    mScene = scene;

    // Holding the shared pointer keeps the frame and scene pointers below valid even if another
    // package is published during the update.
    const std::shared_ptr<const StickerInfo::Package> package = mPackage->getPackage();
    mComponents.followPackage(package->packageName.c_str(), package->name.c_str());

    const StickerInfo::OverlayFrame* frame = nullptr;
    for (const StickerInfo::OverlayFrame& f : package->overlayFrames) {
        if (f.layer == mLayer) {
            frame = &f;
            break;
        }
    }
    if (frame == nullptr) return;

    const auto sceneOf = [frame](StickerInfo::SceneType type) -> const StickerInfo::Scene* {
        for (const StickerInfo::Scene& s : frame->scene) {
            if (s.type == type) return &s;
        }
        return nullptr;
    };
    // A scene type the frame lacks falls back to the default scene. If that is missing too, wanted
    // stays empty and keepExactly() releases every component.
    if (sceneOf(mScene) == nullptr) mScene = StickerInfo::SCENE_DEFAULT;
    ComponentSet::Wanted wanted;
    if (const StickerInfo::Scene* s = sceneOf(mScene)) ComponentSet::addScene(*s, package->components, wanted);

    // The components receive x, y, z, w in this order. The array is a local, so the pointer handed
    // to them is good only until this method returns.
    const float quaternion[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    mComponents.keepExactly(wanted, package->components, package->packageName.c_str(), package->name.c_str(),
                            [this, &quaternion](IComponent& c) {
                                ALOGD("updateComponent::add (%d)[%d]", c.getCategory(), c.getIndex());
                                // A new overlay frame gets rotation and size here, ahead of its
                                // initialize(), and again in the loop below like the ones already
                                // held.
                                if (c.getCategory() == StickerInfo::CATEGORY_OVERLAY_FRAME) {
                                    sendFrameData(c, quaternion);
                                }
                            });

    mComponents.forEach([&](IComponent& c) {
        if (c.getCategory() == StickerInfo::CATEGORY_OVERLAY_FRAME) {
            sendFrameData(c, quaternion);
        } else if (c.getCategory() == StickerInfo::CATEGORY_GESTURE) {
            // Points at this call's own copy of the rectangle, which is gone after the method
            // returns.
            c.setData(IComponent::DATA_POSITION, 0.0f, 0.0f, &hand);
        }
    });
}

bool OverlayFrameGroup::drawComponent(EglProgramManager& manager, const ComponentDrawInfo& info) {
    mComponents.draw(manager, info, [this](StickerInfo::Category) { return mMatrix; });
    return true;
}

void OverlayFrameGroup::clearComponent() {
    mScene = StickerInfo::SCENE_DEFAULT;
    GLMath::setIdentityM(mMatrix);
    mComponents.clear();
}

// Unlike clearComponent(), this leaves mScene as the last update set it.
void OverlayFrameGroup::removeAllComponent() {
    mComponents.clear();
}

void OverlayFrameGroup::removeComponent(StickerInfo::Category category, int index) {
    mComponents.remove(category, index);
}
