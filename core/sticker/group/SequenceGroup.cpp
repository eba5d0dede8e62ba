/*
 * Turns one detected face into placed, fed and drawn sticker components. updateComponent()
 * resolves sequence and scene, brings the ComponentSet in line, computes the pose and both
 * matrices, and then hands each component its data through sendFaceData(), which relies on the
 * mScale and mScene just computed. drawComponent() later uses only the stored matrices and the
 * visible flag. The makeup string and that flag are the state other threads may set, so one is
 * kept under a mutex and the other is atomic.
 */
#include "sticker/group/SequenceGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/math/GLMath.h"
#include "sticker/component/ComponentFaceMakeup.h"

using android::sp;

namespace {

constexpr float kYawFactor = 1.6f;
constexpr float kTurnShrinkStart = 8.0f;  // degrees of yaw before the face matrix shrinks
constexpr float kTurnShrinkSpan = 20.0f;  // degrees over which the shrink grows by kTurnShrinkStep
// The limit of 0.1 is reached 25 degrees past the start, at a yaw of 33 degrees, since 25 / 20 x
// 0.08 = 0.1.
constexpr float kTurnShrinkStep = 0.08f;
constexpr float kTurnShrinkMax = 0.1f;
constexpr float kFullTurn = 360.0f;

bool is3D(StickerInfo::Category category) {
    return category == StickerInfo::CATEGORY_3D_MODEL || category == StickerInfo::CATEGORY_3D_AVATAR ||
           category == StickerInfo::CATEGORY_3D_CHARACTER;
}

bool isAvatar(StickerInfo::Category category) {
    return category == StickerInfo::CATEGORY_3D_AVATAR || category == StickerInfo::CATEGORY_3D_CHARACTER;
}

// Categories whose anchor is one face point: hair and the face parts eyebrow to chin.
bool isPointSprite(StickerInfo::Category category) {
    return category == StickerInfo::CATEGORY_HAIR ||
           (category >= StickerInfo::CATEGORY_EYEBROW && category <= StickerInfo::CATEGORY_CHIN);
}

// Face data the components only read; IComponent::setData takes a plain pointer.
void* readOnly(const void* p) {
    return const_cast<void*>(p);
}

}  // namespace

SequenceGroup::SequenceGroup(sp<StickerInfo> package) : mPackage(std::move(package)) {
    GLMath::setIdentityM(mMatrix2D);
    GLMath::setIdentityM(mMatrix3D);
}

SequenceGroup::~SequenceGroup() = default;

// Forgets the face but leaves mMatrix3D alone, so 3D components that are still drawn keep the
// matrix of the last face.
void SequenceGroup::resetPose() {
    mFaceId = -1;
    mRoll = mYaw = mPitch = 0.0f;
    mScale = 1.0f;
    GLMath::setIdentityM(mMatrix2D);
}

void SequenceGroup::updateComponent(int cameraMode, int previewWidth, int previewHeight, int faceVersion,
                                    int uiOrientation, const FaceInfo::Face& face, int previewSurfaceType,
                                    int faceCount) {
    mFaceId = face.getId();
    mScene = face.getSceneType();
    mFaceVersion = faceVersion;

    const std::shared_ptr<const StickerInfo::Package> package = mPackage->getPackage();
    mComponents.followPackage(package->packageName.c_str(), package->name.c_str());

    // The slot's sequence: the first whose order is the face id modulo the number of sequences.
    const StickerInfo::SequenceList& sequences = package->sequences;
    const StickerInfo::Sequence* sequence = nullptr;
    if (!sequences.empty()) {
        // With 3 sequences, face id 5 looks for order 2. The unsigned casts keep the slot within 0
        // to size - 1 even for a negative id.
        const unsigned slot = static_cast<unsigned>(mFaceId) % static_cast<unsigned>(sequences.size());
        for (const StickerInfo::Sequence& s : sequences) {
            if (static_cast<unsigned>(s.order) == slot) {
                sequence = &s;
                break;
            }
        }
        // Orders in a package may have gaps; a slot without a match uses the first sequence in the
        // list.
        if (sequence == nullptr) sequence = &sequences.front();
    }

    ComponentSet::Wanted wanted;
    if (sequence != nullptr) {
        const auto sceneOf = [sequence](StickerInfo::SceneType type) -> const StickerInfo::Scene* {
            for (const StickerInfo::Scene& scene : sequence->scene) {
                if (scene.type == type) return &scene;
            }
            return nullptr;
        };
        // mScene is rewritten to the scene really in use, because sendFaceData() passes it on to
        // the avatar components.
        if (sceneOf(mScene) == nullptr) mScene = StickerInfo::SCENE_DEFAULT;
        if (const StickerInfo::Scene* scene = sceneOf(mScene)) {
            ComponentSet::addScene(*scene, package->components, wanted);
        }
    } else {
        mScene = StickerInfo::SCENE_DEFAULT;
    }
    // Runs also with an empty map, which releases everything when the package has no sequence or
    // no usable scene. No joining callback is given, so new components are initialized first and
    // get their face data further down in this same update.
    mComponents.keepExactly(wanted, package->components, package->packageName.c_str(), package->name.c_str());

    // Pose and matrices. Angles as stored in the record (1 and 2 negated in camera mode 10).
    const float p0 = face.pose.angle[0];
    const float p1 = face.pose.angle[1];
    const float p2 = face.pose.angle[2];
    // Only the yaw is limited: an angle of 50 becomes 34 and -50 becomes -34. The shrink below
    // works from the unlimited angle.
    float headAngles[3] = {std::min(std::max(p2, -kYawClamp), kYawClamp), p0, p1};
    // The absolute value makes left and right turns shrink alike. At 18 degrees the shrink is 0.08
    // x 10 / 20 = 0.04; at -40 the formula gives 0.128, which is cut to 0.1.
    const float shrink = std::min(
        kTurnShrinkStep * std::max((std::fabs(p2) - kTurnShrinkStart) / kTurnShrinkSpan, 0.0f), kTurnShrinkMax);
    // A face 120 pixels wide at a yaw of 18 degrees gets 0.96 x 120 / 240 = 0.48.
    mScale = (1.0f - shrink) * face.size.x / kUnitFaceWidth;
    mRoll = p1;
    mYaw = kYawFactor * p2;
    mPitch = p0;
    float rotation[16];
    // With the UI on its side the yaw goes into the first angle instead of the second. The last
    // angle, 360 - p1, is the same turn as -p1: 30 gives 330.
    if (uiOrientation == 90 || uiOrientation == 270) {
        GLMath::setRotateQuaternionM(rotation, -kYawFactor * p2, 0.0f, kFullTurn - p1);
    } else {
        GLMath::setRotateQuaternionM(rotation, 0.0f, -kYawFactor * p2, kFullTurn - p1);
    }
    float scale[16];
    GLMath::setScaleM(scale, mScale, mScale, 1.0f);
    GLMath::multiplyMM(mMatrix2D, scale, rotation);
    // Copied because the face belongs to the caller, while the matrix is needed later in
    // drawComponent().
    std::memcpy(mMatrix3D, face.matrix, sizeof(mMatrix3D));

    android::String8 makeup;
    {
        // The string is taken out under the lock and sent after it is dropped, so
        // updateFaceMakeupParam() on another thread never waits for a component's setData().
        std::lock_guard<std::mutex> lock(mMakeupLock);
        makeup = mPendingMakeup;
        mPendingMakeup.clear();
    }
    // makeup goes in by reference; a component that takes it empties it, which is how the check
    // after the loop knows whether it was delivered.
    mComponents.forEach([&](IComponent& c) {
        sendFaceData(c, cameraMode, previewWidth, previewHeight, faceVersion, uiOrientation, face, previewSurfaceType,
                     faceCount, headAngles, makeup);
    });
    if (!makeup.isEmpty()) {
        // No face-makeup component took it this time: keep it for the next update, unless a newer one came.
        std::lock_guard<std::mutex> lock(mMakeupLock);
        if (mPendingMakeup.isEmpty()) mPendingMakeup = makeup;
    }
    // Every completed update shows the group again, also after setComponentVisibility(false).
    mVisible.store(true);
}

void SequenceGroup::sendFaceData(IComponent& c, int cameraMode, int previewWidth, int previewHeight, int faceVersion,
                                 int uiOrientation, const FaceInfo::Face& face, int previewSurfaceType, int faceCount,
                                 float* headAngles, android::String8& makeup) {
    const StickerInfo::Category category = c.getCategory();
    const float version = static_cast<float>(faceVersion);
    glm::vec2 anchor;
    // Handled ahead of the switch, since these categories need nothing but their one anchor point.
    if (isPointSprite(category)) {
        face.getPoint(category, anchor);
        c.setData(IComponent::DATA_POSITION, anchor.x, anchor.y, nullptr);
        return;
    }
    switch (category) {
        case StickerInfo::CATEGORY_FACE:
            face.getPoint(StickerInfo::CATEGORY_FACE, anchor);
            c.setData(IComponent::DATA_POSITION, anchor.x, anchor.y, nullptr);
            // Dividing by mScale gives the face height in the units used before the 2D matrix
            // scales it. Facing forward, a face of 240 x 300 gives 300 / 1 and one of 120 x 150
            // gives 150 / 0.5, both 300, so the value does not change with distance.
            c.setData(IComponent::DATA_FACE_STRETCH, face.size.y / mScale, 0.0f, nullptr);
            break;
        case StickerInfo::CATEGORY_FACE_MASK:
            c.setData(IComponent::DATA_LANDMARKS, 0.0f, version, readOnly(&face));
            break;
        case StickerInfo::CATEGORY_3D_MODEL:
            c.setData(IComponent::DATA_HEAD_ANGLES, 0.0f, 0.0f, headAngles);
            break;
        case StickerInfo::CATEGORY_3D_AVATAR:
        case StickerInfo::CATEGORY_3D_CHARACTER:
            // The preview height travels as an integer inside the pointer argument; the receiver
            // has to cast it back and must not dereference it.
            c.setData(IComponent::DATA_PREVIEW, static_cast<float>(previewSurfaceType),
                      static_cast<float>(previewWidth), reinterpret_cast<void*>(static_cast<intptr_t>(previewHeight)));
            c.setData(IComponent::DATA_FACE, static_cast<float>(faceCount), version, readOnly(&face));
            c.setData(IComponent::DATA_HEAD_ANGLES, static_cast<float>(cameraMode), static_cast<float>(uiOrientation),
                      headAngles);
            c.setData(IComponent::DATA_SCENE, static_cast<float>(mScene), 0.0f, nullptr);
            break;
        case StickerInfo::CATEGORY_FACE_MAKEUP:
            c.setData(IComponent::DATA_LANDMARKS, 0.0f, version, readOnly(&face));
            // The first number tells the component what the pointer refers to: mesh points here,
            // the parameter string below.
            c.setData(IComponent::DATA_MAKEUP, ComponentFaceMakeup::kMeshPointsPayload, version,
                      readOnly(&face.meshPoints[0][0]));
            if (!makeup.isEmpty()) {
                c.setData(IComponent::DATA_MAKEUP, ComponentFaceMakeup::kParametersPayload, version,
                          readOnly(makeup.c_str()));
                // Cleared only after setData() has returned, because clearing ends the life of the
                // text behind c_str(). A second face-makeup component in the set then gets no
                // string.
                makeup.clear();
            }
            break;
        default:  // overlay frames and gestures take nothing from a face
            break;
    }
}

// An adaptive_face package stays drawn, so its avatars are told to go back to the default scene
// and every component is reset. For other camera types the visible flag alone goes off, and the
// components wait unchanged for the next update.
void SequenceGroup::hideComponent() {
    const StickerInfo::CameraType type = mPackage->getPackage()->camera.type;
    mScene = StickerInfo::SCENE_DEFAULT;
    if (type == StickerInfo::CAMERA_ADAPTIVE_FACE) {
        mComponents.forEach([](IComponent& c) {
            if (isAvatar(c.getCategory())) {
                c.setData(IComponent::DATA_SCENE, static_cast<float>(StickerInfo::SCENE_DEFAULT), 0.0f, nullptr);
            }
        });
    } else {
        mVisible.store(false);
    }
    resetPose();
    if (type == StickerInfo::CAMERA_ADAPTIVE_FACE) {
        mComponents.forEach([](IComponent& c) { c.reset(); });
    }
}

void SequenceGroup::noFaceDetect() {
    if (mPackage->getPackage()->camera.type != StickerInfo::CAMERA_ADAPTIVE_FACE) return;
    // The version is the one from the last updateComponent(), or the member's start value if there
    // was none.
    const float version = static_cast<float>(mFaceVersion);
    mComponents.forEach([version](IComponent& c) { c.setData(IComponent::DATA_AVATAR_RESET, 0.0f, version, nullptr); });
}

bool SequenceGroup::drawComponent(EglProgramManager& manager, const ComponentDrawInfo& info) {
    if (!mVisible.load()) return false;
    // The matrix is chosen per component: 3D categories use the face's own matrix, the others the
    // one built from scale and rotation.
    mComponents.draw(manager, info,
                     [this](StickerInfo::Category category) { return is3D(category) ? mMatrix3D : mMatrix2D; });
    return true;
}

void SequenceGroup::updateFaceMakeupParam(const char* parameter) {
    if (parameter == nullptr) return;
    std::lock_guard<std::mutex> lock(mMakeupLock);
    // Replaces a string not yet delivered, so of two calls between updates only the second reaches
    // a component.
    mPendingMakeup.setTo(parameter);
}

// The visible flag and a pending makeup string are left as they are.
void SequenceGroup::clearComponent() {
    resetPose();
    mScene = StickerInfo::SCENE_DEFAULT;
    mComponents.clear();
}

void SequenceGroup::removeAllComponent() {
    mComponents.clear();
}

void SequenceGroup::removeComponent(StickerInfo::Category category, int index) {
    mComponents.remove(category, index);
}
