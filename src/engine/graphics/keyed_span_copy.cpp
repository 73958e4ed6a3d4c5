// Moving a keyed picture's visible spans: the span walk, the inline move of a short span and the
// move of a long one. Besides the walk for any x86-64 processor (short spans in 128-bit pieces,
// long ones by the library's copy), a whole walk whose moves take 256-bit vectors is compiled for
// AVX2 alone and one in 512-bit vectors for AVX-512 alone; each is chosen at run time under the
// same cap as the blends' wide forms, so that tests draw with each.
#include "engine/graphics/keyed_span_copy.hpp"

#include <algorithm>
#include <cstring>

#include "engine/graphics/dd_image_blit_wide.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if ZARVOK_BLIT_AVX2
#include <immintrin.h>
#define ZARVOK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2")))
#endif

namespace Lyra {

namespace {

// Up to this many bytes the call into the library's copy, or the set-up of the wide move, costs as
// much as the bytes.
constexpr std::size_t kInlineBytes = 256;

// A span of at most kInlineBytes: from 16 bytes on, pieces of 16 stored whole wherever they fall,
// two at a time, the last one ending at the span's end (a piece stored twice is harmless), so that
// no length needs a tail loop; a shorter span in two overlapping words. The sprites' spans are a few
// dozen pixels, and lining the stores up with the target's lines cost more than it spared.
inline void CopyShort(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    const auto move = [d, s](std::size_t at, auto piece) {
        decltype(piece) v;
        std::memcpy(&v, s + at, sizeof v);
        std::memcpy(d + at, &v, sizeof v);
    };
#if defined(__SSE2__)
    if (n >= 16) {
        const auto move16 = [d, s](std::size_t at) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)));
        };
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
        std::size_t at = 0;
        for (; at + 32 < n; at += 32) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at + 16), b);
        }
        if (at + 16 < n) move16(at);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), last);
        return;
    }
#endif
    if (n >= 8) {
        move(0, std::uint64_t{});
        move(n - 8, std::uint64_t{});
    } else if (n >= 4) {
        move(0, std::uint32_t{});
        move(n - 4, std::uint32_t{});
    } else if (n >= 2) {
        move(0, std::uint16_t{});
        move(n - 2, std::uint16_t{});
    } else if (n == 1) {
        *d = *s;
    }
}

#if ZARVOK_BLIT_AVX2
__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* s) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
}

// A span of more than 64 bytes. The span's first and last 64 bytes are stored whole wherever they
// fall; between them every store is aligned and each cache line of the target is written by two
// stores that fill it. On spans of the lengths keyed pictures have (a few hundred bytes to a few
// kilobytes, starting anywhere in a line) this measured faster than the library's copy.
__attribute__((target("avx2"))) void CopyLongAvx2(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    const __m256i first0 = Load32(s), first1 = Load32(s + 32), last0 = Load32(s + n - 64), last1 = Load32(s + n - 32);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), first0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), first1);
    for (std::size_t at = 64 - (reinterpret_cast<std::uintptr_t>(d) & 63); at + 64 < n; at += 64) {
        const __m256i a = Load32(s + at), b = Load32(s + at + 32);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + at), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + at + 32), b);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 64), last0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), last1);
}
#endif

#if ZARVOK_BLIT_AVX2
// A span of at most kInlineBytes in 256-bit vectors: from 32 bytes on, pieces of 32 stored whole
// wherever they fall, the last one ending at the span's end; a shorter span as CopyShort moves it.
__attribute__((target("avx2"))) inline void CopyShortAvx2(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    if (n < 32) {
        CopyShort(d, s, n);
        return;
    }
    const __m256i last = Load32(s + n - 32);
    for (std::size_t at = 0; at + 32 < n; at += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + at), Load32(s + at));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), last);
}

// A span of at most kInlineBytes in 512-bit vectors: from 64 bytes on, pieces of 64 stored whole
// wherever they fall, the last one ending at the span's end (a piece stored twice is harmless); a
// shorter span as CopyShort moves it. The keyed pictures of sprites and tiles are mostly spans of
// a few dozen pixels, which this moves in two to four stores.
ZARVOK_AVX512 inline void CopyShortAvx512(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    if (n < 64) {
        if (n >= 32) {
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 32));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), first);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), last);
            return;
        }
        CopyShort(d, s, n);
        return;
    }
    const __m512i last = _mm512_loadu_si512(s + n - 64);
    for (std::size_t at = 0; at + 64 < n; at += 64) _mm512_storeu_si512(d + at, _mm512_loadu_si512(s + at));
    _mm512_storeu_si512(d + n - 64, last);
}

// A span of more than 64 bytes as CopyLongAvx2 moves it, each cache line of the target between
// the first and last 64 bytes written by one aligned store.
ZARVOK_AVX512 inline void CopyLongAvx512(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    const __m512i first = _mm512_loadu_si512(s), last = _mm512_loadu_si512(s + n - 64);
    _mm512_storeu_si512(d, first);
    for (std::size_t at = 64 - (reinterpret_cast<std::uintptr_t>(d) & 63); at + 64 < n; at += 64)
        _mm512_store_si512(d + at, _mm512_loadu_si512(s + at));
    _mm512_storeu_si512(d + n - 64, last);
}
#endif

// A span's move: a short one inline, a long one through the move chosen for the processor.
using LongMove = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t);

void CopyLongLibrary(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    std::memcpy(d, s, n);
}

struct SpanMove {
    LongMove longMove;
    void operator()(std::uint8_t* d, const std::uint8_t* s, std::size_t n) const {
        if (n > kInlineBytes) longMove(d, s, n);
        else CopyShort(d, s, n);
    }
};

#if ZARVOK_BLIT_AVX2
// Where the processor has AVX2: both lengths inline, in 256-bit vectors.
struct SpanMoveAvx2 {
    __attribute__((target("avx2"))) void operator()(std::uint8_t* d, const std::uint8_t* s, std::size_t n) const {
        if (n > kInlineBytes) CopyLongAvx2(d, s, n);
        else CopyShortAvx2(d, s, n);
    }
};

// Where the processor has AVX-512: both lengths inline, in 512-bit vectors.
struct SpanMoveAvx512 {
    ZARVOK_AVX512 void operator()(std::uint8_t* d, const std::uint8_t* s, std::size_t n) const {
        if (n > kInlineBytes) CopyLongAvx512(d, s, n);
        else CopyShortAvx512(d, s, n);
    }
};
#endif

// The walk of CopyKeyedSpans. Always inlined, so that in the AVX-512 walk the moves are compiled
// for it too and stay inline.
template <typename Move>
[[gnu::always_inline]] inline void WalkKeyedSpans(Move move, std::uint8_t* dest, std::ptrdiff_t destPitch,
                                                  int pixelBytes, const Placement& p, const KeyedSpans& spans,
                                                  const std::uint8_t* source, std::ptrdiff_t sourcePitch) {
    const std::ptrdiff_t bytes = pixelBytes;
    // Held in locals: the copies could otherwise be taken to write over the tables.
    const KeyedSpans::Span* const spanAt = spans.spans.data();
    const std::uint32_t* const rowFirst = spans.rowFirst.data();
    const int left = p.sx, right = p.sx + p.width;
    const std::ptrdiff_t rowBytes = p.width * bytes;
    const bool rowsJoin = p.sx == 0 && p.width == spans.width && sourcePitch == rowBytes && destPitch == rowBytes;
    std::uint8_t* d = dest + p.dy * destPitch + (p.dx - left) * bytes;
    const std::uint8_t* s = source + p.sy * sourcePitch;
    for (int sy = p.sy, end = p.sy + p.height; sy < end;) {
        if (rowsJoin && spans.Whole(sy)) {
            int rows = 1;
            while (sy + rows < end && spans.Whole(sy + rows)) ++rows;
            move(d + left * bytes, s, static_cast<std::size_t>(rows * rowBytes));
            sy += rows;
            d += rows * destPitch;
            s += rows * sourcePitch;
            continue;
        }
        for (const KeyedSpans::Span *k = spanAt + rowFirst[sy], *last = spanAt + rowFirst[sy + 1];
             k != last && k->begin < right; ++k) {
            const int from = std::max(k->begin, left), to = std::min(k->end, right);
            if (from < to) move(d + from * bytes, s + from * bytes, static_cast<std::size_t>((to - from) * bytes));
        }
        ++sy;
        d += destPitch;
        s += sourcePitch;
    }
}

#if ZARVOK_BLIT_AVX2
__attribute__((target("avx2"))) void CopyKeyedSpansAvx2(std::uint8_t* dest, std::ptrdiff_t destPitch, int pixelBytes,
                                                        const Placement& p, const KeyedSpans& spans,
                                                        const std::uint8_t* source, std::ptrdiff_t sourcePitch) {
    WalkKeyedSpans(SpanMoveAvx2{}, dest, destPitch, pixelBytes, p, spans, source, sourcePitch);
}

ZARVOK_AVX512 void CopyKeyedSpansAvx512(std::uint8_t* dest, std::ptrdiff_t destPitch, int pixelBytes,
                                        const Placement& p, const KeyedSpans& spans, const std::uint8_t* source,
                                        std::ptrdiff_t sourcePitch) {
    WalkKeyedSpans(SpanMoveAvx512{}, dest, destPitch, pixelBytes, p, spans, source, sourcePitch);
}
#endif

}  // namespace

void CopySpanBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
#if ZARVOK_BLIT_AVX2
    if (surface_pixels::BlendVectorWidth() == surface_pixels::VectorWidth::k512) {
        SpanMoveAvx512{}(d, s, n);
        return;
    }
    if (surface_pixels::BlendVectorWidth() == surface_pixels::VectorWidth::k256) {
        SpanMoveAvx2{}(d, s, n);
        return;
    }
#endif
    SpanMove{CopyLongLibrary}(d, s, n);
}

void CopyKeyedSpans(std::uint8_t* dest, std::ptrdiff_t destPitch, int pixelBytes, const Placement& p,
                    const KeyedSpans& spans, const std::uint8_t* source, std::ptrdiff_t sourcePitch) {
#if ZARVOK_BLIT_AVX2
    if (surface_pixels::BlendVectorWidth() == surface_pixels::VectorWidth::k512) {
        CopyKeyedSpansAvx512(dest, destPitch, pixelBytes, p, spans, source, sourcePitch);
        return;
    }
    if (surface_pixels::BlendVectorWidth() == surface_pixels::VectorWidth::k256) {
        CopyKeyedSpansAvx2(dest, destPitch, pixelBytes, p, spans, source, sourcePitch);
        return;
    }
#endif
    WalkKeyedSpans(SpanMove{CopyLongLibrary}, dest, destPitch, pixelBytes, p, spans, source, sourcePitch);
}

}  // namespace Lyra

#if ZARVOK_BLIT_AVX2
#undef ZARVOK_AVX512
#endif
