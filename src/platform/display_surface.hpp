// CPU surfaces: what the engine's display driver draws frames, pictures and cursor save areas
// into. A surface is width x height pixels of one PixelLayout, rows pitch_bytes apart (a pitch may
// exceed the row's bytes; the padding belongs to nobody and is never written). It offers nested
// lock/unlock, rectangle fills, and same-size and nearest-neighbour scaled blits with an optional
// source colour key, all clipped to both surfaces.
//
// A surface can be lost, as a display's surfaces are after a mode change: then every lock, fill
// and blit that touches it answers SurfaceResult::lost until restore(). restore() keeps the memory
// but its contents are undefined from then on: the owner must draw them again.
//
// Not thread-safe: the engine's display driver guards its surfaces with its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_pixel_format.hpp"
#include "platform/window_system.hpp"

namespace platform {

enum class SurfaceResult {
    ok,
    lost,             // the surface (or one of the two) is lost; restore() it
    busy,             // a fill or blit touched a locked surface
    not_locked,       // unlock without a lock
    invalid_rect,     // right < left or bottom < top, a blit's corner beyond ±2^24, or a scaled self-blit
    format_mismatch,  // a blit between surfaces whose pixels differ in size or channels
    no_colour_key,    // a keyed blit from a surface without a source colour key
    refused,          // the display refused (a mode change, or a surface it cannot show)
    failed,           // the back end failed; its last_error() says why
};

// A short fixed name of the result for messages and test output, e.g. "lost".
const char* result_name(SurfaceResult result);

struct SurfaceSpec {
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::xrgb8888;
    int pitch_bytes = 0;  // 0: rows packed without padding
};

struct LockedBits {
    std::uint8_t* bits = nullptr;  // the first pixel of the first row
    int pitch_bytes = 0;
};

// Whether a blit uses the source surface's colour key: pixels equal to it are not copied.
enum class BlitKey { none, source };

class Surface {
public:
    // The largest side a surface may have: keeps every size and offset well inside int.
    static constexpr int kMaxSide = 16384;

    // Null, with the reason in *error, for a layout that names none, a side of 0 or below or above
    // kMaxSide, or a pitch shorter than a row. The pixels start zeroed.
    static std::unique_ptr<Surface> create(const SurfaceSpec& spec, std::string* error);

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch_bytes() const { return pitch_; }
    const PixelFormat& format() const { return format_; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    // Locks nest: every successful lock needs one unlock. The pointer stays valid for the life of
    // the surface; the engine reads and writes through it only while locked.
    SurfaceResult lock(LockedBits& out);
    SurfaceResult unlock();
    int lock_count() const { return lock_count_; }

    // The source colour key, a native value; only its significant bits are compared.
    void set_source_colour_key(std::optional<std::uint32_t> key) { colour_key_ = key; }
    std::optional<std::uint32_t> source_colour_key() const { return colour_key_; }

    // Fills the part of rect inside the surface with a native colour.
    SurfaceResult fill(const Rect& rect, std::uint32_t native_colour);
    // Copies source_rect of source to the same-size rectangle at destination. Only the pixels
    // whose source and destination both lie inside their surfaces are copied; source may be this
    // surface, with overlapping rectangles.
    SurfaceResult blit(const Surface& source, const Rect& source_rect, Point destination, BlitKey key = BlitKey::none);
    // Stretches source_rect of source over destination_rect, nearest pixel: destination pixel
    // (x, y) takes source pixel (left + (x - dleft) * swidth / dwidth, likewise for y) of the
    // unclipped rectangles, so clipping never shifts the picture. Destination pixels outside this
    // surface, or whose source pixel lies outside source, are left alone. source must not be this
    // surface.
    SurfaceResult blit_scaled(const Surface& source, const Rect& source_rect, const Rect& destination_rect,
                              BlitKey key = BlitKey::none);

    // Fault injection and recovery (see the top of this file).
    void mark_lost() { lost_ = true; }
    bool is_lost() const { return lost_; }
    void restore() { lost_ = false; }

    // The native value at (x, y), for tests and read-backs; 0 outside the surface.
    std::uint32_t pixel(int x, int y) const;
    // The bytes of row y (width x bytes per pixel of them); for uploading and comparing frames.
    const std::uint8_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * pitch_; }
    std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * pitch_; }

private:
    Surface(const PixelFormat& format, int width, int height, int pitch);
    SurfaceResult check_usable_for_blit(const Surface& source, BlitKey key) const;

    PixelFormat format_;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    int lock_count_ = 0;
    bool lost_ = false;
    std::optional<std::uint32_t> colour_key_;
    std::vector<std::uint8_t> pixels_;
};

// The intersection of two rectangles; empty (width or height 0) when they do not meet.
Rect intersect(const Rect& a, const Rect& b);

}  // namespace platform
