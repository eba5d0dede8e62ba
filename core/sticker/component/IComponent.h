// A drawable part of a sticker package: an image sequence at a face point or at the hand, a face-wide
// sequence, a face mask, makeup, an overlay frame, a sky box, a 3D model or an avatar. The sequence and
// overlay-frame groups make components with create() from the package's component records, call
// initialize() once when a component joins, feed it per-frame data with setData() and draw it with
// onDrawFrame(); release() when it leaves.
//
// GL objects: a component makes them inside onDrawFrame (the manager is known there) and gives them back
// through DeferredRelease, so release() may run on the thread that replaces the filter.
//
// Thread: the render thread; release() also on the thread that replaces the filter, never during a
// frame. Work a component hands to its own worker (frame decoding) synchronises with it itself.
#pragma once

#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "egl/EglProgramManager.h"
#include "sticker/draw/ComponentDrawInfo.h"
#include "sticker/package/StickerInfo.h"

class IComponent : public virtual android::RefBase {
  public:
    /// The per-frame data codes of setData(a, b, p); a component ignores the codes it does not handle.
    /// Pointers are valid only during the call.
    enum DataType : int {
        DATA_POSITION = 101,         // (x, y, null) the anchor in preview pixels; gesture: (0, 0, FaceInfo::FaceRect*)
        DATA_FACE_STRETCH = 102,     // (face height / face scale, 0, null)
        DATA_LANDMARKS = 103,        // (0, face version, FaceInfo::Face*)
        DATA_FACE = 104,             // (face count, face version, FaceInfo::Face*)
        DATA_HEAD_ANGLES = 105,      // (0 or camera mode, 0 or UI orientation, float[3]* head angles)
        DATA_MAKEUP = 106,           // (0, face version, float* 88 mesh points or const char* parameters)
        DATA_SCENE = 107,            // (scene type, 0, null)
        DATA_PREVIEW = 108,          // (preview surface type, preview width, preview height as the pointer value)
        DATA_FRAME_SIZE = 109,       // (preview width, preview height, null)
        DATA_DEVICE_ROTATION = 110,  // (0, 0, float[4]* rotation quaternion x, y, z, w)
        DATA_AVATAR_RESET = 112,     // (0, face version, null)
    };

    /// The component for record's category (and, for overlay frames, its frame type); null for a kind
    /// that has no component. package: the registered package; name: the package's "name" value (the
    /// folder of its assets); zOrder: the scene component's drawing layer. Makes no GL object.
    static android::sp<IComponent> create(const char* package, const char* name, int zOrder,
                                          const StickerInfo::Component& record);

    ~IComponent() override;

    /// Prepares the component; does nothing when it already was. 0.
    virtual int initialize() = 0;
    /// Frees the component's GL objects (through the manager's deferred release) and its workers.
    virtual int release() = 0;
    /// Rewinds the component's animation (frame counters, start delay).
    virtual int reset() = 0;
    virtual void setData(DataType code, float a, float b, void* p) = 0;
    /// Draws the component; matrix: the group's 2D face matrix for flat components, the face's 3D matrix
    /// for 3D ones, the overlay group's matrix for overlay frames (16 floats, column-major).
    virtual int onDrawFrame(EglProgramManager& manager, const ComponentDrawInfo& info, float* matrix) = 0;

    const char* getPackage() const { return mPackage.c_str(); }
    const char* getAssetPath() const { return mAssetPath.c_str(); }
    StickerInfo::Category getCategory() const { return mCategory; }
    int getIndex() const { return mIndex; }
    int getZOrder() const { return mZOrder; }
    bool isInitialized() const { return mInitialized; }

  protected:
    IComponent(const char* package, const android::String8& assetPath, const StickerInfo::Component& record,
               int zOrder);

    const android::String8 mPackage;
    const android::String8 mAssetPath;  // folder of the component's files inside the package
    const StickerInfo::Category mCategory;
    const int mIndex;
    const int mZOrder;
    bool mInitialized = false;
};
