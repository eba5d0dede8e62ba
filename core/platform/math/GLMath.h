// 4x4 float matrices for shaders: arrays of 16 floats in column-major order, m[4c + r] is row r of
// column c (m[12..14] hold the translation). Angles in degrees; view matrices are right-handed (the camera
// looks along -z). Nothing is checked but the equal bounds of orthoM: a zero axis or equal frustum bounds
// give NaNs or infinities. No state, no allocation; any thread.
#pragma once

class GLMath {
  public:
    static void setIdentityM(float* m);
    /// m := diag(x, y, z, 1).
    static void setScaleM(float* m, float x, float y, float z);
    /// m := identity with the translation (x, y, z).
    static void setTranslateM(float* m, float x, float y, float z);
    /// m := m x diag(x, y, z, 1), in place.
    static void scaleM(float* m, float x, float y, float z);
    /// m := m x T(x, y, z), in place.
    static void translateM(float* m, float x, float y, float z);
    /// result := lhs x rhs; result may be the same array as lhs or rhs.
    static void multiplyMM(float* result, float* lhs, float* rhs);
    /// m := m x R(angle about (x, y, z)).
    static void rotateM(float* m, float angle, float x, float y, float z);
    /// Rotation by angle about the axis (x, y, z); the axis need not be of unit length.
    static void setRotateM(float* m, float angle, float x, float y, float z);
    /// Rotation from the three angles x, y, z through a unit quaternion. The matrix is the transpose of
    /// the one setRotateM builds for the same rotation; its callers rely on that layout.
    static void setRotateQuaternionM(float* m, float x, float y, float z);
    /// Orthographic projection; m is left unchanged when left == right, bottom == top or near == far.
    static void orthoM(float* m, float left, float right, float bottom, float top, float near, float far);
    /// Perspective projection.
    static void frustumM(float* m, float left, float right, float bottom, float top, float near, float far);
    /// View matrix of an eye at eye looking at center, with up giving the upward direction.
    static void setLookAtM(float* m, float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ,
                           float upX, float upY, float upZ);
};
