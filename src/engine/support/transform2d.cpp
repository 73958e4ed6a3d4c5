// The 2D transform. The simple form is (post-translation) x (rotation or scale) x
// (pre-translation); anything that would break that shape moves the transform to its matrix.
#include "engine/support/transform2d.hpp"

namespace Lyra {

void Transform2D::Reset() {
    mDirty = true;
    mUseMatrix = false;
    mRotated = false;
    mScaled = false;
    mPreTransX = mPreTransY = 0;
    mPostTransX = mPostTransY = 0;
    mScaleX = mScaleY = 1;
    mAngle = 0;
}

void Transform2D::Translate(float tx, float ty) {
    if (mUseMatrix) {
        mMatrix.MatrixTranslate(tx, ty);
        return;
    }
    mDirty = true;
    if (mRotated || mScaled) {
        mPostTransX += tx;
        mPostTransY += ty;
    } else {
        mPreTransX += tx;
        mPreTransY += ty;
    }
}

void Transform2D::RotateRad(float angle) {
    if (mUseMatrix) {
        mMatrix.MatrixRotate(angle);
    } else if (!mScaled) {
        mDirty = true;
        mRotated = true;
        mAngle += angle;
    } else {
        MakeComplex();
        mMatrix.MatrixRotate(angle);
    }
}

void Transform2D::Scale(float sx, float sy) {
    if (mUseMatrix) {
        mMatrix.MatrixScale(sx, sy);
        return;
    }
    // A single horizontal mirror stays simple: drawing turns it into a mirrored blit. Exact
    // comparisons on purpose: only untouched translations and a true mirror qualify.
    const bool keepsSimpleForm = !mRotated && mPreTransX == 0 && mPreTransY == 0 &&
                                 (sx >= 0 || sx * mScaleX == -1.0f) && sy >= 0;
    if (keepsSimpleForm) {
        mDirty = true;
        mScaled = true;
        mScaleX *= sx;
        mScaleY *= sy;
    } else {
        MakeComplex();
        mMatrix.MatrixScale(sx, sy);
    }
}

const Matrix3x3& Transform2D::GetMatrix() {
    UpdateMatrix();
    return mMatrix;
}

void Transform2D::MakeComplex() {
    if (mUseMatrix) return;
    mUseMatrix = true;
    UpdateMatrix();
}

void Transform2D::UpdateMatrix() {
    if (!mDirty) return;
    mDirty = false;
    mMatrix.LoadIdentity();
    mMatrix.m[2] = mPreTransX;
    mMatrix.m[5] = mPreTransY;
    mMatrix.m[8] = 1;
    if (mScaled) {
        mMatrix.m[0] = mScaleX;
        mMatrix.m[4] = mScaleY;
    } else if (mRotated) {
        mMatrix.MatrixRotate(mAngle);
    }
    if (mPostTransX != 0 || mPostTransY != 0) mMatrix.MatrixTranslate(mPostTransX, mPostTransY);
}

}  // namespace Lyra
