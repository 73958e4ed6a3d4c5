// The base picture's cel geometry, animation copy and the empty drawing defaults; the outline and
// spans go through the image's own FillRect so that every destination gets them for free.
#include "engine/graphics/image.hpp"

namespace Lyra {

// Written by hand because the animation record has a single owner and must be cloned.
// mUsedAsSource is left out of the list, so its default of false applies; a field added to the
// class has to be listed here too, or copies get its default.
Image::Image(const Image& other)
    : mFilePath(other.mFilePath),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mCelRows(other.mCelRows),
      mCelCols(other.mCelCols),
      mAnimInfo(other.mAnimInfo != nullptr ? std::make_unique<AnimInfo>(*other.mAnimInfo) : nullptr) {}

// With 4 columns of 32 by 16 cels, cel 6 is column 2 of row 1, so the rect starts at (64, 16).
// Pixels left over by the division, such as 2 in a width of 130, belong to no cel.
Rect Image::GetCellRect(int cel) const {
    const int cellWidth = GetCellWidth();
    const int cellHeight = GetCellHeight();
    return Rect(cellWidth * (cel % mCelCols), cellHeight * (cel / mCelCols), cellWidth, cellHeight);
}

// Cel size follows this image's own size, since only the counts are taken. If other has no
// animation, the record held here is dropped.
void Image::CopyAttributes(const Image* other) {
    mCelRows = other->mCelRows;
    mCelCols = other->mCelCols;
    mAnimInfo = other->mAnimInfo != nullptr ? std::make_unique<AnimInfo>(*other->mAnimInfo) : nullptr;
}

bool Image::PolyFill3D(const int*, int, const Rect*, const Color&, int, int, int, bool) { return false; }

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& rect, const Color& color, int drawMode) {
    // The outline includes the right and bottom edges, so it is (w + 1) by (h + 1) pixels.
    FillRect(Rect(rect.mX, rect.mY, rect.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(rect.mX, rect.mY + rect.mHeight, rect.mWidth + 1, 1), color, drawMode);
    // The sides start a row lower and stop a row short, so no corner is painted twice, which would
    // show with a translucent colour. For height 3 the sides are rows 1 and 2. A rect of height 0
    // hands FillRect a height of -1.
    FillRect(Rect(rect.mX, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
    FillRect(Rect(rect.mX + rect.mWidth, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineAA(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const Span* spans, int spanCount, const Color& color, int drawMode) {
    // A count of zero or less draws nothing and leaves the list unread.
    for (int i = 0; i < spanCount; ++i) FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillScanLinesWithCoverage(const Span*, int, const Color&, int, const std::uint8_t*, int, int, int, int) {}

void Image::Blt(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BltF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}

void Image::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::BltMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int, const Rect&, bool) {}

void Image::BltTrianglesTex(Image*, const TriVertex (*)[3], int, const Rect&, const Color&, int, float, float, bool) {}

void Image::BltMirror(Image*, int, int, const Rect&, const Color&, int) {}

void Image::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

}  // namespace Lyra
