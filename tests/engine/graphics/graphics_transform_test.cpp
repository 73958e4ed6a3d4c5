// The drawing context's rotated, matrix, transform, triangle and nine-part frame draws: what the
// destination receives for each form, which simple draw a 2D transform is reduced to, rotations
// of 0, 90 and 45 degrees in real pixels, and frames tiled at odd sizes.
#include "engine/graphics/graphics.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "graphics_support.hpp"
#include "memory_image_pictures.hpp"

namespace {

using graphics_support::Calls;
using graphics_support::Number;
using graphics_support::RecordingImage;
using Lyra::Color;
using Lyra::Graphics;
using Lyra::MemoryImage;
using Lyra::Rect;
using Lyra::Transform2D;
using Lyra::TriVertex;
using memory_image_pictures::Fill;
using memory_image_pictures::Pixels;

using Words = std::vector<std::uint32_t>;

struct GraphicsRecorded : ::testing::Test {
    RecordingImage dest{100, 100};
    RecordingImage picture{10, 10};
    Graphics g{&dest};
};

TEST_F(GraphicsRecorded, RotatedFormsPassIntegerOrExactHalvesOrTheGivenCentre) {
    RecordingImage odd(9, 6);
    const Rect seven(1, 0, 7, 5);
    g.Translate(2, 3);
    g.DrawImageRotated(&odd, 10, 10, 0.25, &seven);
    g.DrawImageRotated(&odd, 10.5f, 10.0f, 0.25, &seven);
    g.DrawImageRotated(&odd, 10, 10, 0.25);
    g.DrawImageRotated(&odd, 10.0f, 10.0f, 0.25);
    g.DrawImageRotated(&odd, 10, 10, 0.25, 1, 2, &seven);
    g.SetTintImages(true);
    g.SetColor(Color(1, 2, 3, 4));
    g.SetDrawMode(1);
    g.DrawImageRotated(&odd, 10.0f, 10.0f, -1.0, 0.5f, 0.25f, nullptr);
    const char* rest = " clip 0 0 100 100 white m0 angle 0.25 centre ";
    EXPECT_EQ(dest.calls,
              (Calls{std::string("BltRotated 12 13 src 1 0 7 5") + rest + "3 2",
                     std::string("BltRotated 12.5 13 src 1 0 7 5") + rest + "3.5 2.5",
                     std::string("BltRotated 12 13 src 0 0 9 6") + rest + "4 3",
                     std::string("BltRotated 12 13 src 0 0 9 6") + rest + "4.5 3",
                     std::string("BltRotated 12 13 src 1 0 7 5") + rest + "1 2",
                     "BltRotated 12 13 src 0 0 9 6 clip 0 0 100 100 1,2,3,4 m1 angle -1 centre 0.5 0.25"}));
}

TEST_F(GraphicsRecorded, MatrixAndTrianglesPassTranslationClipAndSmoothBlend) {
    g.Translate(4, 5);
    g.ClipRect(0, 0, 20, 20);
    g.SetSmoothBlend(true);
    Lyra::Matrix3x3 matrix;
    matrix.MatrixScale(2.0f, 3.0f);
    g.DrawImageMatrix(&picture, matrix, Rect(1, 1, 5, 5), 0.5f, 1.0f);
    const TriVertex triangles[2][3] = {{{1, 2, 0, 0, 0}, {9, 2, 1, 0, 0}, {1, 9, 0, 1, 0}},
                                       {{9, 2, 1, 0, 0}, {9, 9, 1, 1, 0}, {1, 9, 0, 1, 0}}};
    g.DrawTrianglesTex(&picture, triangles, 2);
    EXPECT_EQ(dest.calls,
              (Calls{"BltMatrix 4.5 6 matrix 2 0 0 0 3 0 clip 4 5 20 20 white m0 src 1 1 5 5 smooth",
                     "BltTrianglesTex first 1 2 count 2 clip 4 5 20 20 white m0 offset 4 5 smooth"}));
}

TEST_F(GraphicsRecorded, SimpleTransformsBecomeTheCheapestFittingDraw) {
    struct Case {
        const char* name;
        Transform2D transform;
        bool wholeImage;  // the sub-pixel form
        float at;
        const char* expected;
    };
    auto translated = [](float x, float y) {
        Transform2D t;
        t.Translate(x, y);
        return t;
    };
    auto scaled = [](float sx, float sy) {
        Transform2D t;
        t.Scale(sx, sy);
        return t;
    };
    Transform2D rotated;
    rotated.RotateRad(0.5f);
    rotated.Translate(3, 4);  // after the rotation: a post-translation
    Transform2D turnedAboutCorner;
    turnedAboutCorner.Translate(5, 5);  // before the rotation: a pre-translation
    turnedAboutCorner.RotateRad(0.5f);
    const Case cases[] = {
        {"pre-translation, whole", translated(5, 5), true, 0,
         "BltF 0.5 0.5 src 0 0 10 10 clip 0 0 100 100 white m0"},
        {"pre-translation, rect", translated(5, 5), false, 0, "Blt 0 0 src 0 0 10 10 white m0"},
        {"nothing, rect", Transform2D(), false, 0, "Blt 0 0 src 4 4 6 6 white m0"},  // trunc(-4.5) is -4
        {"mirror", scaled(-1, 1), false, 20, "BltMirror 15 15 src 0 0 10 10 white m0"},
        {"mirror, whole", scaled(-1, 1), true, 20, "BltMirror 15 15 src 0 0 10 10 white m0"},
        {"mirror stretched", scaled(-1, 2), true, 20,
         "StretchBltMirror 15 10 10 20 src 0 0 10 10 clip 0 0 100 100 white m0"},
        {"stretched", scaled(2, 3), false, 20,
         "StretchBlt 10 5 20 30 src 0 0 10 10 clip 0 0 100 100 white m0"},
        {"rotated, whole", rotated, true, 20,
         "BltRotated 18.5 19.5 src 0 0 10 10 clip 0 0 100 100 white m0 angle 0.5 centre 5 5"},
        {"rotated, rect", rotated, false, 20,
         "BltRotated 18 19 src 0 0 10 10 clip 0 0 100 100 white m0 angle 0.5 centre 5 5"},
        {"rotated about a corner", turnedAboutCorner, true, 20,
         "BltRotated 20.5 20.5 src 0 0 10 10 clip 0 0 100 100 white m0 angle 0.5 centre 0 0"},
    };
    for (const Case& c : cases) {
        dest.calls.clear();
        if (c.wholeImage)
            g.DrawImageTransform(&picture, c.transform, c.at, c.at);
        else
            g.DrawImageTransformF(&picture, c.transform, Rect(0, 0, 10, 10), c.at, c.at);
        EXPECT_EQ(dest.calls, Calls{c.expected}) << c.name;
    }
}

TEST_F(GraphicsRecorded, ComplexTransformGoesThroughTheMatrixBlit) {
    Transform2D t;
    t.Scale(2, 2);
    t.RotateRad(std::numbers::pi_v<float> / 2);  // a turn after a scale does not fold in
    ASSERT_TRUE(t.mUseMatrix);
    g.DrawImageTransform(&picture, t, 7.0f, 8.0f);
    Transform2D copy = t;
    const Lyra::Matrix3x3& m = copy.GetMatrix();
    std::string matrix;
    for (int k = 0; k < 6; ++k) matrix += " " + Number(m.m[k]);
    EXPECT_EQ(dest.calls,
              Calls{"BltMatrix 7 8 matrix" + matrix + " clip 0 0 100 100 white m0 src 0 0 10 10"});
    // The turn by a quarter shows in the matrix that was passed: no diagonal left.
    EXPECT_NEAR(m.m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(m.m[1]), 2.0f, 1e-5f);
}

// ---- rotations in pixels ----

std::uint32_t Channel(std::uint32_t word, int shift) {
    return (word >> shift) & 0xFF;
}

// Every channel of every pixel within tolerance.
::testing::AssertionResult NearlyEqual(const Words& a, const Words& b, int tolerance) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(static_cast<int>(Channel(a[i], shift)) - static_cast<int>(Channel(b[i], shift))) >
                tolerance)
                return ::testing::AssertionFailure()
                       << "pixel " << i << ": " << std::hex << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

TEST(GraphicsRotation, NoTurnDrawsThroughTheRotatedBlitAtTheTranslatedCorner) {
    MemoryImage source(nullptr), dest(nullptr);
    Fill(source, 4, 3,
         {0xFF000000, 0xFFFF8000, 0xFF64C800, 0xFF0000FF,  //
          0xFF000000, 0xFF00FF64, 0xFFC8C8C8, 0xFF000000,  //
          0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    const std::uint32_t o = 0x11223344;
    Fill(dest, 6, 4, Words(24, o));
    Graphics g(&dest);
    g.Translate(1, 0);
    g.DrawImageRotated(&source, 0, 1, 0.0);
    // Only texels whose 2 x 2 footprint lies inside the picture are drawn, each weighing 254/256.
    EXPECT_EQ(Pixels(dest), (Words{o, o, o,          o,          o, o,  //
                                   o, o, 0xFFFD7F00, 0xFF63C600, o, o,  //
                                   o, o, 0xFF00FD63, 0xFFC6C6C6, o, o,  //
                                   o, o, o,          o,          o, o}));
}

// An 8 x 8 picture: a clear border two texels wide around 4 x 4 opaque texels of different
// colours. The border keeps the edge rule of the rotated blit (which drops an edge texel whose
// footprint reaches outside the picture, differently per axis) out of the comparison.
Words Mosaic() {
    Words words;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x > 1 && x < 6 && y > 1 && y < 6;
            words.push_back(inside ? 0xFF000000u | static_cast<std::uint32_t>(x * 30) << 16 |
                                         static_cast<std::uint32_t>(y * 30) << 8 |
                                         static_cast<std::uint32_t>(200 - 10 * (x + y))
                                   : 0u);
        }
    return words;
}

// The rotated blit reads texel i at source position i, so a picture of 8 texels is symmetric
// about 3.5; turning about that point maps texels onto texels.
constexpr float kMiddleOfEight = 3.5f;

TEST(GraphicsRotation, QuarterTurnEqualsThePictureTurnedByHand) {
    const Words mosaic = Mosaic();
    // A positive angle turns counter-clockwise on the screen: the top-right corner goes to the
    // top-left, so turned(x, y) = original(7 - y, x).
    Words turned(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            turned[static_cast<std::size_t>(y * 8 + x)] = mosaic[static_cast<std::size_t>(x * 8 + (7 - y))];
    MemoryImage original(nullptr), byHand(nullptr), a(nullptr), b(nullptr);
    Fill(original, 8, 8, mosaic);
    Fill(byHand, 8, 8, turned);
    Fill(a, 12, 12, Words(144, 0xFF000000));
    Fill(b, 12, 12, Words(144, 0xFF000000));
    Graphics ga(&a), gb(&b);
    ga.Translate(1, 2);
    gb.Translate(1, 2);
    ga.DrawImageRotated(&original, 1.0f, 0.0f, std::numbers::pi / 2, kMiddleOfEight, kMiddleOfEight, nullptr);
    gb.DrawImageRotated(&byHand, 1.0f, 0.0f, 0.0, kMiddleOfEight, kMiddleOfEight, nullptr);
    EXPECT_NE(Pixels(b), Words(144, 0xFF000000));
    EXPECT_TRUE(NearlyEqual(Pixels(a), Pixels(b), 2));
}

// An 8 x 8 picture of concentric square rings, the same under every quarter turn.
Words Rings() {
    Words words;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int ring = std::max(std::abs(2 * x - 7), std::abs(2 * y - 7)) / 2;  // 0 inside .. 3 outside
            words.push_back(0xFF000000u | static_cast<std::uint32_t>(60 + 60 * ring) << 16 |
                            static_cast<std::uint32_t>(250 - 60 * ring));
        }
    return words;
}

TEST(GraphicsRotation, EighthTurnOfASymmetricPictureIsADiamondWithTheSameSymmetry) {
    MemoryImage rings(nullptr), dest(nullptr);
    Fill(rings, 8, 8, Rings());
    const std::uint32_t ground = 0xFF000000;
    Fill(dest, 17, 17, Words(289, ground));
    Graphics g(&dest);
    g.Translate(2, 2);
    // The centre lands on (2 + 2.5 + 3.5, same) = (8, 8).
    g.DrawImageRotated(&rings, 2.5f, 2.5f, std::numbers::pi / 4, kMiddleOfEight, kMiddleOfEight, nullptr);
    const Words pixels = Pixels(dest);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 17 + x)]; };
    // A quarter turn of the destination about (8, 8) maps pixel (x, y) to (16 - y, x), and a
    // mirror maps it to (16 - x, y); the turned picture is unchanged by both.
    Words turned(289), mirrored(289);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            turned[static_cast<std::size_t>(x * 17 + (16 - y))] = at(x, y);
            mirrored[static_cast<std::size_t>(y * 17 + (16 - x))] = at(x, y);
        }
    EXPECT_TRUE(NearlyEqual(pixels, turned, 2));
    EXPECT_TRUE(NearlyEqual(pixels, mirrored, 2));
    // The square's corners now point along the axes: the picture reaches 4 pixels from the centre
    // on the axes, but not as far as the unturned corners on the diagonals.
    EXPECT_NE(at(8, 4), ground);
    EXPECT_NE(at(4, 8), ground);
    EXPECT_EQ(at(8, 3), ground);
    EXPECT_EQ(at(5, 5), ground);
    EXPECT_EQ(at(11, 11), ground);
    // The middle keeps the innermost colour, each channel weighed by 254/256.
    EXPECT_TRUE(NearlyEqual({at(8, 8)}, {0xFF3B00F8}, 2));
}

// ---- nine-part frame ----

// Each source pixel is named by its position: 0xFF00yyxx.
Words Positions(int width, int height) {
    Words words;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) words.push_back(0xFF000000u | static_cast<std::uint32_t>(y << 8 | x));
    return words;
}

// The picture a frame should give: each destination column and row shows one source column and
// row, so the expectation is two short maps (-1: left as it was).
Words FrameExpectation(int width, int height, const std::vector<int>& columns, const std::vector<int>& rows,
                       std::uint32_t ground) {
    Words words;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words.push_back(columns[x] < 0 || rows[y] < 0
                                ? ground
                                : 0xFF000000u | static_cast<std::uint32_t>(rows[y] << 8 | columns[x]));
    return words;
}

TEST(GraphicsFrame, EdgesAndCentreTileAndTheLastTileIsCut) {
    // Source 5 x 5: corners 1 x 1, middles 3 x 3. Box 8 x 7 at (1, 1) of a 10 x 9 image: two tiles
    // across (the second whole), two down (the second cut after two rows).
    MemoryImage source(nullptr), dest(nullptr);
    Fill(source, 5, 5, Positions(5, 5));
    const std::uint32_t ground = 0xFF808080;
    Fill(dest, 10, 9, Words(90, ground));
    Graphics g(&dest);
    g.Translate(1, 0);
    g.DrawImageFrame(Rect(0, 1, 8, 7), &source);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 10, 9));
    EXPECT_EQ(Pixels(dest), FrameExpectation(10, 9, {-1, 0, 1, 2, 3, 1, 2, 3, 4, -1},
                                             {-1, 0, 1, 2, 3, 1, 2, 4, -1}, ground));
}

TEST(GraphicsFrame, SourceRectOfOddSizeInsideALargerPicture) {
    // Source rect 7 x 4 at (1, 2) of a 9 x 7 picture: corners 2 x 1, middles 3 x 2. Box 9 x 5.
    MemoryImage source(nullptr), dest(nullptr);
    Fill(source, 9, 7, Positions(9, 7));
    const std::uint32_t ground = 0xFF808080;
    Fill(dest, 9, 5, Words(45, ground));
    Graphics g(&dest);
    g.DrawImageFrame(Rect(1, 2, 7, 4), Rect(0, 0, 9, 5), &source);
    // Columns: corner 1, 2; middle 3, 4, 5, then 3, 4 cut by the clip; corner 6, 7. Rows: corner 2;
    // middle 3, 4, then 3 cut; corner 5.
    EXPECT_EQ(Pixels(dest), FrameExpectation(9, 5, {1, 2, 3, 4, 5, 3, 4, 6, 7}, {2, 3, 4, 3, 5}, ground));
}

TEST(GraphicsFrame, BoxSmallerThanTwoCornersShowsOverlappingCornersOnly) {
    // Source 7 x 7: corners 2 x 2. Box 3 x 3 at (1, 1): the right and bottom corners overlap the
    // left and top ones by a column and a row and, drawn later, cover them.
    MemoryImage source(nullptr), dest(nullptr);
    Fill(source, 7, 7, Positions(7, 7));
    const std::uint32_t ground = 0xFF808080;
    Fill(dest, 5, 5, Words(25, ground));
    Graphics g(&dest);
    g.DrawImageFrame(Rect(1, 1, 3, 3), &source);
    EXPECT_EQ(Pixels(dest), FrameExpectation(5, 5, {-1, 0, 5, 6, -1}, {-1, 0, 5, 6, -1}, ground));
}

TEST(GraphicsFrame, NarrowSourceHasEmptyCornersAndEmptySourceDrawsNothing) {
    RecordingImage dest(50, 50), picture(2, 3);
    Graphics g(&dest);
    g.DrawImageFrame(Rect(0, 0, 0, 3), Rect(0, 0, 10, 10), &picture);
    EXPECT_TRUE(dest.calls.empty());
    g.DrawImageFrame(Rect(0, 0, 4, 3), &picture);
    // Corner width 0, middle width 2: only the middle column of each run is drawn, twice across.
    EXPECT_EQ(dest.calls, (Calls{"Blt 0 0 src 0 0 2 1 white m0", "Blt 0 2 src 0 2 2 1 white m0",
                                 "Blt 2 0 src 0 0 2 1 white m0", "Blt 2 2 src 0 2 2 1 white m0",
                                 "Blt 0 1 src 0 1 2 1 white m0", "Blt 2 1 src 0 1 2 1 white m0"}));
}

}  // namespace
