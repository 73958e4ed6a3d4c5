// The pixel work of putting a frame into a window's buffer, apart from SDL so it can be checked on
// plain memory: copying only the rows that changed since the frame before (and saying where they
// changed, so only that part goes to the X server), and a nearest-neighbour scale whose sample
// positions are worked out once per size, for a full screen larger than the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window_system.hpp"

namespace platform::sdl {

// Pixels of `bytes` bytes (2 or 4), rows `pitch` bytes apart.
struct PixelRows {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int bytes = 4;
};

// The smallest rectangle holding both (either may be empty).
Rect covering_both(const Rect& a, const Rect& b);

// Copies each row of the width x height block that differs from what `to` holds; the bounding
// rectangle of the pixels that differed, in the block's coordinates (empty when none did).
Rect copy_changed_rows(const PixelRows& from, const PixelRows& to, int width, int height);

// Window pixel d of a scaled picture shows the source pixel under its centre,
// floor((d + 1/2) * source / shown), as SDL's own nearest stretch samples it. Four-byte pixels go
// eight at a time where the processor has AVX2 (the build's baseline lacks it, so it is chosen at
// run time): a group of eight window pixels of a scale up shows at most eight neighbouring source
// pixels, one load and one shuffle, compared with the eight the window holds in one go.
class NearestScale {
public:
    // Sets the scale of a source of source_size shown in `shown`; cheap when nothing changed.
    void set(Point source_size, const Rect& shown);
    // The window pixels inside `shown` that show the source pixels of `part`.
    Rect shown_part(const Rect& part) const;
    // Makes each window pixel of `area` (inside `shown`) show its source pixel, both in one pixel
    // size, and returns a rectangle inside `area` that holds every window pixel it changed (empty
    // when none). Each window pixel is a copy of one source pixel, so the window's own pixels say
    // what it shows: eight at a time, a pixel that shows its source pixel already is left alone and
    // the rectangle is exactly the changed pixels' bounding box. One by one, a comparison would
    // cost more than the writes it spares: the whole part is written and returned.
    Rect scale_changes(const PixelRows& from, const PixelRows& to, const Rect& area) const;

    // Holds the eight-at-a-time road back (or lets it run again) for the whole process, so that
    // tests can scale by either road; returns the former setting. It starts allowed.
    static bool allow_eight_at_a_time(bool allowed);

    // Window columns 8g .. 8g + 7 of `shown` take source pixels `first` + offset[k]; `first` is -1
    // where the group cannot be taken in one load (a scale down, or past the source's right edge).
    struct Group {
        int first = -1;
        int offset[8] = {};
    };

private:
    Point source_size_{};
    Rect shown_{};
    std::vector<int> source_column_;  // per window column of `shown`
    std::vector<int> source_row_;     // per window row of `shown`
    std::vector<Group> groups_;       // per eight window columns of `shown`
};

// A copy of the frame as the scaled window shows it, for frames drawn whole or nearly so (a
// playfield, where little of what is drawn again has changed): comparing the frame's rows with the
// copy is one pass over memory the size of the frame, not of the larger window, and the window is
// read and written only where a row differs. A part drawn again that is smaller than a third of the
// frame (a menu's turning glow, a button) goes straight through the window's pixels, as
// NearestScale::scale_changes compares them, and the copy is not kept up there: each row notes the
// columns where it is stale, and a later frame drawn whole compares those with the window once more
// and brings the copy up to date.
class KeptFrame {
public:
    // Starts again for frames of `size`: no column of the copy is known to be what the window shows.
    void reset(Point size, int bytes);
    Point size() const { return size_; }
    int bytes() const { return bytes_; }
    // Makes the window pixels that show `area` of the frame (`from`, the whole frame) show it
    // through `scale`, as NearestScale::scale_changes does, and returns a rectangle holding every
    // window pixel written (empty when none was).
    Rect scale_changes(const NearestScale& scale, const PixelRows& from, const PixelRows& to, const Rect& area);

private:
    struct Columns {
        int left = 0;
        int right = 0;  // past the last
    };
    Point size_{};
    int bytes_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<Columns> stale_;  // per row: where the copy may differ from what the window shows
};

}  // namespace platform::sdl
