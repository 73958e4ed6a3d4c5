// The integer rectangle of the whole engine (widget bounds, the mouse mapping, the display's
// presentation area, clips) and its double twin, with the exact intersection, overlap and union
// rules every clip relies on.
#pragma once

namespace Lyra {

// Covers columns mX .. mX + mWidth - 1 and rows mY .. mY + mHeight - 1; a width or height below 1
// covers nothing.
struct Rect {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    Rect() = default;
    Rect(int x, int y, int width, int height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // A result of zero width or height keeps its position (rectangles sharing an edge meet in a
    // line there); a negative extent gives the all-zero rectangle. Exact for every int rectangle:
    // the far edges are summed in 64 bits, since a draw moved far away reaches past the int range,
    // and the result, lying inside both, always fits.
    // Inline: every blit and clip takes one, many per glyph of a line of text.
    Rect Intersection(const Rect& other) const {
        const int left = mX > other.mX ? mX : other.mX;
        const int top = mY > other.mY ? mY : other.mY;
        using Wide = long long;
        const Wide end = Wide{mX} + mWidth, otherEnd = Wide{other.mX} + other.mWidth;
        const Wide foot = Wide{mY} + mHeight, otherFoot = Wide{other.mY} + other.mHeight;
        const Wide right = end < otherEnd ? end : otherEnd;
        const Wide bottom = foot < otherFoot ? foot : otherFoot;
        if (right - left < 0 || bottom - top < 0) return Rect();
        return Rect(left, top, static_cast<int>(right - left), static_cast<int>(bottom - top));
    }
    // Strict comparisons: rectangles that only touch do not overlap. Extents are not tested, so an
    // empty rectangle strictly inside the other counts as overlapping. Exact for every int rectangle.
    bool Intersects(const Rect& other) const;
    // Empty operands are not skipped: an all-zero rectangle pulls the union to the origin.
    Rect Union(const Rect& other) const;
    // The bounds of what both cover: an empty operand (no width or no height) counts as nothing,
    // so marks and drawn parts gather without an empty start pulling them to the origin.
    Rect Covering(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

struct FRect {
    double mX = 0.0;
    double mY = 0.0;
    double mWidth = 0.0;
    double mHeight = 0.0;

    FRect() = default;
    FRect(double x, double y, double width, double height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    FRect Intersection(const FRect& other) const;

    friend bool operator==(const FRect&, const FRect&) = default;
};

}  // namespace Lyra
