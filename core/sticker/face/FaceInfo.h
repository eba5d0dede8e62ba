// The face-data hub of a sticker or makeup filter. The caller's thread hands it the tracker's four binary
// records ("faceinfo", "expressioninfo", "gestureinfo", "rotationvector"; byte layouts in
// docs/face-records.md); it decodes them, maps detector coordinates (-1000..1000 on both axes) into
// preview pixels (mirroring x in every camera mode but 10), derives the extra face points, runs the
// per-face and per-gesture scene hold, and publishes each record's faces as one immutable snapshot that
// the render thread reads.
//
// Call order: setPreviewSize and setCameraMode (render thread, at the filter's GL set-up) before the
// first record; the filters drop records until then. Records shorter than their fixed layout are read
// only as far as they go (see each setter). Non-finite numbers in a record read as 0.
//
// Thread: any. Every operation takes the one lock for its whole run, so the records, the package
// settings (render thread) and the readers (render thread) never see each other half-done.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include <utils/RefBase.h>

#include "sticker/face/FacePoints.h"
#include "sticker/package/StickerInfo.h"

class FaceInfo : public virtual android::RefBase {
  public:
    /// The face-transform block that setFaceInfo writes per face, read by the warp shaders.
    static constexpr int MAX_FACE_NUM = 3;
    static constexpr int ANGLE_DATA_SIZE = 4;
    static constexpr int MAX_POINT_NUM = 6;
    static constexpr int POINT_DATA_SIZE = 8;
    static constexpr int FACE_TRANSFORM_SIZE = ANGLE_DATA_SIZE + MAX_POINT_NUM * POINT_DATA_SIZE;  // 52
    static constexpr int FACE_DATA_SIZE = MAX_FACE_NUM * FACE_TRANSFORM_SIZE;                      // 156
    enum AngleIndex : int {
        IDX_ELLIPSE_SIN = 0,
        IDX_ELLIPSE_COS = 1,
        IDX_ELLIPSE_NE_SIN = 2,
        IDX_ELLIPSE_NE_COS = 3,
    };
    /// Offsets inside warp point j, which starts at ANGLE_DATA_SIZE + POINT_DATA_SIZE * j.
    enum PointIndex : int {
        IDX_POINT_X = 0,
        IDX_POINT_Y = 1,
        IDX_ELLIPSE_RADIUS_X = 2,
        IDX_ELLIPSE_RADIUS_Y = 3,
        IDX_INTENSITY = 4,
        IDX_TYPE = 5,
        IDX_X_DIRECTION = 6,
        IDX_Y_DIRECTION = 7,
    };

    /// Landmark layouts: versions 1 and 2 carry 101 landmarks per face, every other version 165.
    static constexpr int kLandmarks101 = 101;
    static constexpr int kLandmarks165 = 165;
    static constexpr int kMaxPoints2D = kLandmarks165 + 14;  // 179
    static constexpr int kMaxPoints3D = kLandmarks165;
    static constexpr int kMeshPoints = 88;
    static constexpr int kAnchorCount = 17;
    static constexpr int kFaceIdCount = 3;  // face ids 0, 1, 2
    static constexpr int kGestureSlotCount = 2;

    /// Fixed record layouts (bytes).
    static constexpr uint32_t kFaceHeaderSize = 28;
    static constexpr uint32_t kFaceEntryHeaderSize = 36;
    static constexpr uint32_t kMatrixBlockSize = 3 * 16 * 4;  // three 4x4 float matrices
    static constexpr uint32_t kFaceInfoReadBound = 10612;     // header + 3 entries of version 4
    static constexpr uint32_t kExpressionInfoReadBound = 108;
    static constexpr uint32_t kExpressionEntrySize = 32;
    static constexpr uint32_t kGestureInfoSize = 20;
    static constexpr uint32_t kRotationVectorSize = 16;

    /// Depth terms written into the 3D projection (near plane 50, far plane 3,500).
    static constexpr float kProjectionDepth10 = -1.0289855f;
    static constexpr float kProjectionDepth14 = -101.449272f;

    // FaceRect, FacePose, Face and Snapshot are plain values: a copy is used by the thread that holds it.
    struct FaceRect {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };

    /// The three pose angles in degrees, in record order; angle[1] is the in-plane roll.
    struct FacePose {
        float angle[3] = {0.0f, 0.0f, 0.0f};
    };

    /// One face as the render thread sees it; copied by value. Points in preview pixels.
    struct Face {
        float points[kMaxPoints2D][2] = {};     // landmarks 0..N-1 and derived N..N+6; the rest zero
        float points3D[kMaxPoints3D][3] = {};   // the first N: 3D landmarks as received
        float meshPoints[kMeshPoints][2] = {};  // derived points N+14..N+101
        float matrix[16] = {};                  // the face model matrix; zero without a 3D block
        float anchors[kAnchorCount][2] = {};    // one per 2D category, see getPoint
        glm::vec2 size{0.0f, 0.0f};             // width |p1 p17|, height |p(N+4) p9|, pixels
        FaceRect rect;                          // pixels; left is the smaller x
        FacePose pose;                          // angles 1 and 2 negated in camera mode 10
        StickerInfo::SceneType scene = StickerInfo::SCENE_DEFAULT;
        int id = -1;
        bool visibility = true;  // the pose is within the package's limits

        void getFacePose(FacePose& out) const { out = pose; }
        void getFaceSize(glm::vec2& out) const { out = size; }
        StickerInfo::SceneType getSceneType() const { return scene; }
        int getId() const { return id; }
        bool getVisibility() const { return visibility; }
        /// The anchor of categories 101, 102 and 104..118 and true; for any other category the face
        /// anchor (102) and false.
        bool getPoint(StickerInfo::Category category, glm::vec2& point) const;
    };
    using FaceList = std::vector<Face>;

    /// One published record: its faces and the settings they were mapped with.
    struct Snapshot {
        FaceList faces;
        glm::vec2 mappedSize{0.0f, 0.0f};  // the preview size the points were mapped to
        int cameraMode = 10;
        int faceVersion = 4;
        float projection[16] = {};  // the 3D projection after this record
    };

    /// The scene hold of one face id or one overlay layer. Thread: inside FaceInfo, under its lock.
    struct SceneCompensation {
        StickerInfo::SceneType scene = StickerInfo::SCENE_DEFAULT;
        int holdFrames = 0;                               // records the scene is still held without its event
        std::map<StickerInfo::SceneType, int> durations;  // scenes the slot reacts to -> hold in ms
    };

    /// The face record being built while a "faceinfo" entry is read. Thread: setFaceInfo's, under the lock.
    class FaceImpl {
      public:
        explicit FaceImpl(Face& face) : mFace(face) {}
        /// Runs slot for one record's event bits and gives the face the slot's resulting scene.
        void setSceneType(int eventBits, SceneCompensation& slot);

      private:
        Face& mFace;
    };

    FaceInfo();
    ~FaceInfo() override;

    /// Nothing to do; 0.
    int initialize();
    /// Empties the current and the pending faces.
    void release();
    void clearFaceInfo() { release(); }

    /// Decodes a "faceinfo" record of size bytes (at most 10,612 are read). faceData: room for
    /// FACE_DATA_SIZE floats; on return faceCount face-transform blocks of 52 floats, one per face kept.
    /// A face entry that does not fit in size is dropped with those after it; an entry whose id is not
    /// 0..2 is skipped. Only the first MAX_POINT_NUM transforms are used; a transform whose area is empty
    /// (range, ratio or face width 0) is left out of the block. A record shorter than its 28-byte header
    /// changes nothing (faceCount 0). A record whose count is below 1 empties the faces.
    void setFaceInfo(int& faceCount, float* faceData, const StickerInfo::TransformList& transforms,
                     const unsigned char* record, uint32_t size);
    /// "expressioninfo": entries that fit in size (at most three) set the pending expression bits of
    /// their face id (ids outside 0..2 are skipped).
    void setExpressionInfo(const unsigned char* record, uint32_t size);
    /// "gestureinfo": needs 20 bytes, else nothing changes.
    void setGestureInfo(const unsigned char* record, uint32_t size);
    /// "rotationvector": needs 16 bytes, else nothing changes.
    void setRotationVector(const unsigned char* record, uint32_t size);

    void setCameraMode(int cameraMode);
    /// Pixels; a size that is not positive maps every point to 0 and counts as square for the alignment.
    void setPreviewSize(int width, int height);
    void setStickerType(StickerInfo::StickerType type);
    /// Scene durations of the face slots from a loaded package's sequences: slot k takes the first
    /// sequence whose order is k mod (number of sequences), or the first sequence when none has it.
    void setSequenceInfo(const StickerInfo::SequenceList& sequences);
    /// Resets both gesture slots; slot L takes its durations from the first overlay frame of layer L.
    void setOverlayFrameInfo(const StickerInfo::OverlayFrameList& overlayFrames);

    /// The current record's faces, shared; never null.
    std::shared_ptr<const Snapshot> getSnapshot() const;
    /// out := a copy of the current faces.
    void getFaceList(FaceList& out) const;
    int getCameraMode() const;
    int getFaceVersion() const;
    int getUIOrientation() const;
    glm::vec2 getPreviewSize() const;
    /// x, y, z, w as received; (0, 0, 0, 1) before any record.
    glm::quat getRotationVector() const;
    /// The scene of gesture slot 0 (bottom) or 1 (top) and the last hand rectangle as received; another
    /// slot gives SCENE_DEFAULT.
    void getGesture(int slot, StickerInfo::SceneType& scene, FaceRect& hand) const;
    /// out := the 3D projection of the last face entry read (zero before any 3D block).
    void getProjectionMatrix(float* out) const;

  private:
    // All below run with mLock held.
    void releaseLocked();
    void calcAdditionalFacePoint(float centreX, float centreY, float roll);
    glm::vec2 addFaceInfo(int id, int eventBits, const FaceRect& rect, const FacePose& pose, float* faceMatrix,
                          bool valid);
    void fillTransformBlock(float* block, float roll, float faceWidth,
                            const StickerInfo::TransformList& transforms) const;
    void swapFaceInfo();
    void setGestureType(int gestureBits);
    glm::vec2 toPixels(const glm::vec2& detector) const;

    mutable std::mutex mLock;
    float mProjection[16] = {};
    SceneCompensation mFaceSlots[kFaceIdCount];
    SceneCompensation mGestureSlots[kGestureSlotCount];
    int mCameraMode = 10;
    int mUIOrientation = 0;
    glm::quat mRotation{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z
    int mPendingExpression[kFaceIdCount] = {0, 0, 0};
    int mPendingGesture = 0;
    FaceRect mHand;
    int mLandmarkCount = kLandmarks165;   // N
    int mPointCount = kLandmarks165 + 7;  // 2D points per face record
    int mMeshStart = kLandmarks165 + 14;  // first mesh point in the scratch
    int mFaceVersion = 4;
    StickerInfo::StickerType mStickerType = StickerInfo::STICKER_PLAIN;
    float mPreviewWidth = 0.0f;
    float mPreviewHeight = 0.0f;
    std::shared_ptr<const Snapshot> mCurrent;
    FaceList mPending;
    // Scratch of the entry being read: landmarks, then the derived points; the last 3D block read.
    glm::vec2 mPoints[kLandmarks165 + facepoints::kDerivedCount];
    float mPoints3D[kMaxPoints3D][3] = {};
    glm::vec2 mWork[facepoints::kWorkCount];
};
