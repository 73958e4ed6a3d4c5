// The matrix against its conventions: column vectors, steps multiplied in from the left, the
// rotation's direction, aliasing in Multiply and the ignored bottom row of TransformPoint2.
#include "engine/support/matrix3x3.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

using Nine = std::array<float, 9>;

// Values are given row by row, so elements 0 to 2 are the top row. All nine are overwritten, so it
// does not matter what the constructor leaves there when passed false.
Lyra::Matrix3x3 MatrixOf(const Nine& values) {
    Lyra::Matrix3x3 matrix(false);
    for (int i = 0; i < 9; ++i) matrix.m[i] = values[i];
    return matrix;
}

Nine ValuesOf(const Lyra::Matrix3x3& matrix) {
    Nine values;
    for (int i = 0; i < 9; ++i) values[i] = matrix.m[i];
    return values;
}

// For results that pass through sine and cosine, where exact comparison would fail on rounding.
// Results from small whole numbers are compared exactly instead.
void ExpectNear(const Lyra::Matrix3x3& matrix, const Nine& expected) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(matrix.m[i], expected[i], 1e-6f) << "element " << i;
}

TEST(Matrix3x3, ConstructionAndIdentity) {
    const Nine identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(ValuesOf(Lyra::Matrix3x3()), identity);
    EXPECT_EQ(ValuesOf(Lyra::Matrix3x3(true)), identity);
    Lyra::Matrix3x3 matrix = MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // LoadIdentity and Assign return a matrix, so the returned value can be checked directly.
    EXPECT_EQ(ValuesOf(matrix.LoadIdentity()), identity);
    Lyra::Matrix3x3 copy(false);
    EXPECT_EQ(ValuesOf(copy.Assign(MatrixOf({9, 8, 7, 6, 5, 4, 3, 2, 1}))), (Nine{9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(Matrix3x3, MultiplyIsRowsTimesColumnsEvenIntoAnOperand) {
    const Lyra::Matrix3x3 a = MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Lyra::Matrix3x3 b = MatrixOf({9, 8, 7, 6, 5, 4, 3, 2, 1});
    // The first element is row 1 of a times column 1 of b: 1 * 9 + 2 * 6 + 3 * 3 = 30. With the
    // operands swapped it would be 9 * 1 + 8 * 4 + 7 * 7 = 90.
    const Nine aTimesB = {30, 24, 18, 84, 69, 54, 138, 114, 90};

    Lyra::Matrix3x3 separate(false);
    EXPECT_EQ(ValuesOf(a.Multiply(separate, b)), aTimesB);

    Lyra::Matrix3x3 left = a;
    // The result overwrites the left operand. Storing elements while the rest are still being
    // computed would spoil the row in use, so the product has to be complete before it is stored.
    left.Multiply(left, b);
    EXPECT_EQ(ValuesOf(left), aTimesB);

    Lyra::Matrix3x3 right = b;
    a.Multiply(right, right);
    EXPECT_EQ(ValuesOf(right), aTimesB);

    Lyra::Matrix3x3 self = a;
    // Here the result is both operands at once, the strictest aliasing case. The first element is
    // 1 * 1 + 2 * 4 + 3 * 7 = 30.
    self.Multiply(self, self);
    EXPECT_EQ(ValuesOf(self), (Nine{30, 36, 42, 66, 81, 96, 102, 126, 150}));
}

TEST(Matrix3x3, TransformPoint2IgnoresTheBottomRow) {
    const Lyra::Matrix3x3 matrix = MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Lyra::FPoint out;
    matrix.TransformPoint2(out, {10, 20});
    EXPECT_EQ(out.mX, 53);  // 10 + 40 + 3, not divided by 7 * 10 + 8 * 20 + 9
    EXPECT_EQ(out.mY, 146);
    Lyra::FPoint same{10, 20};
    // With the same point as input and output, y must still use the old x. If the new x of 53 were
    // used, y would be 4 * 53 + 5 * 20 + 6 = 318 instead of 146.
    matrix.TransformPoint2(same, same);
    EXPECT_EQ(same.mX, 53);
    EXPECT_EQ(same.mY, 146);
}

TEST(Matrix3x3, TransformPoint3UsesAllNineElements) {
    const Lyra::Matrix3x3 matrix = MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Lyra::FVector3 vector{1, 2, 3};
    // Input and output are the same vector again. Each row is multiplied by the old values: 1 + 4
    // + 9 = 14, 4 + 10 + 18 = 32 and 7 + 16 + 27 = 50.
    matrix.TransformPoint3(vector, vector);
    EXPECT_EQ(vector.mX, 14);
    EXPECT_EQ(vector.mY, 32);
    EXPECT_EQ(vector.mZ, 50);
}

// The order of the calls is the order in which a point feels them. Translating by 1 and then
// scaling by 2 takes the origin to (1, 0) and on to (2, 0); the other way round the scaling leaves
// it at the origin and it ends at (1, 0).
TEST(Matrix3x3, StepsApplyAfterWhatTheMatrixDidBefore) {
    const struct {
        const char* what;
        void (*build)(Lyra::Matrix3x3&);
        Lyra::FPoint in;
        Lyra::FPoint out;
    } cases[] = {
        {"translate", [](Lyra::Matrix3x3& m) { m.MatrixTranslate(3, -4); }, {1, 1}, {4, -3}},
        {"scale", [](Lyra::Matrix3x3& m) { m.MatrixScale(2, -3); }, {1, 1}, {2, -3}},
        // A positive angle turns (1, 0) towards (0, -1).
        {"rotate", [](Lyra::Matrix3x3& m) { m.MatrixRotate(std::numbers::pi_v<float> / 2); }, {1, 0}, {0, -1}},
        {"translate then scale", [](Lyra::Matrix3x3& m) { m.MatrixTranslate(1, 0); m.MatrixScale(2, 2); }, {0, 0}, {2, 0}},
        {"scale then translate", [](Lyra::Matrix3x3& m) { m.MatrixScale(2, 2); m.MatrixTranslate(1, 0); }, {0, 0}, {1, 0}},
        {"translate, rotate, translate",
         [](Lyra::Matrix3x3& m) {
             // The origin moves to (5, 0), the quarter turn takes that to (0, -5), and the last
             // step adds 3 to y, giving (0, -2).
             m.MatrixTranslate(5, 0);
             m.MatrixRotate(std::numbers::pi_v<float> / 2);
             m.MatrixTranslate(0, 3);
         },
         {0, 0}, {0, -2}},
    };
    for (const auto& c : cases) {
        Lyra::Matrix3x3 matrix;
        c.build(matrix);
        Lyra::FPoint out;
        matrix.TransformPoint2(out, c.in);
        EXPECT_NEAR(out.mX, c.out.mX, 1e-5f) << c.what;
        EXPECT_NEAR(out.mY, c.out.mY, 1e-5f) << c.what;
        // Exact comparison is right here: these steps must leave the bottom row at 0, 0, 1, since
        // TransformPoint2 ignores that row and would hide any drift in it.
        EXPECT_EQ(matrix.m[6], 0) << c.what;
        EXPECT_EQ(matrix.m[7], 0) << c.what;
        EXPECT_EQ(matrix.m[8], 1) << c.what;
    }
}

TEST(Matrix3x3, RotationMatrixHasTheStatedLayout) {
    Lyra::Matrix3x3 matrix;
    matrix.MatrixRotate(0.5f);
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    ExpectNear(matrix, {c, s, 0, -s, c, 0, 0, 0, 1});
    // The step goes on the left: translation first, then rotation turns the translation too.
    Lyra::Matrix3x3 translated;
    // The calls can be chained because each step returns the matrix. The offset (2, 0) is turned
    // along with everything else and becomes (2c, -2s) in the last column.
    translated.MatrixTranslate(2, 0).MatrixRotate(0.5f);
    ExpectNear(translated, {c, s, 2 * c, -s, c, -2 * s, 0, 0, 1});
}

}  // namespace
