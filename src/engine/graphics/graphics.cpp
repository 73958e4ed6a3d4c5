// The drawing context's state, clip and stack, its fills and lines, and the image draws that
// place, stretch and mirror a rectangle of pixels. Every draw ends in one operation of the
// destination image; the destination does the pixel work.
#include "engine/graphics/graphics.hpp"

#include <cmath>
#include <utility>

#include "engine/graphics/dd_image.hpp"

namespace Lyra {

namespace {

// A source rect reaching past the picture's right or bottom edge is not drawn.
bool ReachesPastPicture(const Rect& sourceRect, const Image& image) {
    return sourceRect.mX + sourceRect.mWidth > image.GetWidth() ||
           sourceRect.mY + sourceRect.mHeight > image.GetHeight();
}

}  // namespace

// Made before any code runs, so a context may be built on no image at any time.
Image Graphics::EmptyImage;

Graphics::Graphics(Image* destImage) {
    mDestImage = destImage != nullptr ? destImage : &EmptyImage;
    mClipRect = Rect(0, 0, mDestImage->GetWidth(), mDestImage->GetHeight());
    mClipLimit = mClipRect;
    mIs3D = DDImage::Check3D(mDestImage);
}

Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Graphics* Graphics::Create() {
    return new Graphics(*this);
}

void Graphics::PushState() {
    mStateStack.push_back(*this);
}

void Graphics::PopState() {
    if (mStateStack.empty()) return;
    GraphicsState::operator=(mStateStack.back());
    mStateStack.pop_back();
}

void Graphics::Translate(int dx, int dy) {
    mTranslateX += static_cast<float>(dx);
    mTranslateY += static_cast<float>(dy);
}

void Graphics::ClipRect(int x, int y, int width, int height) {
    mClipRect = mClipRect.Intersection(Rect(TranslatedX(x), TranslatedY(y), width, height));
}

void Graphics::ClearClipRect() {
    mClipRect = mClipLimit;
}

void Graphics::LimitClip(int x, int y, int width, int height) {
    const Rect limit(TranslatedX(x), TranslatedY(y), width, height);
    mClipRect = mClipRect.Intersection(limit);
    mClipLimit = mClipLimit.Intersection(limit);
}

const Color& Graphics::ImageColor() const {
    return mTintImages ? mColor : Color::White;
}

// ---- fills and lines ----

void Graphics::FillRect(int x, int y, int width, int height) {
    if (mColor.mAlpha == 0) return;
    // The destination gets the cut rect even when nothing is left of it; it reads a zero
    // extent as empty.
    const Rect cut = Rect(TranslatedX(x), TranslatedY(y), width, height).Intersection(mClipRect);
    mDestImage->FillRect(cut, mColor, mDrawMode);
}

void Graphics::FillRect(const Rect& rect) {
    FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::DrawRect(int x, int y, int width, int height) {
    if (mColor.mAlpha == 0) return;
    const Rect placed(TranslatedX(x), TranslatedY(y), width, height);
    const Rect covered(placed.mX, placed.mY, width + 1, height + 1);
    if (covered.Intersection(mClipRect) == covered) {
        mDestImage->DrawRect(placed, mColor, mDrawMode);
        return;
    }
    // Partly clipped: four fills, each cut on its own.
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::DrawRect(const Rect& rect) {
    DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    double fx1 = static_cast<double>(x1) + mTranslateX;
    double fy1 = static_cast<double>(y1) + mTranslateY;
    double fx2 = static_cast<double>(x2) + mTranslateX;
    double fy2 = static_cast<double>(y2) + mTranslateY;
    if (!ClipLine(fx1, fy1, fx2, fy2)) return;
    mDestImage->DrawLine(fx1, fy1, fx2, fy2, mColor, mDrawMode);
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) {
    const double left = mClipRect.mX;
    const double top = mClipRect.mY;
    // The far limits are the last column and row inside the clip.
    const double rightEdge = static_cast<double>(mClipRect.mX) + mClipRect.mWidth;
    const double bottomEdge = static_cast<double>(mClipRect.mY) + mClipRect.mHeight;
    double ax = x1, ay = y1, bx = x2, by = y2;

    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (left > ax) {
        if (left > bx) return false;
        ay = ay + (left - ax) * ((by - ay) / (bx - ax));
        ax = left;
    }
    if (bx >= rightEdge) {
        if (ax >= rightEdge) return false;
        by = by + ((rightEdge - 1) - bx) * ((by - ay) / (bx - ax));
        bx = rightEdge - 1;
    }
    if (by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (top > ay) {
        if (top > by) return false;
        ax = ax + (top - ay) * ((bx - ax) / (by - ay));
        ay = top;
    }
    if (by >= bottomEdge) {
        if (ay >= bottomEdge) return false;
        bx = bx + ((bottomEdge - 1) - by) * ((bx - ax) / (by - ay));
        by = bottomEdge - 1;
    }
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    return true;
}

// ---- images ----

void Graphics::DrawUnscaled(Image* image, int x, int y, const Rect& sourceRect) {
    const int placedX = TranslatedX(x);
    const int placedY = TranslatedY(y);
    const Rect dest = Rect(placedX, placedY, sourceRect.mWidth, sourceRect.mHeight).Intersection(mClipRect);
    if (dest.mWidth < 1 || dest.mHeight < 1) return;
    const Rect cut(sourceRect.mX + dest.mX - placedX, sourceRect.mY + dest.mY - placedY, dest.mWidth,
                   dest.mHeight);
    mDestImage->Blt(image, dest.mX, dest.mY, cut, ImageColor(), mDrawMode);
}

bool Graphics::PlacesGoAsTheyAre(const Image& target, const Image* image, const ImagePlace* places,
                                 int count) const {
    // The blit of a run of places cuts each to the target as the clip would when the clip holds the
    // whole target; the translation leaves a coordinate as it is when it is 0 and the coordinate
    // is one a float holds exactly.
    constexpr int kExactInFloat = 1 << 24;
    const Rect whole(0, 0, target.GetWidth(), target.GetHeight());
    if (mTranslateX != 0.0f || mTranslateY != 0.0f || mClipRect.Intersection(whole) != whole) return false;
    for (int i = 0; i < count; ++i) {
        const ImagePlace& place = places[i];
        if (ReachesPastPicture(place.mSourceRect, *image) || place.mX < -kExactInFloat || place.mX > kExactInFloat ||
            place.mY < -kExactInFloat || place.mY > kExactInFloat)
            return false;
    }
    return true;
}

void Graphics::DrawImages(Image* image, const ImagePlace* places, int count) {
    auto* target = dynamic_cast<MemoryImage*>(mDestImage);
    if (target == nullptr || mScaleX != 1.0f || mScaleY != 1.0f || count < 2) {
        for (int i = 0; i < count; ++i) DrawImage(image, places[i].mX, places[i].mY, places[i].mSourceRect);
        return;
    }
    if (PlacesGoAsTheyAre(*target, image, places, count)) {
        target->BltPlaces(image, places, count, ImageColor(), mDrawMode);
        return;
    }
    // Cut to the clip as DrawUnscaled cuts; a rect reaching past the picture is skipped as
    // DrawImage skips it.
    thread_local std::vector<ImagePlace> cut;
    cut.clear();
    for (int i = 0; i < count; ++i) {
        const Rect& sourceRect = places[i].mSourceRect;
        if (ReachesPastPicture(sourceRect, *image)) continue;
        const int placedX = TranslatedX(places[i].mX);
        const int placedY = TranslatedY(places[i].mY);
        const Rect dest = Rect(placedX, placedY, sourceRect.mWidth, sourceRect.mHeight).Intersection(mClipRect);
        if (dest.mWidth < 1 || dest.mHeight < 1) continue;
        cut.push_back({dest.mX, dest.mY,
                       Rect(sourceRect.mX + dest.mX - placedX, sourceRect.mY + dest.mY - placedY, dest.mWidth,
                            dest.mHeight),
                       places[i].mCell});
    }
    target->BltPlaces(image, cut.data(), static_cast<int>(cut.size()), ImageColor(), mDrawMode);
}

void Graphics::DrawImage(Image* image, int x, int y) {
    const Rect whole(0, 0, image->GetWidth(), image->GetHeight());
    if (mScaleX != 1.0f || mScaleY != 1.0f) {
        DrawImage(image, x, y, whole);
        return;
    }
    DrawUnscaled(image, x, y, whole);
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& sourceRect) {
    if (ReachesPastPicture(sourceRect, *image)) return;
    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        DrawUnscaled(image, x, y, sourceRect);
        return;
    }
    // Left and top edges round down and the size rounds up, so scaled neighbours leave no gap.
    const float placedX = static_cast<float>(TranslatedX(x));
    const float placedY = static_cast<float>(TranslatedY(y));
    const float scaledWidth = mScaleX * static_cast<float>(sourceRect.mWidth);
    const float scaledHeight = mScaleY * static_cast<float>(sourceRect.mHeight);
    const float scaledX = mScaleX * (placedX - mScaleOriginX);
    const float scaledY = mScaleY * (placedY - mScaleOriginY);
    const Rect dest(static_cast<int>(std::floor(scaledX) + mScaleOriginX),
                    static_cast<int>(std::floor(scaledY) + mScaleOriginY),
                    static_cast<int>(std::ceil(scaledWidth)), static_cast<int>(std::ceil(scaledHeight)));
    mDestImage->StretchBlt(image, dest, sourceRect, mClipRect, ImageColor(), mDrawMode, mCoarseStretch);
}

void Graphics::DrawImageFlipped(Image* image, int x, int y, const Rect& sourceRect, bool mirror) {
    if (!mirror) {
        DrawImage(image, x, y, sourceRect);
        return;
    }
    if (ReachesPastPicture(sourceRect, *image)) return;
    const int placedX = TranslatedX(x);
    const int placedY = TranslatedY(y);
    const Rect dest = Rect(placedX, placedY, sourceRect.mWidth, sourceRect.mHeight).Intersection(mClipRect);
    if (dest.mWidth < 1 || dest.mHeight < 1) return;
    // Destination column placedX + k shows source column right - 1 - k, so what the clip takes off
    // the left of the destination comes off the right of the source.
    const Rect cut(sourceRect.mX + (sourceRect.mWidth - dest.mWidth) - (dest.mX - placedX),
                   sourceRect.mY + dest.mY - placedY, dest.mWidth, dest.mHeight);
    mDestImage->BltMirror(image, dest.mX, dest.mY, cut, ImageColor(), mDrawMode);
}

void Graphics::DrawImage(Image* image, int x, int y, int width, int height) {
    mDestImage->StretchBlt(image, Rect(TranslatedX(x), TranslatedY(y), width, height),
                           Rect(0, 0, image->GetWidth(), image->GetHeight()), mClipRect, ImageColor(),
                           mDrawMode, mCoarseStretch);
}

void Graphics::DrawImage(Image* image, const Rect& destRect, const Rect& sourceRect) {
    DrawImageFlipped(image, destRect, sourceRect, false);
}

void Graphics::DrawImageFlipped(Image* image, const Rect& destRect, const Rect& sourceRect, bool mirror) {
    const Rect dest(TranslatedX(destRect.mX), TranslatedY(destRect.mY), destRect.mWidth, destRect.mHeight);
    if (mirror)
        mDestImage->StretchBltMirror(image, dest, sourceRect, mClipRect, ImageColor(), mDrawMode,
                                     mCoarseStretch);
    else
        mDestImage->StretchBlt(image, dest, sourceRect, mClipRect, ImageColor(), mDrawMode, mCoarseStretch);
}

void Graphics::DrawImageAtFloat(Image* image, float x, float y) {
    DrawImageAtFloat(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void Graphics::DrawImageAtFloat(Image* image, float x, float y, const Rect& sourceRect) {
    mDestImage->BltF(image, x + mTranslateX, y + mTranslateY, sourceRect, mClipRect, ImageColor(), mDrawMode);
}

}  // namespace Lyra
