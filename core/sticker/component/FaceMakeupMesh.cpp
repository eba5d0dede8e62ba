/*
 * Supplies constant triangle meshes for makeup layers, each joining a point list, one texture
 * coordinate per point and a triangle table that numbers positions in that list. Compile-time
 * helpers bind the three tables and derive their counts, and the lookup by id hands out the
 * resulting rows. The face-wide meshes are instead taken from the face mask's tables on first use,
 * with small changes. Callers get references to static data, so they have nothing to free.
 */
#include "sticker/component/FaceMakeupMesh.h"

#include <algorithm>
#include <array>

#include "sticker/component/FaceMaskMesh.h"

namespace facemakeup {
namespace {

// The braces refuse to narrow an int to uint8_t, hence the cast, which would wrap silently: 256
// would become point 0. The largest face point used below is 96.
constexpr MeshPoint F(int i) {
    return {FACE_POINT, static_cast<uint8_t>(i)};
}
// The same number under F and M names two unrelated points, so the set tag has to travel with the
// index.
constexpr MeshPoint M(int i) {
    return {MAKEUP_POINT, static_cast<uint8_t>(i)};
}

// The triangle table counts positions in this list, not face point numbers: position 0 is F(51),
// 12 is F(96), 13 is M(0) and 41 is M(70). Inserting or moving an entry shifts the positions after
// it, so both tables below must change with it. The first 35 entries match the eyelash A list
// except at 19, 20, 22 and 23, which hold M(80) to M(83) instead of M(6), M(7), M(9) and M(10).
constexpr MeshPoint kEyeshadowAPoints[] = {F(51), F(52), F(53), F(54), F(55), F(56), F(57), F(58), F(59), F(60), F(61),
                                           F(62), F(96), M(0),  M(1),  M(2),  M(3),  M(4),  M(5),  M(80), M(81), M(8),
                                           M(82), M(83), M(11), M(12), M(13), M(14), M(15), M(16), M(17), M(18), M(19),
                                           M(40), M(41), M(44), M(45), M(46), M(47), M(48), M(49), M(70)};
// Some v values leave the range 0 to 1: the last seven points share v = -0.0725, above the first
// row, and position 25 reaches 1.0972, below the last. Clamping the numbers here would squash the
// picture across the triangles that use them.
constexpr float kEyeshadowATexcoords[] = {
    0.608f,  0.632f,   0.632f,  0.5f,     0.666f,  0.417f,   0.705f,  0.396f,   0.7381f, 0.4114f,  0.7678f, 0.4875f,
    0.8007f, 0.6006f,  0.7698f, 0.6853f,  0.7381f, 0.7411f,  0.7025f, 0.7665f,  0.6659f, 0.7513f,  0.6313f, 0.7006f,
    0.7015f, 0.589f,   0.5401f, 0.6245f,  0.6046f, 0.2938f,  0.6343f, 0.1822f,  0.6689f, 0.0909f,  0.7035f, 0.0554f,
    0.7381f, 0.0807f,  0.7678f, 0.1654f,  0.8007f, 0.2207f,  0.8652f, 0.6006f,  0.8007f, 0.9318f,  0.7698f, 0.9871f,
    0.7381f, 1.0718f,  0.7025f, 1.0972f,  0.6659f, 1.082f,   0.6313f, 1.0313f,  0.6046f, 0.9552f,  0.5401f, 0.2938f,
    0.5401f, 0.9552f,  0.8652f, 0.9318f,  0.8652f, 0.1654f,  0.9297f, 0.1654f,  0.9297f, 0.9318f,  0.7015f, -0.0725f,
    0.7381f, -0.0725f, 0.7678f, -0.0725f, 0.8007f, -0.0725f, 0.8652f, -0.0725f, 0.9297f, -0.0725f, 0.5401f, -0.0725f};
// Twelve of the 61 triangles fan out from position 12 over the eye outline 0 to 11, so the eye
// opening is part of the mesh. The first 47 triangles repeat the eyelash A table; the last 14,
// from 29, 41, 14 on, add the band up to the row at v = -0.0725.
constexpr uint8_t kEyeshadowATriangles[] = {
    0,  14, 15, 6,  5,  19, 24, 25, 8,  0,  15, 1,  1,  15, 16, 1,  16, 2,  2,  16, 17, 2,  17, 3,  3,  17, 18,
    3,  18, 4,  4,  18, 19, 4,  19, 5,  6,  19, 20, 12, 0,  1,  12, 1,  2,  12, 2,  3,  12, 3,  4,  12, 4,  5,
    12, 5,  6,  12, 6,  7,  12, 7,  8,  12, 8,  9,  12, 9,  10, 12, 10, 11, 12, 11, 0,  22, 23, 6,  6,  23, 7,
    23, 24, 7,  7,  24, 8,  8,  25, 9,  25, 26, 9,  9,  26, 10, 26, 27, 10, 10, 27, 11, 27, 28, 11, 11, 28, 0,
    0,  13, 29, 0,  29, 14, 0,  28, 30, 0,  30, 13, 6,  20, 32, 6,  32, 21, 6,  21, 31, 6,  31, 22, 21, 32, 33,
    21, 33, 34, 21, 34, 31, 29, 41, 14, 14, 41, 15, 15, 41, 16, 16, 41, 35, 16, 35, 17, 17, 35, 36, 17, 36, 18,
    18, 36, 37, 18, 37, 19, 19, 37, 38, 19, 38, 39, 19, 39, 32, 32, 39, 40, 32, 40, 33};

// Position 0 is the eye corner further left in the picture on both sides, so here it is the outer
// corner (u 0.1997), while on side A it is the inner one (u 0.608).
constexpr MeshPoint kEyeshadowBPoints[] = {F(39), F(40), F(41), F(42), F(43), F(44), F(45), F(46), F(47), F(48), F(49),
                                           F(50), F(95), M(20), M(84), M(85), M(23), M(24), M(25), M(26), M(27), M(28),
                                           M(29), M(30), M(31), M(32), M(33), M(86), M(87), M(36), M(37), M(38), M(39),
                                           M(42), M(43), M(50), M(51), M(52), M(53), M(54), M(55), M(71)};
// The u values mirror side A about the middle only approximately: 0.1997 at position 0 answers
// 0.8007 at side A's position 6, a sum of 1.0004.
constexpr float kEyeshadowBTexcoords[] = {
    0.1997f, 0.6006f,  0.2282f, 0.4875f,  0.2579f, 0.4114f,  0.2925f, 0.3861f,  0.3271f, 0.4216f,  0.3617f, 0.5129f,
    0.3914f, 0.6245f,  0.3647f, 0.7006f,  0.3301f, 0.7513f,  0.2935f, 0.7665f,  0.2579f, 0.7411f,  0.2262f, 0.6853f,
    0.2945f, 0.589f,   0.1352f, 0.6006f,  0.1997f, 0.2207f,  0.2282f, 0.1654f,  0.2579f, 0.0807f,  0.2925f, 0.0554f,
    0.3271f, 0.0909f,  0.3617f, 0.1822f,  0.3914f, 0.2938f,  0.4559f, 0.6245f,  0.3914f, 0.9552f,  0.3647f, 1.0313f,
    0.3301f, 1.082f,   0.2935f, 1.0972f,  0.2579f, 1.0718f,  0.2262f, 0.9871f,  0.1997f, 0.9318f,  0.1352f, 0.1654f,
    0.1352f, 0.9318f,  0.4559f, 0.9552f,  0.4559f, 0.2938f,  0.0707f, 0.1654f,  0.0707f, 0.9318f,  0.2945f, -0.0725f,
    0.2579f, -0.0725f, 0.2282f, -0.0725f, 0.1997f, -0.0725f, 0.1352f, -0.0725f, 0.0707f, -0.0725f, 0.4559f, -0.0725f};
// Positions 0 to 32 run in the same screen direction as on side A, but 33 and 34 lie on the outer
// side, which is the other end of the eye. They therefore join 13, 29 and 30 here and 21, 31 and
// 32 on side A, so the two sides cannot share one triangle table.
constexpr uint8_t kEyeshadowBTriangles[] = {
    6,  19, 20, 0,  15, 1,  26, 10, 25, 6,  5,  19, 5,  18, 19, 5,  4,  18, 4,  17, 18, 4,  3,  17, 3,  16, 17,
    3,  2,  16, 2,  15, 16, 2,  1,  15, 0,  14, 15, 12, 5,  6,  12, 4,  5,  12, 3,  4,  12, 2,  3,  12, 1,  2,
    12, 0,  1,  12, 11, 0,  12, 10, 11, 12, 9,  10, 12, 8,  9,  12, 7,  8,  12, 6,  7,  28, 0,  27, 0,  11, 27,
    27, 11, 26, 11, 10, 26, 10, 9,  25, 25, 9,  24, 9,  8,  24, 24, 8,  23, 8,  7,  23, 23, 7,  22, 7,  6,  22,
    6,  32, 21, 6,  20, 32, 6,  31, 22, 6,  21, 31, 0,  29, 14, 0,  13, 29, 0,  30, 13, 0,  28, 30, 13, 33, 29,
    13, 34, 33, 13, 30, 34, 32, 20, 41, 20, 19, 41, 19, 18, 41, 18, 35, 41, 18, 17, 35, 17, 36, 35, 17, 16, 36,
    16, 37, 36, 16, 15, 37, 15, 38, 37, 15, 39, 38, 15, 29, 39, 29, 40, 39, 29, 33, 40};

constexpr MeshPoint kEyelashAPoints[] = {F(51), F(52), F(53), F(54), F(55), F(56), F(57), F(58), F(59),
                                         F(60), F(61), F(62), F(96), M(0),  M(1),  M(2),  M(3),  M(4),
                                         M(5),  M(6),  M(7),  M(8),  M(9),  M(10), M(11), M(12), M(13),
                                         M(14), M(15), M(16), M(17), M(18), M(19), M(40), M(41)};
// These 35 pairs equal the first 35 of eyeshadow A, so moving the eye in the picture means editing
// both tables to keep the two layers aligned.
constexpr float kEyelashATexcoords[] = {
    0.608f,  0.632f,  0.632f,  0.5f,    0.666f,  0.417f,  0.705f,  0.396f,  0.7381f, 0.4114f, 0.7678f, 0.4875f,
    0.8007f, 0.6006f, 0.7698f, 0.6853f, 0.7381f, 0.7411f, 0.7025f, 0.7665f, 0.6659f, 0.7513f, 0.6313f, 0.7006f,
    0.7015f, 0.589f,  0.5401f, 0.6245f, 0.6046f, 0.2938f, 0.6343f, 0.1822f, 0.6689f, 0.0909f, 0.7035f, 0.0554f,
    0.7381f, 0.0807f, 0.7678f, 0.1654f, 0.8007f, 0.2207f, 0.8652f, 0.6006f, 0.8007f, 0.9318f, 0.7698f, 0.9871f,
    0.7381f, 1.0718f, 0.7025f, 1.0972f, 0.6659f, 1.082f,  0.6313f, 1.0313f, 0.6046f, 0.9552f, 0.5401f, 0.2938f,
    0.5401f, 0.9552f, 0.8652f, 0.9318f, 0.8652f, 0.1654f, 0.9297f, 0.1654f, 0.9297f, 0.9318f};
constexpr uint8_t kEyelashATriangles[] = {
    0,  14, 15, 6,  5,  19, 24, 25, 8,  0,  15, 1,  1,  15, 16, 1,  16, 2,  2,  16, 17, 2,  17, 3,  3,  17, 18, 3,  18,
    4,  4,  18, 19, 4,  19, 5,  6,  19, 20, 12, 0,  1,  12, 1,  2,  12, 2,  3,  12, 3,  4,  12, 4,  5,  12, 5,  6,  12,
    6,  7,  12, 7,  8,  12, 8,  9,  12, 9,  10, 12, 10, 11, 12, 11, 0,  22, 23, 6,  6,  23, 7,  23, 24, 7,  7,  24, 8,
    8,  25, 9,  25, 26, 9,  9,  26, 10, 26, 27, 10, 10, 27, 11, 27, 28, 11, 11, 28, 0,  0,  13, 29, 0,  29, 14, 0,  28,
    30, 0,  30, 13, 6,  20, 32, 6,  32, 21, 6,  21, 31, 6,  31, 22, 21, 32, 33, 21, 33, 34, 21, 34, 31};

// Differs from the start of the eyeshadow B list at positions 14, 15, 27 and 28, which hold M(21),
// M(22), M(34) and M(35) there replaced by M(84) to M(87).
constexpr MeshPoint kEyelashBPoints[] = {F(39), F(40), F(41), F(42), F(43), F(44), F(45), F(46), F(47),
                                         F(48), F(49), F(50), F(95), M(20), M(21), M(22), M(23), M(24),
                                         M(25), M(26), M(27), M(28), M(29), M(30), M(31), M(32), M(33),
                                         M(34), M(35), M(36), M(37), M(38), M(39), M(42), M(43)};
constexpr float kEyelashBTexcoords[] = {
    0.1997f, 0.6006f, 0.2282f, 0.4875f, 0.2579f, 0.4114f, 0.2925f, 0.3861f, 0.3271f, 0.4216f, 0.3617f, 0.5129f,
    0.3914f, 0.6245f, 0.3647f, 0.7006f, 0.3301f, 0.7513f, 0.2935f, 0.7665f, 0.2579f, 0.7411f, 0.2262f, 0.6853f,
    0.2945f, 0.589f,  0.1352f, 0.6006f, 0.1997f, 0.2207f, 0.2282f, 0.1654f, 0.2579f, 0.0807f, 0.2925f, 0.0554f,
    0.3271f, 0.0909f, 0.3617f, 0.1822f, 0.3914f, 0.2938f, 0.4559f, 0.6245f, 0.3914f, 0.9552f, 0.3647f, 1.0313f,
    0.3301f, 1.082f,  0.2935f, 1.0972f, 0.2579f, 1.0718f, 0.2262f, 0.9871f, 0.1997f, 0.9318f, 0.1352f, 0.1654f,
    0.1352f, 0.9318f, 0.4559f, 0.9552f, 0.4559f, 0.2938f, 0.0707f, 0.1654f, 0.0707f, 0.9318f};
constexpr uint8_t kEyelashBTriangles[] = {
    6,  19, 20, 0,  15, 1,  26, 10, 25, 6,  5,  19, 5,  18, 19, 5,  4,  18, 4,  17, 18, 4,  3,  17, 3,  16, 17, 3,  2,
    16, 2,  15, 16, 2,  1,  15, 0,  14, 15, 12, 5,  6,  12, 4,  5,  12, 3,  4,  12, 2,  3,  12, 1,  2,  12, 0,  1,  12,
    11, 0,  12, 10, 11, 12, 9,  10, 12, 8,  9,  12, 7,  8,  12, 6,  7,  28, 0,  27, 0,  11, 27, 27, 11, 26, 11, 10, 26,
    10, 9,  25, 25, 9,  24, 9,  8,  24, 24, 8,  23, 8,  7,  23, 23, 7,  22, 7,  6,  22, 6,  32, 21, 6,  20, 32, 6,  31,
    22, 6,  21, 31, 0,  29, 14, 0,  13, 29, 0,  30, 13, 0,  28, 30, 13, 33, 29, 13, 34, 33, 13, 30, 34};

// Positions 0 to 9 go round the brow and 10 to 13 are the corners of a frame about it.
constexpr MeshPoint kEyebrowAPoints[] = {F(29), F(30), F(31), F(32), F(33), F(34), F(35),
                                         F(36), F(37), F(38), M(62), M(63), M(64), M(65)};
// The last four pairs form the rectangle u 0.5495 to 0.9069, v 0.1256 to 1.0722, so the frame's
// lower edge lies past the picture's last row.
constexpr float kEyebrowATexcoords[] = {0.583f,  0.71f,   0.629f,  0.41f,   0.7014f, 0.2656f, 0.7671f,
                                        0.2878f, 0.8288f, 0.4878f, 0.875f,  0.9156f, 0.8209f, 0.7656f,
                                        0.7574f, 0.5989f, 0.6889f, 0.5767f, 0.6254f, 0.6656f, 0.5495f,
                                        0.1256f, 0.5495f, 1.0722f, 0.9069f, 1.0722f, 0.9069f, 0.1256f};
// The first 8 triangles fill the brow outline and the other 14 fill the space out to the frame. In
// the picture 0, 9, 1 turns the opposite way to the eye tables' 12, 0, 1, so drawing must not
// count on one winding for all meshes.
constexpr uint8_t kEyebrowATriangles[] = {
    0, 9, 1,  9, 2, 1,  9, 8, 2,  8, 3,  2,  8, 7, 3,  7, 4, 3,  7, 6,  4,  6, 5, 4,  0, 1, 10, 1, 2, 10, 2, 13, 10,
    2, 3, 13, 3, 4, 13, 4, 5, 13, 5, 12, 13, 5, 6, 12, 6, 7, 12, 7, 11, 12, 7, 8, 11, 8, 9, 11, 9, 0, 11, 0, 10, 11};

constexpr MeshPoint kEyebrowBPoints[] = {F(19), F(20), F(21), F(22), F(23), F(24), F(25),
                                         F(26), F(27), F(28), M(66), M(67), M(68), M(69)};
// Position i from 0 to 5 mirrors side A's position 5 - i: position 0 at (0.122, 0.9156) answers
// side A's position 5 at (0.875, 0.9156).
constexpr float kEyebrowBTexcoords[] = {0.122f,  0.9156f, 0.1682f, 0.4878f, 0.2299f, 0.2878f, 0.3022f,
                                        0.2656f, 0.3667f, 0.41f,   0.4156f, 0.71f,   0.3716f, 0.6656f,
                                        0.3081f, 0.5767f, 0.2396f, 0.5989f, 0.1761f, 0.7656f, 0.0901f,
                                        0.1256f, 0.0901f, 1.0722f, 0.4475f, 1.0722f, 0.4475f, 0.1256f};
constexpr uint8_t kEyebrowBTriangles[] = {
    5, 4,  6, 6, 4,  3, 6, 3,  7, 7, 3,  2,  7, 2,  8, 8, 2,  1, 8, 1,  9,  9, 1,  0, 5, 13, 4, 4, 13, 3, 3, 13, 10,
    3, 10, 2, 2, 10, 1, 1, 10, 0, 0, 10, 11, 0, 11, 9, 9, 11, 8, 8, 11, 12, 8, 12, 7, 7, 12, 6, 6, 12, 5, 5, 12, 13};

// F(75) and F(81), the two ends of the mouth, are in both lip lists but with different places:
// F(75) is at v 0.811 here and at v 0.24 for the lower lip.
constexpr MeshPoint kUpperLipPoints[] = {F(75), F(76), F(77), F(78), F(79), F(80), F(81), F(88), F(89),
                                         F(90), M(56), M(60), M(61), M(72), M(73), M(74), M(75)};
constexpr float kUpperLipTexcoords[] = {
    0.147f,  0.811f, 0.254f,   0.578f,  0.3862f, 0.5031f, 0.4973f, 0.5735f, 0.6083f,  0.5031f, 0.7426f, 0.6087f,
    0.8402f, 0.811f, 0.3496f,  0.7934f, 0.4973f, 0.811f,  0.645f,  0.7934f, -0.0047f, -0.0f,   0.9993f, -0.0f,
    0.4973f, -0.0f,  -0.0047f, 0.8216f, 0.3496f, 0.8216f, 0.645f,  0.8216f, 0.9993f,  0.8216f};
// The first 8 triangles span the lip between its outer points 0 to 6 and inner points 7 to 9; the
// other 15 use the surrounding M points.
constexpr uint8_t kUpperLipTriangles[] = {0, 7,  1,  1, 7,  2,  2, 7,  8,  2, 8,  3,  3, 8,  4,  4, 8,  9,
                                          4, 9,  5,  5, 9,  6,  0, 10, 13, 0, 1,  10, 1, 2,  10, 2, 12, 10,
                                          2, 3,  12, 3, 4,  12, 4, 11, 12, 4, 5,  11, 5, 6,  11, 6, 16, 11,
                                          0, 13, 14, 0, 14, 7,  8, 14, 15, 9, 15, 6,  6, 15, 16};

// F(81) comes second, straight after F(75), so F(82) is position 2 and F(86) is position 6.
constexpr MeshPoint kLowerLipPoints[] = {F(75), F(81), F(82), F(83), F(84), F(85), F(86), F(92), F(93),
                                         F(94), M(57), M(58), M(59), M(76), M(77), M(78), M(79)};
constexpr float kLowerLipTexcoords[] = {
    0.147f,  0.24f,   0.846f,   0.231f,  0.7566f, 0.4704f, 0.6268f, 0.5878f, 0.4982f,  0.6172f, 0.3697f, 0.5878f,
    0.2399f, 0.4704f, 0.6464f,  0.2942f, 0.4982f, 0.3118f, 0.3501f, 0.2942f, -0.0055f, 1.0f,    0.4982f, 1.0f,
    1.002f,  1.0f,    -0.0055f, 0.2754f, 0.3501f, 0.2754f, 0.6464f, 0.2754f, 1.002f,   0.2754f};
constexpr uint8_t kLowerLipTriangles[] = {0, 6,  9,  6, 5,  9,  5, 8,  9,  5, 4,  8,  4, 3,  8, 3, 7,  8,
                                          3, 2,  7,  2, 1,  7,  0, 13, 10, 0, 10, 6,  6, 10, 5, 5, 10, 11,
                                          5, 11, 4,  4, 11, 3,  3, 11, 12, 3, 12, 2,  2, 12, 1, 1, 12, 16,
                                          0, 9,  14, 9, 8,  14, 8, 15, 14, 8, 7,  15, 7, 1,  15};

// Takes the arrays by reference so that the compiler deduces their lengths, which keeps the counts
// in step with the tables. Only lengths are checked: each triangle entry must be kept below P by
// hand.
template <int P, int T, int I>
constexpr Mesh meshOf(const MeshPoint (&points)[P], const float (&texcoords)[T], const uint8_t (&triangles)[I]) {
    static_assert(T == 2 * P, "one (u, v) pair per point");
    static_assert(I % 3 == 0, "three indices per triangle");
    return {points, P, texcoords, triangles, I / 3};
}

// In the order of MeshId.
const Mesh kMeshes[MESH_COUNT] = {
    meshOf(kEyeshadowAPoints, kEyeshadowATexcoords, kEyeshadowATriangles),
    meshOf(kEyeshadowBPoints, kEyeshadowBTexcoords, kEyeshadowBTriangles),
    meshOf(kEyelashAPoints, kEyelashATexcoords, kEyelashATriangles),
    meshOf(kEyelashBPoints, kEyelashBTexcoords, kEyelashBTriangles),
    meshOf(kEyebrowAPoints, kEyebrowATexcoords, kEyebrowATriangles),
    meshOf(kEyebrowBPoints, kEyebrowBTexcoords, kEyebrowBTriangles),
    meshOf(kUpperLipPoints, kUpperLipTexcoords, kUpperLipTriangles),
    meshOf(kLowerLipPoints, kLowerLipTexcoords, kLowerLipTriangles),
};

// The face layers lie on the face mask's meshes; in the 108-point layout two points of the left upper
// lid sit a little lower in the face pictures.
constexpr size_t kMovedPoint43 = 43;
// A point number, not a float offset: point 44 has its u at float 88 and its v at float 89.
constexpr size_t kMovedPoint44 = 44;
constexpr float kMoved43[2] = {0.3355f, 0.2781f};
constexpr float kMoved44[2] = {0.3676f, 0.2994f};

// Works on a copy because the mask's own table is constant and still serves the mask. Only the
// coordinates are copied; the triangles are shared.
FaceMesh makeFaceMesh108() {
    // Static because the returned mesh keeps a pointer into it; a local array would be gone on
    // return.
    static std::array<float, size_t{kFacePoints108} * 2> texcoords;
    const facemask::Mesh& mask = facemask::mesh101();
    // Reads 216 floats, two for each of 108 points, so the mask mesh must have at least that many.
    // The two moved points are written afterwards, or this copy would overwrite them.
    std::copy(mask.texcoords, mask.texcoords + texcoords.size(), texcoords.begin());
    std::copy(kMoved43, kMoved43 + 2, texcoords.begin() + 2 * kMovedPoint43);
    std::copy(kMoved44, kMoved44 + 2, texcoords.begin() + 2 * kMovedPoint44);
    return {kFacePoints108, texcoords.data(), mask.indices, mask.triangleCount};
}

FaceMesh makeFaceMesh172() {
    // The mask mesh's last triangle is the empty (0, 0, 0): the face layers draw the others.
    const facemask::Mesh& mask = facemask::mesh165();
    // Only the count drops, from 283 to 282; the index table is shared as it is. This relies on
    // the empty triangle staying last.
    return {kFacePoints172, mask.texcoords, mask.indices, mask.triangleCount - 1};
}

}  // namespace

const FaceMesh& faceMesh(int pointCount) {
    // Both meshes are built on the first call, whichever count is asked for. C++ runs the
    // initialization of a local static once even when threads race, so the shared coordinate array
    // is filled before a reader sees it.
    static const FaceMesh k108 = makeFaceMesh108();
    static const FaceMesh k172 = makeFaceMesh172();
    return pointCount == kFacePoints108 ? k108 : k172;
}

const Mesh& mesh(MeshId id) {
    // An id out of range gives the first mesh, eyeshadow A, rather than reading past the table:
    // both -1 and MESH_COUNT become 0.
    return kMeshes[id >= 0 && id < MESH_COUNT ? id : 0];
}

}  // namespace facemakeup
