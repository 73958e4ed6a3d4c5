// Frame lists: the cel grid column by column, "_anim.dat" files read whole or refused (a count
// the file's size cannot hold, a file that ends early or runs on), the count escape, and the
// empty frame for indices outside the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lyra/animation_data.hpp"
#include "test_support/temp_home.hpp"

namespace {
using namespace tolva::lyra;
using tolva::math::Rect;

// Shifting out the low byte first fixes the order in the file whatever the byte order of the
// machine running the tests.
std::string u32(std::uint32_t v) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return bytes;
}
// One frame takes 25 bytes: a zero byte, the four edges, then the offset. Negative values pass
// through the unsigned cast as two's complement, so -1 is written as four 0xFF bytes.
std::string record(int left, int top, int right, int bottom, int x, int y) {
    std::string bytes(1, '\0');
    for (int v : {left, top, right, bottom, x, y}) bytes += u32(static_cast<std::uint32_t>(v));
    return bytes;
}
// The name is written without a terminating zero; the number follows directly after its last
// letter.
const std::string kHeader = std::string("tolva::io::Stream") + u32(2);

// Files go under the current test home, and writing the same name again replaces the earlier
// content, so a loop can reuse one name.
std::string file_with(const std::string& name, const std::string& bytes) {
    const std::string path = (test_support::current_home().root() / name).string();
    test_support::write_file(path, bytes);
    return path;
}

// The grid is 4 columns by 2 rows of 32 by 32 cels, and the index runs down a column before moving
// right: frame 1 is row 1 of column 0, and frame 2 opens column 1.
TEST(AnimationData, RegularFramesGoDownEachColumn) {
    AnimationRegularData grid({128, 64}, {4, 2});
    ASSERT_EQ(grid.frame_count(), 8);
    EXPECT_EQ(grid.frame_size(), tolva::math::Dimensions2<int>(32, 32));
    EXPECT_EQ(grid.frame(0).rect, Rect(0, 0, 32, 32));
    EXPECT_EQ(grid.frame(1).rect, Rect(0, 32, 32, 64));
    EXPECT_EQ(grid.frame(2).rect, Rect(32, 0, 64, 32));
    EXPECT_EQ(grid.frame(8), AnimationFrame{});
    AnimationRegularData one({40, 30}, {1, 1});
    ASSERT_EQ(one.frame_count(), 1);
    EXPECT_EQ(one.frame(0).rect, Rect(0, 0, 40, 30));
}

TEST(AnimationData, AFileReadsAsItWasWritten) {
    AnimationOptimizedData written;
    // The offset comes first here, while the file stores the rectangle first, so the values appear
    // in the other order in the expected records.
    written.add_frame({{2, 3}, {0, 0, 28, 29}});
    written.add_frame({{-1, 0}, {28, 0, 60, 31}});
    written.set_frame_size({32, 32});
    const std::string path = (test_support::current_home().root() / "ball_anim.dat").string();
    ASSERT_TRUE(written.save(path));
    // The layout of the file, byte for byte.
    const std::string expected = kHeader + '\0' + u32(2) + record(0, 0, 28, 29, 2, 3) +
                                 record(28, 0, 60, 31, -1, 0) + u32(32) + u32(32);
    // The zero byte after the header is added as a char because a "\0" string literal would append
    // nothing. The frame size closes the file, after the last record.
    EXPECT_EQ(test_support::read_file(path), expected);
    AnimationOptimizedData read;
    ASSERT_TRUE(read.load(path)) << read.error();
    ASSERT_EQ(read.frame_count(), 2);
    EXPECT_EQ(read.frame(1), written.frame(1));
    EXPECT_EQ(read.frame_size(), tolva::math::Dimensions2<int>(32, 32));
}

TEST(AnimationData, CountEscapeAndEmptyList) {
    AnimationOptimizedData escaped;
    // 0xFFFFFFFE in the count's place says that the real count, 3, is in the next four bytes.
    ASSERT_TRUE(escaped.load(file_with("escaped_anim.dat", kHeader + '\0' + u32(0xFFFFFFFE) + u32(3) +
                                                           record(0, 0, 1, 1, 0, 0) + record(1, 0, 2, 1, 0, 0) +
                                                           record(2, 0, 3, 1, 0, 0) + u32(1) + u32(1))))
        << escaped.error();
    EXPECT_EQ(escaped.frame_count(), 3);
    AnimationOptimizedData empty;
    ASSERT_TRUE(empty.load(file_with("empty_anim.dat", kHeader + '\0' + u32(0) + u32(8) + u32(9))));
    EXPECT_EQ(empty.frame_count(), 0);
    EXPECT_EQ(empty.frame(0), AnimationFrame{});
    // An empty list still carries its frame size, so it must be read even when no frame comes
    // before it.
    EXPECT_EQ(empty.frame_size(), tolva::math::Dimensions2<int>(8, 9));
}

TEST(AnimationData, DamagedFilesAreRefusedNamingTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // In each case one thing is wrong. The oversized counts must fail against the bytes actually
    // present instead of driving an allocation. Going from INT32_MIN to 31 makes a width of
    // 2147483679, just over the largest int, so the subtraction itself must not be done in int.
    const Case cases[] = {
        {"a count the size cannot hold", kHeader + '\0' + u32(0x7FFFFFFF) + record(0, 0, 1, 1, 0, 0)},
        {"an escaped count the size cannot hold", kHeader + '\0' + u32(0xFFFFFFFE) + u32(0xFFFFFFF0)},
        {"a file cut inside a frame", kHeader + '\0' + u32(2) + record(0, 0, 1, 1, 0, 0) + "abc"},
        {"a file cut before its frame box", kHeader + '\0' + u32(1) + record(0, 0, 1, 1, 0, 0) + u32(1)},
        {"a file running on past its frame box", kHeader + '\0' + u32(0) + u32(1) + u32(1) + "tail"},
        {"a frame of negative size", kHeader + '\0' + u32(1) + record(5, 0, 1, 1, 0, 0) + u32(1) + u32(1)},
        {"a frame wider than an int", kHeader + '\0' + u32(1) + record(INT32_MIN, 0, 31, 1, 0, 0) + u32(1) + u32(1)},
        {"a file cut before its count", kHeader + '\0' + "ab"},
    };
    for (const Case& c : cases) {
        const std::string path = file_with("bad_anim.dat", c.bytes);
        AnimationOptimizedData data;
        EXPECT_FALSE(data.load(path)) << c.what;
        // A refused file leaves no partial list, even when its first frame was whole.
        EXPECT_EQ(data.frame_count(), 0) << c.what;
        EXPECT_NE(data.error().find(path), std::string::npos) << c.what << ": " << data.error();
    }
    AnimationOptimizedData missing;
    // Only "x" is written; the suffix is added to the returned path, which therefore names a file
    // that does not exist.
    EXPECT_FALSE(missing.load(file_with("x", "") + "_none_anim.dat"));
}

TEST(AnimationData, TheFileNameOfAnImage) {
    // The suffix takes the place of an extension, or is simply appended when there is none;
    // separators are kept as given.
    EXPECT_EQ(animation_data_path("images/ball.png"), "images/ball_anim.dat");
    EXPECT_EQ(animation_data_path("data\\fx\\star"), "data\\fx\\star_anim.dat");
}

}  // namespace
