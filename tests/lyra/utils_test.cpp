// The small helpers: path splitting, fitting a size into an area, and the number-list readers.
#include <gtest/gtest.h>

#include "lyra/key_value_file.hpp"
#include "lyra/utils.hpp"

namespace {
using namespace tolva::lyra;

// The folder keeps its trailing separator, so folder and name joined give the path again. The stem
// ends at the last dot: "a.b.png" gives "a.b", and ".hidden" gives an empty stem.
TEST(Utils, PathParts) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* stem;
    };
    const Case cases[] = {
        {"data/anim/ball.png", "data/anim/", "ball.png", "ball"},
        {"ball.png", "", "ball.png", "ball"},
        {"data\\gui/a.b.png", "data\\gui/", "a.b.png", "a.b"},
        {"data/noext", "data/", "noext", "noext"},
        {"data/.hidden", "data/", ".hidden", ""},
        {"data/", "data/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_folder(c.path), c.folder) << c.path;
        EXPECT_EQ(path_file_name(c.path), c.name) << c.path;
        EXPECT_EQ(path_stem(c.path), c.stem) << c.path;
    }
}

// The smaller of the two scales wins. For 400 by 300 in 800 by 800 these are 2 and 2.67, so the
// result is 800 by 600 with (800 - 600) / 2 = 100 above it. Fractions are dropped: 300 by 100 in
// 100 by 100 gets a height of 33.
TEST(Utils, FitSizeKeepsProportionsAndCentres) {
    struct Case {
        tolva::math::Dimensions2<int> area, size, fitted;
        tolva::math::Point2<int> offset;
    };
    const Case cases[] = {
        {{800, 800}, {400, 300}, {800, 600}, {0, 100}},
        {{800, 600}, {100, 100}, {600, 600}, {100, 0}},
        {{100, 100}, {300, 100}, {100, 33}, {0, 33}},
        {{50, 40}, {0, 10}, {0, 10}, {25, 15}},  // no proportions to keep
    };
    for (const Case& c : cases) {
        // fit_size changes its argument, so it works on a copy and the table entry stays whole for
        // the messages.
        auto size = c.size;
        tolva::math::Point2<int> offset{-1, -1};
        fit_size(c.area, size, offset);
        EXPECT_EQ(size, c.fitted) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(offset, c.offset) << c.size.width << "x" << c.size.height;
    }
}

TEST(Utils, NumberListsTakeAnyOneSeparator) {
    int ints[3] = {-1, -1, -1};
    EXPECT_EQ(parse_ints("12;34", ints, 3), 2);
    EXPECT_EQ(ints[0], 12);
    EXPECT_EQ(ints[1], 34);
    EXPECT_EQ(ints[2], -1);  // untouched
    EXPECT_EQ(parse_ints("12 34", ints, 3), 2);
    EXPECT_EQ(ints[1], 4);   // the 3 was taken as the separator
    // Reading stops once the array is full, so the fourth number is not counted.
    EXPECT_EQ(parse_ints(" 1 ; 2 ; 3 ; 4", ints, 3), 3);
    EXPECT_EQ(ints[2], 3);
    // The list ends at the first item that is no number; the 1 behind it is not reached.
    EXPECT_EQ(parse_ints("x;1", ints, 3), 0);
    float floats[2] = {0, 0};
    EXPECT_EQ(parse_floats("0.5; -1.25", floats, 2), 2);
    EXPECT_EQ(floats[0], 0.5f);
    EXPECT_EQ(floats[1], -1.25f);
    EXPECT_EQ(parse_floats("", floats, 2), 0);
}

// Short numbers are padded with zeros, and longer ones are never cut.
TEST(Utils, CounterHasAtLeastFiveDigits) {
    EXPECT_EQ(format_counter(0), "00000");
    EXPECT_EQ(format_counter(42), "00042");
    EXPECT_EQ(format_counter(123456), "123456");
}

}  // namespace
