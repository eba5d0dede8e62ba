#include "sticker/component/IComponent.h"

#include "sticker/component/ComponentCommon.h"
#include "sticker/component/ComponentGesture.h"

using android::sp;

namespace {

constexpr int kAnyFrameType = 0;

using Maker = sp<IComponent> (*)(const char* package, const char* name, int zOrder,
                                 const StickerInfo::Component& record);

template <typename T>
sp<IComponent> make(const char* package, const char* name, int zOrder, const StickerInfo::Component& record) {
    return new T(package, name, zOrder, record);
}

// One row per kind of component: the categories it serves and, for overlay frames, the frame type that
// tells a plane from a sky box (kAnyFrameType: every type). The first matching row makes the component.
struct ComponentKind {
    StickerInfo::Category first;
    StickerInfo::Category last;
    int frameType;
    Maker make;
};

// Face-wide sequences (102), face masks (103), 3D models and avatars (119 to 121), makeup (122), overlay
// frames and sky boxes (123) join this table with their classes; until then they make no component.
constexpr ComponentKind kKinds[] = {
    {StickerInfo::CATEGORY_HAIR, StickerInfo::CATEGORY_HAIR, kAnyFrameType, &make<ComponentCommon>},
    {StickerInfo::CATEGORY_EYEBROW, StickerInfo::CATEGORY_CHIN, kAnyFrameType, &make<ComponentCommon>},
    {StickerInfo::CATEGORY_GESTURE, StickerInfo::CATEGORY_GESTURE, kAnyFrameType, &make<ComponentGesture>},
};

}  // namespace

sp<IComponent> IComponent::create(const char* package, const char* name, int zOrder,
                                  const StickerInfo::Component& record) {
    for (const ComponentKind& kind : kKinds) {
        if (record.category < kind.first || record.category > kind.last) continue;
        if (kind.frameType != kAnyFrameType && kind.frameType != record.frame_type) continue;
        return kind.make(package ? package : "", name ? name : "", zOrder, record);
    }
    return nullptr;
}

IComponent::IComponent(const char* package, const android::String8& assetPath, const StickerInfo::Component& record,
                       int zOrder)
    : mPackage(package ? package : ""),
      mAssetPath(assetPath),
      mCategory(record.category),
      mIndex(record.index),
      mZOrder(zOrder) {}

IComponent::~IComponent() = default;
