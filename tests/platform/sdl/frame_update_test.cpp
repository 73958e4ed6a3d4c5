// The pixel work behind a window's presentation, on plain memory: only rows that changed are
// written and their bounding box is reported, and the scale's pixels (straight or through a kept
// copy of the frame), the window part said to show a changed part of the frame, and the window
// pixels said to have changed, match a slow per-pixel oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/crt_random.hpp"
#include "platform/processor.hpp"
#include "platform/sdl/frame_update.hpp"

namespace {

using platform::Point;
using platform::Rect;
using platform::sdl::copy_changed_rows;
using platform::sdl::KeptFrame;
using platform::sdl::NearestScale;
using platform::sdl::PixelRows;

// Pixels of one size in rows padded to `pitch_pixels`; the padding holds a marker nothing may touch.
template <typename Pixel>
struct Block {
    static constexpr Pixel kPadding = static_cast<Pixel>(0x5A5A5A5Au);
    Block(int w, int h, int pitch) : width(w), height(h), pitch_pixels(pitch), pixels(static_cast<std::size_t>(pitch) * h, kPadding) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) at(x, y) = 0;
        }
    }
    Pixel& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * pitch_pixels + x]; }
    PixelRows rows() {
        return {reinterpret_cast<std::uint8_t*>(pixels.data()), static_cast<int>(pitch_pixels * sizeof(Pixel)),
                static_cast<int>(sizeof(Pixel))};
    }
    bool padding_intact() const {
        for (int y = 0; y < height; ++y) {
            for (int x = width; x < pitch_pixels; ++x) {
                if (pixels[static_cast<std::size_t>(y) * pitch_pixels + x] != kPadding) return false;
            }
        }
        return true;
    }
    int width, height, pitch_pixels;
    std::vector<Pixel> pixels;
};

struct Change {
    int x, y;
};

struct CopyCase {
    const char* name;
    std::vector<Change> changes;
    Rect expected;
};

template <typename Pixel>
void check_copy(const CopyCase& c) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(sizeof(Pixel));
    Block<Pixel> before(23, 9, 27), now(23, 9, 25);
    platform::CrtRandom random(7);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 23; ++x) before.at(x, y) = now.at(x, y) = static_cast<Pixel>(random.next() * 65599u + 1);
    }
    for (const Change& change : c.changes) now.at(change.x, change.y) ^= static_cast<Pixel>(0x0101u);
    EXPECT_EQ(copy_changed_rows(now.rows(), before.rows(), 23, 9), c.expected);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 23; ++x) ASSERT_EQ(before.at(x, y), now.at(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(before.padding_intact());
}

TEST(FrameUpdate, OnlyChangedRowsAreCopiedAndTheirBoundingBoxIsReported) {
    const CopyCase cases[] = {
        {"nothing changed", {}, Rect{}},
        {"one pixel", {{5, 3}}, Rect{5, 3, 6, 4}},
        {"the first and the last pixel", {{0, 0}, {22, 8}}, Rect{0, 0, 23, 9}},
        {"a pixel within a word's reach of either end", {{1, 4}, {21, 4}}, Rect{1, 4, 22, 5}},
        {"two rows apart", {{9, 2}, {12, 6}}, Rect{9, 2, 13, 7}},
        {"the middle of one row", {{11, 8}}, Rect{11, 8, 12, 9}},
    };
    for (const CopyCase& c : cases) {
        check_copy<std::uint32_t>(c);
        check_copy<std::uint16_t>(c);
    }
}

// The scale against the obvious per-pixel rule, into a window with bars around the shown part: the
// window ends up as the rule gives it, and the rectangle reported is exactly the bounding box of the
// window pixels that changed. Either straight through the window's pixels or through a kept copy of
// the frame (`kept`), whose rows are compared with the frame where parts as large as a third of it
// are drawn again, and which must not trust a column that a smaller part changed behind its back.
template <typename Pixel>
void check_scale(Point source_size, Point window_size, const Rect& shown, bool eight, bool kept) {
    SCOPED_TRACE(::testing::Message() << source_size.x << "x" << source_size.y << " into " << shown.width() << "x"
                                      << shown.height() << ", " << sizeof(Pixel) << " bytes"
                                      << (kept ? ", through a kept copy" : ""));
    Block<Pixel> source(source_size.x, source_size.y, source_size.x + 3);
    platform::CrtRandom random(11);
    for (int y = 0; y < source_size.y; ++y) {
        for (int x = 0; x < source_size.x; ++x) source.at(x, y) = static_cast<Pixel>(random.next() * 40503u + 3);
    }
    const Pixel kBar = static_cast<Pixel>(0x00C0FFEEu);
    Block<Pixel> window(window_size.x, window_size.y, window_size.x + 1);
    for (int y = 0; y < window_size.y; ++y) {
        for (int x = 0; x < window_size.x; ++x) window.at(x, y) = kBar;
    }
    const auto expected = [&](int x, int y) {
        if (x < shown.left || x >= shown.right || y < shown.top || y >= shown.bottom) return kBar;
        // The source pixel under the window pixel's centre.
        return source.at(static_cast<int>((x - shown.left + 0.5) * source_size.x / shown.width()),
                         static_cast<int>((y - shown.top + 0.5) * source_size.y / shown.height()));
    };
    // Scales the window part that shows `area` of the source, then checks every window pixel and the
    // rectangle said to have changed: eight at a time (four-byte pixels on a processor with AVX2)
    // exactly the changed pixels' bounding box.
    const bool compared = sizeof(Pixel) == 4 && eight && platform::processor_has_avx2();
    NearestScale scale;
    scale.set(source_size, shown);
    KeptFrame kept_frame;
    kept_frame.reset(source_size, sizeof(Pixel));
    const auto scale_and_check = [&](const Rect& area, const std::string& what) {
        SCOPED_TRACE(what);
        const std::vector<Pixel> before = window.pixels;
        const Rect part = scale.shown_part(area);
        const Rect reported = kept ? kept_frame.scale_changes(scale, source.rows(), window.rows(), area)
                                   : scale.scale_changes(source.rows(), window.rows(), part);
        Rect changed{window_size.x, window_size.y, 0, 0};
        for (int y = 0; y < window_size.y; ++y) {
            for (int x = 0; x < window_size.x; ++x) {
                ASSERT_EQ(window.at(x, y), expected(x, y)) << x << "," << y;
                if (before[static_cast<std::size_t>(y) * window.pitch_pixels + x] == window.at(x, y)) continue;
                changed = {std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x + 1),
                           std::max(changed.bottom, y + 1)};
            }
        }
        EXPECT_TRUE(window.padding_intact());
        if (changed.right <= changed.left) changed = {};
        const auto text = [](const Rect& r) {
            return std::to_string(r.left) + "," + std::to_string(r.top) + " .. " + std::to_string(r.right) + "," +
                   std::to_string(r.bottom);
        };
        if (compared) {
            EXPECT_TRUE(reported == changed) << "reported " << text(reported) << ", changed " << text(changed);
        } else if (!kept) {
            // One by one the whole part is written and said to have changed.
            EXPECT_TRUE(reported == part) << "reported " << text(reported) << ", the part " << text(part);
        } else {
            // Through the copy one by one, the rows' parts that differ are written whole: what is
            // reported lies in the part and holds every pixel that changed.
            const bool none = changed.width() <= 0;
            const bool inside = reported.width() <= 0 ||
                                (reported.left >= part.left && reported.top >= part.top &&
                                 reported.right <= part.right && reported.bottom <= part.bottom);
            const bool holds = none || (reported.left <= changed.left && reported.top <= changed.top &&
                                        reported.right >= changed.right && reported.bottom >= changed.bottom);
            EXPECT_TRUE(inside && holds) << "reported " << text(reported) << ", the part " << text(part)
                                         << ", changed " << text(changed);
        }
    };
    const Rect whole{0, 0, source_size.x, source_size.y};
    const auto flip = [&](const Rect& r, Pixel bits) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) source.at(x, y) ^= bits;
        }
    };
    scale_and_check(whole, "the first scale");
    // A window that shows the source already is left as it is.
    scale_and_check(whole, "the same source again");

    // A changed part of the source: the window part said to show it, alone, shows it all. The last
    // part, the whole source, turns the small parts back to what they were before them, which
    // only the window's pixels still differ from.
    const Rect parts[] = {{0, 0, 1, 1}, {2, 1, 5, 4}, {source_size.x - 1, source_size.y - 2, source_size.x, source_size.y},
                          whole};
    for (const Rect& part : parts) {
        flip(part, static_cast<Pixel>(0x1111u));
        scale_and_check(part, "a change of " + std::to_string(part.left) + "," + std::to_string(part.top) + " .. " +
                                  std::to_string(part.right) + "," + std::to_string(part.bottom));
    }
    // Single pixels changed inside the whole part, each column in turn, so that every place in a
    // group of eight is the first and the last written: only the window pixels showing them count.
    for (int x = 0; x < source_size.x; ++x) {
        source.at(x, source_size.y / 2) ^= static_cast<Pixel>(0x0100u);
        scale_and_check(whole, "one pixel at column " + std::to_string(x));
    }
    source.at(1, source_size.y / 2) ^= static_cast<Pixel>(0x0100u);
    source.at(source_size.x - 1, source_size.y / 2) ^= static_cast<Pixel>(0x0001u);
    scale_and_check(whole, "two pixels of one row in the whole part");

    // A row changed by a small part, then turned back piece by piece by parts drawn nearly whole:
    // one inside the changed columns, one reaching into them from the left, one from the right.
    const int row = source_size.y - 1, w = source_size.x;
    const Pixel bits = static_cast<Pixel>(0x2222u);
    flip({1, row, w - 1, row + 1}, bits);
    scale_and_check({1, row, w - 1, row + 1}, "most of the last row");
    flip({2, row, w - 2, row + 1}, bits);
    scale_and_check({2, 0, w - 2, source_size.y}, "all but its ends turned back in a part inside it");
    flip({1, row, 2, row + 1}, bits);
    scale_and_check({0, 0, w - 3, source_size.y}, "its first end turned back in a part from the left");
    flip({w - 2, row, w - 1, row + 1}, bits);
    scale_and_check(whole, "its other end turned back");
    flip({1, row, w - 1, row + 1}, bits);
    scale_and_check({1, row, w - 1, row + 1}, "most of the last row again");
    flip({w / 2, row, w - 1, row + 1}, bits);
    scale_and_check({w / 2, 0, w, source_size.y}, "its right half turned back in a part from the right");
    flip({1, row, w / 2, row + 1}, bits);
    scale_and_check(whole, "the rest turned back");
    // Two small parts of one row, apart, before a part drawn whole turns both back.
    flip({1, row, 2, row + 1}, bits);
    scale_and_check({1, row, 2, row + 1}, "one pixel of the last row");
    flip({w - 2, row, w - 1, row + 1}, bits);
    scale_and_check({w - 2, row, w - 1, row + 1}, "another pixel of it, apart");
    flip({1, row, 2, row + 1}, bits);
    flip({w - 2, row, w - 1, row + 1}, bits);
    scale_and_check(whole, "both turned back");
}

TEST(FrameUpdate, TheScaleShowsEachWindowPixelsSourcePixelAndWritesAndReportsOnlyThoseThatDiffer) {
    struct ScaleCase {
        Point source, window;
        Rect shown;
    };
    const ScaleCase cases[] = {
        {{20, 15}, {30, 22}, {2, 1, 27, 21}},    // up by 1.28 with bars, as 800 x 600 on 1024 x 768
        {{50, 20}, {70, 26}, {3, 1, 67, 26}},    // the same, wide enough for several groups of eight
        {{25, 4}, {40, 5}, {0, 0, 32, 5}},       // exactly 1.28: the last group would load past the row
        {{20, 15}, {45, 15}, {10, 0, 30, 15}},   // the same size, bars left and right
        {{20, 15}, {13, 11}, {0, 1, 13, 10}},    // down
        {{40, 6}, {31, 6}, {0, 0, 31, 6}},       // down by a little: groups of eight span nine pixels
        {{7, 5}, {40, 30}, {0, 0, 40, 30}},      // far up, rows repeated many times
    };
    // Four-byte pixels go eight at a time where the processor can; both roads give the same.
    for (const bool eight : {true, false}) {
        SCOPED_TRACE(eight ? "eight at a time where possible" : "one by one");
        const bool before = NearestScale::allow_eight_at_a_time(eight);
        for (const bool kept : {false, true}) {
            for (const ScaleCase& c : cases) check_scale<std::uint32_t>(c.source, c.window, c.shown, eight, kept);
        }
        NearestScale::allow_eight_at_a_time(before);
    }
    for (const bool kept : {false, true}) check_scale<std::uint16_t>({20, 15}, {30, 22}, {2, 1, 27, 21}, false, kept);
}

}  // namespace
