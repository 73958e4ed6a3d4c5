// The 2D transform: when it stays in the simple form, what that form holds, when it moves to the
// full matrix, and that the matrix of either form maps points as the steps say.
#include "engine/support/transform2d.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Builds transforms step by step and checks them twice: through their public fields, which tell
// whether the simple form still holds them, and by mapping a point through GetMatrix. The simple
// form is a translation, then a rotation or scale, then a second translation; steps that do not
// fit this order set mUseMatrix. The matrix is cached, so the later tests change or reset a
// transform after it was used and check that no old matrix is returned.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Takes the transform by non-const reference because GetMatrix may have to rebuild the cached
// matrix. The point is returned by value, so it does not depend on the local one.
Lyra::FPoint Map(Lyra::Transform2D& transform, Lyra::FPoint point) {
    Lyra::FPoint out;
    return transform.GetMatrix().TransformPoint2(out, point);
}

// The expected fields, in the order in which the table rows list them. The pre values are the
// translation made before the rotation or scale, and the post values the one made after it.
struct SimpleForm {
    bool useMatrix, rotated, scaled;
    float preX, preY, postX, postY, scaleX, scaleY, angle;
};

// Compares exactly, apart from the angle, which may be a sum of rounded floats.
void ExpectSimpleForm(const Lyra::Transform2D& t, const SimpleForm& f, const char* what) {
    EXPECT_EQ(t.mUseMatrix, f.useMatrix) << what;
    EXPECT_EQ(t.mRotated, f.rotated) << what;
    EXPECT_EQ(t.mScaled, f.scaled) << what;
    EXPECT_EQ(t.mPreTransX, f.preX) << what;
    EXPECT_EQ(t.mPreTransY, f.preY) << what;
    EXPECT_EQ(t.mPostTransX, f.postX) << what;
    EXPECT_EQ(t.mPostTransY, f.postY) << what;
    EXPECT_EQ(t.mScaleX, f.scaleX) << what;
    EXPECT_EQ(t.mScaleY, f.scaleY) << what;
    EXPECT_FLOAT_EQ(t.mAngle, f.angle) << what;
}

// Each row builds a transform with a lambda that captures nothing, and so converts to a plain
// function pointer, then gives the expected fields and one mapped point. A quarter turn takes (1,
// 0) to (0, -1): in the third row the origin moves to (5, 0), turns to (0, -5) and ends at (0,
// -2). In the last row (1, 0) goes through (2, 0), (0, -2) and (1, -1) to (3, -3).
TEST(Transform2D, OperationsFoldIntoTheSimpleFormOrMoveToTheMatrix) {
    const struct {
        const char* what;
        void (*build)(Lyra::Transform2D&);
        SimpleForm form;
        Lyra::FPoint in;
        Lyra::FPoint out;
    } cases[] = {
        {"new", [](Lyra::Transform2D&) {}, {false, false, false, 0, 0, 0, 0, 1, 1, 0}, {3, 4}, {3, 4}},
        {"translations add up before a rotation",
         [](Lyra::Transform2D& t) { t.Translate(1, 2); t.Translate(3, 4); },
         {false, false, false, 4, 6, 0, 0, 1, 1, 0}, {0, 0}, {4, 6}},
        {"translate, rotate, translate",
         [](Lyra::Transform2D& t) { t.Translate(5, 0); t.RotateRad(kHalfPi); t.Translate(0, 3); },
         {false, true, false, 5, 0, 0, 3, 1, 1, kHalfPi}, {0, 0}, {0, -2}},
        {"rotations add up", [](Lyra::Transform2D& t) { t.RotateRad(0.25f); t.RotateRad(0.5f); },
         {false, true, false, 0, 0, 0, 0, 1, 1, 0.75f}, {0, 0}, {0, 0}},
        {"scale then translate", [](Lyra::Transform2D& t) { t.Scale(2, 3); t.Translate(1, 1); },
         {false, false, true, 0, 0, 1, 1, 2, 3, 0}, {1, 1}, {3, 4}},
        {"a single mirror stays simple", [](Lyra::Transform2D& t) { t.Scale(-1, 1); },
         {false, false, true, 0, 0, 0, 0, -1, 1, 0}, {2, 5}, {-2, 5}},
        {"scales multiply", [](Lyra::Transform2D& t) { t.Scale(2, 3); t.Scale(0.5f, 2); },
         {false, false, true, 0, 0, 0, 0, 1, 6, 0}, {1, 1}, {1, 6}},
        // -1 x -1 is 1, not -1: the matrix takes the second mirror and undoes the first.
        {"a second mirror moves to the matrix", [](Lyra::Transform2D& t) { t.Scale(-1, 1); t.Scale(-1, 1); },
         {true, false, true, 0, 0, 0, 0, -1, 1, 0}, {2, 5}, {2, 5}},
        {"scale after a translation moves to the matrix", [](Lyra::Transform2D& t) { t.Translate(1, 0); t.Scale(2, 2); },
         {true, false, false, 1, 0, 0, 0, 1, 1, 0}, {0, 0}, {2, 0}},
        {"scale after a rotation moves to the matrix", [](Lyra::Transform2D& t) { t.RotateRad(kHalfPi); t.Scale(2, 1); },
         {true, true, false, 0, 0, 0, 0, 1, 1, kHalfPi}, {1, 0}, {0, -1}},
        {"a vertical mirror moves to the matrix", [](Lyra::Transform2D& t) { t.Scale(1, -1); },
         {true, false, false, 0, 0, 0, 0, 1, 1, 0}, {2, 5}, {2, -5}},
        {"a mirror of a scaled width moves to the matrix", [](Lyra::Transform2D& t) { t.Scale(2, 1); t.Scale(-1, 1); },
         {true, false, true, 0, 0, 0, 0, 2, 1, 0}, {1, 1}, {-2, 1}},
        // Later steps multiply into the matrix and leave the simple-form fields as they were.
        {"rotation after a scale moves to the matrix",
         [](Lyra::Transform2D& t) { t.Scale(2, 2); t.RotateRad(kHalfPi); t.Translate(1, 1); t.Scale(3, 3); },
         {true, false, true, 0, 0, 0, 0, 2, 2, 0}, {1, 0}, {3, -3}},
    };
    for (const auto& c : cases) {
        Lyra::Transform2D transform;
        c.build(transform);
        // The fields are compared before Map asks for the matrix, so they show what the steps
        // alone left behind.
        ExpectSimpleForm(transform, c.form, c.what);
        const Lyra::FPoint out = Map(transform, c.in);
        // A float quarter turn has a cosine that is not exactly 0, so mapped points need a
        // tolerance.
        EXPECT_NEAR(out.mX, c.out.mX, 1e-5f) << c.what;
        EXPECT_NEAR(out.mY, c.out.mY, 1e-5f) << c.what;
    }
}

TEST(Transform2D, SecondMirrorGivesTheIdentityMatrix) {
    Lyra::Transform2D transform;
    transform.Scale(-1, 1);
    transform.Scale(-1, 1);
    const Lyra::Matrix3x3& matrix = transform.GetMatrix();
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Exact comparison works because the entries come from products of 0, 1 and -1, which do not
    // round.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(matrix.m[i], identity[i]) << i;
}

TEST(Transform2D, MatrixFollowsTheSimpleFormAfterEachChange) {
    Lyra::Transform2D transform;
    transform.Translate(1, 0);
    // Asking for the matrix here fills the cache, which is what makes the next step a test of
    // rebuilding.
    EXPECT_NEAR(Map(transform, {0, 0}).mX, 1, 1e-6f);
    transform.Translate(2, 0);  // the cached matrix must be rebuilt
    EXPECT_NEAR(Map(transform, {0, 0}).mX, 3, 1e-6f);
    // The point stands at (3, 0) before the turn, which takes it to (0, -3).
    transform.RotateRad(kHalfPi);
    const Lyra::FPoint turned = Map(transform, {0, 0});
    EXPECT_NEAR(turned.mX, 0, 1e-5f);
    EXPECT_NEAR(turned.mY, -3, 1e-5f);
}

TEST(Transform2D, ResetReturnsToTheSimpleIdentity) {
    Lyra::Transform2D transform;
    transform.Translate(1, 0);
    transform.Scale(2, 2);
    // Reset has to be tried from the matrix form; from the simple form the test would not show
    // that mUseMatrix is cleared.
    ASSERT_TRUE(transform.mUseMatrix);
    transform.Reset();
    ExpectSimpleForm(transform, {false, false, false, 0, 0, 0, 0, 1, 1, 0}, "reset");
    // The flag makes the next GetMatrix rebuild. The old matrix would send (3, 4) to ((3 + 1) * 2,
    // 4 * 2) = (8, 8).
    EXPECT_TRUE(transform.mDirty);
    const Lyra::FPoint out = Map(transform, {3, 4});
    EXPECT_EQ(out.mX, 3);
    EXPECT_EQ(out.mY, 4);
}

}  // namespace
