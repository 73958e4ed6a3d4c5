// Rectangle intersection, overlap and union, shared by every clip of the engine.
#include "engine/support/rect.hpp"

#include <algorithm>

namespace Lyra {

namespace {

template <typename R>
R IntersectionOf(const R& a, const R& b) {
    const auto left = std::max(a.mX, b.mX);
    const auto top = std::max(a.mY, b.mY);
    const auto right = std::min(a.mX + a.mWidth, b.mX + b.mWidth);
    const auto bottom = std::min(a.mY + a.mHeight, b.mY + b.mHeight);
    if (right - left < 0 || bottom - top < 0) return R();
    return R(left, top, right - left, bottom - top);
}

}  // namespace

Rect Rect::Intersection(const Rect& other) const { return IntersectionOf(*this, other); }

bool Rect::Intersects(const Rect& other) const {
    return other.mX + other.mWidth > mX && other.mY + other.mHeight > mY && other.mX < mX + mWidth &&
           other.mY < mY + mHeight;
}

Rect Rect::Union(const Rect& other) const {
    const int left = std::min(mX, other.mX);
    const int top = std::min(mY, other.mY);
    const int right = std::max(mX + mWidth, other.mX + other.mWidth);
    const int bottom = std::max(mY + mHeight, other.mY + other.mHeight);
    return Rect(left, top, right - left, bottom - top);
}

FRect FRect::Intersection(const FRect& other) const { return IntersectionOf(*this, other); }

}  // namespace Lyra
