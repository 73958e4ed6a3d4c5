// Vectors, quaternions and matrices of the mesh animations: operations in tables, slerp at its
// ends and middle, and the inverse checked over random matrices against the identity.
#include <gtest/gtest.h>

#include <cmath>

#include "a3d/matrix.hpp"
#include "platform/crt_random.hpp"

namespace {
using tolva::math::Matrix3;
using tolva::math::Matrix4;
using tolva::math::Quaternion;
using tolva::math::Vector3;
using tolva::math::Vector4;
using Q = Quaternion<float>;
using V3 = Vector3<float>;

// The tolerance is absolute and applies to each component on its own. A failure is reported at
// these lines rather than at the caller's, so the table tests name the running case with
// SCOPED_TRACE.
void expect_near(const Vector4& got, const Vector4& want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
    EXPECT_NEAR(got.w, want.w, tolerance);
}

// Compares components, not rotations: q and -q turn a vector alike but fail here, so the slerp
// cases also pin the sign of the result.
void expect_near(const Q& got, const Q& want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
    EXPECT_NEAR(got.w, want.w, tolerance);
}

Matrix4 from_rows(const float (&rows)[4][4]) {
    Matrix4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.set(i, j, rows[i][j]);
    return m;
}

// Every value here is exact in binary floating point, which is why plain equality works. The first
// lerp gives 0 + 4 * 0.25 = 1, 10 + 10 * 0.25 = 12.5 and -4 + 8 * 0.25 = -2.
TEST(Vector3, ArithmeticAndLerp) {
    V3 v(1, 2, 3);
    v += V3(10, 20, 30);
    EXPECT_EQ(v, V3(11, 22, 33));
    v *= 2.0f;
    EXPECT_EQ(v, V3(22, 44, 66));
    EXPECT_EQ(V3(1, -2, 4) * 0.5f, V3(0.5f, -1, 2));
    EXPECT_EQ(lerp(V3(0, 10, -4), V3(4, 20, 4), 0.25f), V3(1, 12.5f, -2));
    EXPECT_EQ(lerp(V3(0, 10, -4), V3(4, 20, 4), 1.0f), V3(4, 20, 4));
    v.set_y(5);
    EXPECT_EQ(v.y, 5);
    v.clear();
    EXPECT_EQ(v, V3(0, 0, 0));
}

TEST(Quaternion, ConjugateNegationDotNormalize) {
    const Q q(1, -2, 3, 4);
    // The conjugate keeps w, while negation on the next line flips all four components.
    EXPECT_EQ(q.conjugate(), Q(-1, 2, -3, 4));
    EXPECT_EQ(-q, Q(-1, 2, -3, -4));
    // 1 * 2 - 2 * 1 + 3 * 0 + 4 * 1 = 4.
    EXPECT_EQ(q.dot(Q(2, 1, 0, 1)), 4.0f);
    // Length 5, from 9 + 16 under the root, so 3 and 4 become 0.6 and 0.8.
    Q n(0, 3, 0, 4);
    n.normalize();
    expect_near(n, Q(0, 0.6f, 0, 0.8f));
}

TEST(Quaternion, SlerpAtEndsAndMiddle) {
    // A quaternion holds the sine and cosine of half its angle: for 90 degrees both are those of
    // 45 degrees, the root of one half.
    const float h = std::sqrt(0.5f);
    const Q identity(0, 0, 0, 1);
    const Q quarter_z(0, 0, h, h);  // 90 degrees about z
    struct Case {
        Q a, b;
        float t;
        Q want;
    };
    const float s = std::sin(float(M_PI) / 8), c = std::cos(float(M_PI) / 8);
    // In the last case the dot product is about -0.707, so the end reached at t = 1 is the
    // negation of b as passed.
    const Case cases[] = {
        {identity, quarter_z, 0.0f, identity},
        {identity, quarter_z, 1.0f, quarter_z},
        {identity, quarter_z, 0.5f, Q(0, 0, s, c)},  // 45 degrees
        // The far side of the sphere is flipped first: the shortest arc from q to -q is no turn.
        {quarter_z, -quarter_z, 0.5f, quarter_z},
        {identity, -quarter_z, 1.0f, quarter_z},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        expect_near(slerp(k.a, k.b, k.t), k.want);
    }
}

TEST(Quaternion, NearlyEqualRotationsBlendLinearly) {
    const Q a(0, 0, 0, 1);
    const Q b(0, 0.1f, 0, 0.995f);  // dot 0.995: within 0.01 of 1
    // The plain average is expected, without normalizing: y = 0.1 / 2 and w = (1 + 0.995) / 2 =
    // 0.9975. Scaled to unit length, w would be about 0.99875, far outside the 1e-7 tolerance.
    const Q got = slerp(a, b, 0.5f);
    expect_near(got, Q(0, 0.05f, 0, 0.9975f), 1e-7f);
}

TEST(Matrix3, RotationOfQuaternionTurnsAxes) {
    const float h = std::sqrt(0.5f);
    const Matrix3 r = Matrix3::rotation(Q(0, 0, h, h));  // 90 degrees about z
    // Row i is where axis i ends up: x turns to y, and y to -x.
    const float want[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[i][j], want[i][j], 1e-6f) << i << "," << j;
}

TEST(Matrix4, TransformsOfPointsInATable) {
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Matrix4 m;
        Vector4 in, want;
    };
    // Each chained call acts after those before it: scaling first gives 1 * 2 + 1 = 3, translating
    // first gives (1 + 1) * 2 = 4. rotate_z takes the cosine, then the sine.
    const Case cases[] = {
        {"identity", Matrix4::identity(), {1, 2, 3, 1}, {1, 2, 3, 1}},
        {"translation", Matrix4::identity().translate(V3(1, 2, 3)), {0, 0, 0, 1}, {1, 2, 3, 1}},
        {"direction ignores translation", Matrix4::identity().translate(V3(1, 2, 3)), {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"scale then translation", Matrix4::diagonal({2, 2, 2, 1}).translate(V3(1, 0, 0)), {1, 0, 0, 1}, {3, 0, 0, 1}},
        {"translation then scale", Matrix4::identity().translate(V3(1, 0, 0)).scale({2, 3, 4, 1}), {1, 1, 1, 1}, {4, 3, 4, 1}},
        {"rotate z by 90", Matrix4::identity().rotate_z(0, 1), {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"rotate by matrix", Matrix4::identity().rotate(Matrix3::rotation(Q(0, 0, h, h))), {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"diagonal", Matrix4::diagonal({2, 3, 4, 5}), {1, 1, 1, 1}, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Points are row vectors on the left of the matrix, so a translation sits in the last row.
        expect_near(c.in * c.m, c.want);
    }
}

TEST(Matrix4, ProductComposesLeftThenRight) {
    const Matrix4 a = Matrix4::identity().translate(V3(1, 0, 0));
    const Matrix4 b = Matrix4::diagonal({2, 2, 2, 1});
    // With a first, the origin moves to 1 and is doubled to 2; with b first, doubling leaves it at
    // 0 and it then moves to 1.
    expect_near(Vector4(0, 0, 0, 1) * (a * b), {2, 0, 0, 1});
    expect_near(Vector4(0, 0, 0, 1) * (b * a), {1, 0, 0, 1});
    Matrix4 c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
    const float rows[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const float square[4][4] = {{90, 100, 110, 120}, {202, 228, 254, 280}, {314, 356, 398, 440}, {426, 484, 542, 600}};
    // Small whole numbers multiply exactly in float. The first entry is 1 * 1 + 2 * 5 + 3 * 9 + 4
    // * 13 = 90.
    EXPECT_EQ(from_rows(rows) * from_rows(rows), from_rows(square));
}

TEST(Matrix4, InverseTimesMatrixIsIdentityOverRandomMatrices) {
    // The fixed seed gives the same matrices on every run, so a failing round can be repeated.
    platform::CrtRandom random(2024);
    auto value = [&] { return (random.next() - 16384) / 1024.0f; };  // -16 .. 16
    for (int round = 0; round < 200; ++round) {
        // Adding 70 away from zero keeps each diagonal entry at 70 or more in size, above the 48
        // that the other three entries of its row can reach together.
        Matrix4 m;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m.set(i, j, value());
        // Keep away from singular draws: a dominant diagonal guarantees an invertible matrix.
        for (int i = 0; i < 4; ++i) m.set(i, i, m.get(i, i) + (m.get(i, i) < 0 ? -70.0f : 70.0f));
        const Matrix4 p = m.inverse() * m;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) ASSERT_NEAR(p.get(i, j), i == j ? 1.0f : 0.0f, 1e-5f) << round;
    }
}

TEST(Matrix4, InverseNeedsRowSwapsForZeroDiagonal) {
    // A permutation with a translation: every leading diagonal entry is zero.
    const float rows[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {5, 6, 7, 1}};
    // Elimination has no usable pivot in the first column until row 2 is brought up, and the
    // second column then needs a swap as well.
    const Matrix4 m = from_rows(rows);
    const Matrix4 p = m.inverse() * m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(p.get(i, j), i == j ? 1.0f : 0.0f, 1e-6f);
}

TEST(Matrix4, InverseOfSingularMatrixIsFinite) {
    const float rows[4][4] = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    // Row 1 is twice row 0 and row 2 is zero, so no true inverse exists. Only the absence of
    // infinities and NaNs is checked, not the values returned.
    const Matrix4 inv = from_rows(rows).inverse();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(inv.get(i, j)));
}

}  // namespace
