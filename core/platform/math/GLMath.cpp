/*
 * Builds and combines 4x4 float matrices stored by columns, so the element at row r, column c sits
 * at m[4 * c + r] and a translation at m[12] to m[14]. The set calls and the two projections build
 * a matrix afresh; scaleM, translateM and rotateM multiply the existing one on the right, so the
 * transform added last acts on a point first. rotateM goes through setRotateM and multiplyMM, and
 * setLookAtM ends with translateM. Callers supply room for 16 floats.
 */
#include "platform/math/GLMath.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kElements = 16;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kPi = 3.141592653589793;

float length(float x, float y, float z) {
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

void GLMath::setIdentityM(float* m) {
    memset(m, 0, sizeof(float) * kElements);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void GLMath::setScaleM(float* m, float x, float y, float z) {
    setIdentityM(m);
    m[0] = x;
    m[5] = y;
    m[10] = z;
}

void GLMath::setTranslateM(float* m, float x, float y, float z) {
    setIdentityM(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void GLMath::scaleM(float* m, float x, float y, float z) {
    for (int r = 0; r < 4; ++r) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

void GLMath::translateM(float* m, float x, float y, float z) {
    // Only the last column changes. With a scale of 2 already in m, translating by x = 3 adds 6 to
    // m[12], because the offset passes through the scale.
    for (int r = 0; r < 4; ++r) m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

void GLMath::multiplyMM(float* result, float* lhs, float* rhs) {
    // Collected in a local array because result may be lhs or rhs, as in rotateM; writing in place
    // would spoil elements still to be read.
    float product[kElements];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += lhs[4 * k + r] * rhs[4 * c + k];
            product[4 * c + r] = sum;
        }
    }
    memcpy(result, product, sizeof(product));
}

void GLMath::rotateM(float* m, float angle, float x, float y, float z) {
    float rotation[kElements];
    setRotateM(rotation, angle, x, y, z);
    multiplyMM(m, m, rotation);
}

void GLMath::setRotateM(float* m, float angle, float x, float y, float z) {
    const float r = angle * kDegreesToRadians;
    const float s = std::sin(r);
    const float c = std::cos(r);
    memset(m, 0, sizeof(float) * kElements);
    m[15] = 1.0f;
    if (x == 1.0f && y == 0.0f && z == 0.0f) {
        m[0] = 1.0f;
        m[5] = c;
        m[6] = s;
        m[9] = -s;
        m[10] = c;
    } else if (x == 0.0f && y == 1.0f && z == 0.0f) {
        m[0] = c;
        m[2] = -s;
        m[5] = 1.0f;
        m[8] = s;
        m[10] = c;
    } else if (x == 0.0f && y == 0.0f && z == 1.0f) {
        m[0] = c;
        m[1] = s;
        m[4] = -s;
        m[5] = c;
        m[10] = 1.0f;
    } else {
        // The axis needs a length other than 0, or the divisions turn the elements into NaN.
        const float len = length(x, y, z);
        x /= len;
        y /= len;
        z /= len;
        const float nc = 1.0f - c;
        m[0] = x * x * nc + c;
        m[1] = x * y * nc + z * s;
        m[2] = z * x * nc - y * s;
        m[4] = x * y * nc - z * s;
        m[5] = y * y * nc + c;
        m[6] = y * z * nc + x * s;
        m[8] = z * x * nc + y * s;
        m[9] = y * z * nc - x * s;
        m[10] = z * z * nc + c;
    }
}

void GLMath::setRotateQuaternionM(float* m, float x, float y, float z) {
    const float hz = static_cast<float>(z * kPi / 180.0 * 0.5);
    const float hy = static_cast<float>(y * kPi / 180.0 * 0.5);
    const float hx = static_cast<float>(x * kPi / 180.0 * 0.5);
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);

    // The product of the single-axis quaternions in the order y, z, x, each built from half its
    // angle.
    float qx = sz * sy * cx + cz * cy * sx;
    float qw = cz * cy * cx - sz * sy * sx;
    float qy = cz * sy * cx + sz * cy * sx;
    float qz = sz * cy * cx - cz * sy * sx;
    const float norm = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    qx /= norm;
    qy /= norm;
    qz /= norm;
    qw /= norm;

    const float n = qx * qx + qy * qy + qz * qz + qw * qw;
    const float k = n == 1.0f ? 2.0f : (n > 0.0f ? 2.0f / n : 0.0f);
    m[0] = 1.0f - k * (qy * qy + qz * qz);
    // The qw terms carry the opposite signs to the sine terms in setRotateM, so the same angle
    // turns the other way: z = 90 gives m[1] = -1 here and 1 there.
    m[1] = k * (qx * qy - qw * qz);
    m[2] = k * (qx * qz + qw * qy);
    m[3] = 0.0f;
    m[4] = k * (qx * qy + qw * qz);
    m[5] = 1.0f - k * (qx * qx + qz * qz);
    m[6] = k * (qy * qz - qw * qx);
    m[7] = 0.0f;
    m[8] = k * (qx * qz - qw * qy);
    m[9] = k * (qy * qz + qw * qx);
    m[10] = 1.0f - k * (qx * qx + qy * qy);
    m[11] = m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void GLMath::orthoM(float* m, float left, float right, float bottom, float top, float near, float far) {
    // m keeps its former contents when an extent is zero.
    if (left == right || bottom == top || near == far) return;
    const float rw = 1.0f / (right - left);
    const float rh = 1.0f / (top - bottom);
    const float rd = 1.0f / (far - near);
    memset(m, 0, sizeof(float) * kElements);
    m[0] = 2.0f * rw;
    m[5] = 2.0f * rh;
    m[10] = -2.0f * rd;
    // For left 0 and right 1080 this is -1 and m[0] is 2 / 1080, so x = 0 maps to -1 and x = 1080
    // to 1.
    m[12] = -(right + left) * rw;
    m[13] = -(top + bottom) * rh;
    m[14] = -(far + near) * rd;
    m[15] = 1.0f;
}

void GLMath::frustumM(float* m, float left, float right, float bottom, float top, float near, float far) {
    // Unlike orthoM this has no early return, so each pair of bounds must differ.
    const float rw = 1.0f / (right - left);
    const float rh = 1.0f / (top - bottom);
    const float rd = 1.0f / (near - far);
    memset(m, 0, sizeof(float) * kElements);
    m[0] = 2.0f * near * rw;
    m[5] = 2.0f * near * rh;
    m[8] = (right + left) * rw;
    m[9] = (top + bottom) * rh;
    m[10] = (far + near) * rd;
    // Puts -z into w for the perspective divide: a point at z = -near ends at depth -1, one at z =
    // -far at 1.
    m[11] = -1.0f;
    m[14] = 2.0f * far * near * rd;
}

void GLMath::setLookAtM(float* m, float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ,
                        float upX, float upY, float upZ) {
    float fx = centerX - eyeX, fy = centerY - eyeY, fz = centerZ - eyeZ;
    const float rlf = 1.0f / length(fx, fy, fz);
    fx *= rlf;
    fy *= rlf;
    fz *= rlf;

    // The side vector, forward cross up; an up vector parallel to the view direction gives length
    // 0 and no usable side.
    float sx = fy * upZ - fz * upY, sy = fz * upX - fx * upZ, sz = fx * upY - fy * upX;
    const float rls = 1.0f / length(sx, sy, sz);
    sx *= rls;
    sy *= rls;
    sz *= rls;

    const float ux = sy * fz - sz * fy, uy = sz * fx - sx * fz, uz = sx * fy - sy * fx;

    m[0] = sx;
    m[1] = ux;
    m[2] = -fx;
    m[3] = 0.0f;
    m[4] = sy;
    m[5] = uy;
    m[6] = -fy;
    m[7] = 0.0f;
    m[8] = sz;
    m[9] = uz;
    m[10] = -fz;
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    // Multiplied on the right so that the eye moves to the origin before the axes turn. Eye (0, 0,
    // 5) looking at the origin with up (0, 1, 0) gives m[14] = -5.
    translateM(m, -eyeX, -eyeY, -eyeZ);
}
