// Matrix helpers against matrices worked out by hand (column-major: m[4c + r] is row r, column c).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/math/GLMath.h"

namespace {

using Matrix = float[16];
constexpr float kTolerance = 1e-5f;

void expectNear(const float* expected, const float* actual, float tolerance = kTolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

// Row-major literal, so that a test reads like the matrix on paper.
void fromRows(float* m, const float (&rows)[4][4]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m[4 * c + r] = rows[r][c];
    }
}

// A matrix times a point (x, y, z, 1).
void apply(const float* m, const float (&p)[3], float (&out)[4]) {
    for (int r = 0; r < 4; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

TEST(GLMath, ScaleTranslateAndTheirInPlaceForms) {
    Matrix m, expected;
    GLMath::setTranslateM(m, 1, 2, 3);
    GLMath::scaleM(m, 2, 3, 4);  // T x S
    fromRows(expected, {{2, 0, 0, 1}, {0, 3, 0, 2}, {0, 0, 4, 3}, {0, 0, 0, 1}});
    expectNear(expected, m);

    GLMath::translateM(m, 1, 1, 1);  // T x S x T(1,1,1): the point (1,1,1) scaled, then moved
    fromRows(expected, {{2, 0, 0, 3}, {0, 3, 0, 5}, {0, 0, 4, 7}, {0, 0, 0, 1}});
    expectNear(expected, m);

    GLMath::setScaleM(m, 5, 6, 7);
    fromRows(expected, {{5, 0, 0, 0}, {0, 6, 0, 0}, {0, 0, 7, 0}, {0, 0, 0, 1}});
    expectNear(expected, m);
}

TEST(GLMath, MultiplyIntoItsOwnOperand) {
    Matrix a, b, separate;
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>((i * 7) % 5 - 2);
    }
    // a x b by hand for row 0, column 0 and row 3, column 2.
    const float r0c0 = a[0] * b[0] + a[4] * b[1] + a[8] * b[2] + a[12] * b[3];
    const float r3c2 = a[3] * b[8] + a[7] * b[9] + a[11] * b[10] + a[15] * b[11];
    GLMath::multiplyMM(separate, a, b);
    EXPECT_EQ(r0c0, separate[0]);
    EXPECT_EQ(r3c2, separate[11]);

    Matrix lhs, rhs;
    std::copy(a, a + 16, lhs);
    GLMath::multiplyMM(lhs, lhs, b);
    expectNear(separate, lhs);
    std::copy(b, b + 16, rhs);
    GLMath::multiplyMM(rhs, a, rhs);
    expectNear(separate, rhs);
}

TEST(GLMath, RotationAboutZOnTheExactAndTheGeneralPath) {
    Matrix exact, general;
    GLMath::setRotateM(exact, 90, 0, 0, 1);
    const float c = std::cos(90.0f * 0.017453292f);  // about -4.4e-8, not 0
    EXPECT_FLOAT_EQ(c, exact[0]);
    EXPECT_NE(0.0f, exact[0]);
    EXPECT_EQ(1.0f, exact[1]);
    EXPECT_EQ(-1.0f, exact[4]);
    EXPECT_FLOAT_EQ(c, exact[5]);
    EXPECT_EQ(1.0f, exact[10]);
    EXPECT_EQ(1.0f, exact[15]);

    GLMath::setRotateM(general, 90, 0, 0, 2);
    expectNear(exact, general);

    // About x by 90: y goes to z.
    GLMath::setRotateM(general, 90, 1, 0, 0);
    float p[4];
    apply(general, {0, 1, 0}, p);
    EXPECT_NEAR(0, p[1], kTolerance);
    EXPECT_NEAR(1, p[2], kTolerance);
    // About y by 90: z goes to x.
    GLMath::setRotateM(general, 90, 0, 1, 0);
    apply(general, {0, 0, 1}, p);
    EXPECT_NEAR(1, p[0], kTolerance);
    EXPECT_NEAR(0, p[2], kTolerance);
}

TEST(GLMath, RotationAboutADiagonalAxisAndRotateM) {
    // 120 degrees about (1,1,1) maps x to y, y to z, z to x.
    Matrix m, expected;
    GLMath::setRotateM(m, 120, 1, 1, 1);
    fromRows(expected, {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}});
    expectNear(expected, m);

    GLMath::setTranslateM(m, 5, 0, 0);
    GLMath::rotateM(m, 90, 0, 0, 1);  // T x R: rotate first, then move
    float p[4];
    apply(m, {1, 0, 0}, p);
    EXPECT_NEAR(5, p[0], kTolerance);
    EXPECT_NEAR(1, p[1], kTolerance);
}

TEST(GLMath, QuaternionRotationIsTheTransposeOfTheAxisRotation) {
    Matrix q, identity;
    GLMath::setIdentityM(identity);
    GLMath::setRotateQuaternionM(q, 0, 0, 0);
    expectNear(identity, q);

    const struct {
        float x, y, z;
        float axis[3];
        float angle;
    } kSingleAxes[] = {{30, 0, 0, {1, 0, 0}, 30}, {0, 45, 0, {0, 1, 0}, 45}, {0, 0, -60, {0, 0, 1}, -60}};
    for (const auto& c : kSingleAxes) {
        Matrix r, transposed;
        GLMath::setRotateQuaternionM(q, c.x, c.y, c.z);
        GLMath::setRotateM(r, c.angle, c.axis[0], c.axis[1], c.axis[2]);
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) transposed[4 * col + row] = r[4 * row + col];
        }
        expectNear(transposed, q);
    }
}

TEST(GLMath, OrthographicProjection) {
    Matrix m, expected;
    GLMath::orthoM(m, 0, 200, 0, 100, -1, 1);
    fromRows(expected, {{0.01f, 0, 0, -1}, {0, 0.02f, 0, -1}, {0, 0, -1, 0}, {0, 0, 0, 1}});
    expectNear(expected, m);

    Matrix untouched;
    for (int i = 0; i < 16; ++i) untouched[i] = m[i] = static_cast<float>(i);
    GLMath::orthoM(m, -1, 1, -1, 1, 1, 1);
    GLMath::orthoM(m, -1, -1, -1, 1, 0, 1);
    GLMath::orthoM(m, -1, 1, 2, 2, 0, 1);
    expectNear(untouched, m, 0);
}

TEST(GLMath, FrustumProjection) {
    Matrix m, expected;
    GLMath::frustumM(m, -1, 1, -1, 1, 1, 3);
    // near 1, far 3: z = -1 maps to -1 and z = -3 to +1 after division by w = -z.
    fromRows(expected, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}});
    expectNear(expected, m);
    float p[4];
    apply(m, {0, 0, -3}, p);
    EXPECT_NEAR(1, p[2] / p[3], kTolerance);
    apply(m, {0, 0, -1}, p);
    EXPECT_NEAR(-1, p[2] / p[3], kTolerance);
}

TEST(GLMath, LookAt) {
    Matrix m, expected;
    GLMath::setLookAtM(m, 0, 0, 3, 0, 0, 0, 0, 1, 0);
    GLMath::setTranslateM(expected, 0, 0, -3);
    expectNear(expected, m);

    // An eye on +x looking at the origin: the world origin lies 2 units ahead (z = -2), +z is to the left.
    GLMath::setLookAtM(m, 2, 0, 0, 0, 0, 0, 0, 1, 0);
    float p[4];
    apply(m, {0, 0, 0}, p);
    EXPECT_NEAR(0, p[0], kTolerance);
    EXPECT_NEAR(-2, p[2], kTolerance);
    apply(m, {0, 0, 1}, p);
    EXPECT_NEAR(-1, p[0], kTolerance);
}

}  // namespace
