// The plain blit of a source rect into a memory image: the normal blit with its ways (white
// over-blend, grey or coloured modulation, and onto an opaque picture the white blend in vectors, or
// for a picture of only opaque and clear words, as keyed pictures are, the move of its opaque spans)
// and the additive blit, each pixel loop chosen once per call. The placement is cut to both images.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/graphics/blit_placement.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/keyed_span_copy.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/graphics/memory_image_blit_wide.hpp"
#include "engine/graphics/memory_image_tint_wide.hpp"
#include "engine/graphics/over_blend.hpp"

namespace Lyra {

namespace {

// The engine's own two kinds of picture are told by their exact type, a comparison of two
// pointers; anything else takes the full cast. A line of text blits once per glyph.
MemoryImage* AsMemoryImage(Image* image) {
    const std::type_info& type = typeid(*image);
    if (type == typeid(DDImage)) return static_cast<DDImage*>(image);
    if (type == typeid(MemoryImage)) return static_cast<MemoryImage*>(image);
    return dynamic_cast<MemoryImage*>(image);
}

struct WordSource {
    const std::uint32_t* words;
    std::uint32_t At(std::size_t index) const { return words[index]; }
};

struct PaletteSource {
    const std::uint8_t* indices;
    const std::uint32_t* palette;
    std::uint32_t At(std::size_t index) const { return palette[indices[index]]; }
};

// Reads the columns sx .. sx + width - 1 of each row from right to left, for mirrored blits.
template <typename Inner>
struct MirroredSource {
    Inner inner;
    std::size_t stride;
    std::size_t sx;
    std::size_t width;
    std::uint32_t At(std::size_t index) const {
        const std::size_t row = index / stride;
        const std::size_t column = index % stride;
        return inner.At(row * stride + (2 * sx + width - 1 - column));
    }
};

// The area drawn: width x height pixels from source index (sx, sy) to destination (dx, dy).
struct Area {
    int sx, sy, dx, dy, width, height;
    int sourceStride, destStride;
};

// Walks the area and hands each destination word and source word to blend.
template <typename Source, typename Blend>
void Walk(std::uint32_t* dest, const Source& source, const Area& area, Blend blend) {
    for (int row = 0; row < area.height; ++row) {
        std::uint32_t* d = dest + static_cast<std::size_t>(area.dy + row) * area.destStride + area.dx;
        const std::size_t s = static_cast<std::size_t>(area.sy + row) * area.sourceStride + area.sx;
        for (int k = 0; k < area.width; ++k) blend(d[k], source.At(s + k));
    }
}

template <typename Source>
void NormalBlit(std::uint32_t* dest, const Source& source, const Area& area, const Color& color, bool destSeeThrough,
                const std::uint8_t* runs) {
    const bool white = color == Color(255, 255, 255, 255);
    const std::uint32_t R = color.mRed, G = color.mGreen, B = color.mBlue, A = color.mAlpha;
    if (white && !destSeeThrough) {
        for (int row = 0; row < area.height; ++row) {
            std::uint32_t* d = dest + static_cast<std::size_t>(area.dy + row) * area.destStride + area.dx;
            const std::size_t s = static_cast<std::size_t>(area.sy + row) * area.sourceStride + area.sx;
            for (int k = 0; k < area.width;) {
                // A run length of 0 would stall the walk; it counts as one pixel.
                // Without a runs table (mirrored blits) every pixel is a run of its own.
                const int n = runs != nullptr ? std::clamp<int>(runs[s + k], 1, area.width - k) : 1;
                const std::uint32_t first = source.At(s + k);
                if (first >> 24 == 255) {
                    for (int j = 0; j < n; ++j) d[k + j] = source.At(s + k + j);
                } else if (first >> 24 != 0) {
                    for (int j = 0; j < n; ++j) d[k + j] = memory_pixels::WhiteOverOpaque(d[k + j], source.At(s + k + j));
                }
                k += n;
            }
        }
    } else if (white) {
        Walk(dest, source, area, [](std::uint32_t& d, std::uint32_t s) {
            if (s >> 24 == 0) return;
            const OverBlend o = Over(d >> 24, s >> 24);
            d = o.newA << 24 | (((((d & 0xFF00FF) * o.iw) >> 8) + (((s & 0xFF00FF) * o.w) >> 8)) & 0xFF00FF) |
                (((((d & 0xFF00) * o.iw) >> 8) + (((s & 0xFF00) * o.w) >> 8)) & 0xFF00);
        });
    } else if (R == G && G == B) {
        Walk(dest, source, area, [k = R, A](std::uint32_t& d, std::uint32_t s) {
            const std::uint32_t l = (s >> 24) * A / 255;
            if (l == 0) return;
            const OverBlend o = Over(d >> 24, l);
            d = o.newA << 24 |
                (((((d & 0xFF00FF) * o.iw) >> 8) + (((((s & 0xFF00FF) * k) >> 8 & 0xFF00FF) * o.w) >> 8)) & 0xFF00FF) |
                (((((d & 0xFF00) * o.iw) >> 8) + (((s & 0xFF00) * k * o.w) >> 16)) & 0xFF00);
        });
    } else {
        const memory_pixels::Tint tint{R, G, B, A};
        Walk(dest, source, area, [&tint](std::uint32_t& d, std::uint32_t s) { d = memory_pixels::TintOver(d, s, tint); });
    }
}

template <typename AddOf>
void AddChannels(std::uint32_t& d, std::uint32_t s, AddOf add) {
    const std::uint32_t sa = s >> 24;
    auto sum = [&](int shift) {
        return std::min<std::uint32_t>(((d >> shift) & 0xFF) + add((s >> shift) & 0xFF, sa, shift), 255) << shift;
    };
    d = (d & 0xFF000000u) | sum(16) | sum(8) | sum(0);
}

template <typename Source>
void AdditiveBlit(std::uint32_t* dest, const Source& source, const Area& area, const Color& color,
                  bool sourceHasAlpha) {
    const bool white = color == Color(255, 255, 255, 255);
    const std::uint32_t A = color.mAlpha;
    const std::uint32_t kR = color.mRed * A / 255, kG = color.mGreen * A / 255, kB = color.mBlue * A / 255;
    auto factor = [=](int shift) { return shift == 16 ? kR : shift == 8 ? kG : kB; };
    if (white && sourceHasAlpha) {
        Walk(dest, source, area, [](std::uint32_t& d, std::uint32_t s) {
            AddChannels(d, s, [](std::uint32_t c, std::uint32_t sa, int) { return (c * sa) >> 8; });
        });
    } else if (white) {
        Walk(dest, source, area, [](std::uint32_t& d, std::uint32_t s) {
            AddChannels(d, s, [](std::uint32_t c, std::uint32_t, int) { return c; });
        });
    } else if (sourceHasAlpha) {
        Walk(dest, source, area, [factor](std::uint32_t& d, std::uint32_t s) {
            AddChannels(d, s, [factor](std::uint32_t c, std::uint32_t sa, int shift) {
                const std::uint32_t k = factor(shift);
                return shift == 0 ? (((c * k) >> 8) * sa) >> 8 : (c * k * sa) >> 16;
            });
        });
    } else {
        Walk(dest, source, area, [factor](std::uint32_t& d, std::uint32_t s) {
            AddChannels(d, s, [factor](std::uint32_t c, std::uint32_t, int shift) { return (c * factor(shift)) >> 8; });
        });
    }
}

// A colour that is neither white nor grey is blended whole rows at a time in vectors; a picture
// drawn onto itself keeps the blend's pixel by pixel order, so it is never drawn this way.
bool IsGrey(const Color& c) {
    return c.mRed == c.mGreen && c.mGreen == c.mBlue;
}

// Whether the placed rows may be read and written up to their width rounded up to a whole four
// inside both pictures' rows.
bool RoomForWholeFours(const Placement& p, int destWidth, int sourceWidth) {
    const int whole = (p.width + 3) & ~3;
    return p.dx + whole <= destWidth && p.sx + whole <= sourceWidth;
}

// The placed pixels of `from` (its words, or its palette when words is null) blended in the colour,
// whose channels are 0..255; from the words' weighed form where that pays, over a destination whose
// flags call it opaque (over another the blend takes each pixel's own weights, which the form does
// not hold), unless the picture is too volatile to keep a form.
void TintPlaced(std::uint32_t* dest, int destWidth, bool destOpaque, MemoryImage& from,
                const std::uint32_t* words, const Placement& p, const Color& c) {
    const memory_pixels::Tint tint{static_cast<std::uint32_t>(c.mRed), static_cast<std::uint32_t>(c.mGreen),
                                   static_cast<std::uint32_t>(c.mBlue), static_cast<std::uint32_t>(c.mAlpha)};
    std::uint32_t* const to = dest + static_cast<std::size_t>(p.dy) * destWidth + p.dx;
    const std::size_t start = static_cast<std::size_t>(p.sy) * from.mWidth + p.sx;
    const bool room = RoomForWholeFours(p, destWidth, from.mWidth);
#if ZARVOK_BLIT_AVX2
    if (words != nullptr && room && destOpaque && !from.mVolatile &&
        memory_pixels::TintWeighedRowsPay(p.width, tint)) {
        if (const TintWeighedPicture* weighed = from.GetTintWeighedPicture()) {
            memory_pixels::TintWeighedRows(
                to, destWidth,
                {words + start, weighed->blueReds.data() + start, weighed->greenKeeps.data() + start},
                from.mWidth, p.width, p.height, tint);
            return;
        }
    }
#endif
    if (words == nullptr)
        memory_pixels::TintPaletteRows(to, destWidth, from.mPaletteIndices + start, from.mPalette, from.mWidth, p.width,
                                       p.height, tint, room);
    else
        memory_pixels::TintRows(to, destWidth, words + start, from.mWidth, p.width, p.height, tint, room);
}

// The placed words of `from` drawn white over an opaque picture. A picture of only opaque and clear
// words, as a keyed one is, moves its opaque spans whole: over an opaque picture that is what the
// blend gives, without a test per pixel. Other words are blended whole rows at a time in vectors,
// which needs no run table, from their weighed form where that pays and `weigh` allows it (not for
// a picture drawn onto itself, which reads what it has drawn, nor one too volatile to keep a form).
void WhitePlaced(std::uint32_t* dest, int destWidth, MemoryImage& from, const std::uint32_t* words,
                 const KeyedSpans* spans, bool weigh, const Placement& p) {
    if (spans != nullptr) {
        constexpr int kWordBytes = 4;
        CopyKeyedSpans(reinterpret_cast<std::uint8_t*>(dest), std::ptrdiff_t{destWidth} * kWordBytes, kWordBytes, p,
                       *spans, reinterpret_cast<const std::uint8_t*>(words), std::ptrdiff_t{from.mWidth} * kWordBytes);
        return;
    }
    const bool room = RoomForWholeFours(p, destWidth, from.mWidth);
    std::uint32_t* const to = dest + static_cast<std::size_t>(p.dy) * destWidth + p.dx;
    const std::size_t start = static_cast<std::size_t>(p.sy) * from.mWidth + p.sx;
#if ZARVOK_BLIT_AVX2
    if (weigh && !from.mVolatile && memory_pixels::WeighedRowsPay(p.width)) {
        if (const WhiteWeighedPicture* weighed = from.GetWhiteWeighedPicture()) {
            memory_pixels::WhiteOverOpaqueWeighedRows(to, destWidth, weighed->weighted.data() + start,
                                                      weighed->rests.data() + start, from.mWidth, p.width, p.height,
                                                      room);
            return;
        }
    }
#else
    (void)weigh;
#endif
    memory_pixels::WhiteOverOpaqueRows(to, destWidth, words + start, from.mWidth, p.width, p.height, room);
}

Color Clamped(const Color& color) {
    // Channels outside 0..255 would spill into their neighbours.
    const auto inRange = [](int channel) { return static_cast<unsigned>(channel) <= 255u; };
    if (inRange(color.mRed) && inRange(color.mGreen) && inRange(color.mBlue) && inRange(color.mAlpha)) return color;
    return Color(std::clamp(color.mRed, 0, 255), std::clamp(color.mGreen, 0, 255), std::clamp(color.mBlue, 0, 255),
                 std::clamp(color.mAlpha, 0, 255));
}

bool Palettized(const MemoryImage& image) {
    return image.mBits == nullptr && image.mPalette != nullptr && image.mPaletteIndices != nullptr;
}

}  // namespace

void MemoryImage::BltPlaces(Image* source, const ImagePlace* places, int count, const Color& color, int drawMode) {
    if (count <= 0) return;
    MemoryImage* from = source != nullptr ? AsMemoryImage(source) : nullptr;
    const Color c = Clamped(color);
    const auto each = [&] {
        for (int i = 0; i < count; ++i) Blt(source, places[i].mX, places[i].mY, places[i].mSourceRect, color, drawMode);
    };
    // Another kind of image keeps its own Blt, and the other ways draw one place at a time: white
    // onto a see-through picture or from a palette, grey, and additive.
    if (typeid(*this) != typeid(MemoryImage) || from == nullptr || from == this || drawMode != 0) return each();
    const bool white = c == Color(255, 255, 255, 255);
    if (white ? mHasAlpha || mHasTrans : IsGrey(c)) return each();
    const bool palettized = Palettized(*from);
    const std::uint32_t* words = palettized ? nullptr : from->GetBits();
    if (words == nullptr && (white || !palettized)) return each();
    source->mUsedAsSource = true;
    std::uint32_t* dest = GetBits();
    const KeyedSpans* spans = white ? from->GetOpaqueWordSpans() : nullptr;
    for (int i = 0; i < count; ++i) {
        // Written whole by Place when it places (see DDImage::BltPlaces).
        Placement p;
        if (!Place(places[i].mSourceRect, places[i].mX, places[i].mY, from->mWidth, from->mHeight, mWidth, mHeight,
                   false, p) ||
            p.width <= 0 || p.height <= 0)
            continue;
        if (white)
            WhitePlaced(dest, mWidth, *from, words, spans, true, p);
        else
            TintPlaced(dest, mWidth, !mHasAlpha && !mHasTrans, *from, words, p, c);
    }
    OnPixelsChanged();
}

void MemoryImage::Blt(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) {
    source->mUsedAsSource = true;
    if (drawMode != 0 && drawMode != 1) return;
    MemoryImage* from = AsMemoryImage(source);
    if (from == nullptr) return;
    // Cut the source rect to the source, then its placement to this image, moving both corners; an
    // empty placement still counts as a change.
    Placement p{};
    if (!Place(sourceRect, x, y, from->mWidth, from->mHeight, mWidth, mHeight, false, p))
        p.width = p.height = 0;
    const Area area{p.sx, p.sy, p.dx, p.dy, p.width, p.height, from->mWidth, mWidth};
    const Color c = Clamped(color);
    const bool palettized = Palettized(*from);
    const bool runsWay = drawMode == 0 && c == Color(255, 255, 255, 255) && !mHasAlpha && !mHasTrans;
    const std::uint32_t* words = palettized ? nullptr : from->GetBits();
    std::uint32_t* dest = GetBits();
    if (runsWay && !palettized) {
        if (area.width <= 0 || area.height <= 0) {
            OnPixelsChanged();
            return;
        }
        // A picture drawn onto itself keeps the blend's row by row order, reading what it has drawn.
        const bool apart = words != nullptr && from != this;
        WhitePlaced(dest, mWidth, *from, words, apart ? from->GetOpaqueWordSpans() : nullptr, apart, p);
        OnPixelsChanged();
        return;
    }
    if (drawMode == 0 && from != this && !IsGrey(c) && (palettized || words != nullptr)) {
        if (p.width > 0 && p.height > 0)
            TintPlaced(dest, mWidth, !mHasAlpha && !mHasTrans, *from, words, p, c);
        OnPixelsChanged();
        return;
    }
    // The runs table also refreshes the source's flags, so it is fetched only for the runs way.
    const std::uint8_t* runs = runsWay ? from->GetRLAlphaData() : nullptr;
    auto draw = [&](const auto& texels) {
        if (drawMode == 0) NormalBlit(dest, texels, area, c, mHasAlpha || mHasTrans, runs);
        else AdditiveBlit(dest, texels, area, c, from->mHasAlpha);
    };
    if (palettized) draw(PaletteSource{from->mPaletteIndices, from->mPalette});
    else draw(WordSource{words});
    OnPixelsChanged();
}

void MemoryImage::BltMirror(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) {
    source->mUsedAsSource = true;
    if (drawMode != 0 && drawMode != 1) return;
    MemoryImage* from = AsMemoryImage(source);
    if (from == nullptr) return;
    // Source column c lands on x + (right - c), right being the source rect's last column, so
    // what is cut off the source's left moves the placement's right edge, not its left.
    Placement p{};
    if (!Place(sourceRect, x, y, from->mWidth, from->mHeight, mWidth, mHeight, true, p)) return;
    const int leftColumn = p.sx;
    const Area area{p.sx, p.sy, p.dx, p.dy, p.width, p.height, from->mWidth, mWidth};
    const Color c = Clamped(color);
    const bool palettized = Palettized(*from);
    const std::uint32_t* words = palettized ? nullptr : from->GetBits();
    if (!palettized && words == nullptr) return;
    std::uint32_t* dest = GetBits();
    if (dest == nullptr) return;
    auto draw = [&](const auto& texels) {
        using Texels = std::decay_t<decltype(texels)>;
        const MirroredSource<Texels> mirrored{texels, static_cast<std::size_t>(from->mWidth),
                                              static_cast<std::size_t>(leftColumn),
                                              static_cast<std::size_t>(p.width)};
        if (drawMode == 0) NormalBlit(dest, mirrored, area, c, mHasAlpha || mHasTrans, nullptr);
        else AdditiveBlit(dest, mirrored, area, c, from->mHasAlpha);
    };
    if (palettized) draw(PaletteSource{from->mPaletteIndices, from->mPalette});
    else draw(WordSource{words});
    OnPixelsChanged();
}

}  // namespace Lyra
