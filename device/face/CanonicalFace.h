// One canonical, upright, neutral face in both landmark layouts of the face tracker, and builders of the
// four binary records the engine reads ("faceinfo", "expressioninfo", "gestureinfo", "rotationvector";
// byte layouts in docs/face-records.md). Tests, the sample packages and the example all draw on it, so
// that every mesh, anchor and record agrees with one geometry.
//
// Face units: u to the right, v down, the face (brows to chin, ear to ear) inside 0..1; the picture of a
// face mask uses the same coordinates. Points 0..100 are common to both layouts:
//   0..18 outline, from the left temple (0) round the chin (9) to the right temple (18);
//   19..28 left brow: 19 outer end, 20..23 upper edge, 24 inner end, 25..28 lower edge back out;
//   29..38 right brow: 29 inner end, 30..33 upper edge, 34 outer end, 35..38 lower edge back in;
//   39..50 left eye: 39 outer corner, 40..44 upper lid, 45 inner corner, 46..50 lower lid;
//   51..62 right eye: 51 inner corner, 52..56 upper lid, 57 outer corner, 58..62 lower lid;
//   63..74 nose, 66 and 71 the wings; 75..86 outer lips: 75 left corner, 78 top, 81 right corner, 84
//   bottom; 87..94 inner lips: 87 left, 89 top, 91 right, 93 bottom; 95, 96 eye centres; 97 top of the
//   nose between the brows; 98 nose tip; 99 face centre; 100 below the nose.
// The 165-point layout adds 101..105 and 106..110 (the creases above the left and right upper lids),
// 111..120 (midpoints of the upper brow edges), 121..132 and 133..144 (midpoints round the left and right
// eye), 145..162 (midpoints of the outline) and 163, 164 (the nostrils).
//
// Thread: any; constant data and pure functions.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace canonicalface {

constexpr int kLandmarks101 = 101;
constexpr int kLandmarks165 = 165;

/// Landmarks per face of a "faceinfo" version: 101 for versions 1 and 2, else 165.
int landmarkCount(int version);
/// Point i (0..164) in face units.
glm::vec2 point(int i);
/// Point i as a 3D landmark: x right, y up, z toward the camera, in units of the face width.
glm::vec3 point3D(int i);

/// Where a canonical face lies in the detector's frame, given in pixels of the preview it is shown in.
/// Face unit (0.5, 0.5) lands at the centre; scale is pixels per face unit; roll is the record's pose
/// angle 1: the face is turned so that rotating it by roll about its centre (with x scaled by
/// width / height, as the engine aligns faces) makes it upright.
struct Placement {
    float previewWidth = 1000.0f;
    float previewHeight = 1000.0f;
    float centreX = 500.0f;
    float centreY = 500.0f;
    float scale = 400.0f;
    float roll = 0.0f;
};

/// Detector coordinates (-1000..1000) of a point in face units.
glm::vec2 toDetector(const glm::vec2& unit, const Placement& placement);
/// Preview pixels of a point in face units: the engine's mapping, x mirrored in every camera mode but 10.
glm::vec2 toPixels(const glm::vec2& unit, const Placement& placement, int cameraMode = 10);

/// One face entry of a "faceinfo" record.
struct FaceEntry {
    int id = 0;
    int events = 0;
    Placement placement;
    float pose0 = 0.0f;     // pose angle 0, degrees
    float pose2 = 0.0f;     // pose angle 2, degrees
    float matrices[3][16];  // model matrix, an unused one, the 3D projection; identity by default
    FaceEntry();
};

/// Builds "faceinfo" records: the 28-byte header, then one entry per face in the layout of the version.
/// Thread: one at a time.
class FaceRecordBuilder {
  public:
    FaceRecordBuilder& version(int v);
    FaceRecordBuilder& flag3D(int f);       // 2 or 3: the 3D blocks are meant to be read
    FaceRecordBuilder& orientation(int o);  // 0, 90, 180 or 270
    FaceRecordBuilder& timestamp(int64_t t);
    /// The count field; by default the number of faces added.
    FaceRecordBuilder& count(int c);
    FaceRecordBuilder& addFace(const FaceEntry& face);

    std::vector<uint8_t> build() const;
    /// Bytes of one face entry of version v.
    static uint32_t entrySize(int v);

  private:
    int mVersion = 4;
    int mFlag3D = 2;
    int mOrientation = 0;
    int64_t mTimestamp = 0;
    bool mCountSet = false;
    int mCount = 0;
    std::vector<FaceEntry> mFaces;
};

/// "expressioninfo": the count (by default the number of entries) and one 32-byte entry per
/// (face id, expression) pair.
std::vector<uint8_t> expressionRecord(const std::vector<std::pair<int, int>>& entries, int count = -1);
/// "gestureinfo": the gesture value and the hand rectangle.
std::vector<uint8_t> gestureRecord(int gesture, float left, float top, float right, float bottom);
/// "rotationvector": the device rotation quaternion x, y, z, w.
std::vector<uint8_t> rotationRecord(float x, float y, float z, float w);

}  // namespace canonicalface
