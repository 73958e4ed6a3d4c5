// Copying the changed rows of a frame and scaling it by precomputed sample positions.
#include "platform/sdl/frame_update.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/processor.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZARVOK_SCALE_AVX2 1
#include <immintrin.h>
#else
#define ZARVOK_SCALE_AVX2 0
#endif

namespace platform::sdl {
namespace {

const std::uint8_t* at(const PixelRows& rows, int x, int y) {
    return rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.pitch + static_cast<std::ptrdiff_t>(x) * rows.bytes;
}

std::uint8_t* at_mutable(const PixelRows& rows, int x, int y) { return const_cast<std::uint8_t*>(at(rows, x, y)); }

std::uint64_t word(const std::uint8_t* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

#if defined(__SSE2__)
// Which of sixteen bytes from a and b are equal, one bit a byte.
unsigned equal_bytes(const std::uint8_t* a, const std::uint8_t* b) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
}
#endif

// First and one past the last byte at which two rows differ; only called for rows that do. A
// frame's changed rows mostly change in their middle (a turning glow, a moving ball), so both
// unchanged ends are passed sixteen bytes at a time where the processor compares so many at once,
// then eight, then byte by byte within the word that differs.
void differing_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t length, std::size_t& first,
                     std::size_t& end) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    first = 0;
    end = length;
#if defined(__SSE2__)
    constexpr std::size_t kBlock = 16;
    constexpr unsigned kAllEqual = 0xFFFF;
    while (first + kBlock <= length) {
        const unsigned equal = equal_bytes(a + first, b + first);
        if (equal != kAllEqual) {
            first += static_cast<std::size_t>(std::countr_one(equal));
            break;
        }
        first += kBlock;
    }
    while (end >= first + kBlock) {
        const unsigned equal = equal_bytes(a + end - kBlock, b + end - kBlock);
        if (equal != kAllEqual) {
            end -= static_cast<std::size_t>(std::countl_one(static_cast<std::uint16_t>(equal)));
            return;
        }
        end -= kBlock;
    }
#endif
    while (first + kWord <= length && word(a + first) == word(b + first)) first += kWord;
    while (first < length && a[first] == b[first]) ++first;
    while (end >= first + kWord && word(a + end - kWord) == word(b + end - kWord)) end -= kWord;
    while (end > first && a[end - 1] == b[end - 1]) --end;
}

std::vector<int> sample_positions(int shown, int source) {
    std::vector<int> positions(static_cast<std::size_t>(std::max(shown, 0)));
    for (int d = 0; d < shown; ++d) {
        // The source pixel under the window pixel's centre.
        positions[static_cast<std::size_t>(d)] = static_cast<int>((2LL * d + 1) * source / (2LL * shown));
    }
    return positions;
}

// The positions [begin, end) of the sorted table whose samples fall in [low, high).
void covering(const std::vector<int>& samples, int low, int high, int& begin, int& end) {
    begin = static_cast<int>(std::lower_bound(samples.begin(), samples.end(), low) - samples.begin());
    end = static_cast<int>(std::lower_bound(samples.begin(), samples.end(), high) - samples.begin());
}

template <typename Pixel>
void scale_row(const std::uint8_t* source_row, std::uint8_t* out, const int* columns, int count) {
    for (int x = 0; x < count; ++x) {
        Pixel value;
        std::memcpy(&value, source_row + static_cast<std::size_t>(columns[x]) * sizeof(Pixel), sizeof value);
        std::memcpy(out + static_cast<std::size_t>(x) * sizeof(Pixel), &value, sizeof value);
    }
}

std::atomic<bool> g_eight_allowed{true};

bool scale_eight_at_a_time() {
#if ZARVOK_SCALE_AVX2
    return processor_has_avx2() && g_eight_allowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

#if ZARVOK_SCALE_AVX2
// Eight window pixels of four bytes from the group's source pixels: one load, one shuffle.
__attribute__((target("avx2"))) void scale_group(const std::uint8_t* source_row, std::uint8_t* out,
                                                 const NearestScale::Group& group) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source_row + 4 * static_cast<std::size_t>(group.first)));
    const __m256i offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.offset));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(pixels, offsets));
}
#endif

// A row of four-byte pixels, window columns [left, right) of `shown`: whole groups where they can
// go eight at a time, the columns around them one by one.
void scale_row_in_groups(const std::uint8_t* source_row, std::uint8_t* out, const int* source_column,
                         const std::vector<NearestScale::Group>& groups, int left, int right) {
    int x = left;
    const auto one_by_one = [&](int end) {
        scale_row<std::uint32_t>(source_row, out + 4 * static_cast<std::size_t>(x - left), source_column + x, end - x);
        x = end;
    };
    one_by_one(std::min(right, (left + 7) / 8 * 8));
#if ZARVOK_SCALE_AVX2
    while (x + 8 <= right) {
        const NearestScale::Group& group = groups[static_cast<std::size_t>(x / 8)];
        if (group.first < 0) {
            one_by_one(x + 8);
        } else {
            scale_group(source_row, out + 4 * static_cast<std::size_t>(x - left), group);
            x += 8;
        }
    }
#endif
    one_by_one(right);
}

}  // namespace

Rect copy_changed_rows(const PixelRows& from, const PixelRows& to, int width, int height) {
    Rect changed{width, height, 0, 0};
    const std::size_t row_bytes = static_cast<std::size_t>(std::max(width, 0)) * from.bytes;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = at(from, 0, y);
        std::uint8_t* out = at_mutable(to, 0, y);
        // Most rows of a menu's frame are as they were: one comparison and no write for those.
        if (std::memcmp(in, out, row_bytes) == 0) continue;
        std::size_t first = 0, end = 0;
        differing_bytes(in, out, row_bytes, first, end);
        std::memcpy(out + first, in + first, end - first);
        changed.left = std::min(changed.left, static_cast<int>(first / from.bytes));
        changed.right = std::max(changed.right, static_cast<int>((end + from.bytes - 1) / from.bytes));
        changed.top = std::min(changed.top, y);
        changed.bottom = y + 1;
    }
    if (changed.right <= changed.left || changed.bottom <= changed.top) return {};
    return changed;
}

void NearestScale::set(Point source_size, const Rect& shown) {
    if (source_size == source_size_ && shown == shown_) return;
    source_size_ = source_size;
    shown_ = shown;
    source_column_ = sample_positions(shown.width(), source_size.x);
    source_row_ = sample_positions(shown.height(), source_size.y);
    groups_.assign(source_column_.size() / 8, Group{});
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const int* columns = source_column_.data() + 8 * g;
        // Eight neighbouring source pixels from the first, all inside the source's row.
        if (columns[7] - columns[0] > 7 || columns[0] + 8 > source_size.x) continue;
        groups_[g].first = columns[0];
        for (int k = 0; k < 8; ++k) groups_[g].offset[k] = columns[k] - columns[0];
    }
}

bool NearestScale::allow_eight_at_a_time(bool allowed) {
    return g_eight_allowed.exchange(allowed, std::memory_order_relaxed);
}

Rect NearestScale::shown_part(const Rect& part) const {
    int left = 0, right = 0, top = 0, bottom = 0;
    covering(source_column_, part.left, part.right, left, right);
    covering(source_row_, part.top, part.bottom, top, bottom);
    if (right <= left || bottom <= top) return {};
    return {shown_.left + left, shown_.top + top, shown_.left + right, shown_.top + bottom};
}

void NearestScale::scale(const PixelRows& from, const PixelRows& to, const Rect& area) const {
    const int left = std::max(area.left, shown_.left) - shown_.left;
    const int right = std::min(area.right, shown_.right) - shown_.left;
    const int top = std::max(area.top, shown_.top) - shown_.top;
    const int bottom = std::min(area.bottom, shown_.bottom) - shown_.top;
    if (right <= left || bottom <= top) return;
    const int count = right - left;
    const int* columns = source_column_.data() + left;
    const std::size_t row_bytes = static_cast<std::size_t>(count) * to.bytes;
    const bool eight = scale_eight_at_a_time();
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* out = at_mutable(to, shown_.left + left, shown_.top + y);
        const int source_y = source_row_[static_cast<std::size_t>(y)];
        // A scale up repeats some source rows: the row just made is copied whole.
        if (y > top && source_row_[static_cast<std::size_t>(y - 1)] == source_y) {
            std::memcpy(out, out - to.pitch, row_bytes);
            continue;
        }
        const std::uint8_t* in = at(from, 0, source_y);
        if (to.bytes == 2) {
            scale_row<std::uint16_t>(in, out, columns, count);
        } else if (eight) {
            scale_row_in_groups(in, out, source_column_.data(), groups_, left, right);
        } else {
            scale_row<std::uint32_t>(in, out, columns, count);
        }
    }
}

}  // namespace platform::sdl
