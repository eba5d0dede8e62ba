// "faceinfo" and the other records, built from the canonical face: both landmark layouts and versions 1-4,
// the 3D block read and skipped, exact and one-short lengths, three faces, bad ids, mirroring, anchors,
// validity, the face-transform block, expressions, gestures and rotation.
#include <cstring>

#include "FaceFixture.h"

using canonicalface::FaceEntry;
using canonicalface::FaceRecordBuilder;
using canonicalface::point;
using S = StickerInfo;

namespace {

// The entry keeps FaceEntry's own defaults for its pose and matrices, so a test sets those fields
// itself after this call and before the entry goes to addFace.
FaceEntry faceAt(int id, const canonicalface::Placement& p) {
    FaceEntry f;
    f.id = id;
    f.placement = p;
    return f;
}

class FaceRecords : public FaceFixture {};

// One face goes through each record version. The table gives the landmark count and whether a 3D
// block is expected to be read. Version 7 pins the fallback: a number above 4 decodes with the
// 165-point layout and no 3D block, and getFaceVersion still reports 7.
TEST_F(FaceRecords, LayoutsOfEveryVersion) {
    struct Case {
        int version;
        int n;
        bool carries3D;
    } cases[] = {{1, 101, false}, {2, 101, true}, {3, 165, false}, {4, 165, true}, {7, 165, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        prepare(1000, 1000);
        const auto pl = placement(1000, 1000, 500, 480, 400, 0);
        FaceEntry f = faceAt(0, pl);
        // Marker values: element 12 of the first matrix must arrive in face.matrix, while the 5
        // put in the third matrix must not show up in projection[10], which is expected to be
        // -1.0289855.
        f.matrices[0][12] = 33.0f;
        f.matrices[2][10] = 5.0f;
        const auto bytes = FaceRecordBuilder().version(c.version).flag3D(2).addFace(f).build();
        // 28 is the size of the record header. If builder and formula disagree here, the later
        // pixel checks would fail for the wrong reason, so the test stops.
        ASSERT_EQ(bytes.size(), 28 + FaceRecordBuilder::entrySize(c.version));
        const auto list = feed(bytes);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(faces->getFaceVersion(), c.version);
        const FaceInfo::Face& face = list[0];
        // The indices stay below 101 so that they exist in both layouts; c.n - 1 adds the last
        // landmark of the layout at hand, 100 or 164.
        for (int i : {0, 9, 39, 97, c.n - 1}) expectNear(face.points[i], canonicalface::toPixels(point(i), pl));
        // Derived points are stored behind the landmarks, so their place moves with the layout:
        // for 101 landmarks index 107 is the last one filled and 108 is still zero, for 165
        // landmarks the two are 171 and 172.
        EXPECT_NE(face.points[c.n + 6][1], 0.0f);  // the last derived outline point
        EXPECT_EQ(face.points[c.n + 7][0], 0.0f);
        EXPECT_EQ(face.points[c.n + 7][1], 0.0f);
        float projection[16];
        faces->getProjectionMatrix(projection);
        if (c.carries3D) {
            EXPECT_EQ(face.matrix[12], 33.0f);
            EXPECT_EQ(projection[10], -1.0289855f);
            EXPECT_EQ(projection[14], -101.449272f);
            EXPECT_EQ(projection[0], 1.0f);
            // The 3D points are scaled by the placement's size, 400 here, hence the factor and the
            // looser tolerance.
            const glm::vec3 p3 = canonicalface::point3D(c.n - 1) * 400.0f;
            EXPECT_NEAR(face.points3D[c.n - 1][2], p3.z, 1e-3);
        } else {
            // Without a 3D block both matrices are plain zeros, not identity, so a reader can't
            // use them as a neutral transform.
            for (float v : projection) EXPECT_EQ(v, 0.0f);
            for (float v : face.matrix) EXPECT_EQ(v, 0.0f);
        }
    }
}

// With flag 0 the 3D block is still present in the bytes but not decoded. The reader must advance
// by the full version 4 entry; stepping over the landmarks alone would start face 1 inside face
// 0's block and scramble its id and points.
TEST_F(FaceRecords, SkippedThreeDBlockKeepsTheNextFaceInPlace) {
    prepare(1000, 1000);
    const auto a = placement(1000, 1000, 300, 500, 250, 0);
    const auto b = placement(1000, 1000, 700, 450, 200, 10);
    const auto list =
        feed(FaceRecordBuilder().version(4).flag3D(0).addFace(faceAt(0, a)).addFace(faceAt(1, b)).build());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, 1);
    for (int i : {0, 50, 164}) expectNear(list[1].points[i], canonicalface::toPixels(point(i), b));
    for (float v : list[1].matrix) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(list[1].points3D[10][0], 0.0f);  // no 3D block has been read yet
}

// A face counts once its whole entry lies within the size passed. With two faces, one byte less
// costs the second face and leaves the first; a size one byte short of the first entry's end
// leaves none. The warp count follows the number of faces read.
TEST_F(FaceRecords, ExactLengthIsReadAndAShortFaceIsDropped) {
    for (int version : {1, 2, 3, 4}) {
        SCOPED_TRACE(version);
        prepare(800, 600);
        const auto pl = placement(800, 600, 400, 300, 200, 0);
        const auto bytes = FaceRecordBuilder().version(version).addFace(faceAt(0, pl)).addFace(faceAt(1, pl)).build();
        EXPECT_EQ(feed(bytes).size(), 2u);
        EXPECT_EQ(warpCount, 2);
        EXPECT_EQ(feed(bytes, static_cast<uint32_t>(bytes.size() - 1)).size(), 1u);
        EXPECT_EQ(warpCount, 1);
        EXPECT_EQ(feed(bytes, 28 + FaceRecordBuilder::entrySize(version) - 1).size(), 0u);
    }
    // The largest record, three faces of version 4, is exactly the read bound.
    prepare(800, 600);
    const auto pl = placement(800, 600, 400, 300, 200, 0);
    // Ties the constant to the layout: a longer version 4 entry or a higher face limit has to
    // change kFaceInfoReadBound along with it.
    const auto three =
        FaceRecordBuilder().version(4).addFace(faceAt(0, pl)).addFace(faceAt(1, pl)).addFace(faceAt(2, pl)).build();
    EXPECT_EQ(three.size(), FaceInfo::kFaceInfoReadBound);
    EXPECT_EQ(feed(three).size(), 3u);
}

TEST_F(FaceRecords, RecordShorterThanItsHeaderChangesNothing) {
    prepare(800, 600);
    const auto pl = placement(800, 600, 400, 300, 200, 0);
    const auto bytes = FaceRecordBuilder().version(3).addFace(faceAt(0, pl)).build();
    ASSERT_EQ(feed(bytes).size(), 1u);
    // 27 bytes is one short of the header. The face list of the previous record stays, yet the
    // warp count drops to 0, so the caller gets no transform data for this call.
    EXPECT_EQ(feed(bytes, 27).size(), 1u);
    EXPECT_EQ(warpCount, 0);
    // The size alone would pass the header check, so the null pointer has to be caught separately.
    faces->setFaceInfo(warpCount, warp, {}, nullptr, 5000);
    EXPECT_EQ(faces->getSnapshot()->faces.size(), 1u);
}

TEST_F(FaceRecords, CountsAndIds) {
    prepare(1000, 1000);
    const auto pl = placement(1000, 1000, 500, 500, 200, 0);
    // count(5) writes the header count by hand. Of the ids 2, 0, 1, 0, 1 three faces come out, in
    // record order, so a face's position in the list is not its id and callers must look at the id
    // field.
    FaceRecordBuilder five = FaceRecordBuilder().version(1).count(5);
    for (int id : {2, 0, 1, 0, 1}) five.addFace(faceAt(id, pl));
    auto list = feed(five.build());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, 2);
    EXPECT_EQ(list[2].id, 1);

    // Ids outside 0..2 are skipped, and the faces after them are still read.
    list = feed(
        FaceRecordBuilder().version(1).addFace(faceAt(3, pl)).addFace(faceAt(-1, pl)).addFace(faceAt(1, pl)).build());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(warpCount, 1);

    // A count below 1 empties the faces.
    list = feed(FaceRecordBuilder().version(1).count(-4).addFace(faceAt(0, pl)).build());
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(warpCount, 0);
}

// Runs the same tilted face through camera modes 10 and 11. Mirroring flips x, which also swaps
// which landmark counts as the left eye (95 or 96) and reverses the sign of the angles.
TEST_F(FaceRecords, PixelsAnchorsAndSizeInBothCameraModes) {
    for (int mode : {10, 11}) {
        SCOPED_TRACE(mode);
        prepare(1280, 720, mode);
        const auto pl = placement(1280, 720, 600, 380, 300, 20);
        FaceEntry f = faceAt(0, pl);
        f.pose2 = 5;
        const auto list = feed(FaceRecordBuilder().version(3).addFace(f).build());
        ASSERT_EQ(list.size(), 1u);
        const FaceInfo::Face& face = list[0];
        for (int i : {1, 17, 45, 95, 96, 120}) expectNear(face.points[i], canonicalface::toPixels(point(i), pl, mode));
        glm::vec2 eyeLeft, chin, other;
        EXPECT_TRUE(face.getPoint(S::CATEGORY_EYE_LEFT, eyeLeft));
        EXPECT_NEAR(eyeLeft.x, canonicalface::toPixels(point(mode == 10 ? 95 : 96), pl, mode).x, 0.05f);
        EXPECT_TRUE(face.getPoint(S::CATEGORY_CHIN, chin));
        expectNear(&chin.x, canonicalface::toPixels(point(9), pl, mode));
        // A category without an anchor of its own returns false but still fills the output with
        // the face centre, so a caller that ignores the result draws at the centre.
        EXPECT_FALSE(face.getPoint(S::CATEGORY_3D_MODEL, other));
        glm::vec2 centre;
        face.getPoint(S::CATEGORY_FACE, centre);
        EXPECT_EQ(other, centre);
        const glm::vec2 p1 = canonicalface::toPixels(point(1), pl, mode);
        const glm::vec2 p17 = canonicalface::toPixels(point(17), pl, mode);
        // The face width is the pixel distance between outline points 1 and 17, which mirroring
        // leaves unchanged.
        EXPECT_NEAR(face.size.x, glm::length(p1 - p17), 0.05f);
        EXPECT_LT(face.rect.left, face.rect.right);
        EXPECT_FLOAT_EQ(face.pose.angle[1], mode == 10 ? -20.0f : 20.0f);
        EXPECT_FLOAT_EQ(face.pose.angle[2], mode == 10 ? -5.0f : 5.0f);
        EXPECT_EQ(faces->getSnapshot()->mappedSize, glm::vec2(1280, 720));
    }
}

TEST_F(FaceRecords, RectangleIsMirroredWithTheCamera) {
    for (int mode : {10, 11}) {
        prepare(1000, 1000, mode);
        auto bytes = FaceRecordBuilder().version(1).addFace(faceAt(0, placement(1000, 1000, 500, 500, 200, 0))).build();
        const float left = -1000.0f, right = 0.0f;
        // Overwrites the rectangle's left (offset 8) and right (offset 16) inside the first entry.
        // Detector coordinates run from -1000 to 1000, so on a 1000 pixel preview -1000 becomes 0
        // and 0 becomes 500. Mirrored, the edges become 1000 and 500 and must trade places to keep
        // left below right.
        memcpy(&bytes[28 + 8], &left, 4);
        memcpy(&bytes[28 + 16], &right, 4);
        const auto list = feed(bytes);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_FLOAT_EQ(list[0].rect.left, mode == 10 ? 0.0f : 500.0f);
        EXPECT_FLOAT_EQ(list[0].rect.right, mode == 10 ? 500.0f : 1000.0f);
    }
}

// Pins the pose limits per sticker type. A plain sticker accepts 19 and 29 but not 25 for pose0 or
// -30 for pose2, so the sign of pose2 does not matter and 30 is already outside. A 3D sticker
// still accepts pose0 60 and pose2 40, and rejects 41.
TEST_F(FaceRecords, ValidityByStickerType) {
    struct Case {
        S::StickerType type;
        float pose0, pose2;
        bool visible;
    } cases[] = {{S::STICKER_PLAIN, 25, 0, false},
                 {S::STICKER_PLAIN, 19, 29, true},
                 {S::STICKER_PLAIN, 0, -30, false},
                 {S::STICKER_3D, 60, 40, true},
                 {S::STICKER_3D, 0, 41, false}};
    const S::TransformList transforms(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pose0 * 100 + c.pose2);
        prepare(1000, 1000);
        faces->setStickerType(c.type);
        FaceEntry f = faceAt(0, placement(1000, 1000, 500, 500, 300, 0));
        f.pose0 = c.pose0;
        f.pose2 = c.pose2;
        S::TransformList t(1);
        t[0].range = 10;
        t[0].intensity = 2;
        const auto list = feed(FaceRecordBuilder().version(3).addFace(f).build(), t);
        // An invisible face stays in the list and still takes a warp block, which keeps blocks and
        // faces aligned. Its cosine is 0 where a visible face with roll 0 has 1.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].visibility, c.visible);
        EXPECT_EQ(warpCount, 1);
        EXPECT_EQ(warp[FaceInfo::IDX_ELLIPSE_COS], c.visible ? 1.0f : 0.0f);
    }
}

TEST_F(FaceRecords, FaceTransformBlock) {
    prepare(1000, 800);
    const auto pl = placement(1000, 800, 500, 400, 300, 30);
    S::TransformList t(8);
    // The values are position, ratio, range, intensity, x direction and y direction.
    t[0] = {98, 2.0f, 10, 3, 0.0f, 4.0f};
    t[1] = {20, 0.5f, 8, -2, -1.0f, 0.0f};
    t[2] = {40, 1.0f, 0, 5, 0.0f, 0.0f};  // an empty area: left out
    t[3] = {41, 0.0f, 5, 1, 0.0f, 0.0f};  // no width: left out
    for (int j = 4; j < 8; ++j) t[j] = {50 + j, 1.0f, 4, 1, 0.0f, 0.0f};
    feed(FaceRecordBuilder().version(3).addFace(faceAt(0, pl)).build(), t);
    ASSERT_EQ(warpCount, 1);
    const float roll = 30.0f * 0.017453292f;
    EXPECT_FLOAT_EQ(warp[FaceInfo::IDX_ELLIPSE_SIN], std::sin(roll));
    // The NE pair is the rotation by the negated roll: the sine changes sign, the cosine does not.
    EXPECT_FLOAT_EQ(warp[FaceInfo::IDX_ELLIPSE_NE_SIN], -std::sin(roll));
    EXPECT_FLOAT_EQ(warp[FaceInfo::IDX_ELLIPSE_NE_COS], std::cos(roll));

    const FaceInfo::Face face = faces->getSnapshot()->faces.at(0);
    // A face's block starts with the angle values, followed by six point slots of POINT_DATA_SIZE
    // floats each.
    const float* p0 = warp + FaceInfo::ANGLE_DATA_SIZE;
    // Warp positions are detector coordinates mapped from -1000..1000 to 0..1, not pixels: a
    // detector x of 0 becomes 0.5.
    const glm::vec2 nose = canonicalface::toDetector(point(98), pl);
    EXPECT_NEAR(p0[FaceInfo::IDX_POINT_X], (nose.x + 1000) / 2000, 1e-5);
    EXPECT_NEAR(p0[FaceInfo::IDX_POINT_Y], (nose.y + 1000) / 2000, 1e-5);
    // Radii are stored as 1 / r². For a face 300 pixels wide, r0 is 1 * 0.3 * 0.5 = 0.15 and the
    // stored x value about 44.4. A ratio of 2 halves the y radius, which multiplies the stored y
    // value by four.
    const float r0 = 10 * 0.1f * (face.size.x / 1000.0f) * 0.5f;
    EXPECT_NEAR(p0[FaceInfo::IDX_ELLIPSE_RADIUS_X], 1 / (r0 * r0), 1e-2);
    EXPECT_NEAR(p0[FaceInfo::IDX_ELLIPSE_RADIUS_Y], 1 / (r0 / 2 * r0 / 2), 1e-1);
    EXPECT_FLOAT_EQ(p0[FaceInfo::IDX_INTENSITY], 0.048f * 3);
    EXPECT_EQ(p0[FaceInfo::IDX_TYPE], 1.0f);
    EXPECT_EQ(p0[FaceInfo::IDX_X_DIRECTION], 0.0f);
    // Directions come out as unit steps with the sign reversed: a y direction of 4 becomes -1, and
    // the x direction -1 of the next transform becomes 1.
    EXPECT_EQ(p0[FaceInfo::IDX_Y_DIRECTION], -1.0f);

    const float* p1 = p0 + FaceInfo::POINT_DATA_SIZE;
    const float r1 = 8 * 0.1f * (face.size.x / 1000.0f) * 0.5f;
    // A ratio below 1 shrinks the x radius instead and leaves y at the full r1. The negative
    // intensity is split into a positive strength and type -1.
    EXPECT_NEAR(p1[FaceInfo::IDX_ELLIPSE_RADIUS_X], 1 / (r1 / 2 * r1 / 2), 1.0);
    EXPECT_NEAR(p1[FaceInfo::IDX_ELLIPSE_RADIUS_Y], 1 / (r1 * r1), 1e-1);
    EXPECT_FLOAT_EQ(p1[FaceInfo::IDX_INTENSITY], 0.032f * 2);
    EXPECT_EQ(p1[FaceInfo::IDX_TYPE], -1.0f);
    EXPECT_EQ(p1[FaceInfo::IDX_X_DIRECTION], 1.0f);

    // Of the first six transforms two were empty: four points, then zeros.
    const glm::vec2 p55 = canonicalface::toDetector(point(55), pl);
    // Slots are packed: t[0], t[1], t[4] and t[5] land in slots 0 to 3, so slot 3 holds position
    // 55. The limit of six applies before empty transforms are dropped; otherwise t[6] and t[7]
    // would move up into the free slots.
    EXPECT_NEAR(p0[3 * FaceInfo::POINT_DATA_SIZE + FaceInfo::IDX_POINT_X], (p55.x + 1000) / 2000, 1e-5);
    for (int i = 4 * FaceInfo::POINT_DATA_SIZE; i < 6 * FaceInfo::POINT_DATA_SIZE; ++i) EXPECT_EQ(p0[i], 0.0f);
    EXPECT_EQ(warp[FaceInfo::FACE_TRANSFORM_SIZE], -7.0f);  // nothing written past the faces given
    for (int i = 0; i < FaceInfo::FACE_TRANSFORM_SIZE; ++i) EXPECT_TRUE(std::isfinite(warp[i])) << i;
}

// With a 0 by 0 preview the face has no pixel size, and an inverse square such as 1 / r² would
// turn infinite. Points, mesh and warp block must still be finite, since one bad number spreads
// through later arithmetic.
TEST_F(FaceRecords, ZeroPreviewPutsNoNonFiniteNumberOut) {
    prepare(0, 0);
    S::TransformList t(1);
    t[0].range = 20;
    t[0].intensity = 5;
    const auto list =
        feed(FaceRecordBuilder().version(3).addFace(faceAt(0, placement(1000, 1000, 500, 500, 300, 45))).build(), t);
    ASSERT_EQ(list.size(), 1u);
    for (const auto& p : list[0].points) EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    for (const auto& p : list[0].meshPoints) EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    for (int i = 0; i < FaceInfo::FACE_TRANSFORM_SIZE; ++i) EXPECT_TRUE(std::isfinite(warp[i])) << i;
}

TEST_F(FaceRecords, NonFiniteNumbersReadAsZero) {
    prepare(1000, 1000);
    auto bytes = FaceRecordBuilder().version(1).addFace(faceAt(0, placement(1000, 1000, 500, 500, 300, 0))).build();
    const float nan = std::nanf(""), inf = INFINITY;
    memcpy(&bytes[28 + 36], &nan, 4);  // landmark 0 x
    memcpy(&bytes[28 + 28], &inf, 4);  // roll
    const auto list = feed(bytes);
    ASSERT_EQ(list.size(), 1u);
    // A zero in detector coordinates is the middle of the range, so landmark 0 lands at (0 + 1000)
    // / 2000 * 1000 = 500 pixels, not at the edge.
    EXPECT_FLOAT_EQ(list[0].points[0][0], 500.0f);
    EXPECT_EQ(list[0].pose.angle[1], 0.0f);
    for (const auto& p : list[0].meshPoints) EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
}

TEST_F(FaceRecords, OrientationMapping) {
    prepare(1000, 1000);
    // The result is 270 minus the given angle. 45 is treated like 90, and -90 like 270. The
    // records carry no faces, so the orientation is taken from the header alone.
    const std::pair<int, int> cases[] = {{0, 270}, {90, 180}, {45, 180}, {180, 90}, {270, 0}, {-90, 0}};
    for (const auto& [given, ui] : cases) {
        feed(FaceRecordBuilder().version(1).orientation(given).build());
        EXPECT_EQ(faces->getUIOrientation(), ui) << given;
    }
}

TEST_F(FaceRecords, ExpressionReplacesTheEventBitsOnce) {
    prepare(1000, 1000);
    S::SequenceList sequences(1);
    sequences[0].scene.resize(1);
    sequences[0].scene[0].type = S::SCENE_UNLIKE;
    faces->setSequenceInfo(sequences);
    const auto pl = placement(1000, 1000, 500, 500, 200, 0);
    const auto record = FaceRecordBuilder().version(1).addFace(faceAt(0, pl)).addFace(faceAt(1, pl)).build();
    // The entry for face 7 matches no slot and has no effect; face 0 has no entry and shows the
    // default scene. The sequence list set above contains the unlike scene that face 1 is expected
    // to show.
    const auto expression = canonicalface::expressionRecord({{1, 2}, {7, 2}});
    faces->setExpressionInfo(expression.data(), static_cast<uint32_t>(expression.size()));
    auto list = feed(record);
    EXPECT_EQ(list[0].scene, S::SCENE_DEFAULT);
    EXPECT_EQ(list[1].scene, S::SCENE_UNLIKE);
    // Held by the slot afterwards, not re-armed: 36 more records keep it, the 37th shows the default.
    for (int i = 0; i < 36; ++i) list = feed(record);
    EXPECT_EQ(list[1].scene, S::SCENE_UNLIKE);
    EXPECT_EQ(feed(record)[1].scene, S::SCENE_DEFAULT);

    // An entry that does not fit in the size passed is not read.
    faces->setExpressionInfo(expression.data(), 4 + 31);
    // An expression record is a 4-byte count followed by 32-byte entries, so 4 + 31 bytes hold no
    // complete entry.
    EXPECT_EQ(feed(record)[1].scene, S::SCENE_DEFAULT);
}

TEST_F(FaceRecords, GestureRotationAndTheirLengths) {
    prepare(1000, 1000);
    // Gesture 6 maps to no scene and gives the default one, but its hand rectangle is stored all
    // the same.
    auto g = canonicalface::gestureRecord(6, 1, 2, 3, 4);
    faces->setGestureInfo(g.data(), static_cast<uint32_t>(g.size()));
    S::SceneType scene;
    FaceInfo::FaceRect hand;
    faces->getGesture(1, scene, hand);
    EXPECT_EQ(scene, S::SCENE_DEFAULT);
    EXPECT_EQ(hand.left, 1.0f);
    EXPECT_EQ(hand.bottom, 4.0f);
    g = canonicalface::gestureRecord(2, 9, 9, 9, 9);
    faces->setGestureInfo(g.data(), 19);
    faces->getGesture(0, scene, hand);
    EXPECT_EQ(hand.left, 1.0f);  // one byte short: not read

    // Before a rotation is accepted the value is the identity. The glm constructor takes w first,
    // while the record holds x, y, z, w; 15 of its 16 bytes leave the identity in place.
    EXPECT_EQ(faces->getRotationVector(), glm::quat(1, 0, 0, 0));
    const auto r = canonicalface::rotationRecord(0.1f, 0.2f, 0.3f, 0.9f);
    faces->setRotationVector(r.data(), 15);
    EXPECT_EQ(faces->getRotationVector().w, 1.0f);
    faces->setRotationVector(r.data(), 16);
    const glm::quat q = faces->getRotationVector();
    EXPECT_EQ(q.x, 0.1f);
    EXPECT_EQ(q.y, 0.2f);
    EXPECT_EQ(q.z, 0.3f);
    EXPECT_EQ(q.w, 0.9f);
}

}  // namespace
