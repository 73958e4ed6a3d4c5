// The drawing context's draws beyond a placed rectangle: rotation about a centre, a 3x3 matrix,
// a 2D transform reduced to the cheapest draw that fits it, textured triangles, and the nine-part
// frame that stretches a box picture by tiling its edges and centre.
#include "engine/graphics/graphics.hpp"

#include "engine/graphics/dd_image.hpp"

namespace Lyra {

namespace {

// A null sourceRect stands for the whole picture; the image's size is read only in that case.
Rect SourceOrWhole(const Image* image, const Rect* sourceRect) {
    return sourceRect != nullptr ? *sourceRect : Rect(0, 0, image->GetWidth(), image->GetHeight());
}

}  // namespace

// ---- rotation ----

void Graphics::DrawImageRotated(Image* image, float x, float y, double angle, float centerX, float centerY,
                                const Rect* sourceRect) {
    // The other rotating overloads end in this one, so the context's translation is added once,
    // here; adding it in them as well would move the picture twice. The centre goes on
    // untranslated because it is counted from the source rect's corner, not in destination pixels.
    mDestImage->BltRotated(image, x + mTranslateX, y + mTranslateY, SourceOrWhole(image, sourceRect),
                           mClipRect, ImageColor(), mDrawMode, angle, centerX, centerY);
}

// Turns about the middle in whole pixels: the integer division puts the centre of a source 5
// pixels wide at 2, where the float overload below uses 2.5.
void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, const Rect* sourceRect) {
    const Rect source = SourceOrWhole(image, sourceRect);
    DrawImageRotated(image, static_cast<float>(x), static_cast<float>(y), angle,
                     static_cast<float>(source.mWidth / 2), static_cast<float>(source.mHeight / 2),
                     sourceRect);
}

void Graphics::DrawImageRotated(Image* image, float x, float y, double angle, const Rect* sourceRect) {
    const Rect source = SourceOrWhole(image, sourceRect);
    DrawImageRotated(image, x, y, angle, static_cast<float>(source.mWidth / 2.0),
                     static_cast<float>(source.mHeight / 2.0), sourceRect);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                                const Rect* sourceRect) {
    // The casts pick the float overload. With plain int arguments the call would match this very
    // signature and recurse without end.
    DrawImageRotated(image, static_cast<float>(x), static_cast<float>(y), angle, static_cast<float>(centerX),
                     static_cast<float>(centerY), sourceRect);
}

// ---- matrix and transform ----

void Graphics::DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& sourceRect, float x,
                               float y) {
    mDestImage->BltMatrix(image, x + mTranslateX, y + mTranslateY, matrix, mClipRect, ImageColor(), mDrawMode,
                          sourceRect, mSmoothBlend);
}

void Graphics::DrawImageTransform(Image* image, const Transform2D& transform, float x, float y) {
    DrawImageTransformHelper(image, transform, Rect(0, 0, image->GetWidth(), image->GetHeight()), x, y, true);
}

void Graphics::DrawImageTransformF(Image* image, const Transform2D& transform, const Rect& sourceRect,
                                   float x, float y) {
    DrawImageTransformHelper(image, transform, sourceRect, x, y, false);
}

// Tries the cases in a fixed order: matrix, rotation, scale, plain move, and the first that fits
// draws and returns. The rotated case reads no scale, so a transform that needs both has to arrive
// with mUseMatrix set.
void Graphics::DrawImageTransformHelper(Image* image, const Transform2D& transform, const Rect& sourceRect,
                                        float x, float y, bool subPixel) {
    // The 3D target turns and scales for free, so sub-pixel draws take the matrix there.
    if (transform.mUseMatrix || (subPixel && DDImage::Check3D(mDestImage))) {
        Transform2D current = transform;  // building the matrix of the simple form writes to it
        DrawImageMatrix(image, current.GetMatrix(), sourceRect, x, y);
        return;
    }
    // The simple forms act on the source rect centred on the origin; (x, y) is where it lands.
    // Single precision throughout, as positions are float everywhere else in drawing.
    const float halfWidth = static_cast<float>(sourceRect.mWidth) / 2.0f;
    const float halfHeight = static_cast<float>(sourceRect.mHeight) / 2.0f;
    const float preX = transform.mPreTransX;
    const float preY = transform.mPreTransY;
    const float postX = transform.mPostTransX;
    const float postY = transform.mPostTransY;

    if (transform.mRotated) {
        // The turning point is the origin, seen from the source's corner. A source 40 wide with
        // preX 5 has its origin at column 15; at x = 100 with no post-translation, cornerX is 100
        // - 15 + 0.5 = 85.5, cut to 85 in the whole-pixel draw, and 85 + 15 puts the turning point
        // back on 100.
        const float centerX = halfWidth - preX;
        const float centerY = halfHeight - preY;
        // The added half turns the later cast to int into rounding to nearest for positions from
        // zero up; the cast alone would cut 85.9 to 85.
        const float cornerX = x + postX - centerX + 0.5f;
        const float cornerY = y + postY - centerY + 0.5f;
        if (subPixel)
            DrawImageRotated(image, cornerX, cornerY, transform.mAngle, centerX, centerY, &sourceRect);
        else
            DrawImageRotated(image, static_cast<int>(cornerX), static_cast<int>(cornerY), transform.mAngle,
                             static_cast<int>(centerX), static_cast<int>(centerY), &sourceRect);
        return;
    }
    if (transform.mScaled) {
        const float scaleX = transform.mScaleX;
        const float scaleY = transform.mScaleY;
        // A pure left-right mirror keeps the source's size, so it takes the flipped draw at a
        // position instead of the stretching one below.
        if (scaleX == -1.0f && scaleY == 1.0f) {
            DrawImageFlipped(image, static_cast<int>(x + preX + postX - halfWidth + 0.5f),
                             static_cast<int>(y + preY + postY - halfHeight + 0.5f), sourceRect, true);
            return;
        }
        // Only a scale of exactly -1 counts as a mirror here. The flag carries the sign, so the
        // half width stays positive and the destination rect does not get a negative width.
        const bool mirror = scaleX == -1.0f;
        const float scaledHalfWidth = mirror ? halfWidth : halfWidth * scaleX;
        const float scaledHalfHeight = halfHeight * scaleY;
        // The rect is centred on the landing point. A 40 by 20 source scaled by 1.5 and 0.5 at
        // (100, 100), with no post-translation, has scaled halves 30 and 5 and fills (70, 95), 60
        // by 10. Corner and size are each cut to whole pixels separately.
        const Rect dest(static_cast<int>(x + postX - scaledHalfWidth),
                        static_cast<int>(y + postY - scaledHalfHeight),
                        static_cast<int>(scaledHalfWidth + scaledHalfWidth),
                        static_cast<int>(scaledHalfHeight + scaledHalfHeight));
        DrawImageFlipped(image, dest, sourceRect, mirror);
        return;
    }
    // With no turn or scale between them the two translations simply add up; a source 40 wide at x
    // = 100 with neither gets corner 80.5.
    const float cornerX = x + preX + postX - halfWidth + 0.5f;
    const float cornerY = y + preY + postY - halfHeight + 0.5f;
    if (subPixel)
        DrawImageAtFloat(image, cornerX, cornerY, sourceRect);
    else
        DrawImage(image, static_cast<int>(cornerX), static_cast<int>(cornerY), sourceRect);
}

// ---- triangles ----

void Graphics::DrawTrianglesTex(Image* texture, const TriVertex (*triangles)[3], int triangleCount) {
    // The translation travels as an offset beside the vertices, so the caller's array, which is
    // const, need not be copied to move it.
    mDestImage->BltTrianglesTex(texture, triangles, triangleCount, mClipRect, ImageColor(), mDrawMode,
                                mTranslateX, mTranslateY, mSmoothBlend);
}

// ---- nine-part frame ----

void Graphics::DrawImageFrame(const Rect& destRect, Image* image) {
    DrawImageFrame(Rect(0, 0, image->GetWidth(), image->GetHeight()), destRect, image);
}

// Draws the four corners once at their own size, then tiles the edges and the centre between them.
// The parts do not overlap as long as the destination is at least two corners wide and high; in a
// smaller one the inner size is negative, the tile loops along that axis do not run, and the
// corners overlap, later ones on top.
void Graphics::DrawImageFrame(const Rect& sourceRect, const Rect& destRect, Image* image) {
    const Rect& s = sourceRect;
    const Rect& d = destRect;
    // An empty source would make a middle part zero or less, and the tile counts divide by it.
    if (s.mWidth < 1 || s.mHeight < 1) return;
    // The middle parts take the remainder, so they are at least one pixel and tiling ends.
    const int cornerWidth = s.mWidth / 3;
    // A source 32 high splits into 10, 12 and 10. One of 1 or 2 pixels has corners of 0 and is all
    // middle along that axis.
    const int cornerHeight = s.mHeight / 3;
    const int middleWidth = s.mWidth - 2 * cornerWidth;
    const int middleHeight = s.mHeight - 2 * cornerHeight;
    const int sourceRightX = s.mX + cornerWidth + middleWidth;
    const int sourceBottomY = s.mY + cornerHeight + middleHeight;
    const int destRightX = d.mX + d.mWidth - cornerWidth;
    const int destBottomY = d.mY + d.mHeight - cornerHeight;
    const int innerWidth = d.mWidth - 2 * cornerWidth;
    const int innerHeight = d.mHeight - 2 * cornerHeight;
    // Rounded up; the narrowed clips cut the last tile of each run.
    const int columns = (innerWidth + middleWidth - 1) / middleWidth;
    // For a middle of 12 and an inner size of 80 this gives (80 + 11) / 12 = 7 tiles, covering 84
    // pixels, of which the clip cuts 4.
    const int rows = (innerHeight + middleHeight - 1) / middleHeight;

    DrawImage(image, d.mX, d.mY, Rect(s.mX, s.mY, cornerWidth, cornerHeight));
    DrawImage(image, destRightX, d.mY, Rect(sourceRightX, s.mY, cornerWidth, cornerHeight));
    DrawImage(image, d.mX, destBottomY, Rect(s.mX, sourceBottomY, cornerWidth, cornerHeight));
    DrawImage(image, destRightX, destBottomY, Rect(sourceRightX, sourceBottomY, cornerWidth, cornerHeight));

    {
        // The clip is narrowed on a copy that ends with the block, so this context's own clip
        // stays as it was for the next parts and for the caller.
        Graphics edges(*this);
        // Full height, since one clip serves both the top and the bottom run; only their sides
        // need cutting, to keep the last tile off the right corners.
        edges.ClipRect(d.mX + cornerWidth, d.mY, innerWidth, d.mHeight);
        const Rect top(s.mX + cornerWidth, s.mY, middleWidth, cornerHeight);
        const Rect bottom(s.mX + cornerWidth, sourceBottomY, middleWidth, cornerHeight);
        for (int j = 0; j < columns; ++j) {
            const int tileX = d.mX + cornerWidth + j * middleWidth;
            edges.DrawImage(image, tileX, d.mY, top);
            edges.DrawImage(image, tileX, destBottomY, bottom);
        }
    }
    {
        // A new copy of this context, not of the one above, whose clip leaves out the left and
        // right columns drawn here.
        Graphics edges(*this);
        edges.ClipRect(d.mX, d.mY + cornerHeight, d.mWidth, innerHeight);
        const Rect left(s.mX, s.mY + cornerHeight, cornerWidth, middleHeight);
        const Rect right(sourceRightX, s.mY + cornerHeight, cornerWidth, middleHeight);
        for (int i = 0; i < rows; ++i) {
            const int tileY = d.mY + cornerHeight + i * middleHeight;
            edges.DrawImage(image, d.mX, tileY, left);
            edges.DrawImage(image, destRightX, tileY, right);
        }
    }
    {
        Graphics centre(*this);
        // Narrowed along both axes, because the last column and the last row of tiles can each run
        // over into the edges.
        centre.ClipRect(d.mX + cornerWidth, d.mY + cornerHeight, innerWidth, innerHeight);
        const Rect middle(s.mX + cornerWidth, s.mY + cornerHeight, middleWidth, middleHeight);
        for (int j = 0; j < columns; ++j)
            for (int i = 0; i < rows; ++i)
                centre.DrawImage(image, d.mX + cornerWidth + j * middleWidth,
                                 d.mY + cornerHeight + i * middleHeight, middle);
    }
}

}  // namespace Lyra
