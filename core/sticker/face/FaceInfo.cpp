// Decodes face, expression, gesture and rotation records and publishes the faces as snapshots.
// Expression and gesture setters only park event bits, and the next face record consumes them, so
// they act only if they arrive before it. For each face entry, setFaceInfo fills the scratch
// points, derives the extra ones, lets addFaceInfo map everything to pixels in the pending list,
// and writes a warp block for the caller. swapFaceInfo then turns the pending list into the
// current snapshot. Preview size, camera mode and sticker type are read while a record is decoded,
// so a change shows from the next record on.
#define LOG_TAG "VEXIMAGING"
#include "sticker/face/FaceInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <log/log.h>

#include "platform/math/ByteBuffer.h"

namespace {

using S = StickerInfo;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kCameraModeDirect = 10;  // the only mode whose detector x maps to pixels unmirrored
constexpr float kMaxPitch2D = 20.0f;   // |pose angle 0| of a plain sticker's visible face
constexpr float kMaxYaw2D = 30.0f;     // |pose angle 2| of a plain sticker's visible face
constexpr float kMaxYaw3D = 41.0f;     // |pose angle 2| of a 3D sticker's visible face
// Landmark indices end at 164, so 1000 cannot collide with one. With 165 landmarks, kDerived + 4
// resolves to point 169; with 101 landmarks, to point 105.
constexpr int kDerived = 1000;         // anchor sources at or above this are derived points N + (v - kDerived)

// Anchor sources per 2D category: the point in camera mode 10, the point in every other mode.
struct AnchorRow {
    S::Category category;
    int direct, mirrored;
};
// Rows for a left or right part swap their two sources between the modes, because mirroring x
// exchanges the sides; central parts use the same point in both. getPoint relies on the
// CATEGORY_FACE row being present.
constexpr AnchorRow kAnchors[FaceInfo::kAnchorCount] = {
    {S::CATEGORY_HAIR, kDerived + 4, kDerived + 4},
    {S::CATEGORY_FACE, 99, 99},
    {S::CATEGORY_EYEBROW, kDerived + 9, kDerived + 9},
    {S::CATEGORY_EYEBROW_LEFT, kDerived + 7, kDerived + 8},
    {S::CATEGORY_EYEBROW_RIGHT, kDerived + 8, kDerived + 7},
    {S::CATEGORY_EYE, kDerived + 10, kDerived + 10},
    {S::CATEGORY_EYE_LEFT, 95, 96},
    {S::CATEGORY_EYE_RIGHT, 96, 95},
    {S::CATEGORY_NOSE, 98, 98},
    {S::CATEGORY_CHEEK, kDerived + 11, kDerived + 11},
    {S::CATEGORY_CHEEK_LEFT, kDerived + 0, kDerived + 1},
    {S::CATEGORY_CHEEK_RIGHT, kDerived + 1, kDerived + 0},
    {S::CATEGORY_MUSTACHE, kDerived + 13, kDerived + 13},
    {S::CATEGORY_MOUTH, kDerived + 12, kDerived + 12},
    {S::CATEGORY_TEETH_UP, 89, 89},
    {S::CATEGORY_TEETH_DOWN, 93, 93},
    {S::CATEGORY_CHIN, 9, 9},
};

// Expression values 1..3 and gesture values 1..5 as event bits.
constexpr int kExpressionBits[] = {0, 128, 256, 512};
// Entry 0 is a filler so that the record's value can index the table directly; the setters check
// the range first. These bits start above the expression bits, so the two sets never overlap.
constexpr int kGestureBits[] = {0, 1024, 2048, 4096, 8192, 16384};

int anchorSlot(S::Category category) {
    for (int i = 0; i < FaceInfo::kAnchorCount; ++i) {
        if (kAnchors[i].category == category) return i;
    }
    return -1;
}

// A float of the record; anything that is not a finite number reads as 0.
float finite(ByteBuffer& b) {
    const float f = b.getFloat();
    return std::isfinite(f) ? f : 0.0f;
}

float signOf(float v) {
    return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f;
}

}  // namespace

bool FaceInfo::Face::getPoint(StickerInfo::Category category, glm::vec2& point) const {
    int slot = anchorSlot(category);
    const bool found = slot >= 0;
    // The fallback still gives the caller a usable position; the return value is the only sign
    // that the category has no anchor of its own.
    if (!found) slot = anchorSlot(S::CATEGORY_FACE);
    point = {anchors[slot][0], anchors[slot][1]};
    return found;
}

// mCurrent holds an empty snapshot from the start, and later code only replaces it with another
// new one, so readers never need a null check.
FaceInfo::FaceInfo() : mCurrent(std::make_shared<Snapshot>()) {
    for (auto& p : mPoints) p = {0.0f, 0.0f};
    for (auto& p : mWork) p = {0.0f, 0.0f};
}

FaceInfo::~FaceInfo() = default;

int FaceInfo::initialize() {
    return 0;
}

void FaceInfo::release() {
    std::lock_guard<std::mutex> lock(mLock);
    releaseLocked();
}

// Split from release() because setFaceInfo calls it with mLock already held, and std::mutex cannot
// be locked twice by one thread. It publishes a new empty snapshot instead of clearing the current
// one, which a reader may still hold.
void FaceInfo::releaseLocked() {
    mPending.clear();
    auto empty = std::make_shared<Snapshot>();
    empty->mappedSize = {mPreviewWidth, mPreviewHeight};
    empty->cameraMode = mCameraMode;
    empty->faceVersion = mFaceVersion;
    memcpy(empty->projection, mProjection, sizeof(mProjection));
    mCurrent = std::move(empty);
}

void FaceInfo::swapFaceInfo() {
    auto next = std::make_shared<Snapshot>();
    // The new list is empty, so the swap hands over the faces without copying them and leaves
    // mPending empty for the next record.
    next->faces.swap(mPending);
    next->mappedSize = {mPreviewWidth, mPreviewHeight};
    next->cameraMode = mCameraMode;
    next->faceVersion = mFaceVersion;
    memcpy(next->projection, mProjection, sizeof(mProjection));
    mCurrent = std::move(next);
}

glm::vec2 FaceInfo::toPixels(const glm::vec2& p) const {
    const float u = (p.x + 1000.0f) / 2000.0f;
    const float v = (p.y + 1000.0f) / 2000.0f;
    // With a preview 720 wide, x = -500 gives u = 0.25, which is pixel 180 in mode 10 and pixel
    // 540 in every other mode. y is never mirrored.
    return {(mCameraMode == kCameraModeDirect ? u : 1.0f - u) * mPreviewWidth, v * mPreviewHeight};
}

void FaceInfo::calcAdditionalFacePoint(float centreX, float centreY, float roll) {
    facepoints::calcAdditionalFacePoint(mPoints, mLandmarkCount, mPreviewWidth, mPreviewHeight, centreX, centreY, roll,
                                        mWork);
}

void FaceInfo::setFaceInfo(int& faceCount, float* faceData, const StickerInfo::TransformList& transforms,
                           const unsigned char* record, uint32_t size) {
    std::lock_guard<std::mutex> lock(mLock);
    // Set before the early returns, so a rejected record reports no faces rather than leaving the
    // caller's old count.
    faceCount = 0;
    if (!record) return;
    if (size < kFaceHeaderSize) {
        ALOGW("setFaceInfo: record of %u bytes is shorter than its header", size);
        return;
    }
    ByteBuffer b(record, std::min(size, kFaceInfoReadBound));
    const int count = b.getInt();
    const int version = b.getInt();
    const int flag3D = b.getInt();
    b.getInt();  // reserved
    const int orientation = b.getInt();
    b.getInt64();  // timestamp: the processors pair frames by it

    mFaceVersion = version;
    // The four known values map to 270 minus the orientation; any other value keeps the previous
    // result.
    switch (orientation) {
        case 0:
            mUIOrientation = 270;
            break;
        case 90:
            mUIOrientation = 180;
            break;
        case 180:
            mUIOrientation = 90;
            break;
        case 270:
            mUIOrientation = 0;
            break;
        default:
            break;
    }
    // Every later offset depends on this choice: the entry size, the first derived point (index N)
    // and the first mesh point.
    const bool layout101 = version == 1 || version == 2;
    mLandmarkCount = layout101 ? kLandmarks101 : kLandmarks165;
    mPointCount = mLandmarkCount + 7;
    mMeshStart = mLandmarkCount + facepoints::DERIVED_MESH_FIRST;
    const uint32_t n3 = static_cast<uint32_t>(mLandmarkCount);
    const bool has3DBlock = version == 2 || version == 4;
    const bool read3D = flag3D == 2 || flag3D == 3;
    const uint32_t blockBytes = kMatrixBlockSize + 12 * n3;
    // For version 4 this is 36 + 1320 + 192 + 1980 = 3528 bytes, and for version 1 it is 36 + 808
    // = 844. The 3D block counts whenever the version has one, even if flag3D says not to decode
    // it.
    const uint32_t entryBytes = kFaceEntryHeaderSize + 8 * n3 + (has3DBlock ? blockBytes : 0);

    // Entries that do not fit wholly are dropped.
    const uint32_t fitting = (b.size() - b.position()) / entryBytes;
    // The count in the record is not enough on its own: a version 4 record with 7000 bytes after
    // its header yields one entry even if it announces three.
    const int n = std::min<int>(std::clamp(count, 0, MAX_FACE_NUM), static_cast<int>(fitting));
    for (int slot = n; slot < kFaceIdCount; ++slot) {
        mFaceSlots[slot].scene = S::SCENE_DEFAULT;
        mFaceSlots[slot].holdFrames = 0;
    }

    // Zeroed so that a face with an invalid pose, or one with fewer warp points than the maximum,
    // leaves zeros in its unused places.
    float output[FACE_DATA_SIZE] = {};
    int kept = 0;
    if (count < 1) {
        releaseLocked();
    } else {
        for (int i = 0; i < n; ++i) {
            const int id = b.getInt();
            int events = b.getInt();
            ALOGD("setFaceInfo id %d event %d", id, events);
            if (id < 0 || id >= kFaceIdCount) {
                // Id and events, 8 bytes, are already read, so this lands on the next entry. kept
                // does not advance, which keeps the output blocks contiguous.
                b.skipBytes(entryBytes - 8);
                continue;
            }
            // A parked expression replaces the record's own events once and is then cleared. A
            // pending gesture overrides both and applies to every face of this record, but the
            // expression is still used up.
            if (mPendingExpression[id] != 0) {
                events = mPendingExpression[id];
                mPendingExpression[id] = 0;
            }
            if (mPendingGesture != 0) events = mPendingGesture;

            FaceRect rect;
            rect.left = finite(b);
            rect.top = finite(b);
            rect.right = finite(b);
            rect.bottom = finite(b);
            FacePose pose;
            for (float& a : pose.angle) a = finite(b);
            for (int k = 0; k < mLandmarkCount; ++k) {
                mPoints[k].x = finite(b);
                mPoints[k].y = finite(b);
            }
            // Needs the landmarks just read, and must run before addFaceInfo and
            // fillTransformBlock, which take derived points from mPoints. Centre and roll are
            // still in detector terms here.
            calcAdditionalFacePoint((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f, pose.angle[1]);

            float matrices[3][16] = {};
            ALOGD("version: %d", mFaceVersion);
            if (has3DBlock) {
                if (read3D) {
                    // All three matrices are read to keep the position right; the first becomes
                    // the face's model matrix and the third the projection.
                    for (auto& m : matrices) {
                        for (float& v : m) v = finite(b);
                    }
                    // The record's two depth terms are overwritten, while the rest of the
                    // projection is used as received.
                    matrices[2][10] = kProjectionDepth10;
                    matrices[2][14] = kProjectionDepth14;
                    for (int k = 0; k < mLandmarkCount; ++k) {
                        for (float& v : mPoints3D[k]) v = finite(b);
                    }
                } else {
                    b.skipBytes(blockBytes);
                }
            }
            // Runs for each kept entry, so the last one decides the projection. An entry whose 3D
            // block is absent or skipped sets it to zero.
            memcpy(mProjection, matrices[2], sizeof(mProjection));

            // The limits are strict, so a plain sticker's face at exactly 30 degrees is not
            // visible. Such a face is still published and counted, but its warp block stays zero.
            const bool valid = mStickerType == S::STICKER_PLAIN
                                   ? std::fabs(pose.angle[2]) < kMaxYaw2D && std::fabs(pose.angle[0]) < kMaxPitch2D
                                   : std::fabs(pose.angle[2]) < kMaxYaw3D;
            const glm::vec2 faceSize = addFaceInfo(id, events, rect, pose, matrices[0], valid);
            if (valid)
                fillTransformBlock(output + static_cast<ptrdiff_t>(kept) * FACE_TRANSFORM_SIZE, pose.angle[1],
                                   faceSize.x, transforms);
            ++kept;
        }
        swapFaceInfo();
    }
    faceCount = kept;
    if (faceData) memcpy(faceData, output, sizeof(float) * FACE_TRANSFORM_SIZE * kept);
    // The gesture slots run on every record that has a full header, even one without faces. The
    // pending bits are cleared only afterwards, so one gesture record serves one face record.
    setGestureType(mPendingGesture);
    mPendingGesture = 0;
}

glm::vec2 FaceInfo::addFaceInfo(int id, int eventBits, const FaceRect& rect, const FacePose& pose, float* faceMatrix,
                                bool valid) {
    // The reference stays valid because nothing else is appended to mPending before this method
    // returns.
    Face& face = mPending.emplace_back();
    FaceImpl(face).setSceneType(eventBits, mFaceSlots[id]);

    const float w = mPreviewWidth;
    const float h = mPreviewHeight;
    const auto u = [](float x) { return (x + 1000.0f) / 2000.0f; };
    face.rect.top = u(rect.top) * h;
    face.rect.bottom = u(rect.bottom) * h;
    if (mCameraMode == kCameraModeDirect) {
        face.rect.left = u(rect.left) * w;
        face.rect.right = u(rect.right) * w;
        face.pose.angle[0] = pose.angle[0];
        face.pose.angle[1] = -pose.angle[1];
        face.pose.angle[2] = -pose.angle[2];
    } else {
        // Mirroring turns the right edge into the left one, so the edges are exchanged to keep
        // left the smaller. At width 720, edges -500 and 0 become 360 and 540.
        face.rect.left = (1.0f - u(rect.right)) * w;
        face.rect.right = (1.0f - u(rect.left)) * w;
        face.pose = pose;
    }
    face.id = id;
    face.visibility = valid;

    // Covers the landmarks and the first seven derived points. Derived points 7 to 13 reach the
    // face only through the anchors below.
    for (int k = 0; k < mPointCount; ++k) {
        const glm::vec2 p = toPixels(mPoints[k]);
        face.points[k][0] = p.x;
        face.points[k][1] = p.y;
    }
    for (int k = 0; k < kMeshPoints; ++k) {
        const glm::vec2 p = toPixels(mPoints[mMeshStart + k]);
        face.meshPoints[k][0] = p.x;
        face.meshPoints[k][1] = p.y;
    }
    const bool direct = mCameraMode == kCameraModeDirect;
    for (int a = 0; a < kAnchorCount; ++a) {
        const int source = direct ? kAnchors[a].direct : kAnchors[a].mirrored;
        const int index = source >= kDerived ? mLandmarkCount + (source - kDerived) : source;
        const glm::vec2 p = toPixels(mPoints[index]);
        face.anchors[a][0] = p.x;
        face.anchors[a][1] = p.y;
    }

    const auto distance = [&](int i, int j) {
        const double dx = static_cast<double>(face.points[i][0]) - face.points[j][0];
        const double dy = static_cast<double>(face.points[i][1]) - face.points[j][1];
        return static_cast<float>(std::sqrt(dx * dx + dy * dy));
    };
    // Measured on the mapped points, so it must follow the loop that fills face.points. The width
    // is returned for scaling the warp radii.
    face.size = {distance(1, 17), distance(mLandmarkCount + facepoints::DERIVED_FOREHEAD_TOP, 9)};

    memcpy(face.points3D, mPoints3D, sizeof(float) * 3 * mLandmarkCount);
    memcpy(face.matrix, faceMatrix, sizeof(face.matrix));
    return face.size;
}

void FaceInfo::fillTransformBlock(float* block, float roll, float faceWidth,
                                  const StickerInfo::TransformList& transforms) const {
    const float radians = roll * kDegreesToRadians;
    block[IDX_ELLIPSE_SIN] = std::sin(radians);
    block[IDX_ELLIPSE_COS] = std::cos(radians);
    block[IDX_ELLIPSE_NE_SIN] = std::sin(-radians);
    block[IDX_ELLIPSE_NE_COS] = std::cos(-radians);
    // An unset preview width gives share 0, which makes every radius 0 and drops all warp points
    // instead of dividing by zero.
    const float widthShare = mPreviewWidth > 0.0f ? faceWidth / mPreviewWidth : 0.0f;
    const size_t used = std::min<size_t>(transforms.size(), MAX_POINT_NUM);
    int slot = 0;
    for (size_t j = 0; j < used; ++j) {
        const StickerInfo::Transform& t = transforms[j];
        // With range 20, ratio 2 and a face a quarter of the preview wide, r is 0.25, so rx = 0.25
        // and ry = 0.125. The block stores inverse squares: 16 and 64.
        const float r = static_cast<float>(t.range) * 0.1f * widthShare * 0.5f;
        const float rx = t.ratio >= 1.0f ? r : r * t.ratio;
        const float ry = t.ratio >= 1.0f ? r / t.ratio : r;
        const float fx = 1.0f / (rx * rx);
        const float fy = 1.0f / (ry * ry);
        // An empty or degenerate area warps nothing: it is left out rather than sent as infinities.
        if (!(rx > 0.0f && ry > 0.0f && std::isfinite(fx) && std::isfinite(fy))) continue;
        const int position = std::clamp(t.position, 0, StickerInfo::kMaxTransformPosition);
        // slot advances only for transforms that are kept, so the points are packed from the front
        // and zeros follow.
        float* point = block + ANGLE_DATA_SIZE + POINT_DATA_SIZE * static_cast<ptrdiff_t>(slot++);
        // Position is a 0..1 share of the detector range without the mirroring of toPixels,
        // whatever the camera mode.
        point[IDX_POINT_X] = (mPoints[position].x + 1000.0f) / 2000.0f;
        point[IDX_POINT_Y] = (mPoints[position].y + 1000.0f) / 2000.0f;
        point[IDX_ELLIPSE_RADIUS_X] = fx;
        point[IDX_ELLIPSE_RADIUS_Y] = fy;
        // Strength and sign travel separately: intensity 10 gives 0.48 with type 1, and -10 gives
        // 0.32 with type -1.
        point[IDX_INTENSITY] = t.intensity >= 0 ? 0.048f * t.intensity : 0.032f * -t.intensity;
        point[IDX_TYPE] = t.intensity > 0 ? 1.0f : t.intensity < 0 ? -1.0f : 0.0f;
        // At most one axis is set, and y wins when both are given. Only the sign counts, and it is
        // inverted.
        if (t.y_direction != 0.0f) {
            point[IDX_X_DIRECTION] = 0.0f;
            point[IDX_Y_DIRECTION] = -signOf(t.y_direction);
        } else if (t.x_direction != 0.0f) {
            point[IDX_X_DIRECTION] = -signOf(t.x_direction);
            point[IDX_Y_DIRECTION] = 0.0f;
        }
    }
}

void FaceInfo::setExpressionInfo(const unsigned char* record, uint32_t size) {
    std::lock_guard<std::mutex> lock(mLock);
    if (!record || size < 4) return;
    ByteBuffer b(record, std::min(size, kExpressionInfoReadBound));
    const int count = b.getInt();
    if (count < 1) return;
    const uint32_t fitting = (b.size() - b.position()) / kExpressionEntrySize;
    const int n = std::min<int>(std::min(count, MAX_FACE_NUM), static_cast<int>(fitting));
    for (int i = 0; i < n; ++i) {
        const int id = b.getInt();
        b.getInt();
        b.getInt();
        const int expression = b.getInt();
        b.skipBytes(16);
        ALOGD("setExpressionInfo express %d", expression);
        if (id < 0 || id >= kFaceIdCount) continue;
        // Any value outside 1..3 stores 0, which also cancels an expression still waiting for that
        // id. If an id appears twice, the later entry wins.
        mPendingExpression[id] = expression >= 1 && expression <= 3 ? kExpressionBits[expression] : 0;
    }
}

void FaceInfo::setGestureInfo(const unsigned char* record, uint32_t size) {
    std::lock_guard<std::mutex> lock(mLock);
    if (!record || size < kGestureInfoSize) return;
    ByteBuffer b(record, kGestureInfoSize);
    const int gesture = b.getInt();
    // An unknown gesture clears the pending bits, but the hand rectangle is still updated, in the
    // record's own coordinates.
    mPendingGesture = gesture >= 1 && gesture <= 5 ? kGestureBits[gesture] : 0;
    mHand.left = finite(b);
    mHand.top = finite(b);
    mHand.right = finite(b);
    mHand.bottom = finite(b);
    ALOGD("setGestureInfo ID(%d), [%4.1f, %4.1f, %4.1f, %4.1f]", mPendingGesture, mHand.left, mHand.top, mHand.right,
          mHand.bottom);
}

void FaceInfo::setRotationVector(const unsigned char* record, uint32_t size) {
    std::lock_guard<std::mutex> lock(mLock);
    if (!record || size < kRotationVectorSize) return;
    ByteBuffer b(record, kRotationVectorSize);
    // The record holds w last, whereas the glm constructor takes it first, so the members are set
    // by name.
    mRotation.x = finite(b);
    mRotation.y = finite(b);
    mRotation.z = finite(b);
    mRotation.w = finite(b);
}

void FaceInfo::setCameraMode(int cameraMode) {
    std::lock_guard<std::mutex> lock(mLock);
    mCameraMode = cameraMode;
}

// Faces already published keep their old pixels; the snapshot's mappedSize tells which size they
// belong to.
void FaceInfo::setPreviewSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mLock);
    mPreviewWidth = width > 0 ? static_cast<float>(width) : 0.0f;
    mPreviewHeight = height > 0 ? static_cast<float>(height) : 0.0f;
}

void FaceInfo::setStickerType(StickerInfo::StickerType type) {
    std::lock_guard<std::mutex> lock(mLock);
    mStickerType = type;
}

std::shared_ptr<const FaceInfo::Snapshot> FaceInfo::getSnapshot() const {
    std::lock_guard<std::mutex> lock(mLock);
    // Only the pointer is copied under the lock. The snapshot is const and stays alive for as long
    // as a reader holds it, even after newer ones are published.
    return mCurrent;
}

void FaceInfo::getFaceList(FaceList& out) const {
    // getSnapshot takes the lock itself, so this method must not hold it. The face list is then
    // copied outside the lock, without delaying the decoder.
    const std::shared_ptr<const Snapshot> current = getSnapshot();
    out = current->faces;
}

int FaceInfo::getCameraMode() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mCameraMode;
}

int FaceInfo::getFaceVersion() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mFaceVersion;
}

int FaceInfo::getUIOrientation() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mUIOrientation;
}

glm::vec2 FaceInfo::getPreviewSize() const {
    std::lock_guard<std::mutex> lock(mLock);
    return {mPreviewWidth, mPreviewHeight};
}

glm::quat FaceInfo::getRotationVector() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mRotation;
}

void FaceInfo::getGesture(int slot, StickerInfo::SceneType& scene, FaceRect& hand) const {
    std::lock_guard<std::mutex> lock(mLock);
    // An invalid slot affects only the scene; hand is filled in either case.
    scene = slot >= 0 && slot < kGestureSlotCount ? mGestureSlots[slot].scene : S::SCENE_DEFAULT;
    hand = mHand;
}

// out needs room for 16 floats. This is the live matrix; a snapshot carries the one that belongs
// to its own faces.
void FaceInfo::getProjectionMatrix(float* out) const {
    std::lock_guard<std::mutex> lock(mLock);
    memcpy(out, mProjection, sizeof(mProjection));
}
