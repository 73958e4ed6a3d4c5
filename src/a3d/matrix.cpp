// Matrix products, the in-place compositions and the inverse. Sums are formed in double and
// stored as float, so results do not depend on how the compiler keeps intermediates.
#include "a3d/matrix.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tolva::math {

// Builds, composes, compares and inverts the matrices. The in-place translate, scale and rotations
// work out M * X row by row from the few entries of X that matter, so chained calls apply in the
// order written. The inverse factors the matrix once with decompose, then calls substitute for
// each column of the identity, passing on the row order that decompose recorded. In the rotation
// below the quaternion must have unit length, or the result is no pure rotation.
Matrix3 Matrix3::rotation(const Quaternion<float>& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix3 r;
    // A quarter turn about z, q = (0, 0, 0.7071, 0.7071), gives row 0 as about (0, 1, 0), so the
    // row vector (1, 0, 0) turns to (0, 1, 0).
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y + z * w);
    r.m[0][2] = 2 * (x * z - y * w);
    r.m[1][0] = 2 * (x * y - z * w);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z + x * w);
    r.m[2][0] = 2 * (x * z + y * w);
    r.m[2][1] = 2 * (y * z - x * w);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix4 Matrix4::identity() { return diagonal({1, 1, 1, 1}); }

Matrix4 Matrix4::diagonal(const Vector4& v) {
    Matrix4 d;
    d.m[0][0] = v.x;
    d.m[1][1] = v.y;
    d.m[2][2] = v.z;
    d.m[3][3] = v.w;
    return d;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 p;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += double(a.m[i][k]) * b.m[k][j];
            p.m[i][j] = static_cast<float>(sum);
        }
    }
    return p;
}

// The product is complete before the assignment, so m *= m works.
Matrix4& Matrix4::operator*=(const Matrix4& n) { return *this = *this * n; }

Matrix4& Matrix4::translate(const Vector3<float>& t) {
    const float tv[3] = {t.x, t.y, t.z};
    for (auto& row : m) {
        // Where column 3 is (0, 0, 0, 1), only the translation row changes, and it gains exactly
        // t.
        for (int j = 0; j < 3; ++j) row[j] += row[3] * tv[j];
    }
    return *this;
}

Matrix4& Matrix4::scale(const Vector4& v) {
    const float sv[4] = {v.x, v.y, v.z, v.w};
    for (auto& row : m) {
        // The translation row is scaled as well: an x offset of 5 with v.x = 2 becomes 10.
        for (int j = 0; j < 4; ++j) row[j] *= sv[j];
    }
    return *this;
}

Matrix4& Matrix4::rotate_z(float cos_a, float sin_a) {
    for (auto& row : m) {
        // Saved because the first assignment overwrites row[0], which the second still needs.
        const float c0 = row[0], c1 = row[1];
        row[0] = c0 * cos_a - c1 * sin_a;
        row[1] = c0 * sin_a + c1 * cos_a;
    }
    return *this;
}

Matrix4& Matrix4::rotate(const Matrix3& r) {
    for (auto& row : m) {
        const float in[3] = {row[0], row[1], row[2]};
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += double(in[k]) * r.m[k][j];
            row[j] = static_cast<float>(sum);
        }
    }
    return *this;
}

bool operator==(const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Exact comparison: 0 and -0 are equal, and a matrix holding a NaN is not equal even
            // to itself.
            if (a.m[i][j] != b.m[i][j]) return false;
        }
    }
    return true;
}

namespace {
constexpr int kN = 4;
constexpr double kTinyPivot = 1e-20;

// Crout decomposition in place: lu holds L (unit diagonal, below) and U (on and above the
// diagonal) of the row-permuted matrix; order[i] is the row swapped into place i.
void decompose(double lu[kN][kN], int order[kN]) {
    double row_scale[kN];
    for (int i = 0; i < kN; ++i) {
        double largest = 0;
        for (int j = 0; j < kN; ++j) largest = std::max(largest, std::fabs(lu[i][j]));
        // A zero row has no meaningful pivot; scaling by 1 keeps the choice finite.
        row_scale[i] = largest == 0 ? 1.0 : 1.0 / largest;
    }
    for (int j = 0; j < kN; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = lu[i][j];
            for (int k = 0; k < i; ++k) sum -= lu[i][k] * lu[k][j];
            lu[i][j] = sum;
        }
        // Lower than any merit, so a column of zeros still selects row j.
        double best = -1;
        int pivot_row = j;
        for (int i = j; i < kN; ++i) {
            double sum = lu[i][j];
            for (int k = 0; k < j; ++k) sum -= lu[i][k] * lu[k][j];
            lu[i][j] = sum;
            // Weighs each candidate against its own row: 10 where the row's largest is 1000 has
            // merit 0.01 and loses to 2 where the largest is 4, merit 0.5.
            const double merit = row_scale[i] * std::fabs(sum);
            if (merit > best) {
                best = merit;
                pivot_row = i;
            }
        }
        if (pivot_row != j) {
            for (int k = 0; k < kN; ++k) std::swap(lu[pivot_row][k], lu[j][k]);
            // Copied one way only, since row j is settled and its scale is not read again.
            row_scale[pivot_row] = row_scale[j];
        }
        order[j] = pivot_row;
        // Keeps the divisions here and in substitute from dividing by zero; only an exact zero is
        // replaced.
        if (lu[j][j] == 0) lu[j][j] = kTinyPivot;
        for (int i = j + 1; i < kN; ++i) lu[i][j] /= lu[j][j];
    }
}

// Solves LU x = b for one right-hand side, b replaced by x.
void substitute(const double lu[kN][kN], const int order[kN], double b[kN]) {
    // Replays the row swaps in the order decompose made them. As order[i] is never below i,
    // finished entries stay in place; L has a unit diagonal, hence no division.
    for (int i = 0; i < kN; ++i) {
        std::swap(b[i], b[order[i]]);
        double sum = b[i];
        for (int k = 0; k < i; ++k) sum -= lu[i][k] * b[k];
        b[i] = sum;
    }
    for (int i = kN - 1; i >= 0; --i) {
        double sum = b[i];
        for (int k = i + 1; k < kN; ++k) sum -= lu[i][k] * b[k];
        b[i] = sum / lu[i][i];
    }
}
}  // namespace

Matrix4 Matrix4::inverse() const {
    double lu[kN][kN];
    for (int i = 0; i < kN; ++i) {
        for (int j = 0; j < kN; ++j) lu[i][j] = m[i][j];
    }
    int order[kN];
    decompose(lu, order);
    Matrix4 inv;
    // Solving for column j of the identity gives column j of the inverse.
    for (int j = 0; j < kN; ++j) {
        double column[kN] = {0, 0, 0, 0};
        column[j] = 1;
        substitute(lu, order, column);
        for (int i = 0; i < kN; ++i) inv.m[i][j] = static_cast<float>(column[i]);
    }
    return inv;
}

}  // namespace tolva::math
