// A 2D transform that stays in a cheap simple form (pre-translation, then one rotation or one
// scale, then post-translation) while it can, so drawing can pick a plain, mirrored, stretched or
// rotated blit, and switches for good to a full matrix once an operation does not fold in.
#pragma once

#include "engine/support/matrix3x3.hpp"

namespace Lyra {

class Transform2D {
public:
    // Drawing code reads these directly; the matrix only counts once mUseMatrix is set.
    Matrix3x3 mMatrix{false};
    bool mDirty = true;  // the matrix must be rebuilt from the simple form
    bool mUseMatrix = false;
    bool mRotated = false;  // at most one of these two in the simple form
    bool mScaled = false;
    float mPreTransX = 0;  // 0 while scaled
    float mPreTransY = 0;
    float mPostTransX = 0;
    float mPostTransY = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mAngle = 0;  // radians

    Transform2D() { Reset(); }

    void Reset();
    void Translate(float tx, float ty);
    void RotateRad(float angle);
    void Scale(float sx, float sy);

    const Matrix3x3& GetMatrix();
    // Moves to the full-matrix form, the matrix holding what the simple form held.
    void MakeComplex();
    void UpdateMatrix();
};

}  // namespace Lyra
