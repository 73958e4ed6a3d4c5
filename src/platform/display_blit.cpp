// Same-size and scaled blits between surfaces, with clipping to both surfaces and an optional
// source colour key. The loop is chosen once per blit (pixel size, key or not), never per pixel.
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/display_surface.hpp"

namespace platform {
namespace {

// Rectangles reach this far at most, so widths and scaled offsets never overflow.
constexpr int kMaxCoordinate = 1 << 24;

// An empty rectangle passes, since only right < left or bottom < top counts as inverted, and edges
// of exactly plus or minus 16777216 pass too. With both edges in range a width is at most
// 33554432, well inside an int.
bool is_invalid(const Rect& rect) {
    const auto out_of_range = [](int value) { return value < -kMaxCoordinate || value > kMaxCoordinate; };
    return rect.right < rect.left || rect.bottom < rect.top || out_of_range(rect.left) || out_of_range(rect.top) ||
           out_of_range(rect.right) || out_of_range(rect.bottom);
}

// Equal pixel sizes are not enough: rgb565 and rgb555 both take two bytes but differ in their red
// and green masks, so they do not match.
bool same_pixels(const PixelFormat& a, const PixelFormat& b) {
    // X8R8G8B8 and A8R8G8B8 share their colour bits: a picture copies straight into a frame.
    return a.bytes_per_pixel == b.bytes_per_pixel && a.red_mask == b.red_mask && a.green_mask == b.green_mask &&
           a.blue_mask == b.blue_mask;
}

// Goes through memcpy because a surface's pitch may be odd, which leaves some rows unaligned for
// Pixel.
template <typename Pixel>
Pixel load(const std::uint8_t* at) {
    Pixel value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename Pixel>
void store(std::uint8_t* at, Pixel value) {
    std::memcpy(at, &value, sizeof value);
}

// One keyed row: pixels whose significant bits equal the key leave the destination alone.
template <typename Pixel>
void copy_keyed_row(std::uint8_t* out, const std::uint8_t* in, int width, std::uint32_t key, std::uint32_t significant) {
    int x = 0;
#if defined(__SSE2__)
    // A vector at a time: a group wholly of the key is skipped, a mixed one merged with the
    // destination under the comparison's mask, and a stretch of groups without the key copied
    // whole by memcpy, whose long copies write the destination without reading it first.
    constexpr int kLanes = 16 / sizeof(Pixel);
    // Fixed for each Pixel type, so the 16-bit or 32-bit choice below costs nothing inside the
    // loop.
    const bool sixteen = sizeof(Pixel) == 2;
    const __m128i keys = sixteen ? _mm_set1_epi16(static_cast<short>(key)) : _mm_set1_epi32(static_cast<int>(key));
    const __m128i mask =
        sixteen ? _mm_set1_epi16(static_cast<short>(significant)) : _mm_set1_epi32(static_cast<int>(significant));
    // Sets each lane to all ones where the pixel equals the key once its padding bits are masked
    // off, and to zero elsewhere. The unmasked pixels come back through source, so a merge writes
    // them exactly as they were read.
    const auto key_lanes = [&](int at, __m128i& source) {
        source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + static_cast<std::size_t>(at) * sizeof(Pixel)));
        const __m128i masked = _mm_and_si128(source, mask);
        return sixteen ? _mm_cmpeq_epi16(masked, keys) : _mm_cmpeq_epi32(masked, keys);
    };
    // Runs only while a whole group fits in the row. For 21 pixels of 16 bits, two groups of 8
    // cover 0 to 15 and the loop at the end takes the last 5.
    while (x + kLanes <= width) {
        __m128i source;
        const __m128i is_key = key_lanes(x, source);
        // One bit a byte, so a 16-bit pixel gives two equal bits and a 32-bit pixel four. 0xFFFF
        // therefore means that the whole group is key, and 0 that none of it is.
        const int lanes = _mm_movemask_epi8(is_key);
        if (lanes == 0xFFFF) {
            x += kLanes;
        } else if (lanes == 0) {
            // The group at x is already known to hold no key, so the search starts with the one
            // after it. The group that ends the stretch is compared again by the outer loop.
            int end = x + kLanes;
            __m128i next;
            while (end + kLanes <= width && _mm_movemask_epi8(key_lanes(end, next)) == 0) end += kLanes;
            const std::size_t at = static_cast<std::size_t>(x) * sizeof(Pixel);
            std::memcpy(out + at, in + at, static_cast<std::size_t>(end - x) * sizeof(Pixel));
            x = end;
        } else {
            __m128i* to = reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(x) * sizeof(Pixel));
            // Destination pixels survive where the mask is all ones and source pixels go in where
            // it is zero. The two halves never share a set bit, so OR joins them.
            const __m128i kept = _mm_and_si128(is_key, _mm_loadu_si128(to));
            _mm_storeu_si128(to, _mm_or_si128(kept, _mm_andnot_si128(is_key, source)));
            x += kLanes;
        }
    }
#endif
    // Finishes the pixels too few for a vector, or does the whole row where SSE2 is not available.
    for (; x < width; ++x) {
        const std::size_t at = static_cast<std::size_t>(x) * sizeof(Pixel);
        const Pixel value = load<Pixel>(in + at);
        // Only the pixel is masked here, so key must arrive already masked: a padding bit left in
        // it would keep every pixel from matching.
        if ((value & significant) != key) store<Pixel>(out + at, value);
    }
}

// Copies rows of width pixels; source rows are `source_pitch` apart starting at `from`.
template <typename Pixel, bool kKeyed>
void copy_rows(std::uint8_t* to, int to_pitch, const std::uint8_t* from, int source_pitch, int width, int height,
               std::uint32_t key, std::uint32_t significant) {
    for (int y = 0; y < height; ++y) {
        // Widened before multiplying, so that the offset of a far row is not limited to the range
        // of an int.
        const std::uint8_t* in = from + static_cast<std::ptrdiff_t>(y) * source_pitch;
        std::uint8_t* out = to + static_cast<std::ptrdiff_t>(y) * to_pitch;
        if constexpr (!kKeyed) {
            std::memmove(out, in, static_cast<std::size_t>(width) * sizeof(Pixel));
        } else {
            copy_keyed_row<Pixel>(out, in, width, key, significant);
        }
    }
}

// Nearest-pixel scaling: each target pixel takes the source pixel its offset maps down to.
// Widening 2 pixels to 5 reads source columns 0, 0, 0, 1, 1. Offsets count from destination_rect
// and not from the clipped area, so clipping cuts the picture without shifting it: with the first
// two columns cut off, the rest still read 0, 1, 1.
template <typename Pixel, bool kKeyed>
void scale_rows(Surface& to, const Rect& area, const Surface& from, const Rect& source_rect, const Rect& destination_rect,
                std::uint32_t key, std::uint32_t significant) {
    // long long because an offset times a size can reach about 2 to the 50th with the largest
    // rectangles allowed.
    const long long source_width = source_rect.width(), source_height = source_rect.height();
    const long long destination_width = destination_rect.width(), destination_height = destination_rect.height();
    for (int y = area.top; y < area.bottom; ++y) {
        // area lies inside destination_rect and is not empty, so the offset is never negative and
        // the divisor never zero.
        const int source_y =
            source_rect.top + static_cast<int>((y - static_cast<long long>(destination_rect.top)) * source_height / destination_height);
        // The source rectangle is not clipped beforehand, as that would change the scale. Rows and
        // columns that map outside the source leave the target as it was.
        if (source_y < 0 || source_y >= from.height()) continue;
        const std::uint8_t* in_row = from.row(source_y);
        std::uint8_t* out = to.row(y) + static_cast<std::size_t>(area.left) * sizeof(Pixel);
        // out advances in the loop header, so that a pixel skipped by continue still moves it on.
        for (int x = area.left; x < area.right; ++x, out += sizeof(Pixel)) {
            const int source_x =
                source_rect.left + static_cast<int>((x - static_cast<long long>(destination_rect.left)) * source_width / destination_width);
            if (source_x < 0 || source_x >= from.width()) continue;
            const Pixel value = load<Pixel>(in_row + static_cast<std::size_t>(source_x) * sizeof(Pixel));
            if constexpr (kKeyed) {
                if ((value & significant) == key) continue;
            }
            store<Pixel>(out, value);
        }
    }
}

}  // namespace

// Both surfaces must be present and unlocked before their formats are compared. The key is looked
// for on the source only, and only when the caller asks for a keyed blit.
SurfaceResult Surface::check_usable_for_blit(const Surface& source, BlitKey key) const {
    if (lost_ || source.lost_) return SurfaceResult::lost;
    if (lock_count_ > 0 || source.lock_count_ > 0) return SurfaceResult::busy;
    if (!same_pixels(format_, source.format_)) return SurfaceResult::format_mismatch;
    if (key == BlitKey::source && !source.colour_key_) return SurfaceResult::no_colour_key;
    return SurfaceResult::ok;
}

SurfaceResult Surface::blit(const Surface& source, const Rect& source_rect, Point destination, BlitKey key) {
    if (const SurfaceResult usable = check_usable_for_blit(source, key); usable != SurfaceResult::ok) return usable;
    // The destination is checked as an empty rectangle at that point, which leaves just the range
    // test to matter.
    if (is_invalid(source_rect) || is_invalid({destination.x, destination.y, destination.x, destination.y})) {
        return SurfaceResult::invalid_rect;
    }
    // Clip in the source first, then move the remainder to the destination and clip there; each
    // cut moves the other rectangle's corner by the same amount.
    Rect from = intersect(source_rect, source.bounds());
    // Whatever was cut from the source's left or top moves the target by as much: a source_rect
    // starting at x = -10 and drawn at 5 begins at 15.
    Rect to{destination.x + (from.left - source_rect.left), destination.y + (from.top - source_rect.top), 0, 0};
    to.right = to.left + from.width();
    to.bottom = to.top + from.height();
    const Rect clipped = intersect(to, bounds());
    // If to.left is -10 and is clipped to 0, from.left moves on by 10. The right and bottom of
    // from are left stale, since from here on the size comes from clipped.
    from.left += clipped.left - to.left;
    from.top += clipped.top - to.top;
    // Nothing left to draw counts as success, whether the source rectangle was empty or either
    // clip removed it all.
    if (clipped.width() <= 0 || clipped.height() <= 0) return SurfaceResult::ok;

    const int bytes = format_.bytes_per_pixel;
    // Taken from the target's format: drawing argb8888 into xrgb8888 with a key compares colour
    // bits only and ignores the source's alpha.
    const std::uint32_t significant = format_.significant_mask();
    const std::uint32_t key_value = source.colour_key_.value_or(0) & significant;
    const std::uint8_t* in = source.row(from.top) + static_cast<std::size_t>(from.left) * bytes;
    int in_pitch = source.pitch_;
    // Declared outside the branch because in may point into it until the rows are copied.
    std::vector<std::uint8_t> staged;
    if (&source == this) {
        // Overlapping rectangles of one surface: take the source rows aside first, so no row is
        // read after it was written.
        const std::size_t row_bytes = static_cast<std::size_t>(clipped.width()) * bytes;
        staged.resize(row_bytes * static_cast<std::size_t>(clipped.height()));
        for (int y = 0; y < clipped.height(); ++y) {
            std::memcpy(staged.data() + y * row_bytes, in + static_cast<std::ptrdiff_t>(y) * in_pitch, row_bytes);
        }
        in = staged.data();
        // The rows set aside are packed, without the padding that the surface's own pitch may
        // include.
        in_pitch = static_cast<int>(row_bytes);
    }
    std::uint8_t* out = row(clipped.top) + static_cast<std::size_t>(clipped.left) * bytes;
    const bool keyed = key == BlitKey::source;
    if (bytes == 2) {
        if (keyed) copy_rows<std::uint16_t, true>(out, pitch_, in, in_pitch, clipped.width(), clipped.height(), key_value, significant);
        else copy_rows<std::uint16_t, false>(out, pitch_, in, in_pitch, clipped.width(), clipped.height(), 0, 0);
    } else {
        if (keyed) copy_rows<std::uint32_t, true>(out, pitch_, in, in_pitch, clipped.width(), clipped.height(), key_value, significant);
        else copy_rows<std::uint32_t, false>(out, pitch_, in, in_pitch, clipped.width(), clipped.height(), 0, 0);
    }
    return SurfaceResult::ok;
}

SurfaceResult Surface::blit_scaled(const Surface& source, const Rect& source_rect, const Rect& destination_rect,
                                   BlitKey key) {
    if (const SurfaceResult usable = check_usable_for_blit(source, key); usable != SurfaceResult::ok) return usable;
    if (is_invalid(source_rect) || is_invalid(destination_rect)) return SurfaceResult::invalid_rect;
    // Scaling reads the source while it writes the target and sets no rows aside as blit does, so
    // one surface cannot be both.
    if (&source == this) return SurfaceResult::invalid_rect;
    // An empty source has no pixel to sample. Without this return, every offset would map to the
    // rectangle's left or top edge and draw pixels from outside it.
    if (source_rect.width() == 0 || source_rect.height() == 0) return SurfaceResult::ok;
    const Rect area = intersect(destination_rect, bounds());
    if (area.width() <= 0 || area.height() <= 0) return SurfaceResult::ok;
    const std::uint32_t significant = format_.significant_mask();
    const std::uint32_t key_value = source.colour_key_.value_or(0) & significant;
    const bool keyed = key == BlitKey::source;
    if (format_.bytes_per_pixel == 2) {
        if (keyed) scale_rows<std::uint16_t, true>(*this, area, source, source_rect, destination_rect, key_value, significant);
        else scale_rows<std::uint16_t, false>(*this, area, source, source_rect, destination_rect, 0, 0);
    } else {
        if (keyed) scale_rows<std::uint32_t, true>(*this, area, source, source_rect, destination_rect, key_value, significant);
        else scale_rows<std::uint32_t, false>(*this, area, source, source_rect, destination_rect, 0, 0);
    }
    return SurfaceResult::ok;
}

}  // namespace platform
