// Making surfaces, locking them, filling rectangles and reading pixels back.
#include "platform/display_surface.hpp"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Writes without checking bounds, so area must already be clipped to the surface. For 16-bit
// pixels only the low 16 bits of colour are used.
template <typename Pixel>
void fill_rows(Surface& surface, const Rect& area, std::uint32_t colour) {
    const Pixel value = static_cast<Pixel>(colour);
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t* out = surface.row(y) + static_cast<std::size_t>(area.left) * sizeof(Pixel);
        for (int x = area.left; x < area.right; ++x, out += sizeof(Pixel)) std::memcpy(out, &value, sizeof(Pixel));
    }
}

}  // namespace

const char* result_name(SurfaceResult result) {
    switch (result) {
        case SurfaceResult::ok: return "ok";
        case SurfaceResult::lost: return "lost";
        case SurfaceResult::busy: return "busy";
        case SurfaceResult::not_locked: return "not locked";
        case SurfaceResult::invalid_rect: return "invalid rectangle";
        case SurfaceResult::format_mismatch: return "format mismatch";
        case SurfaceResult::no_colour_key: return "no colour key";
        case SurfaceResult::refused: return "refused";
        case SurfaceResult::failed: return "failed";
    }
    // Reached only by a value that is none of the enumerators above.
    return "unknown result";
}

// Rectangles that do not meet give an empty result, never an inverted one, so callers need only
// test for a zero size. For x from 0 to 10 against 20 to 30, left is 20 and right is raised from
// 10 to 20.
Rect intersect(const Rect& a, const Rect& b) {
    Rect out{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (out.right < out.left) out.right = out.left;
    if (out.bottom < out.top) out.bottom = out.top;
    return out;
}

// Trusts its arguments, which create has checked. The buffer covers whole pitches, padding
// included, and its size is multiplied as size_t to stay clear of int overflow.
Surface::Surface(const PixelFormat& format, int width, int height, int pitch)
    : format_(format),
      width_(width),
      height_(height),
      pitch_(pitch),
      pixels_(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height)) {}

// Returns null on refusal and writes the reason only if error is given. The layout is looked up
// first because the pitch check needs its pixel size.
std::unique_ptr<Surface> Surface::create(const SurfaceSpec& spec, std::string* error) {
    const auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return std::unique_ptr<Surface>();
    };
    const std::optional<PixelFormat> format = describe_layout(spec.layout);
    if (!format) {
        return fail("a surface of unknown pixel layout " + std::to_string(static_cast<int>(spec.layout)) +
                    " cannot be made");
    }
    if (spec.width <= 0 || spec.height <= 0 || spec.width > kMaxSide || spec.height > kMaxSide) {
        return fail("a surface of " + std::to_string(spec.width) + " x " + std::to_string(spec.height) +
                    " pixels cannot be made (each side 1 to " + std::to_string(kMaxSide) + ")");
    }
    const int row_bytes = spec.width * format->bytes_per_pixel;
    // A pitch of 0 asks for packed rows. For 100 pixels of 32 bits that is 400 bytes, and any
    // pitch from 400 to 5696 is accepted.
    const int pitch = spec.pitch_bytes == 0 ? row_bytes : spec.pitch_bytes;
    // The upper bound keeps pitch x height inside what one allocation may sensibly be.
    if (pitch < row_bytes || pitch > 4 * row_bytes + 4096) {
        return fail("a pitch of " + std::to_string(spec.pitch_bytes) + " bytes does not fit rows of " +
                    std::to_string(row_bytes) + " bytes");
    }
    return std::unique_ptr<Surface>(new Surface(*format, spec.width, spec.height, pitch));
}

// Locks nest: each one raises the count and needs its own unlock, and until the count is back to 0
// fills and blits answer busy. On a lost surface out is left untouched and nothing is counted.
SurfaceResult Surface::lock(LockedBits& out) {
    if (lost_) return SurfaceResult::lost;
    ++lock_count_;
    out.bits = pixels_.data();
    out.pitch_bytes = pitch_;
    return SurfaceResult::ok;
}

SurfaceResult Surface::unlock() {
    // A lost surface may still be unlocked, so the engine can balance the locks it took before.
    if (lock_count_ == 0) return SurfaceResult::not_locked;
    --lock_count_;
    return SurfaceResult::ok;
}

// The colour is a native pixel value, such as native_from_rgb returns, and is stored without
// conversion. Parts of rect outside the surface are cut off, and a rect wholly outside fills
// nothing yet answers ok.
SurfaceResult Surface::fill(const Rect& rect, std::uint32_t native_colour) {
    if (lost_) return SurfaceResult::lost;
    if (lock_count_ > 0) return SurfaceResult::busy;
    if (rect.right < rect.left || rect.bottom < rect.top) return SurfaceResult::invalid_rect;
    const Rect area = intersect(rect, bounds());
    if (format_.bytes_per_pixel == 2) fill_rows<std::uint16_t>(*this, area, native_colour);
    else fill_rows<std::uint32_t>(*this, area, native_colour);
    return SurfaceResult::ok;
}

// Gives the raw native value, padding bits included. Outside the surface it gives 0, which cannot
// be told from a pixel that holds 0. Neither loss nor locks are looked at.
std::uint32_t Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* at = row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(format_.bytes_per_pixel);
    if (format_.bytes_per_pixel == 2) {
        std::uint16_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace platform
