// Rotated blits into a memory image: the destination box is walked row by row and mapped back into
// the source in 16.16 fixed point, each row cut first to the columns whose 2x2 footprint lies in
// the source rect, then sampled bilinearly with each texel weighted by its own alpha.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/graphics/memory_image.hpp"

namespace Lyra {

namespace {

constexpr std::int64_t kOne = 65536;
// Far beyond any picture: a mapped position this far out is skipped or cut to nothing, and the
// row arithmetic below stays well inside 64 bits.
constexpr double kFixedLimit = 1099511627776.0;  // 2^40

std::int64_t ToFixed(double value) {
    if (!(value > -kFixedLimit)) return static_cast<std::int64_t>(-kFixedLimit);
    if (value > kFixedLimit) return static_cast<std::int64_t>(kFixedLimit);
    return static_cast<std::int64_t>(value);
}

int Channel(int value) { return std::clamp(value, 0, 255); }

// Texel access for the two source kinds; base is the source rect's top-left texel.
struct WordTexels {
    const std::uint32_t* base;
    std::int64_t stride;
    std::uint32_t At(std::int64_t u, std::int64_t v) const { return base[v * stride + u]; }
};

struct PaletteTexels {
    const std::uint8_t* base;
    const std::uint32_t* palette;
    std::int64_t stride;
    std::uint32_t At(std::int64_t u, std::int64_t v) const { return palette[base[v * stride + u]]; }
};

struct Sample {
    std::uint32_t a, sr, sg, sb;
};

template <bool kScaleByAlpha, typename Texels>
Sample Bilinear(const Texels& texels, std::int64_t fixedU, std::int64_t fixedV, std::uint32_t colorAlpha) {
    const std::int64_t u = fixedU >> 16;
    const std::int64_t v = fixedV >> 16;
    const std::uint32_t t[4] = {texels.At(u, v), texels.At(u + 1, v), texels.At(u, v + 1), texels.At(u + 1, v + 1)};
    // Odd fractions keep every product below within 32 unsigned bits.
    const std::uint32_t fx = (static_cast<std::uint32_t>(fixedU) & 0xFFFE) + 1;
    const std::uint32_t fy = (static_cast<std::uint32_t>(fixedV) & 0xFFFE) + 1;
    const std::uint32_t f[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                                ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
    Sample s{0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        std::uint32_t w = ((t[k] >> 24) * f[k]) >> 16;
        if constexpr (kScaleByAlpha) w = (w * colorAlpha) >> 8;
        s.a += w;
        s.sr += ((t[k] >> 16) & 0xFF) * w;
        s.sg += ((t[k] >> 8) & 0xFF) * w;
        s.sb += (t[k] & 0xFF) * w;
    }
    return s;
}

// Colour terms computed once per call.
struct Tint {
    std::uint32_t red, green, blue, alpha;  // clamped channels
    std::uint32_t kr, kg, kb;               // additive factors: channel x alpha / 255
};

template <bool kTinted>
void BlendNormal(std::uint32_t& pixel, const Sample& s, const Tint& tint) {
    if (s.a == 0) return;
    std::uint32_t r, g, b;
    if constexpr (kTinted) {
        r = (s.sr * (tint.red + 1)) >> 16;
        g = ((s.sg >> 8) * (tint.green + 1)) >> 8;
        b = ((s.sb >> 8) * (tint.blue + 1)) >> 8;
    } else {
        r = s.sr >> 8, g = s.sg >> 8, b = s.sb >> 8;
    }
    if (s.a > 250) {
        pixel = 0xFF000000u | r << 16 | g << 8 | b;
        return;
    }
    const std::uint32_t da = pixel >> 24;
    const std::uint32_t keep = 256 - s.a;
    const std::uint32_t n = 256 - ((keep * (256 - da)) >> 8);
    auto mix = [&](std::uint32_t sample, int shift) {
        const std::uint32_t dc = (((pixel >> shift) & 0xFF) * da) >> 8;
        return std::min<std::uint32_t>((sample * 256 + keep * dc) / n, 255) << shift;
    };
    pixel = (n - 1) << 24 | mix(r, 16) | mix(g, 8) | mix(b, 0);
}

template <bool kTinted>
void BlendAdditive(std::uint32_t& pixel, const Sample& s, const Tint& tint) {
    if (s.a == 0) return;
    std::uint32_t r, g, b;
    if constexpr (kTinted) {
        r = ((s.sr >> 8) * tint.kr) >> 8;
        g = (s.sg * tint.kg) >> 16;
        b = (s.sb * tint.kb) >> 16;
    } else {
        r = s.sr >> 8, g = s.sg >> 8, b = s.sb >> 8;
    }
    auto add = [&](std::uint32_t amount, int shift) {
        return std::min<std::uint32_t>(((pixel >> shift) & 0xFF) + amount, 255) << shift;
    };
    pixel = (pixel & 0xFF000000u) | add(r, 16) | add(g, 8) | add(b, 0);
}

struct RowWalk {
    float x, y, centerX, centerY;
    double c, s;
    std::int64_t stepU, stepV;  // 16.16 per destination column
    int bx, by, lastColumn;
    double rows;
    std::int64_t sourceWidth, sourceHeight;
    std::uint32_t* dest;
    int destWidth;
};

// Cuts a row to the columns whose whole 2x2 footprint lies in the source rect along one axis;
// false when the row lies wholly outside.
bool CutAxis(std::int64_t pos, std::int64_t step, std::int64_t size, std::int64_t lowMargin, std::int64_t& start,
             std::int64_t& end) {
    if (step < 0) {
        if ((pos >> 16) < 0) return false;
        start = std::max(start, (size * kOne - 0x27FFF - pos) / step);
        end = std::min(end, (lowMargin - pos) / step);
    } else if (step == 0) {
        if (pos < 0 || pos >= (size - 1) * kOne) return false;
    } else {
        if ((pos >> 16) >= size - 1) return false;
        start = std::max(start, (0x10000 - pos) / step);
        end = std::min(end, (size * kOne - 0x17FFF - pos) / step);
    }
    return true;
}

template <bool kAdditive, bool kTinted, typename Texels>
void DrawRows(const RowWalk& w, const Texels& texels, const Tint& tint) {
    constexpr bool kScaleByAlpha = !kAdditive && kTinted;
    std::uint32_t* row = w.dest + static_cast<std::int64_t>(w.by) * w.destWidth + w.bx;
    for (int i = 0; w.rows > i; ++i, row += w.destWidth) {
        const float dx = static_cast<float>(w.bx) - w.centerX - w.x;
        const float dy = static_cast<float>(w.by + i) - w.centerY - w.y;
        std::int64_t u = ToFixed((dx * w.c - dy * w.s + w.centerX) * 65536.0);
        std::int64_t v = ToFixed((dy * w.c + dx * w.s + w.centerY) * 65536.0);
        std::int64_t start = 0;
        std::int64_t end = w.lastColumn;
        if (!CutAxis(u, w.stepU, w.sourceWidth, 0x7FFF, start, end)) continue;
        if (!CutAxis(v, w.stepV, w.sourceHeight, 0, start, end)) continue;
        u += start * w.stepU;
        v += start * w.stepV;
        for (std::int64_t k = start; k <= end; ++k, u += w.stepU, v += w.stepV) {
            const Sample s = Bilinear<kScaleByAlpha>(texels, u, v, tint.alpha);
            if constexpr (kAdditive) BlendAdditive<kTinted>(row[k], s, tint);
            else BlendNormal<kTinted>(row[k], s, tint);
        }
    }
}

template <typename Texels>
void DrawRowsFor(bool additive, bool tinted, const RowWalk& w, const Texels& texels, const Tint& tint) {
    if (additive) {
        if (tinted) DrawRows<true, true>(w, texels, tint);
        else DrawRows<true, false>(w, texels, tint);
    } else {
        if (tinted) DrawRows<false, true>(w, texels, tint);
        else DrawRows<false, false>(w, texels, tint);
    }
}

}  // namespace

bool MemoryImage::ClipRotatedBounds(float x, float y, const Rect& sourceRect, const Rect& clipRect, double angle,
                                    float centerX, float centerY, FRect& out) {
    const float a = static_cast<float>(angle);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float corners[4][2] = {{0.0f, 0.0f},
                                 {static_cast<float>(sourceRect.mWidth), 0.0f},
                                 {static_cast<float>(sourceRect.mWidth), static_cast<float>(sourceRect.mHeight)},
                                 {0.0f, static_cast<float>(sourceRect.mHeight)}};
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        const float dx = corner[0] - centerX;
        const float dy = corner[1] - centerY;
        const float px = dx * c + centerX + dy * s + x;
        const float py = dy * c + centerY - dx * s + y;
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
    const FRect box(minX, minY, maxX - minX, maxY - minY);
    const FRect clipped = box.Intersection(FRect(clipRect.mX, clipRect.mY, clipRect.mWidth, clipRect.mHeight));
    if (!(clipped.mWidth > 0.0 && clipped.mHeight > 0.0)) return false;
    out = clipped;
    return true;
}

void MemoryImage::BltRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                             const Color& color, int drawMode, double angle, float centerX, float centerY) {
    source->mUsedAsSource = true;
    // Only what exists is read: the source rect is cut to the source image, its origin moving
    // with x, y and the centre so that the picture stays where it was.
    Rect cut = sourceRect.Intersection(Rect(0, 0, source->mWidth, source->mHeight));
    if (cut.mWidth <= 0 || cut.mHeight <= 0) return;
    const float shiftX = static_cast<float>(cut.mX - sourceRect.mX);
    const float shiftY = static_cast<float>(cut.mY - sourceRect.mY);
    x += shiftX, centerX -= shiftX;
    y += shiftY, centerY -= shiftY;
    // Nothing is written outside the destination, whatever clip the caller passed.
    const Rect clip = clipRect.Intersection(Rect(0, 0, mWidth, mHeight));
    FRect box;
    if (!ClipRotatedBounds(x, y, cut, clip, angle, centerX, centerY, box)) return;
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr) return;

    const bool palettized = from->mBits == nullptr && from->mPalette != nullptr && from->mPaletteIndices != nullptr;
    const std::uint32_t* sourceWords = palettized ? nullptr : from->GetBits();
    RowWalk w{};
    w.x = x, w.y = y, w.centerX = centerX, w.centerY = centerY;
    w.c = std::cos(angle), w.s = std::sin(angle);
    w.stepU = static_cast<std::int64_t>(w.c * 65536.0);
    w.stepV = static_cast<std::int64_t>(w.s * 65536.0);
    w.bx = static_cast<int>(box.mX), w.by = static_cast<int>(box.mY);
    w.lastColumn = static_cast<int>(box.mWidth - 1.0);
    w.rows = box.mHeight;
    w.sourceWidth = cut.mWidth, w.sourceHeight = cut.mHeight;
    w.dest = GetBits();
    w.destWidth = mWidth;

    Tint tint{};
    tint.red = Channel(color.mRed), tint.green = Channel(color.mGreen), tint.blue = Channel(color.mBlue);
    tint.alpha = Channel(color.mAlpha);
    tint.kr = tint.red * tint.alpha / 255, tint.kg = tint.green * tint.alpha / 255;
    tint.kb = tint.blue * tint.alpha / 255;
    const bool tinted = color != Color(255, 255, 255, 255);
    const bool additive = drawMode != 0;
    const std::int64_t stride = from->mWidth;
    const std::int64_t origin = static_cast<std::int64_t>(cut.mY) * stride + cut.mX;
    if (palettized) {
        DrawRowsFor(additive, tinted, w, PaletteTexels{from->mPaletteIndices + origin, from->mPalette, stride}, tint);
    } else {
        DrawRowsFor(additive, tinted, w, WordTexels{sourceWords + origin, stride}, tint);
    }
    OnPixelsChanged();
}

}  // namespace Lyra
