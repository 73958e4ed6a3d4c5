// The engine's 3 x 3 float matrix for 2D affine transforms. Points are column vectors (M x (x, y,
// 1)), the translation sits in the third column, and each step is multiplied in from the left, so
// it applies after everything the matrix did before. Angles are radians; a positive angle turns
// (1, 0) towards (0, -1), counter-clockwise on a screen whose y axis points down.
#pragma once

#include "engine/support/float_point.hpp"

namespace Lyra {

class Matrix3x3 {
public:
    // Row order: m00, m01, m02, m10, m11, m12, m20, m21, m22.
    float m[9];

    Matrix3x3() { LoadIdentity(); }
    // The identity when asked for, otherwise all zero (for callers: not yet set).
    explicit Matrix3x3(bool loadIdentity);

    Matrix3x3& LoadIdentity();
    Matrix3x3& Assign(const Matrix3x3& other);
    // result = this x right. Built in a temporary, so result may be this or right.
    Matrix3x3& Multiply(Matrix3x3& result, const Matrix3x3& right) const;

    // (m00 x + m01 y + m02, m10 x + m11 y + m12): the bottom row is ignored, nothing is divided.
    FPoint& TransformPoint2(FPoint& out, const FPoint& point) const;
    // All nine elements times (x, y, z).
    FVector3& TransformPoint3(FVector3& out, const FVector3& vector) const;

    // Each becomes step x this.
    Matrix3x3& MatrixTranslate(float tx, float ty);
    Matrix3x3& MatrixRotate(float angle);
    Matrix3x3& MatrixScale(float sx, float sy);
};

}  // namespace Lyra
