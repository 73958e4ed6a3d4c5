// Where a same-size blit reads and writes: the source rect cut to the source and its placement cut
// to the destination, each cut moving the other side. Shared by the memory image's blits and the
// surface blitters, so that both draw exactly the same pixels. Internal to the graphics library.
#pragma once

#include <algorithm>

#include "engine/support/rect.hpp"

namespace Lyra {

// The rect drawn: width x height from source (sx, sy) to destination (dx, dy); mirrored, source
// column sx + j lands in destination column dx + width - 1 - j.
struct Placement {
    int sx, sy, dx, dy, width, height;
};

// Cuts the source rect to the source and the placement to the destination, moving the other side
// with each cut, so that no pixel outside either is read or written. The placement is worked in 64
// bits: a draw moved far away lies past the int range's edge, and only what is left of it fits.
inline bool Place(const Rect& sourceRect, int x, int y, int sourceWidth, int sourceHeight, int destWidth,
                  int destHeight, bool mirrored, Placement& out) {
    using Wide = long long;
    const Rect inSource = sourceRect.Intersection(Rect(0, 0, sourceWidth, sourceHeight));
    if (inSource.mWidth <= 0 || inSource.mHeight <= 0) return false;
    const Wide leftCut = Wide{inSource.mX} - sourceRect.mX;
    const Wide rightCut = (Wide{sourceRect.mX} + sourceRect.mWidth) - (Wide{inSource.mX} + inSource.mWidth);
    const Wide placedX = x + (mirrored ? rightCut : leftCut);
    const Wide placedY = y + (Wide{inSource.mY} - sourceRect.mY);
    const Wide left = std::max<Wide>(placedX, 0), top = std::max<Wide>(placedY, 0);
    const Wide right = std::min<Wide>(placedX + inSource.mWidth, destWidth);
    const Wide bottom = std::min<Wide>(placedY + inSource.mHeight, destHeight);
    if (right <= left || bottom <= top) return false;
    const Wide destLeftCut = left - placedX;
    const Wide destRightCut = (placedX + inSource.mWidth) - right;
    out.sx = static_cast<int>(inSource.mX + (mirrored ? destRightCut : destLeftCut));
    out.sy = static_cast<int>(inSource.mY + (top - placedY));
    out.dx = static_cast<int>(left);
    out.dy = static_cast<int>(top);
    out.width = static_cast<int>(right - left);
    out.height = static_cast<int>(bottom - top);
    return true;
}

}  // namespace Lyra
