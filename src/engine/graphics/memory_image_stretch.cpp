// Stretched blits into a memory image: the shared clipping into a fractional source rect, a coarse
// path that takes the nearest source pixel, and a filtered path that resamples the premultiplied
// picture along each axis into integer grids (257ths across, 256ths down) before composing it over
// the destination. Leans on the memory image's pixels.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/memory_image.hpp"
#include "engine/graphics/stretch_filter.hpp"

namespace Lyra {

namespace {

using stretch_filter::ComposePremultiplied;
using stretch_filter::EnlargeFootprints;
using stretch_filter::Footprint;

int Channel(int value) {
    return std::clamp(value, 0, 255);
}

// Cuts D to the destination image, moving F with it so that the picture stays in place.
bool CutToImage(int width, int height, bool mirrored, Rect& d, FRect& f) {
    if (!(d.mWidth > 0 && d.mHeight > 0 && f.mWidth > 0.0 && f.mHeight > 0.0)) return false;
    const Rect cut = d.Intersection(Rect(0, 0, width, height));
    if (cut.mWidth <= 0 || cut.mHeight <= 0) return false;
    if (cut == d) return true;
    const double scaleX = f.mWidth / d.mWidth;
    const double scaleY = f.mHeight / d.mHeight;
    const int leftCut = mirrored ? (d.mX + d.mWidth) - (cut.mX + cut.mWidth) : cut.mX - d.mX;
    f = FRect(f.mX + leftCut * scaleX, f.mY + (cut.mY - d.mY) * scaleY, cut.mWidth * scaleX,
              cut.mHeight * scaleY);
    d = cut;
    return true;
}

// Colour terms of the coarse path, computed once per call.
struct CoarseTint {
    std::uint32_t red, green, blue, alpha;  // each channel + 1, so that 255 keeps a value whole
};

template <bool kTinted>
std::uint32_t TintSample(std::uint32_t s, const CoarseTint& t) {
    if constexpr (!kTinted) {
        return s;
    } else {
        const std::uint32_t a = ((s >> 24) * t.alpha) >> 8;
        const std::uint32_t r = (((s >> 16) & 0xFF) * t.red) >> 8;
        const std::uint32_t g = (((s >> 8) & 0xFF) * t.green) >> 8;
        const std::uint32_t b = ((s & 0xFF) * t.blue) >> 8;
        return a << 24 | r << 16 | g << 8 | b;
    }
}

// Rule A: the source over the destination by a weight taken from the new alpha.
void ComposeCoarse(std::uint32_t& pixel, std::uint32_t s) {
    const std::uint32_t sa = s >> 24;
    const std::uint32_t da = pixel >> 24;
    const std::uint32_t na = da + (255 - da) * sa / 255;
    const std::uint32_t w = sa * 255 / na;
    const std::uint32_t keep = 256 - w;
    const std::uint32_t blue = (pixel & 0xFF) * keep / 256 + (s & 0xFF) * w / 256;
    const std::uint32_t green = (((pixel >> 8) & 0xFF) * keep + ((s >> 8) & 0xFF) * w) / 256;
    const std::uint32_t red = (((pixel >> 16) & 0xFF) * keep + ((s >> 16) & 0xFF) * w) / 256;
    pixel = na << 24 | red << 16 | green << 8 | blue;
}

// Additive: each colour channel gains the sample's channel scaled by its alpha, saturating.
void AddCoarse(std::uint32_t& pixel, std::uint32_t s) {
    const std::uint32_t sa = s >> 24;
    auto add = [&](int shift) {
        const std::uint32_t sum = ((pixel >> shift) & 0xFF) + ((s >> shift) & 0xFF) * sa / 255;
        return std::min<std::uint32_t>(sum, 255) << shift;
    };
    pixel = (pixel & 0xFF000000u) | add(16) | add(8) | add(0);
}

struct CoarseWalk {
    std::uint32_t* firstPixel;  // the first pixel written of the first row
    int destWidth, columns, rows, direction;
    const std::uint32_t* source;
    int sourceWidth, sourceHeight;
    double x, y, stepX, stepY;
};

template <bool kAdditive, bool kTinted>
void CoarseRows(const CoarseWalk& w, const CoarseTint& tint) {
    const int lastColumn = w.sourceWidth - 1;
    const int lastRow = w.sourceHeight - 1;
    double sy = w.y;
    std::uint32_t* row = w.firstPixel;
    for (int i = 0; i < w.rows; ++i, sy += w.stepY, row += w.destWidth) {
        // Samples past the source image are clamped to its edge texels.
        const int v = std::clamp(static_cast<int>(sy), 0, lastRow);
        const std::uint32_t* line = w.source + static_cast<std::ptrdiff_t>(v) * w.sourceWidth;
        double sx = w.x;
        std::uint32_t* out = row;
        for (int j = 0; j < w.columns; ++j, sx += w.stepX, out += w.direction) {
            const std::uint32_t s =
                TintSample<kTinted>(line[std::clamp(static_cast<int>(sx), 0, lastColumn)], tint);
            if ((s >> 24) == 0) continue;
            if constexpr (kAdditive)
                AddCoarse(*out, s);
            else
                ComposeCoarse(*out, s);
        }
    }
}

// One filter cell: channel sums in the order blue, green, red, alpha.
struct Cell {
    std::uint32_t sum[4];
};

// Two sums of a cell in the halves of a 64-bit word (blue with green, red with alpha), so that
// one product weights both. A composed cell's sums stay within about 255 x 257 and the two weights
// of an output row add up to 256, so neither half passes 32 bits or carries into the other.
struct Lanes {
    std::uint64_t low, high;
};

Cell Widen(const Cell& cell) {
    return cell;
}
Cell Widen(const Lanes& lanes) {
    return Cell{{static_cast<std::uint32_t>(lanes.low), static_cast<std::uint32_t>(lanes.low >> 32),
                 static_cast<std::uint32_t>(lanes.high), static_cast<std::uint32_t>(lanes.high >> 32)}};
}

Lanes LanesOf(const Cell& c) {
    return {c.sum[0] | std::uint64_t{c.sum[1]} << 32, c.sum[2] | std::uint64_t{c.sum[3]} << 32};
}
Lanes LanesOf(const Lanes& lanes) {
    return lanes;
}

void AddWeighted(Cell& cell, std::uint32_t pixel, std::uint32_t weight) {
    cell.sum[0] += (pixel & 0xFF) * weight;
    cell.sum[1] += ((pixel >> 8) & 0xFF) * weight;
    cell.sum[2] += ((pixel >> 16) & 0xFF) * weight;
    cell.sum[3] += (pixel >> 24) * weight;
}

template <typename From>
void AddRow(Cell* to, const From* from, std::size_t count, std::uint32_t weight) {
    for (std::size_t c = 0; c < count; ++c) {
        const Cell wide = Widen(from[c]);
        for (int k = 0; k < 4; ++k) to[c].sum[k] += wide.sum[k] * weight;
    }
}

// Grids kept from call to call on each thread, so that a steady frame allocates nothing; only a
// grid that is added into is cleared first. The horizontal and the vertical grid are kept apart.
enum class Pass { kAcross, kDown };

template <typename T, Pass kPass>
T* Grid(std::size_t count, bool cleared) {
    thread_local std::vector<T> grid;
    if (grid.size() < count) grid.resize(count);
    if (cleared) std::fill_n(grid.data(), count, T{});
    return grid.data();
}

// The weight total of one output cell along a shrinking axis. Fine enough that the pieces' truncated
// weights lose nothing visible; 255 x 2048 x 2048 still fits a cell's 32-bit sum.
constexpr double kShrinkUnit = 2048.0;

// Area average when shrinking or keeping the size: source cell k covers [a, b) of the grid.
void ShrinkFootprints(std::vector<Footprint>& out, int count, int origin, double from, double extent, int size,
                      double unit, std::size_t lastCell, bool floorIndices) {
    out.resize(static_cast<std::size_t>(count));
    const double ratio = size / extent;
    const double start = (origin - from) * ratio + 1.0;
    for (int k = 0; k < count; ++k) {
        const double a = k * ratio + start;
        const double b = a + ratio;
        const double ca = floorIndices ? std::floor(a) : std::trunc(a);
        const double cb = floorIndices ? std::floor(b) : std::trunc(b);
        // Coverage past the grid's spare cells falls into the last one, which is never composed.
        const auto cell = [&](double c) {
            return std::min(static_cast<std::size_t>(std::max(c, 0.0)), lastCell);
        };
        Footprint& f = out[static_cast<std::size_t>(k)];
        if (ca == cb) {
            f = {cell(ca), cell(ca), static_cast<std::uint32_t>(unit * ratio), 0};
        } else {
            f = {cell(ca), cell(cb), static_cast<std::uint32_t>((cb - a) * unit),
                 static_cast<std::uint32_t>((b - cb) * unit)};
        }
    }
}

// Scratch kept from call to call on each thread, so that a steady frame allocates nothing.
struct FilterScratch {
    std::vector<Footprint> across, down;
};

FilterScratch& Scratch() {
    thread_local FilterScratch scratch;
    return scratch;
}

// A cell's sums carry their channels in units of the two axes' weight totals multiplied; a level is
// the sum times the reciprocal of that product in 2^40ths, rounded to the nearest.
struct SumScale {
    SumScale() = default;
    explicit SumScale(double unitProduct)
        : multiplier(static_cast<std::uint64_t>(std::llround(0x1p40 / unitProduct))) {}
    std::uint32_t Level(std::uint32_t sum) const {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>((sum * multiplier + (1ull << 39)) >> 40, 255));
    }
    std::uint64_t multiplier = 0;
};

inline void ComposeFiltered(std::uint32_t& pixel, const Cell& cell, const SumScale& scale) {
    const std::uint32_t a = scale.Level(cell.sum[3]);
    // A premultiplied channel never exceeds its alpha; rounding could nudge it past.
    auto premultiplied = [&](int k) { return std::min(scale.Level(cell.sum[k]), a); };
    ComposePremultiplied(pixel, premultiplied(0), premultiplied(1), premultiplied(2), a);
}

// The vertical pass over the horizontal grid h (one row per source row in the window) and the
// composing of each output row into the destination.
struct FilterRows {
    const Footprint* down;
    bool shrinkY;
    int rows, dw, dh;
    std::size_t gridWidth, gridRows;
    std::uint32_t* firstPixel;  // the first pixel written of the first row
    int destWidth, direction;
    SumScale scale;
};

template <typename T>
void ComposeRows(const T* h, const FilterRows& w) {
    auto destRow = [&](int i) { return w.firstPixel + static_cast<std::ptrdiff_t>(i) * w.destWidth; };
    const std::size_t dw = static_cast<std::size_t>(w.dw);
    if (w.shrinkY) {
        Cell* v = Grid<Cell, Pass::kDown>(w.gridRows * w.gridWidth, true);
        for (int r = 0; r < w.rows; ++r) {
            const Footprint& fp = w.down[r];
            const T* row = h + static_cast<std::size_t>(r) * w.gridWidth + 1;
            AddRow(v + fp.first * w.gridWidth + 1, row, dw, fp.firstWeight);
            if (fp.secondWeight != 0) AddRow(v + fp.second * w.gridWidth + 1, row, dw, fp.secondWeight);
        }
        for (int i = 0; i < w.dh; ++i) {
            std::uint32_t* out = destRow(i);
            const Cell* cells = v + static_cast<std::size_t>(i + 1) * w.gridWidth + 1;
            for (std::size_t j = 0; j < dw; ++j, out += w.direction) ComposeFiltered(*out, cells[j], w.scale);
        }
        return;
    }
    // Each output row mixes two grid rows, composed as it is mixed.
    for (int i = 0; i < w.dh; ++i) {
        const Footprint& fp = w.down[i];
        const T* upper = h + fp.first * w.gridWidth + 1;
        const T* lower = h + fp.second * w.gridWidth + 1;
        std::uint32_t* out = destRow(i);
        for (std::size_t j = 0; j < dw; ++j, out += w.direction) {
            const Lanes a = LanesOf(upper[j]), b = LanesOf(lower[j]);
            const Cell cell = Widen(Lanes{a.low * fp.firstWeight + b.low * fp.secondWeight,
                                          a.high * fp.firstWeight + b.high * fp.secondWeight});
            ComposeFiltered(*out, cell, w.scale);
        }
    }
}

}  // namespace

bool MemoryImage::ClipStretchRects(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect,
                                   FRect& source, Rect& dest) {
    const Rect d = destRect.Intersection(clipRect);
    const double scaleX = static_cast<double>(sourceRect.mWidth) / destRect.mWidth;
    const double scaleY = static_cast<double>(sourceRect.mHeight) / destRect.mHeight;
    const FRect f(sourceRect.mX + (d.mX - destRect.mX) * scaleX,
                  sourceRect.mY + (d.mY - destRect.mY) * scaleY,
                  sourceRect.mWidth + (d.mWidth - destRect.mWidth) * scaleX,
                  sourceRect.mHeight + (d.mHeight - destRect.mHeight) * scaleY);
    dest = d;
    source = f;
    return f.mWidth > 0.0 && f.mHeight > 0.0;
}

bool MemoryImage::ClipStretchRectsMirror(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect,
                                         FRect& source, Rect& dest) {
    const bool any = ClipStretchRects(sourceRect, clipRect, destRect, source, dest);
    const double scaleX = static_cast<double>(sourceRect.mWidth) / destRect.mWidth;
    source.mX = sourceRect.mX + ((destRect.mX + destRect.mWidth) - (dest.mX + dest.mWidth)) * scaleX;
    return any;
}

void MemoryImage::StretchBlt(Image* source, const Rect& destRect, const Rect& sourceRect,
                             const Rect& clipRect, const Color& color, int drawMode, bool coarseStretch) {
    source->mUsedAsSource = true;
    FRect f;
    Rect d;
    if (!ClipStretchRects(sourceRect, clipRect, destRect, f, d)) return;
    if (coarseStretch)
        CoarseStretchBlt(source, d, f, color, drawMode);
    else
        FilteredStretchBlt(source, d, f, color, drawMode);
}

void MemoryImage::StretchBltMirror(Image* source, const Rect& destRect, const Rect& sourceRect,
                                   const Rect& clipRect, const Color& color, int drawMode,
                                   bool coarseStretch) {
    source->mUsedAsSource = true;
    FRect f;
    Rect d;
    if (!ClipStretchRectsMirror(sourceRect, clipRect, destRect, f, d)) return;
    if (coarseStretch)
        CoarseStretchBlt(source, d, f, color, drawMode, true);
    else
        FilteredStretchBlt(source, d, f, color, drawMode, true);
}

void MemoryImage::CoarseStretchBlt(Image* source, const Rect& dest, const FRect& sourceRect,
                                   const Color& color, int drawMode, bool mirrored) {
    source->mUsedAsSource = true;
    auto* from = dynamic_cast<MemoryImage*>(source);
    Rect d = dest;
    FRect f = sourceRect;
    // Modes beyond normal and additive draw nothing, as in every memory image blit.
    if (from != nullptr && from->mWidth > 0 && from->mHeight > 0 && (drawMode == 0 || drawMode == 1) &&
        CutToImage(mWidth, mHeight, mirrored, d, f)) {
        CoarseWalk w{};
        w.source = from->GetBits();
        w.sourceWidth = from->mWidth, w.sourceHeight = from->mHeight;
        w.destWidth = mWidth, w.columns = d.mWidth, w.rows = d.mHeight;
        w.direction = mirrored ? -1 : 1;
        const int firstColumn = mirrored ? d.mX + d.mWidth - 1 : d.mX;
        w.firstPixel = GetBits() + static_cast<std::ptrdiff_t>(d.mY) * mWidth + firstColumn;
        w.x = f.mX, w.y = f.mY;
        w.stepX = f.mWidth / d.mWidth, w.stepY = f.mHeight / d.mHeight;
        const CoarseTint tint{static_cast<std::uint32_t>(Channel(color.mRed)) + 1,
                              static_cast<std::uint32_t>(Channel(color.mGreen)) + 1,
                              static_cast<std::uint32_t>(Channel(color.mBlue)) + 1,
                              static_cast<std::uint32_t>(Channel(color.mAlpha)) + 1};
        const bool tinted = color != Color(255, 255, 255, 255);
        if (drawMode == 1) {
            if (tinted)
                CoarseRows<true, true>(w, tint);
            else
                CoarseRows<true, false>(w, tint);
        } else {
            if (tinted)
                CoarseRows<false, true>(w, tint);
            else
                CoarseRows<false, false>(w, tint);
        }
    }
    OnPixelsChanged();
}

void MemoryImage::FilteredStretchBlt(Image* source, const Rect& dest, const FRect& sourceRect, const Color&,
                                     int, bool mirrored) {
    source->mUsedAsSource = true;
    if (dynamic_cast<MemoryImage*>(source) == nullptr) return;
    if (FilteredStretchToWords(source, GetBits(), mWidth, mHeight, mWidth, dest, sourceRect, mirrored))
        OnPixelsChanged();
}

bool MemoryImage::FilteredStretchToWords(Image* source, std::uint32_t* destination, int width, int height, int stride,
                                         const Rect& dest, const FRect& sourceRect, bool mirrored,
                                         bool opaqueDestination) {
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr || from->mWidth <= 0 || from->mHeight <= 0 || destination == nullptr) return false;
    Rect d = dest;
    FRect f = sourceRect;
    if (!CutToImage(width, height, mirrored, d, f)) return false;
    const int dw = d.mWidth;
    const int dh = d.mHeight;

    // The window of source pixels the fractional rect touches, cut to the source image.
    const double fx0 = std::floor(f.mX);
    const double fy0 = std::floor(f.mY);
    const double colsWanted = std::ceil(f.mX - fx0 + f.mWidth);
    const double rowsWanted = std::ceil(f.mY - fy0 + f.mHeight);
    const int x0 = static_cast<int>(std::clamp(fx0, 0.0, static_cast<double>(from->mWidth)));
    const int y0 = static_cast<int>(std::clamp(fy0, 0.0, static_cast<double>(from->mHeight)));
    const int cols = static_cast<int>(std::min(colsWanted, static_cast<double>(from->mWidth - x0)));
    const int rows = static_cast<int>(std::min(rowsWanted, static_cast<double>(from->mHeight - y0)));
    if (cols < 1 || rows < 1) return false;

    const PremultipliedPicture* picture = from->GetPremultipliedPicture();
    if (picture == nullptr) return false;
    const std::size_t gridWidth = static_cast<std::size_t>(dw) + 4;
    const std::size_t gridRows = static_cast<std::size_t>(dh) + 4;
    FilterScratch& scratch = Scratch();

    const bool shrinkX = dw <= f.mWidth;
    const bool shrinkY = dh <= f.mHeight;
    std::vector<Footprint>& across = scratch.across;
    std::vector<Footprint>& down = scratch.down;
    if (!shrinkX && !shrinkY) {
        EnlargeFootprints(across, dw, f.mX, f.mWidth, 0.0, from->mWidth - 1, 257);
        EnlargeFootprints(down, dh, f.mY, f.mHeight, std::trunc(f.mY), rows - 1, 256);
        // Mirrored, the leftmost destination column shows the last footprint.
        if (mirrored) std::reverse(across.begin(), across.end());
        stretch_filter::EnlargeJob job{};
        job.across = &across, job.down = &down, job.dw = dw, job.dh = dh;
        job.firstPixel = destination + static_cast<std::ptrdiff_t>(d.mY) * stride + d.mX;
        job.destWidth = stride;
        job.opaqueDestination = opaqueDestination;
        job.picture = picture;
        job.firstRow = y0;
        stretch_filter::DrawEnlarged(job);
        return true;
    }

    if (opaqueDestination) {
        for (int i = 0; i < dh; ++i) {
            std::uint32_t* row = destination + static_cast<std::ptrdiff_t>(d.mY + i) * stride + d.mX;
            for (int j = 0; j < dw; ++j) row[j] |= 0xFF000000u;
        }
    }
    // Only cells 1 .. dw of a grid row are ever composed; the others catch coverage that falls
    // past the edges. Enlarging writes each composed cell once, so its grid needs no clearing.
    const std::size_t gridCells = static_cast<std::size_t>(rows) * gridWidth;
    Cell* wide = shrinkX ? Grid<Cell, Pass::kAcross>(gridCells, true) : nullptr;
    Lanes* pairs = shrinkX ? nullptr : Grid<Lanes, Pass::kAcross>(gridCells, false);
    if (shrinkX)
        ShrinkFootprints(across, cols, x0, f.mX, f.mWidth, dw, kShrinkUnit, gridWidth - 1, false);
    else
        EnlargeFootprints(across, dw, f.mX, f.mWidth, 0.0, from->mWidth - 1, 257);
    for (int r = 0; r < rows; ++r) {
        const std::uint32_t* pixels = picture->Row(y0 + r);
        if (shrinkX) {
            Cell* out = wide + static_cast<std::size_t>(r) * gridWidth;
            for (int k = 0; k < cols; ++k) {
                const Footprint& fp = across[static_cast<std::size_t>(k)];
                const std::uint32_t pixel = pixels[x0 + k];
                AddWeighted(out[fp.first], pixel, fp.firstWeight);
                if (fp.secondWeight != 0) AddWeighted(out[fp.second], pixel, fp.secondWeight);
            }
        } else {
            // The two weights add up to 257, so no channel sum passes 16 bits: blue with red, and
            // green with alpha, share one product.
            Lanes* out = pairs + static_cast<std::size_t>(r) * gridWidth;
            for (int i = 0; i < dw; ++i) {
                const Footprint& fp = across[static_cast<std::size_t>(i)];
                const std::uint32_t p = pixels[fp.first], q = pixels[fp.second];
                const std::uint32_t rb = (p & 0xFF00FFu) * fp.firstWeight + (q & 0xFF00FFu) * fp.secondWeight;
                const std::uint32_t ag =
                    ((p >> 8) & 0xFF00FFu) * fp.firstWeight + ((q >> 8) & 0xFF00FFu) * fp.secondWeight;
                out[i + 1] = Lanes{(rb & 0xFFFFu) | std::uint64_t{ag & 0xFFFFu} << 32,
                                   (rb >> 16) | std::uint64_t{ag >> 16} << 32};
            }
        }
    }

    // Rows are counted within the window; when enlarging, the last one pairs with itself.
    if (shrinkY)
        ShrinkFootprints(down, rows, y0, f.mY, f.mHeight, dh, kShrinkUnit, gridRows - 1, true);
    else
        EnlargeFootprints(down, dh, f.mY, f.mHeight, std::trunc(f.mY), rows - 1, 256);
    FilterRows w{};
    w.down = down.data(), w.shrinkY = shrinkY;
    w.rows = rows, w.dw = dw, w.dh = dh;
    w.gridWidth = gridWidth, w.gridRows = gridRows;
    w.firstPixel = destination + static_cast<std::ptrdiff_t>(d.mY) * stride + (mirrored ? d.mX + dw - 1 : d.mX);
    w.destWidth = stride, w.direction = mirrored ? -1 : 1;
    w.scale = SumScale((shrinkX ? kShrinkUnit : 257.0) * (shrinkY ? kShrinkUnit : 256.0));
    if (shrinkX)
        ComposeRows(wide, w);
    else
        ComposeRows(pairs, w);
    return true;
}

}  // namespace Lyra
