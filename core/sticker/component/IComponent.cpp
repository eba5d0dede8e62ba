/*
 * Turns a package record into the matching component and stores the fields that components have in
 * common. Creation walks a constant table from top to bottom and calls the maker of the first row
 * that fits the record's category and frame type. Supporting a new kind therefore means adding a
 * row, placed before any broader row that would also match.
 */
#include "sticker/component/IComponent.h"

#include "sticker/component/Component3DAvatar.h"
#include "sticker/component/Component3DModel.h"
#include "sticker/component/ComponentCommon.h"
#include "sticker/component/ComponentFace.h"
#include "sticker/component/ComponentFaceMakeup.h"
#include "sticker/component/ComponentFaceMask.h"
#include "sticker/component/ComponentGesture.h"
#include "sticker/component/ComponentOverlayFrame.h"
#include "sticker/component/ComponentSkyBox.h"

using android::sp;

namespace {

// Serves as the wildcard, so a row cannot ask for frame type 0 alone.
constexpr int kAnyFrameType = 0;

using Maker = sp<IComponent> (*)(const char* package, const char* name, int zOrder,
                                 const StickerInfo::Component& record);

// Each instantiation has the signature of Maker, so a table row can hold it as a plain function
// pointer. The returned sp takes the first strong reference to the new object.
template <typename T>
sp<IComponent> make(const char* package, const char* name, int zOrder, const StickerInfo::Component& record) {
    return new T(package, name, zOrder, record);
}

// One row per kind of component: the categories it serves and, for overlay frames, the frame type that
// tells a plane from a sky box (kAnyFrameType: every type). The first matching row makes the component.
struct ComponentKind {
    // The range includes both ends and relies on the numeric order of the categories.
    StickerInfo::Category first;
    StickerInfo::Category last;
    int frameType;
    Maker make;
};

// Sky boxes come before the other overlay frames.
constexpr ComponentKind kKinds[] = {
    {StickerInfo::CATEGORY_HAIR, StickerInfo::CATEGORY_HAIR, kAnyFrameType, &make<ComponentCommon>},
    {StickerInfo::CATEGORY_EYEBROW, StickerInfo::CATEGORY_CHIN, kAnyFrameType, &make<ComponentCommon>},
    {StickerInfo::CATEGORY_GESTURE, StickerInfo::CATEGORY_GESTURE, kAnyFrameType, &make<ComponentGesture>},
    {StickerInfo::CATEGORY_FACE, StickerInfo::CATEGORY_FACE, kAnyFrameType, &make<ComponentFace>},
    {StickerInfo::CATEGORY_FACE_MASK, StickerInfo::CATEGORY_FACE_MASK, kAnyFrameType, &make<ComponentFaceMask>},
    {StickerInfo::CATEGORY_OVERLAY_FRAME, StickerInfo::CATEGORY_OVERLAY_FRAME, StickerInfo::FRAME_SKYBOX,
     &make<ComponentSkyBox>},
    {StickerInfo::CATEGORY_OVERLAY_FRAME, StickerInfo::CATEGORY_OVERLAY_FRAME, kAnyFrameType,
     &make<ComponentOverlayFrame>},
    {StickerInfo::CATEGORY_FACE_MAKEUP, StickerInfo::CATEGORY_FACE_MAKEUP, kAnyFrameType, &make<ComponentFaceMakeup>},
    {StickerInfo::CATEGORY_3D_AVATAR, StickerInfo::CATEGORY_3D_CHARACTER, kAnyFrameType, &make<Component3DAvatar>},
    {StickerInfo::CATEGORY_3D_MODEL, StickerInfo::CATEGORY_3D_MODEL, kAnyFrameType, &make<Component3DModel>},
};

}  // namespace

sp<IComponent> IComponent::create(const char* package, const char* name, int zOrder,
                                  const StickerInfo::Component& record) {
    for (const ComponentKind& kind : kKinds) {
        if (record.category < kind.first || record.category > kind.last) continue;
        // A FRAME_SKYBOX overlay stops at the sky box row; another overlay type skips it and
        // reaches the wildcard row below.
        if (kind.frameType != kAnyFrameType && kind.frameType != record.frame_type) continue;
        // Makers receive empty strings in place of null.
        return kind.make(package ? package : "", name ? name : "", zOrder, record);
    }
    // No row fits, so the caller must check for null.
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
