// The matrix operations. Every step goes through the general product, so a step applies to
// whatever the bottom row holds exactly as the written product says.
#include "engine/support/matrix3x3.hpp"

#include <cmath>
#include <cstring>

namespace Lyra {

Matrix3x3::Matrix3x3(bool loadIdentity) {
    if (loadIdentity) {
        LoadIdentity();
    } else {
        std::memset(m, 0, sizeof m);
    }
}

// Row order puts the diagonal at indices 0, 4 and 8.
Matrix3x3& Matrix3x3::LoadIdentity() {
    std::memset(m, 0, sizeof m);
    m[0] = m[4] = m[8] = 1.0f;
    return *this;
}

Matrix3x3& Matrix3x3::Assign(const Matrix3x3& other) {
    std::memcpy(m, other.m, sizeof m);
    return *this;
}

// Element (row, column) lives at row * 3 + column. The nine sums are finished before anything is
// copied out, which the step methods below rely on: they pass the same matrix as right and result.
Matrix3x3& Matrix3x3::Multiply(Matrix3x3& result, const Matrix3x3& right) const {
    float product[9];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            product[row * 3 + column] = m[row * 3 + 0] * right.m[0 * 3 + column] +
                                        m[row * 3 + 1] * right.m[1 * 3 + column] +
                                        m[row * 3 + 2] * right.m[2 * 3 + column];
        }
    }
    std::memcpy(result.m, product, sizeof product);
    return result;
}

// Both coordinates are read before out is written, so out may be the same object as point.
FPoint& Matrix3x3::TransformPoint2(FPoint& out, const FPoint& point) const {
    const float x = point.mX;
    const float y = point.mY;
    out.mX = m[0] * x + m[1] * y + m[2];
    out.mY = m[3] * x + m[4] * y + m[5];
    return out;
}

FVector3& Matrix3x3::TransformPoint3(FVector3& out, const FVector3& vector) const {
    const FVector3 in = vector;  // out may be the same vector
    out.mX = m[0] * in.mX + m[1] * in.mY + m[2] * in.mZ;
    out.mY = m[3] * in.mX + m[4] * in.mY + m[5] * in.mZ;
    out.mZ = m[6] * in.mX + m[7] * in.mY + m[8] * in.mZ;
    return out;
}

// The step starts as the identity and is multiplied in on the left, so the shift isn't affected by
// earlier scaling: after MatrixScale(2, 2), MatrixTranslate(10, 0) sends (1, 0) to (12, 0), not
// (22, 0).
Matrix3x3& Matrix3x3::MatrixTranslate(float tx, float ty) {
    Matrix3x3 step;
    step.m[2] = tx;
    step.m[5] = ty;
    return step.Multiply(*this, *this);
}

// Turns about the origin, including any translation already in the matrix. To turn about another
// point, translate it to the origin first and back afterwards.
Matrix3x3& Matrix3x3::MatrixRotate(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3x3 step;
    step.m[0] = c;
    step.m[1] = s;
    step.m[3] = -s;
    step.m[4] = c;
    return step.Multiply(*this, *this);
}

// Scales about the origin, so a translation already present grows too: an x shift of 5 becomes 10
// after scaling x by 2.
Matrix3x3& Matrix3x3::MatrixScale(float sx, float sy) {
    Matrix3x3 step;
    step.m[0] = sx;
    step.m[4] = sy;
    return step.Multiply(*this, *this);
}

}  // namespace Lyra
