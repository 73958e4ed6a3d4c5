// The one to three words past a row's last whole vector of four, moved into and out of one SSE2
// vector word by word: nothing past the row is read or written, and a vector read right after the
// words before were stored does not wait for those stores. Internal to the graphics library.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace Lyra::vector_row_ends {

// count (1 to 3) words from p in the low lanes of a vector, the rest 0.
inline __m128i LoadFew(const std::uint32_t* p, int count) {
    const __m128i first = count >= 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))
                                     : _mm_cvtsi32_si128(static_cast<int>(p[0]));
    return count == 3 ? _mm_unpacklo_epi64(first, _mm_cvtsi32_si128(static_cast<int>(p[2]))) : first;
}

// The low count (1 to 3) lanes of words to p.
inline void StoreFew(std::uint32_t* p, __m128i words, int count) {
    if (count == 1) {
        p[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(words));
        return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), words);
    if (count == 3) p[2] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 8)));
}

}  // namespace Lyra::vector_row_ends

#endif
