// The pixel work behind a window's presentation, on plain memory: only rows that changed are
// written and their bounding box is reported, and the scale's pixels, the window part said to show
// a changed part of the frame, and the window pixels said to have changed, match a slow per-pixel
// oracle.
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
// window pixels that changed.
template <typename Pixel>
void check_scale(Point source_size, Point window_size, const Rect& shown, bool eight) {
    SCOPED_TRACE(::testing::Message() << source_size.x << "x" << source_size.y << " into " << shown.width() << "x"
                                      << shown.height() << ", " << sizeof(Pixel) << " bytes");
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
    // Scales `area`, then checks every window pixel and the rectangle said to have changed: eight at
    // a time (four-byte pixels on a processor with AVX2) exactly the changed pixels' bounding box.
    const bool compared = sizeof(Pixel) == 4 && eight && platform::processor_has_avx2();
    NearestScale scale;
    scale.set(source_size, shown);
    const auto scale_and_check = [&](const Rect& area, const std::string& what) {
        SCOPED_TRACE(what);
        const std::vector<Pixel> before = window.pixels;
        const Rect reported = scale.scale_changes(source.rows(), window.rows(), area);
        Rect changed{window_size.x, window_size.y, 0, 0};
        for (int y = 0; y < window_size.y; ++y) {
            for (int x = 0; x < window_size.x; ++x) {
                ASSERT_EQ(window.at(x, y), expected(x, y)) << x << "," << y;
                if (before[static_cast<std::size_t>(y) * window.pitch_pixels + x] == window.at(x, y)) continue;
                changed = {std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x + 1),
                           std::max(changed.bottom, y + 1)};
            }
        }
        if (changed.right <= changed.left) changed = {};
        if (!compared) {
            // One by one the whole part is written and said to have changed.
            const Rect part{std::max(area.left, shown.left), std::max(area.top, shown.top),
                            std::min(area.right, shown.right), std::min(area.bottom, shown.bottom)};
            EXPECT_TRUE(reported == part) << "reported " << reported.left << "," << reported.top << " .. "
                                          << reported.right << "," << reported.bottom;
            EXPECT_TRUE(window.padding_intact());
            return;
        }
        EXPECT_TRUE(reported == changed) << "reported " << reported.left << "," << reported.top << " .. " << reported.right
                                         << "," << reported.bottom << ", changed " << changed.left << "," << changed.top
                                         << " .. " << changed.right << "," << changed.bottom;
        EXPECT_TRUE(window.padding_intact());
    };
    scale_and_check(shown, "the first scale");
    // A window that shows the source already is left as it is.
    scale_and_check(shown, "the same source again");

    // A changed part of the source: the window part said to show it, alone, shows it all.
    const Rect parts[] = {{0, 0, 1, 1}, {2, 1, 5, 4}, {source_size.x - 1, source_size.y - 2, source_size.x, source_size.y},
                          {0, 0, source_size.x, source_size.y}};
    for (const Rect& part : parts) {
        for (int y = part.top; y < part.bottom; ++y) {
            for (int x = part.left; x < part.right; ++x) source.at(x, y) ^= static_cast<Pixel>(0x1111u);
        }
        scale_and_check(scale.shown_part(part), "a change of " + std::to_string(part.left) + "," + std::to_string(part.top) +
                                                    " .. " + std::to_string(part.right) + "," + std::to_string(part.bottom));
    }
    // Single pixels changed inside the whole part, each column in turn, so that every place in a
    // group of eight is the first and the last written: only the window pixels showing them count.
    for (int x = 0; x < source_size.x; ++x) {
        source.at(x, source_size.y / 2) ^= static_cast<Pixel>(0x0100u);
        scale_and_check(shown, "one pixel at column " + std::to_string(x));
    }
    source.at(1, source_size.y / 2) ^= static_cast<Pixel>(0x0100u);
    source.at(source_size.x - 1, source_size.y / 2) ^= static_cast<Pixel>(0x0001u);
    scale_and_check(shown, "two pixels of one row in the whole part");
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
        for (const ScaleCase& c : cases) check_scale<std::uint32_t>(c.source, c.window, c.shown, eight);
        NearestScale::allow_eight_at_a_time(before);
    }
    check_scale<std::uint16_t>({20, 15}, {30, 22}, {2, 1, 27, 21}, false);
}

}  // namespace
