// The 4x4 transformation matrix of the mesh animations (row-major, row vectors: v' = v * M,
// translation in row 3) and the 3x3 rotation built from a quaternion.
#pragma once

#include "a3d/quaternion.hpp"
#include "a3d/vector.hpp"

namespace tolva::math {

struct Matrix3 {
    float m[3][3] = {};

    // The rotation of a unit quaternion (callers pass the conjugate of the keyed rotation).
    static Matrix3 rotation(const Quaternion<float>& q);
};

struct Matrix4 {
    float m[4][4] = {};

    static Matrix4 identity();
    // diag(x, y, z, w), zeros elsewhere.
    static Matrix4 diagonal(const Vector4& v);

    void set_identity() { *this = identity(); }
    void set(int row, int column, float value) { m[row][column] = value; }
    float get(int row, int column) const { return m[row][column]; }

    // In-place compositions, each M = M * X: the new transformation applies after the current one.
    Matrix4& operator*=(const Matrix4& n);
    Matrix4& translate(const Vector3<float>& t);
    Matrix4& scale(const Vector4& v);
    Matrix4& rotate_z(float cos_a, float sin_a);
    Matrix4& rotate(const Matrix3& r);

    // Crout LU with implicit partial pivoting. A singular matrix gives a finite but meaningless
    // result rather than an error: zero pivots are replaced by a tiny value.
    Matrix4 inverse() const;

    friend bool operator==(const Matrix4& a, const Matrix4& b);
};

Matrix4 operator*(const Matrix4& a, const Matrix4& b);

inline Vector4 operator*(const Vector4& v, const Matrix4& mat) {
    const auto& m = mat.m;
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
            v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3]};
}

}  // namespace tolva::math
