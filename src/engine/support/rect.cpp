// Rectangle intersection, overlap and union, shared by every clip of the engine.
#include "engine/support/rect.hpp"

#include <algorithm>

namespace Lyra {

bool Rect::Intersects(const Rect& other) const {
    using Wide = long long;
    return Wide{other.mX} + other.mWidth > mX && Wide{other.mY} + other.mHeight > mY &&
           other.mX < Wide{mX} + mWidth && other.mY < Wide{mY} + mHeight;
}

// The far edges are turned back into extents at the end: (2, 3, 4, 5) with (10, 1, 2, 2) spans 2
// to 12 across and 1 to 8 down, giving (2, 1, 10, 7).
Rect Rect::Union(const Rect& other) const {
    const int left = std::min(mX, other.mX);
    const int top = std::min(mY, other.mY);
    const int right = std::max(mX + mWidth, other.mX + other.mWidth);
    const int bottom = std::max(mY + mHeight, other.mY + other.mHeight);
    return Rect(left, top, right - left, bottom - top);
}

Rect Rect::Covering(const Rect& other) const {
    // With both empty this first test decides, and this rectangle comes back unchanged.
    if (other.mWidth <= 0 || other.mHeight <= 0) return *this;
    if (mWidth <= 0 || mHeight <= 0) return other;
    return Union(other);
}

FRect FRect::Intersection(const FRect& other) const {
    const double left = std::max(mX, other.mX);
    const double top = std::max(mY, other.mY);
    const double right = std::min(mX + mWidth, other.mX + other.mWidth);
    const double bottom = std::min(mY + mHeight, other.mY + other.mHeight);
    // As in Rect::Intersection, a zero extent keeps its position and only a negative one gives the
    // all-zero rectangle.
    if (right - left < 0 || bottom - top < 0) return FRect();
    return FRect(left, top, right - left, bottom - top);
}

}  // namespace Lyra
