// The surface blitters: a memory image's rect drawn straight into the surface image's locked
// surface from the source's NativeAlpha words (premultiplied, already in the screen's layout) and
// its run tables, so transparent runs are skipped, opaque runs copied and only partial pixels
// blended. Normal (surface copy, native copy, keyed span copy, white or colorizing run blend,
// volatile blend),
// additive, multiply, and the mirrored normal and additive twins; every body is instantiated per
// layout, source kind and direction and chosen once per call. Leans on dd_image_formats.hpp.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "engine/display/dd_interface.hpp"
#include "engine/graphics/blit_placement.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/dd_image_blit_kernels.hpp"
#include "engine/graphics/dd_image_blit_wide.hpp"
#include "engine/graphics/dd_image_formats.hpp"
#include "engine/graphics/glyph_cells.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/keyed_span_copy.hpp"

namespace Lyra {

namespace {

using namespace surface_pixels;

// ---- source access ----

struct DirectNative {
    const std::uint32_t* words;
    std::size_t count;  // the picture's words, which a vector reaching past a rect must stay inside
    std::uint32_t At(std::size_t i) const { return words[i]; }
};

struct DirectArgb {
    const std::uint32_t* words;
    std::uint32_t At(std::size_t i) const { return words[i]; }
};

// Locks, checks the layout against the driver's, places the rect and runs body(F{}, target,
// placement); false when nothing ran.
template <typename Body>
bool BlitLocked(DDImage& dest, const NativeSource& source, const Rect& sourceRect, int x, int y,
                bool mirrored, Body&& body) {
    return DrawLockedNative(dest, [&](auto traits, const auto& target) {
        // Filled by Place whenever it is read; zeroing it would cost a small blit a string store.
        Placement p;
        if (Place(sourceRect, x, y, source.image->mWidth, source.image->mHeight, target.width, target.height,
                  mirrored, p)) {
            body(traits, target, p);
        }
    });
}

// Walks the placement row by row and run by run; run(destination of the run's first pixel,
// source index of it, length) handles each run. kStep is +1, or -1 for the mirrored blits.
template <int kStep, typename F, typename Run>
void WalkRuns(const Target<F>& t, const Placement& p, const std::uint8_t* runs, int stride, Run run) {
    for (int row = 0; row < p.height; ++row) {
        typename F::Pixel* d = t.rows.Row(p.dy + row) + (kStep > 0 ? p.dx : p.dx + p.width - 1);
        const std::size_t s = static_cast<std::size_t>(p.sy + row) * static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(p.sx);
        for (int k = 0; k < p.width;) {
            // A run length of 0 would stall the walk; it counts as one pixel.
            const int n = std::clamp<int>(runs[s + k], 1, p.width - k);
            run(d + kStep * k, s + k, n);
            k += n;
        }
    }
}

// Moves the spans of a keyed picture that lie in the placement from its pixels (of the target's
// size, rows `pitch` bytes apart) into the target.
template <typename F>
void CopySpans(const Target<F>& target, const Placement& p, const KeyedSpans& spans, const std::uint8_t* bits,
               std::ptrdiff_t pitch) {
    CopyKeyedSpans(target.rows.bits, target.rows.pitchBytes, static_cast<int>(sizeof(typename F::Pixel)), p, spans,
                   bits, pitch);
}

// A keyed surface picture copied surface to surface by the spans where it shows (see
// CreateSurfaceForImage). False when it did not run (no spans, unlike layouts, a locked source:
// the surfaces' own keyed copy then draws).
bool KeyedSpanCopy(DDImage& dest, DDImage& source, const Placement& p) {
    platform::Surface* from = source.mSurface;
    const KeyedSpans& spans = source.mKeyedSpans;
    if (from == nullptr || spans.Empty() || spans.width != source.mWidth || source.mLockCount > 0 ||
        dest.mSurface == nullptr || from->format().layout != dest.mSurface->format().layout)
        return false;
    if (!source.LockSurface()) return false;
    const std::uint8_t* bits = source.mLockedBits.bits;
    const std::ptrdiff_t pitch = source.mLockedBits.pitch_bytes;
    const bool drawn =
        DrawLocked(dest, [&](auto, const auto& target) { CopySpans(target, p, spans, bits, pitch); });
    source.UnlockSurface();
    return drawn;
}

// FetchNativeSource for a source known to be a memory image, its flags current; surfaceSource is
// the same image when it is a surface image, else null. The blits that have looked at their source
// already call this, sparing a small blit the type checks again.
bool FetchMemorySource(MemoryImage& from, DDImage* surfaceSource, NativeDisplay* display, NativeSource& out) {
    if (display == nullptr) return false;
    // A surface image whose picture lives only in its surface is read back first; when that fails
    // (a lost or locked surface) nothing is drawn, since the table would be built from no pixels.
    if (surfaceSource != nullptr && surfaceSource->mNativeAlpha == nullptr &&
        surfaceSource->mBits == nullptr && surfaceSource->mPalette == nullptr &&
        surfaceSource->GetBits() == nullptr) {
        return false;
    }
    const bool palettised = from.mPalette != nullptr;
    // A colour table without its indices gives no pixel to look up.
    if (palettised && from.mPaletteIndices == nullptr) return false;
    out.image = &from;
    const std::uint32_t* native = from.GetNativeAlphaData(display);
    if (native == nullptr) return false;
    // A palettised picture's words follow its colours' (see BuildNativeAlpha).
    out.native = palettised ? native + MemoryImage::kPaletteColours : native;
    out.stride = from.mWidth;
    return true;
}

// Calls body with the accessor of the source's words, one per pixel whatever form it is held in.
template <typename Body>
void WithNative(const NativeSource& source, Body&& body) {
    body(DirectNative{source.native, static_cast<std::size_t>(source.stride) * source.image->mHeight});
}

// ---- normal: white ----

template <int kStep, typename F, typename Src>
void RunBlendWhite(const Target<F>& t, const Placement& p, const Src& src, const std::uint8_t* runs,
                   int stride) {
    using Pixel = typename F::Pixel;
    WalkRuns<kStep>(t, p, runs, stride, [&](Pixel* d, std::size_t s, int n) {
        const std::uint32_t a = src.At(s) >> 24;
        if (a == 0) return;
        if (a == 255) {
            if constexpr (kStep > 0 && std::is_same_v<Src, DirectNative>) {
                kernels::CopyNative(d, src.words + s, n);
            } else {
                for (int j = 0; j < n; ++j) d[kStep * j] = static_cast<Pixel>(src.At(s + j));
            }
            return;
        }
        if constexpr (kStep > 0 && std::is_same_v<Src, DirectNative>) {
            kernels::BlendPartial<F>(d, src.words + s, n);
        } else {
            for (int j = 0; j < n; ++j) {
                Pixel& out = d[kStep * j];
                out = kernels::BlendPixel<F>(out, src.At(s + j));
            }
        }
    });
}

// ---- normal: colorizing ----

using kernels::TintWeights;

TintWeights MakeTint(const Color& color) {
    return kernels::MakeTintWeights(color.mRed, color.mGreen, color.mBlue, color.mAlpha);
}

template <int kStep, bool kGrey, typename F, typename Src>
void RunBlendTinted(const Target<F>& t, const Placement& p, const Src& src, const std::uint8_t* runs,
                    int stride, const TintWeights& tint) {
    using Pixel = typename F::Pixel;
    const bool opaqueTint = tint.alpha == 255;
    WalkRuns<kStep>(t, p, runs, stride, [&](Pixel* d, std::size_t s, int n) {
        const std::uint32_t a = src.At(s) >> 24;
        if (a == 0) return;
        if (a == 255 && opaqueTint) {
            for (int j = 0; j < n; ++j)
                d[kStep * j] = static_cast<Pixel>(kernels::TintOpaque<F, kGrey>(src.At(s + j), tint));
            return;
        }
        for (int j = 0; j < n; ++j) {
            const std::uint32_t w = src.At(s + j);
            Pixel& out = d[kStep * j];
            out = static_cast<Pixel>(kernels::TintBlend<F, kGrey>(out, w, (w >> 24) * tint.alpha / 255, tint));
        }
    });
}

// ---- normal: copies of sources without partial alpha ----

template <typename F, typename Src>
void NativeCopy(const Target<F>& t, const Placement& p, const Src& src, int stride) {
    using Pixel = typename F::Pixel;
    for (int row = 0; row < p.height; ++row) {
        Pixel* d = t.rows.Row(p.dy + row) + p.dx;
        const std::size_t s = static_cast<std::size_t>(p.sy + row) * static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(p.sx);
        if constexpr (std::is_same_v<Src, DirectNative>) {
            kernels::CopyNative(d, src.words + s, p.width);
        } else {
            for (int j = 0; j < p.width; ++j) d[j] = static_cast<Pixel>(src.At(s + j));
        }
    }
}

// ---- normal: volatile sources, straight from their ARGB words ----

template <typename F>
std::uint32_t VolatilePixel(std::uint32_t d, std::uint32_t s) {
    if constexpr (F::kSixteen) {
        const std::uint32_t a5 = s >> 27;
        std::uint32_t from;
        if constexpr (std::is_same_v<F, Rgb565>) {
            from = ((s & 0xFC00u) << 11) + ((s >> 8) & 0xF800u) + ((s >> 3) & 0x1Fu);
        } else {
            from = ((s & 0xF800u) << 10) + ((s >> 9) & 0x7C00u) + ((s >> 3) & 0x1Fu);
        }
        const std::uint32_t to = Spread<F>(d);
        return Fold<F>((to + (((from - to) * a5) >> 5)) & F::kSpread);
    } else {
        const std::uint32_t a = s >> 24;
        const std::uint32_t rb = d & 0xFF00FFu, g = d & 0xFF00u;
        return ((rb + ((((s & 0xFF00FFu) - rb) * a) >> 8)) & 0xFF00FFu) |
               ((g + ((((s & 0xFF00u) - g) * a) >> 8)) & 0xFF00u);
    }
}

template <typename F, typename Src>
void VolatileBlend(const Target<F>& t, const Placement& p, const Src& src, int stride) {
    using Pixel = typename F::Pixel;
    for (int row = 0; row < p.height; ++row) {
        Pixel* d = t.rows.Row(p.dy + row) + p.dx;
        const std::size_t s = static_cast<std::size_t>(p.sy + row) * static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(p.sx);
        for (int j = 0; j < p.width; ++j) d[j] = static_cast<Pixel>(VolatilePixel<F>(d[j], src.At(s + j)));
    }
}

struct PaletteArgb {
    const std::uint8_t* indices;
    const std::uint32_t* palette;
    std::uint32_t At(std::size_t i) const { return palette[indices[i]]; }
};

// ---- additive and multiply ----

template <int kStep, bool kTinted, typename F, typename Src>
void RunAdd(const Target<F>& t, const Placement& p, const Src& src, const std::uint8_t* runs, int stride,
            const TintWeights& tint) {
    using Pixel = typename F::Pixel;
    WalkRuns<kStep>(t, p, runs, stride, [&](Pixel* d, std::size_t s, int n) {
        // A run whose colour is black adds nothing.
        if ((src.At(s) & 0x00FFFFFFu) == 0) return;
        if constexpr (kStep > 0 && !kTinted && std::is_same_v<Src, DirectNative>) {
            kernels::AddSaturated<F>(d, src.words + s, n);
        } else {
            for (int j = 0; j < n; ++j) {
                Pixel& out = d[kStep * j];
                const std::uint32_t dv = out, nv = src.At(s + j);
                std::uint32_t result = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const std::uint32_t field = (dv & F::kMask[ch]) >> F::kShift[ch];
                    const std::uint32_t add = (nv & F::kMask[ch]) >> F::kShift[ch];
                    const std::uint32_t sum = kTinted ? tint.k[ch] * add / 256 + field : field + add;
                    result |= std::min(sum, FieldMax<F>(ch)) << F::kShift[ch];
                }
                out = static_cast<Pixel>(result);
            }
        }
    });
}

#if defined(__SSE2__)
// The forward 32-bit white additive blit from direct NativeAlpha words: black runs skipped by the
// table, the stretches between them added in whole vectors, the last one to three pixels in a
// vector that may reach into the next run (drawn exactly, see AddAnyVectors), the walk going on
// from wherever it stopped, since the run table gives the length left from any pixel. Big pictures outgrow the caches, and each
// row's first run length would then be a wait on memory: it is asked for a row ahead.
void RunAddWide(const Target<Xrgb8888>& t, const Placement& p, const DirectNative& src,
                const std::uint8_t* runs, int stride) {
    for (int row = 0; row < p.height; ++row) {
        std::uint32_t* d = t.rows.Row(p.dy + row) + p.dx;
        const std::size_t s = static_cast<std::size_t>(p.sy + row) * static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(p.sx);
        const std::uint32_t* n = src.words + s;
        const std::uint8_t* r = runs + s;
        if (row + 1 < p.height) {
            for (int k = 0; k < p.width; k += 64)
                _mm_prefetch(reinterpret_cast<const char*>(r + stride + k), _MM_HINT_T0);
        }
        for (int k = 0; k < p.width;) {
            const int left = p.width - k;
            const int length = std::clamp<int>(r[k], 1, left);
            if ((n[k] & 0x00FFFFFFu) == 0) {
                k += length;
                continue;
            }
            // A run's length is held in a byte, so a stretch that is nowhere black may come as
            // several runs back to back: it is added in one go.
            int stretch = length;
            while (k + stretch < p.width && (n[k + stretch] & 0x00FFFFFFu) != 0)
                stretch += std::clamp<int>(r[k + stretch], 1, p.width - k - stretch);
            const int whole = stretch & ~3;
            kernels::AddColourVectors(d + k, n + k, whole);
            k += whole;
            if (whole == stretch) continue;
            if (p.width - k >= 4) {
                k += kernels::AddAnyVectors(d + k, n + k, 4);
            } else {
                kernels::AddSaturated<Xrgb8888>(d + k, n + k, stretch - whole);
                k += stretch - whole;
            }
        }
    }
}

// The white additive blend's forward 32-bit form from direct words, in the widest vectors the
// processor has.
void AddWhiteWide(const Target<Xrgb8888>& t, const Placement& p, const DirectNative& src, const std::uint8_t* runs,
                  int stride) {
#if ZARVOK_BLIT_AVX2
    if (BlendVectorWidth() == VectorWidth::k512) {
        const std::size_t s = static_cast<std::size_t>(p.sy) * static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(p.sx);
        AddRowsAvx512(t.rows.Row(p.dy) + p.dx, t.rows.pitchBytes, src.words + s, runs + s, stride, p.width, p.height);
        return;
    }
#endif
    RunAddWide(t, p, src, runs, stride);
}
#endif

template <typename F, typename Src>
void RunMultiply(const Target<F>& t, const Placement& p, const Src& src, const std::uint8_t* runs,
                 int stride) {
    using Pixel = typename F::Pixel;
    WalkRuns<1>(t, p, runs, stride, [&](Pixel* d, std::size_t s, int n) {
        if ((src.At(s) & 0x00FFFFFFu) == 0) return;
        for (int j = 0; j < n; ++j) {
            const std::uint32_t dv = d[j], nv = src.At(s + j);
            std::uint32_t result = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const std::uint32_t a = (dv & F::kMask[ch]) >> F::kShift[ch];
                const std::uint32_t b = (nv & F::kMask[ch]) >> F::kShift[ch];
                result |= ((a * b) >> F::kBits[ch]) << F::kShift[ch];
            }
            d[j] = static_cast<Pixel>(result);
        }
    });
}

bool IsWhite(const Color& color) {
    return color == Color(255, 255, 255, 255);
}

#if defined(__SSE2__)
// The forward white blit onto 16 bits from direct NativeAlpha words (text and sprites on a 5-6-5
// or 5-5-5 screen): the short partial runs of soft edges and antialiased glyphs are blended eight
// pixels at a time, whatever runs follow them (drawn exactly, see BlendAnyVectors16), and the walk
// goes on from wherever they stopped, since the run table gives the length left from any pixel.
template <typename F>
void RunBlendWhiteWide16(const Target<F>& t, const Placement& p, const DirectNative& src, const std::uint8_t* runs,
                         int stride) {
    for (int row = 0; row < p.height; ++row) {
        std::uint16_t* d = t.rows.Row(p.dy + row) + p.dx;
        const std::size_t s = static_cast<std::size_t>(p.sy + row) * static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(p.sx);
        const std::uint32_t* n = src.words + s;
        const std::uint8_t* r = runs + s;
        for (int k = 0; k < p.width;) {
            const int left = p.width - k;
            const int length = std::clamp<int>(r[k], 1, left);
            const std::uint32_t a = n[k] >> 24;
            if (a == 0) {
                k += length;
            } else if (a == 255) {
                kernels::CopyNative(d + k, n + k, length);
                k += length;
            } else if (left >= 8) {
                k += kernels::BlendAnyVectors16<F>(d + k, n + k, length >= 16 ? length & ~7 : 8);
            } else {
                kernels::BlendPartial<F>(d + k, n + k, length);
                k += length;
            }
        }
    }
}
#endif

#if defined(__SSE2__)
// Whether each row of a narrow placement may be read `lanes` words and written `lanes` pixels from
// its start (see BlendNarrowRowsAvx2 and BlendNarrowRows128).
bool RoomFor(int lanes, const Target<Xrgb8888>& t, const Placement& p, const DirectNative& src, int stride) {
    const std::size_t lastRead = static_cast<std::size_t>(p.sy + p.height - 1) * static_cast<std::size_t>(stride) +
                                 static_cast<std::size_t>(p.sx) + static_cast<std::size_t>(lanes);
    return p.dx + lanes <= t.width && lastRead <= src.count;
}

// Where a forward 32-bit placement's rows start: in the destination, and in the source's words and
// run lengths.
struct PlacedRows {
    std::uint32_t* dest;
    const std::uint32_t* words;
    const std::uint8_t* runs;
};

PlacedRows RowsOf(const Target<Xrgb8888>& t, const Placement& p, const DirectNative& src, const std::uint8_t* runs,
                  int stride) {
    const std::size_t s = static_cast<std::size_t>(p.sy) * static_cast<std::size_t>(stride) +
                          static_cast<std::size_t>(p.sx);
    return {t.rows.Row(p.dy) + p.dx, src.words + s, runs + s};
}
#endif

// The white blend's commonest form, the forward one into 32 bits from direct words, in the widest
// vectors the processor has.
void BlendWhiteWide(const Target<Xrgb8888>& t, const Placement& p, const DirectNative& src,
                    const std::uint8_t* runs, int stride) {
#if ZARVOK_BLIT_AVX2
    if (BlendVectorWidth() >= VectorWidth::k256) {
        const PlacedRows r = RowsOf(t, p, src, runs, stride);
        if (p.width <= kNarrowWidth)
            BlendNarrowRowsAvx2(r.dest, t.rows.pitchBytes, r.words, stride, p.width, p.height,
                                RoomFor(8, t, p, src, stride));
        else
            BlendWhiteRowsAvx2(r.dest, t.rows.pitchBytes, r.words, r.runs, stride, p.width, p.height);
        return;
    }
#endif
#if defined(__SSE2__)
    const PlacedRows r = RowsOf(t, p, src, runs, stride);
    if (p.width <= kNarrowWidth128)
        BlendNarrowRows128(r.dest, t.rows.pitchBytes, r.words, stride, p.width, p.height, RoomFor(4, t, p, src, stride));
    else
        BlendWhiteRows128(r.dest, t.rows.pitchBytes, r.words, r.runs, stride, p.width, p.height);
#else
    RunBlendWhite<1>(t, p, src, runs, stride);
#endif
}

// The white blend of one placement, forward, in the widest form the layout and the source allow.
template <typename F, typename Src>
void BlendWhitePlaced(const Target<F>& target, const Placement& p, const Src& src, const std::uint8_t* runs,
                      int stride) {
    if constexpr (std::is_same_v<F, Xrgb8888> && std::is_same_v<Src, DirectNative>) {
        BlendWhiteWide(target, p, src, runs, stride);
#if defined(__SSE2__)
    } else if constexpr (F::kSixteen && std::is_same_v<Src, DirectNative>) {
        RunBlendWhiteWide16(target, p, src, runs, stride);
#endif
    } else {
        RunBlendWhite<1>(target, p, src, runs, stride);
    }
}

// A glyph drawn from its cell, white (no tint) or in a colour, each row in whole vectors (of four
// 32-bit pixels in 128 bits, of eight otherwise): the pixels past the glyph's row that they reach are the cell's see-through padding and stay as
// they are. False (the caller draws from the strip) when the place is cut on the right, where the
// cell holds glyph pixels that must not be drawn, when the vectors would reach past the row's
// `width` pixels, or where there are no vectors.
template <typename F>
bool DrawCell(const Target<F>& t, const Placement& p, const GlyphCell& cell, int width, VectorWidth vectors,
              const TintWeights* tint) {
#if defined(__SSE2__)
    const int cx = p.sx - cell.mRect.mX, cy = p.sy - cell.mRect.mY;
    // 32-bit pixels in 128-bit vectors go four at a time; every other form eight.
    const int lanes = std::is_same_v<F, Xrgb8888> && vectors == VectorWidth::k128 ? 4 : 8;
    const int span = (p.width + lanes - 1) & ~(lanes - 1);
    if (cx < 0 || cy < 0 || cx + p.width != cell.mRect.mWidth || cy + p.height > cell.mRect.mHeight ||
        p.dx + span > width)
        return false;
    const std::uint32_t* n = cell.mWords.data() + static_cast<std::size_t>(cy) * cell.mPitch + cx;
    const auto to = [&](int row) { return t.rows.Row(p.dy + row) + p.dx; };
    const auto from = [&](int row) { return n + static_cast<std::size_t>(row) * cell.mPitch; };
    if constexpr (std::is_same_v<F, Xrgb8888>) {
#if ZARVOK_BLIT_AVX2
        if (vectors >= VectorWidth::k256) {
            if (tint != nullptr)
                TintCellRowsAvx2(to(0), t.rows.pitchBytes, n, cell.mPitch, span, p.height, *tint);
            else
                BlendCellRowsAvx2(to(0), t.rows.pitchBytes, n, cell.mPitch, span, p.height);
            return true;
        }
#endif
        if (tint != nullptr)
            TintCellRows128(to(0), t.rows.pitchBytes, n, cell.mPitch, span, p.height, *tint);
        else
            BlendCellRows128(to(0), t.rows.pitchBytes, n, cell.mPitch, span, p.height);
        return true;
    } else if constexpr (F::kSixteen) {
        if (tint == nullptr) {
            for (int row = 0; row < p.height; ++row) kernels::BlendAnyVectors16<F>(to(row), from(row), span);
            return true;
        }
        const kernels::TintVectors v = kernels::MakeTintVectors<F>(*tint);
        for (int row = 0; row < p.height; ++row) {
            if (tint->grey)
                kernels::TintAnyVectors16<F, true>(to(row), from(row), span, v);
            else
                kernels::TintAnyVectors16<F, false>(to(row), from(row), span, v);
        }
        return true;
    } else {
        return false;
    }
#else
    (void)t, (void)p, (void)cell, (void)width, (void)vectors, (void)tint;
    return false;
#endif
}

// ---- normal: colorizing, forward, in vectors ----

#if defined(__SSE2__)
// The forward colorizing blend onto 16 bits from direct NativeAlpha words, walked as
// RunBlendWhiteWide16 walks: see-through runs are skipped by the table and everything else is
// drawn in whole vectors of any alpha, which may reach into the runs that follow; a row's last
// pixels, fewer than a vector, by the row's last vector (see TintRowEnd), or by the one-pixel rule
// in a row narrower than that.
template <bool kGrey, typename F>
void RunTintWide(const Target<F>& t, const Placement& p, const DirectNative& src, const std::uint8_t* runs, int stride,
                 const TintWeights& tint) {
    static_assert(F::kSixteen);
    constexpr int kLanes = 8;
    const kernels::TintVectors v = kernels::MakeTintVectors<F>(tint);
    for (int row = 0; row < p.height; ++row) {
        typename F::Pixel* d = t.rows.Row(p.dy + row) + p.dx;
        const std::size_t s = static_cast<std::size_t>(p.sy + row) * static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(p.sx);
        const std::uint32_t* n = src.words + s;
        const std::uint8_t* r = runs + s;
        int k = 0;
        while (k < p.width) {
            const int left = p.width - k;
            const int length = std::clamp<int>(r[k], 1, left);
            if ((n[k] >> 24) == 0) {
                k += length;
                continue;
            }
            if (left < kLanes) {
                if (p.width >= kLanes) {
                    kernels::TintRowEnd<F, kGrey>(d, n, p.width, k, v);
                    k = p.width;
                }
                break;
            }
            const int count = std::min((length + kLanes - 1) & ~(kLanes - 1), left & ~(kLanes - 1));
            k += kernels::TintAnyVectors16<F, kGrey>(d + k, n + k, count, v);
        }
        for (; k < p.width; ++k) d[k] = kernels::TintPixel<F, kGrey>(d[k], n[k], tint);
    }
}
#endif

// The colorizing blend of one placement, forward, in the widest form the layout and the source
// allow.
template <typename F, typename Src>
void TintPlaced(const Target<F>& target, const Placement& p, const Src& src, const std::uint8_t* runs, int stride,
                const TintWeights& tint) {
    if constexpr (std::is_same_v<Src, DirectNative>) {
#if ZARVOK_BLIT_AVX2
        if constexpr (std::is_same_v<F, Xrgb8888>) {
            if (BlendVectorWidth() >= VectorWidth::k256) {
                const PlacedRows r = RowsOf(target, p, src, runs, stride);
                if (p.width <= kNarrowWidth)
                    TintNarrowRowsAvx2(r.dest, target.rows.pitchBytes, r.words, stride, p.width, p.height,
                                       RoomFor(8, target, p, src, stride), tint);
                else
                    TintRowsAvx2(r.dest, target.rows.pitchBytes, r.words, r.runs, stride, p.width, p.height, tint);
                return;
            }
        }
#endif
#if defined(__SSE2__)
        if constexpr (std::is_same_v<F, Xrgb8888>) {
            const PlacedRows r = RowsOf(target, p, src, runs, stride);
            if (p.width <= kNarrowWidth128)
                TintNarrowRows128(r.dest, target.rows.pitchBytes, r.words, stride, p.width, p.height,
                                  RoomFor(4, target, p, src, stride), tint);
            else
                TintRows128(r.dest, target.rows.pitchBytes, r.words, r.runs, stride, p.width, p.height, tint);
        } else if constexpr (F::kSixteen) {
            if (tint.grey)
                RunTintWide<true>(target, p, src, runs, stride, tint);
            else
                RunTintWide<false>(target, p, src, runs, stride, tint);
        }
        return;
#endif
    }
    if (tint.grey)
        RunBlendTinted<1, true>(target, p, src, runs, stride, tint);
    else
        RunBlendTinted<1, false>(target, p, src, runs, stride, tint);
}

// The caller has fetched the source (see FetchMemorySource).
template <int kStep>
bool NormalRuns(DDImage& dest, const NativeSource& source, int x, int y, const Rect& sourceRect,
                const Color& color) {
    const std::uint8_t* runs = source.image->GetRLAlphaData();
    const bool white = IsWhite(color);
    // White draws without weights: working them out costs a small sprite's blit a few divisions.
    const TintWeights tint = white ? TintWeights{} : MakeTint(color);
    return BlitLocked(dest, source, sourceRect, x, y, kStep < 0,
                      [&](auto, const auto& target, const Placement& p) {
                          WithNative(source, [&](const auto& src) {
                              if constexpr (kStep > 0) {
                                  if (white)
                                      BlendWhitePlaced(target, p, src, runs, source.stride);
                                  else
                                      TintPlaced(target, p, src, runs, source.stride, tint);
                                  return;
                              }
                              if (white)
                                  RunBlendWhite<kStep>(target, p, src, runs, source.stride);
                              else if (tint.grey)
                                  RunBlendTinted<kStep, true>(target, p, src, runs, source.stride, tint);
                              else
                                  RunBlendTinted<kStep, false>(target, p, src, runs, source.stride, tint);
                          });
                      });
}

template <int kStep>
bool AdditiveRuns(DDImage& dest, Image* image, int x, int y, const Rect& sourceRect, const Color& color) {
    NativeSource source;
    if (!FetchNativeSource(image, dest.mDriver, source)) return false;
    const std::uint8_t* runs = source.image->GetRLAdditiveData(dest.mDriver);
    const TintWeights tint = MakeTint(color);
    const bool white = IsWhite(color);
    return BlitLocked(dest, source, sourceRect, x, y, kStep < 0,
                      [&](auto, const auto& target, const Placement& p) {
                          WithNative(source, [&](const auto& src) {
                              using F = std::remove_cvref_t<decltype(target)>;
                              using Src = std::remove_cvref_t<decltype(src)>;
#if defined(__SSE2__)
                              if constexpr (kStep > 0 && std::is_same_v<F, Target<Xrgb8888>> &&
                                            std::is_same_v<Src, DirectNative>) {
                                  if (white) {
                                      AddWhiteWide(target, p, src, runs, source.stride);
                                      return;
                                  }
                              }
#endif
                              if (white)
                                  RunAdd<kStep, false>(target, p, src, runs, source.stride, tint);
                              else
                                  RunAdd<kStep, true>(target, p, src, runs, source.stride, tint);
                          });
                      });
}

}  // namespace

namespace surface_pixels {

bool FetchNativeSource(Image* image, NativeDisplay* display, NativeSource& out) {
    auto* from = dynamic_cast<MemoryImage*>(image);
    if (from == nullptr || display == nullptr) return false;
    from->UpdateTransparencyFlags();
    return FetchMemorySource(*from, dynamic_cast<DDImage*>(from), display, out);
}

bool MatchesDriver(const DDImage& image) {
    const platform::PixelFormat& f = image.mLockedFormat;
    const DDInterface* d = image.mDriver;
    return d != nullptr && f.bits_per_pixel == d->mPixelBits && f.red_mask == d->mRedMask &&
           f.green_mask == d->mGreenMask && f.blue_mask == d->mBlueMask;
}

bool CopySurfaceRect(DDImage& dest, DDImage& source, const Rect& sourceRect, const Rect& destRect,
                     bool keyed) {
    platform::Surface* to = dest.mSurface;
    platform::Surface* from = source.mSurface;
    // The copy needs both surfaces unlocked and alike; a locked source keeps its lock (it belongs
    // to its caller), so the software loops draw instead.
    if (to == nullptr || from == nullptr || source.mLockCount > 0 ||
        to->format().layout != from->format().layout)
        return false;
    const bool relock = dest.mLockCount > 0;
    if (relock) to->unlock();
    const platform::BlitKey key = keyed ? platform::BlitKey::source : platform::BlitKey::none;
    platform::SurfaceResult result;
    if (sourceRect.mWidth == destRect.mWidth && sourceRect.mHeight == destRect.mHeight) {
        result = to->blit(*from, {sourceRect.mX, sourceRect.mY, sourceRect.mWidth, sourceRect.mHeight},
                          {destRect.mX, destRect.mY}, key);
    } else {
        result = to->blit_scaled(*from, {sourceRect.mX, sourceRect.mY, sourceRect.mWidth, sourceRect.mHeight},
                                 {destRect.mX, destRect.mY, destRect.mWidth, destRect.mHeight}, key);
    }
    if (relock && to->lock(dest.mLockedBits) != platform::SurfaceResult::ok) {
        // The caller's lock is gone with the surface; the count says so instead of lying.
        dest.mLockCount = 0;
        dest.mLockedBits = {};
    }
    return result == platform::SurfaceResult::ok;
}

}  // namespace surface_pixels

bool DDImage::BltNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& color) {
    if (source == nullptr) return false;
    source->mUsedAsSource = true;
    // The application loads every picture as a surface image, and pictures made in code are plain
    // memory images: either exact type spares a small blit the casts' search of the class tree. Types
    // that differ are told apart by comparing their names, so a surface image is not asked the second.
    const std::type_info& type = typeid(*source);
    const bool exactlySurfaceImage = type == typeid(DDImage);
    const bool exactlyMemoryImage = !exactlySurfaceImage && type == typeid(MemoryImage);
    auto* from = exactlySurfaceImage  ? static_cast<DDImage*>(source)
                 : exactlyMemoryImage ? static_cast<MemoryImage*>(source)
                                      : dynamic_cast<MemoryImage*>(source);
    if (from == nullptr) return false;
    from->UpdateTransparencyFlags();
    auto* surfaceSource = exactlySurfaceImage  ? static_cast<DDImage*>(source)
                          : exactlyMemoryImage ? nullptr
                                               : dynamic_cast<DDImage*>(from);
    const bool white = IsWhite(color);
    const bool sourceSurface = surfaceSource != nullptr && surfaceSource->mSurface != nullptr;

    if (from->mVolatile && !sourceSurface && white) {
        // Volatile pictures change too often to keep derived tables: blended from their words.
        const bool palettised =
            from->mBits == nullptr && from->mPalette != nullptr && from->mPaletteIndices != nullptr;
        const std::uint32_t* words = palettised ? nullptr : from->GetBits();
        if (!palettised && words == nullptr) return false;
        return DrawLocked(*this, [&](auto, const auto& target) {
            Placement p{};
            if (!Place(sourceRect, x, y, from->mWidth, from->mHeight, target.width, target.height, false, p))
                return;
            if (palettised)
                VolatileBlend(target, p, PaletteArgb{from->mPaletteIndices, from->mPalette}, from->mWidth);
            else
                VolatileBlend(target, p, DirectArgb{words}, from->mWidth);
        });
    }

    if (!from->mHasAlpha && white) {
        if (sourceSurface && (mVideoMemory || !surfaceSource->mVideoMemory) && GetSurface() != nullptr) {
            // Cut here as the software copy would be: the surfaces' own blit then copies exactly
            // the rect the loops would have drawn.
            Placement p{};
            if (!Place(sourceRect, x, y, from->mWidth, from->mHeight, mSurface->width(), mSurface->height(),
                       false, p))
                return false;
            if (from->mHasTrans && KeyedSpanCopy(*this, *surfaceSource, p)) return true;
            if (CopySurfaceRect(*this, *surfaceSource, Rect(p.sx, p.sy, p.width, p.height),
                                Rect(p.dx, p.dy, p.width, p.height), from->mHasTrans))
                return true;
        }
        NativeSource src;
        if (!FetchMemorySource(*from, surfaceSource, mDriver, src)) return false;
        if (from->mHasTrans) {
            // The spans are found once and kept while the picture stays as it is, as a keyed
            // surface keeps them.
            const KeyedPicture* keyed = from->GetKeyedPicture(mDriver);
            if (keyed == nullptr) return false;
            const std::uint8_t* bits = keyed->pixels.data();
            if (keyed->pixels.empty()) bits = reinterpret_cast<const std::uint8_t*>(src.native);
            return BlitLocked(*this, src, sourceRect, x, y, false,
                              [&](auto traits, const auto& target, const Placement& p) {
                                  constexpr std::ptrdiff_t kBytes = sizeof(typename decltype(traits)::Pixel);
                                  CopySpans(target, p, keyed->spans, bits, from->mWidth * kBytes);
                              });
        }
        return BlitLocked(*this, src, sourceRect, x, y, false, [&](auto, const auto& target, const Placement& p) {
            WithNative(src, [&](const auto& access) { NativeCopy(target, p, access, src.stride); });
        });
    }
    NativeSource src;
    if (!FetchMemorySource(*from, surfaceSource, mDriver, src)) return false;
    return NormalRuns<1>(*this, src, x, y, sourceRect, color);
}

void DDImage::BltPlaces(Image* source, const ImagePlace* places, int count, const Color& color, int drawMode) {
    auto each = [&] {
        for (int i = 0; i < count; ++i)
            Blt(source, places[i].mX, places[i].mY, places[i].mSourceRect, color, drawMode);
    };
    if (source == nullptr || count <= 0) return;
    UpdateTransparencyFlags();
    const bool surfaceRoad = !mHasAlpha && !mHasTrans && mDriver != nullptr && !mDriver->mIs3D;
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (!surfaceRoad || Check3D() || drawMode != 0 || from == nullptr) return each();
    from->UpdateTransparencyFlags();
    auto* surfaceSource = dynamic_cast<DDImage*>(from);
    const bool sourceSurface = surfaceSource != nullptr && surfaceSource->mSurface != nullptr;
    const bool white = IsWhite(color);
    // White pictures without partial alpha and volatile white ones take BltNormal's other loops;
    // in colour every picture takes the run blend.
    if (white && (!from->mHasAlpha || (from->mVolatile && !sourceSurface))) return each();
    source->mUsedAsSource = true;
    NativeSource src;
    if (!FetchMemorySource(*from, surfaceSource, mDriver, src)) return;
    const std::uint8_t* runs = from->GetRLAlphaData();
    // Glyph cells are drawn from only when made of this picture in the driver's layout; the set of
    // the first such cell is checked once.
    const GlyphCellSet* cellsChecked = nullptr;
    const auto usable = [&](const GlyphCell* cell) {
        if (cell == nullptr || cell->mSet == nullptr) return false;
        if (cell->mSet == cellsChecked) return true;
        if (!cell->mSet->MadeFor(from, mDriver)) return false;
        cellsChecked = cell->mSet;
        return true;
    };
    const VectorWidth vectors = BlendVectorWidth();
    const TintWeights tint = MakeTint(color);
    const bool drawn = DrawLockedNative(*this, [&](auto, const auto& target) {
        // Cut to the image as Blt cuts, and to the surface as the loops cut.
        const int width = std::min(target.width, mWidth), height = std::min(target.height, mHeight);
        WithNative(src, [&](const auto& access) {
            for (int i = 0; i < count; ++i) {
                // Not cleared first: Place writes it whole when it places, and the compiler's
                // clear of it cost about as much as blending a glyph's row.
                Placement p;
                if (!Place(places[i].mSourceRect, places[i].mX, places[i].mY, src.image->mWidth, src.image->mHeight,
                           width, height, false, p))
                    continue;
                if (usable(places[i].mCell) &&
                    DrawCell(target, p, *places[i].mCell, width, vectors, white ? nullptr : &tint))
                    continue;
                if (white)
                    BlendWhitePlaced(target, p, access, runs, src.stride);
                else
                    TintPlaced(target, p, access, runs, src.stride, tint);
            }
        });
    });
    if (drawn) DeleteNonSurfaceData();
}

bool DDImage::BltAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color) {
    if (source == nullptr) return false;
    source->mUsedAsSource = true;
    return AdditiveRuns<1>(*this, source, x, y, sourceRect, color);
}

bool DDImage::BltMultiply(Image* source, int x, int y, const Rect& sourceRect, const Color&) {
    if (source == nullptr) return false;
    source->mUsedAsSource = true;
    // The colour takes no part: a coloured multiply draws as a white one.
    NativeSource src;
    if (!FetchNativeSource(source, mDriver, src)) return false;
    const std::uint8_t* runs = src.image->GetRLAdditiveData(mDriver);
    return BlitLocked(*this, src, sourceRect, x, y, false, [&](auto, const auto& target, const Placement& p) {
        WithNative(src, [&](const auto& access) { RunMultiply(target, p, access, runs, src.stride); });
    });
}

bool DDImage::BltMirrorNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& color) {
    if (source == nullptr) return false;
    source->mUsedAsSource = true;
    NativeSource src;
    if (!FetchNativeSource(source, mDriver, src)) return false;
    return NormalRuns<-1>(*this, src, x, y, sourceRect, color);
}

bool DDImage::BltMirrorAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color) {
    if (source == nullptr) return false;
    source->mUsedAsSource = true;
    return AdditiveRuns<-1>(*this, source, x, y, sourceRect, color);
}

}  // namespace Lyra
