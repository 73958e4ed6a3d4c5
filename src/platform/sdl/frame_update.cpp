// Copying the changed rows of a frame, and scaling it by precomputed sample positions into the
// window pixels that do not show their source pixel already.
#include "platform/sdl/frame_update.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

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

// The window columns a row's writes reached.
struct Written {
    int first = std::numeric_limits<int>::max();
    int end = std::numeric_limits<int>::min();
    void add(int from, int to) {
        first = std::min(first, from);
        end = std::max(end, to);
    }
};

// Window pixels `x0` .. `x0 + count - 1` of a row, one by one: each takes its source pixel (the
// same value again where it shows it already, which spares a branch per pixel), and those that
// did not show it are noted.
template <typename Pixel>
void scale_row_changes(const std::uint8_t* source_row, std::uint8_t* row, const int* source_column, int x0, int count,
                       Written& written) {
    int first = -1, last = -1;
    for (int x = x0; x < x0 + count; ++x) {
        Pixel wanted, shown;
        std::memcpy(&wanted, source_row + static_cast<std::size_t>(source_column[x]) * sizeof(Pixel), sizeof wanted);
        std::memcpy(&shown, row + static_cast<std::size_t>(x) * sizeof(Pixel), sizeof shown);
        std::memcpy(row + static_cast<std::size_t>(x) * sizeof(Pixel), &wanted, sizeof wanted);
        const bool differs = wanted != shown;
        last = differs ? x : last;
        first = differs && first < 0 ? x : first;
    }
    if (first >= 0) written.add(first, last + 1);
}

// Window pixels `x0` .. `x0 + count - 1` of a row from their source pixels, without a look at what
// they showed.
template <typename Pixel>
void scale_row(const std::uint8_t* source_row, std::uint8_t* row, const int* source_column, int x0, int count) {
    for (int x = x0; x < x0 + count; ++x) {
        Pixel value;
        std::memcpy(&value, source_row + static_cast<std::size_t>(source_column[x]) * sizeof(Pixel), sizeof value);
        std::memcpy(row + static_cast<std::size_t>(x) * sizeof(Pixel), &value, sizeof value);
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
// Window columns [x0, x1) of a row of four-byte pixels, both on group bounds: each group that can
// be taken in one load is made with one shuffle and compared with what the window holds at once,
// and written only where a pixel differs; the others go one by one.
__attribute__((target("avx2"))) void scale_groups_changes(const std::uint8_t* source_row, std::uint8_t* row,
                                                          const int* source_column,
                                                          const NearestScale::Group* groups, int x0, int x1,
                                                          Written& written) {
    // The first and the last group written, with the pixels written in each.
    int first_group = -1, last_group = -1;
    unsigned first_pixels = 0, last_pixels = 0;
    for (int x = x0; x < x1; x += 8) {
        const NearestScale::Group& group = groups[x / 8];
        if (group.first < 0) {
            scale_row_changes<std::uint32_t>(source_row, row, source_column, x, 8, written);
            continue;
        }
        const __m256i pixels =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source_row + 4 * static_cast<std::size_t>(group.first)));
        const __m256i offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.offset));
        const __m256i wanted = _mm256_permutevar8x32_epi32(pixels, offsets);
        auto* out = reinterpret_cast<__m256i*>(row + 4 * static_cast<std::size_t>(x));
        const __m256i shown = _mm256_loadu_si256(out);
        const auto differ =
            static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(wanted, shown)))) ^ 0xFFu;
        if (differ == 0) continue;
        _mm256_storeu_si256(out, wanted);
        if (first_group < 0) {
            first_group = x;
            first_pixels = differ;
        }
        last_group = x;
        last_pixels = differ;
    }
    if (first_group >= 0) {
        written.add(first_group + std::countr_zero(first_pixels), last_group + 8 - std::countl_zero(last_pixels << 24));
    }
}
#endif

// Window columns [left, right) of a row of four-byte pixels: whole groups eight at a time where the
// processor can, the columns around them one by one.
void scale_row_in_groups_changes(const std::uint8_t* source_row, std::uint8_t* row, const int* source_column,
                                 const std::vector<NearestScale::Group>& groups, int left, int right,
                                 Written& written) {
    const int groups_from = std::min(right, (left + 7) / 8 * 8);
    scale_row_changes<std::uint32_t>(source_row, row, source_column, left, groups_from - left, written);
    int x = groups_from;
#if ZARVOK_SCALE_AVX2
    const int groups_to = groups_from + (right - groups_from) / 8 * 8;
    scale_groups_changes(source_row, row, source_column, groups.data(), groups_from, groups_to, written);
    x = groups_to;
#else
    (void)groups;
#endif
    scale_row_changes<std::uint32_t>(source_row, row, source_column, x, right - x, written);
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

Rect NearestScale::scale_changes(const PixelRows& from, const PixelRows& to, const Rect& area) const {
    const int left = std::max(area.left, shown_.left) - shown_.left;
    const int right = std::min(area.right, shown_.right) - shown_.left;
    const int top = std::max(area.top, shown_.top) - shown_.top;
    const int bottom = std::min(area.bottom, shown_.bottom) - shown_.top;
    if (right <= left || bottom <= top) return {};
    const std::size_t offset = static_cast<std::size_t>(left) * to.bytes;
    const std::size_t length = static_cast<std::size_t>(right - left) * to.bytes;
    if (to.bytes != 4 || !scale_eight_at_a_time()) {
        // One pixel at a time a comparison would cost more than the writes it spares: the whole
        // part is written and said to have changed.
        for (int y = top; y < bottom; ++y) {
            std::uint8_t* row = at_mutable(to, shown_.left, shown_.top + y);
            const int source_y = source_row_[static_cast<std::size_t>(y)];
            if (y > top && source_row_[static_cast<std::size_t>(y - 1)] == source_y) {
                // A scale up repeats some source rows: the row just made is copied whole.
                std::memcpy(row + offset, row + offset - to.pitch, length);
            } else if (to.bytes == 2) {
                scale_row<std::uint16_t>(at(from, 0, source_y), row, source_column_.data(), left, right - left);
            } else {
                scale_row<std::uint32_t>(at(from, 0, source_y), row, source_column_.data(), left, right - left);
            }
        }
        return {shown_.left + left, shown_.top + top, shown_.left + right, shown_.top + bottom};
    }
    Rect changed{right, bottom, left, top};
    for (int y = top; y < bottom; ++y) {
        // The row's pixels in `shown`'s columns, so that column x of the row is window pixel x.
        std::uint8_t* row = at_mutable(to, shown_.left, shown_.top + y);
        const int source_y = source_row_[static_cast<std::size_t>(y)];
        Written written;
        if (y > top && source_row_[static_cast<std::size_t>(y - 1)] == source_y) {
            // A repeated source row is to show what the row just made shows, and is compared with it.
            const Rect part = copy_changed_rows({row + offset - to.pitch, to.pitch, to.bytes},
                                                {row + offset, to.pitch, to.bytes}, right - left, 1);
            if (part.width() > 0) written.add(left + part.left, left + part.right);
        } else {
            scale_row_in_groups_changes(at(from, 0, source_y), row, source_column_.data(), groups_, left, right, written);
        }
        if (written.end <= written.first) continue;
        changed.left = std::min(changed.left, written.first);
        changed.right = std::max(changed.right, written.end);
        changed.top = std::min(changed.top, y);
        changed.bottom = y + 1;
    }
    if (changed.right <= changed.left || changed.bottom <= changed.top) return {};
    return {shown_.left + changed.left, shown_.top + changed.top, shown_.left + changed.right,
            shown_.top + changed.bottom};
}

Rect covering_both(const Rect& a, const Rect& b) {
    if (b.width() <= 0 || b.height() <= 0) return a;
    if (a.width() <= 0 || a.height() <= 0) return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void KeptFrame::reset(Point size, int bytes) {
    size_ = size;
    bytes_ = bytes;
    const std::size_t width = static_cast<std::size_t>(std::max(size.x, 0));
    const std::size_t height = static_cast<std::size_t>(std::max(size.y, 0));
    pixels_.assign(width * height * static_cast<std::size_t>(bytes), 0);
    stale_.assign(height, Columns{0, size.x});
}

Rect KeptFrame::scale_changes(const NearestScale& scale, const PixelRows& from, const PixelRows& to, const Rect& area) {
    const int left = std::max(area.left, 0), right = std::min(area.right, size_.x);
    const int top = std::max(area.top, 0), bottom = std::min(area.bottom, size_.y);
    if (right <= left || bottom <= top) return {};
    const auto window_part = [&](int x0, int y, int x1) {
        return scale.scale_changes(from, to, scale.shown_part({x0, y, x1, y + 1}));
    };
    if (3LL * (right - left) * (bottom - top) < static_cast<long long>(size_.x) * size_.y) {
        for (int y = top; y < bottom; ++y) {
            Columns& stale = stale_[static_cast<std::size_t>(y)];
            stale = stale.right <= stale.left ? Columns{left, right}
                                              : Columns{std::min(stale.left, left), std::max(stale.right, right)};
        }
        return scale.scale_changes(from, to, scale.shown_part({left, top, right, bottom}));
    }
    const std::size_t row_bytes = static_cast<std::size_t>(size_.x) * static_cast<std::size_t>(bytes_);
    const auto bytes_of = [&](int x) { return static_cast<std::size_t>(x) * static_cast<std::size_t>(bytes_); };
    Rect changed{};
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* source = at(from, 0, y);
        std::uint8_t* kept = pixels_.data() + static_cast<std::size_t>(y) * row_bytes;
        Columns& stale = stale_[static_cast<std::size_t>(y)];
        const Columns was = stale;
        const bool any_stale = was.right > was.left;
        // Where the copy is stale the window's own pixels are compared; the copy then takes the
        // frame's pixels, which the window now shows.
        const int stale_from = std::max(left, was.left), stale_to = std::min(right, was.right);
        if (stale_from < stale_to) {
            changed = covering_both(changed, window_part(stale_from, y, stale_to));
            std::memcpy(kept + bytes_of(stale_from), source + bytes_of(stale_from), bytes_of(stale_to - stale_from));
            if (left <= was.left && right >= was.right) {
                stale = {};
            } else if (left <= was.left) {
                stale.left = right;
            } else if (right >= was.right) {
                stale.right = left;
            }
        }
        // Elsewhere the copy is what the window shows: the frame's row is compared with it and
        // takes its columns from the first to the last that differ, which alone go to the window.
        const Columns fresh[2] = {{left, any_stale ? std::min(right, was.left) : right},
                                  {any_stale ? std::max(left, was.right) : right, right}};
        for (const Columns& part : fresh) {
            if (part.right <= part.left) continue;
            const Rect differ = copy_changed_rows({const_cast<std::uint8_t*>(source) + bytes_of(part.left), 0, bytes_},
                                                  {kept + bytes_of(part.left), 0, bytes_}, part.right - part.left, 1);
            if (differ.width() <= 0) continue;
            changed = covering_both(changed, window_part(part.left + differ.left, y, part.left + differ.right));
        }
    }
    return changed;
}

}  // namespace platform::sdl
