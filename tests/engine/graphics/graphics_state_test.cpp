// The drawing context's state and its plain draws: defaults, the state stack, translation that
// truncates toward zero, the clip that only shrinks, colour, tint and draw mode as the destination
// receives them, line clipping, and images placed, cut, scaled, stretched and mirrored.
#include "engine/graphics/graphics.hpp"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "graphics_support.hpp"
#include "memory_image_pictures.hpp"

namespace {

using graphics_support::BoxFont;
using graphics_support::Calls;
using graphics_support::RecordingImage;
using Lyra::Color;
using Lyra::Graphics;
using Lyra::MemoryImage;
using Lyra::Rect;
using memory_image_pictures::Fill;
using memory_image_pictures::Pixels;

using Words = std::vector<std::uint32_t>;

// A new context's clip is the whole destination, so drawing works before any clip call. Many later
// tests rest on these defaults: a call recorded as "0,0,0,255 m0" comes from a context whose
// colour and draw mode were left alone.
TEST(GraphicsState, NewContextTakesTheDestinationBoundsAndDefaults) {
    RecordingImage dest(40, 30);
    Graphics g(&dest);
    EXPECT_EQ(g.mDestImage, &dest);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 40, 30));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetFont(), nullptr);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_FALSE(g.GetCoarseStretch());
    EXPECT_TRUE(g.mColorCodes);
    EXPECT_FALSE(g.mSmoothBlend);
    EXPECT_FALSE(g.mIs3D);
    EXPECT_EQ(g.mScaleX, 1.0f);
    EXPECT_EQ(g.mScaleY, 1.0f);
    EXPECT_TRUE(g.mStateStack.empty());
}

// With a null destination the context falls back on one static empty image, so its destination
// pointer still points to an image and drawing code has something to call. The clip is then 0 x 0.
TEST(GraphicsState, ContextOnNoImageDrawsIntoTheEmptyImageAndStillMeasuresText) {
    Graphics g(nullptr);
    EXPECT_EQ(g.mDestImage, &Graphics::EmptyImage);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    BoxFont font;
    g.SetFont(&font);
    g.FillRect(0, 0, 5, 5);
    // Three characters at the box font's default width of 10 give 30. The sixth argument, false,
    // asks for measuring only, so the empty clip plays no part in the result.
    EXPECT_EQ(g.DrawCodedString(L"abc", 0, 0, 0, -1, false, 0, -1, -1), 30);
}

TEST(GraphicsState, PushAndPopRestoreTheWholeStateAndASurplusPopChangesNothing) {
    RecordingImage dest(40, 30);
    Graphics g(&dest);
    // Popping with nothing saved must leave the state as it was, so the clip is checked before the
    // first real push.
    g.PopState();
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 40, 30));

    // Colour, clip, translation and draw mode are all changed between push and pop, so leaving one
    // of them out of the saved state fails its own expectation below.
    g.PushState();
    g.SetColor(Color(1, 2, 3, 4));
    g.ClipRect(5, 5, 10, 10);
    g.Translate(3, 4);
    g.SetDrawMode(1);
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 40, 30));
    EXPECT_EQ(g.mTranslateX, 0.0f);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_TRUE(g.mStateStack.empty());
}

TEST(GraphicsState, CopiesTakeTheCurrentStateButNoSavedStates) {
    RecordingImage dest(40, 30);
    Graphics g(&dest);
    g.SetColor(Color(9, 8, 7));
    g.PushState();
    g.Translate(2, 3);
    // Both copies are made while one state is saved and after the translation has changed, which
    // tells the current state (translation 2) from the saved one (translation 0).
    const Graphics copy(g);
    // The caller owns the context that Create returns, hence the unique_ptr.
    const std::unique_ptr<Graphics> made(g.Create());
    // The cast gives both list entries the type const Graphics*; with two different pointer types
    // the loop's list could not be deduced.
    for (const Graphics* other : {&copy, static_cast<const Graphics*>(made.get())}) {
        EXPECT_TRUE(other->mStateStack.empty());
        EXPECT_EQ(other->mColor, Color(9, 8, 7));
        EXPECT_EQ(other->mTranslateX, 2.0f);
        EXPECT_EQ(other->mDestImage, &dest);
    }
    // Copying leaves the saved state with the original, which can still pop it.
    EXPECT_EQ(g.mStateStack.size(), 1u);
}

TEST(GraphicsState, ClipOnlyShrinksAndIsTakenAfterTranslation) {
    RecordingImage dest(40, 30);
    Graphics g(&dest);
    g.Translate(10, 5);
    // The request covers columns 10 to 109 and rows 5 to 104 once translated. Cut to the 40 x 30
    // destination, that leaves 30 columns and 25 rows.
    g.ClipRect(0, 0, 100, 100);
    EXPECT_EQ(g.mClipRect, Rect(10, 5, 30, 25));
    // Translated, this runs from column -10 up to, but not including, column 15. The clip already
    // starts at 10, so 5 columns remain; the clip never grows back to the left.
    g.ClipRect(-20, 0, 25, 5);
    EXPECT_EQ(g.mClipRect, Rect(10, 5, 5, 5));
    // Clearing goes back to the destination's full bounds and ignores the translation, which is
    // still (10, 5).
    g.ClearClipRect();
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 40, 30));
}

// Translation (fractional ones set directly, as a scaled caller would leave them) truncates
// toward zero, not down.
TEST(GraphicsFill, TranslatedPositionsTruncateTowardZero) {
    struct Case {
        float translateX;
        int x;
        const char* expected;
    };
    // The sum of position and translation is truncated, not the translation alone: -1.5 + 3 = 1.5
    // gives 1, where truncating first would give 3 - 1 = 2. The case -0.5 + 0 gives 0, where
    // rounding down would give -1, and 0.9 + 1 = 1.9 gives 1, which rules out rounding to the
    // nearest.
    const Case cases[] = {
        {0.5f, 2, "FillRect 2 0 3 1 0,0,0,255 m0"},
        {-0.5f, 0, "FillRect 0 0 3 1 0,0,0,255 m0"},
        {0.9f, 1, "FillRect 1 0 3 1 0,0,0,255 m0"},
        {-1.5f, 3, "FillRect 1 0 3 1 0,0,0,255 m0"},
    };
    for (const Case& c : cases) {
        RecordingImage dest(40, 30);
        Graphics g(&dest);
        g.mTranslateX = c.translateX;
        g.FillRect(c.x, 0, 3, 1);
        EXPECT_EQ(dest.calls, Calls{c.expected}) << c.translateX << " " << c.x;
    }
}

TEST(GraphicsFill, ClearColourDrawsNothingAndAFillOutsideTheClipPassesTheEmptyRect) {
    RecordingImage dest(40, 30);
    Graphics g(&dest);
    // Alpha 0 stops fills and outlines before they reach the destination. Image draws follow
    // another rule, tested in TintAndDrawModeReachTheDestinationEvenWithAClearColour.
    g.SetColor(Color(10, 20, 30, 0));
    g.FillRect(1, 1, 5, 5);
    g.DrawRect(1, 1, 5, 5);
    EXPECT_TRUE(dest.calls.empty());

    g.SetColor(Color(10, 20, 30));
    g.SetDrawMode(1);
    // The rectangle lies wholly outside the 40 x 30 clip, yet the call is still made, with 0 0 0
    // 0. A destination's FillRect therefore has to accept a rectangle of no size.
    g.FillRect(Rect(50, 50, 5, 5));
    EXPECT_EQ(dest.calls, Calls{"FillRect 0 0 0 0 10,20,30,255 m1"});
}

TEST(GraphicsFill, OutlineInsideTheClipIsOneCallAndClippedOneIsFourCutFills) {
    RecordingImage dest(40, 30);
    Graphics g(&dest);
    // An outline of size 10 covers columns and rows 0 to 10, which is 11 pixels each way, so 11 x
    // 11 is the smallest clip that holds it whole.
    g.ClipRect(0, 0, 11, 11);
    g.DrawRect(0, 0, 10, 10);
    EXPECT_EQ(dest.calls, Calls{"DrawRect 0 0 10 10 0,0,0,255 m0"});

    dest.calls.clear();
    // The clip has to be cleared first, since ClipRect alone can only shrink what is there.
    g.ClearClipRect();
    g.ClipRect(0, 0, 10, 10);
    // The clip now ends at 9, one pixel short of the outline. The top fill is cut from 11 to 10
    // wide, and the side fills start at row 1 with height 9 because the corners belong to the top
    // and bottom rows.
    g.DrawRect(0, 0, 10, 10);
    // The right column and bottom row lie on the clip's edges and are cut to nothing.
    EXPECT_EQ(dest.calls, (Calls{"FillRect 0 0 10 1 0,0,0,255 m0", "FillRect 0 10 10 0 0,0,0,255 m0",
                                 "FillRect 0 1 1 9 0,0,0,255 m0", "FillRect 10 1 0 9 0,0,0,255 m0"}));
}

TEST(GraphicsFill, TranslatedClippedFillsAndOutlinesOnAMemoryImage) {
    MemoryImage image(nullptr);
    const std::uint32_t o = 0xFF000000;
    Fill(image, 6, 5, Words(30, o));
    Graphics g(&image);
    g.Translate(1, 1);
    g.ClipRect(0, 0, 4, 3);  // columns 1..4, rows 1..3 of the image
    g.SetColor(Color(255, 0, 0));
    g.FillRect(-5, -5, 3 + 5, 1 + 5);  // reaches up to column 3, row 1 of the image
    g.SetColor(Color(0, 0, 255));
    g.DrawRect(1, 1, 3, 3);  // outline columns 2..5, rows 2..5 of the image, cut by the clip
    const std::uint32_t r = 0xFFFF0000, b = 0xFF0000FF;
    // Of the blue outline only the top edge in row 2, columns 2 to 4, and the left edge in row 3
    // survive the clip. The parentheses around Words keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(Pixels(image), (Words{o, o, o, o, o, o,  //
                                    o, r, r, r, o, o,  //
                                    o, o, b, b, b, o,  //
                                    o, o, b, o, o, o,  //
                                    o, o, o, o, o, o}));
}

TEST(GraphicsLine, SegmentsAreCutToTheLastPixelInsideTheClipEitherWay) {
    struct Case {
        int x1, y1, x2, y2;
        const char* expected;  // null: no destination call
    };
    // The clip covers 0 to 9, so a cut end lands on 9, not 10. The smaller coordinate comes out
    // first whichever way the line was given, as the first two cases show. The last case starts at
    // row 10, one past the clip, and so makes no call.
    const Case cases[] = {
        {5, 5, 20, 5, "DrawLine 5 5 9 5 0,0,0,255 m0"},
        {20, 5, 5, 5, "DrawLine 5 5 9 5 0,0,0,255 m0"},
        {-5, -5, 15, 15, "DrawLine 0 0 9 9 0,0,0,255 m0"},
        {5, 20, 5, -20, "DrawLine 5 0 5 9 0,0,0,255 m0"},
        {-9, 2, -1, 8, nullptr},
        {3, 10, 8, 30, nullptr},
    };
    for (const Case& c : cases) {
        RecordingImage dest(40, 30);
        Graphics g(&dest);
        g.ClipRect(0, 0, 10, 10);
        g.DrawLine(c.x1, c.y1, c.x2, c.y2);
        // A null expectation becomes an empty list; building a string from the null pointer would
        // be undefined behaviour.
        EXPECT_EQ(dest.calls, c.expected ? Calls{c.expected} : Calls{}) << c.x1 << "," << c.y1;
    }
}

TEST(GraphicsLine, EndPointsAreTranslatedWithoutRounding) {
    RecordingImage dest(40, 30);
    Graphics g(&dest);
    g.mTranslateX = 0.5f;
    g.Translate(0, 2);
    // Lines keep the fraction that rectangles lose: 0 + 0.5 and 4 + 0.5 arrive as 0.5 and 4.5. The
    // segment lies inside the clip, so no cutting blurs the result.
    g.DrawLine(0, 0, 4, 0);
    EXPECT_EQ(dest.calls, Calls{"DrawLine 0.5 2 4.5 2 0,0,0,255 m0"});
}

// A 10 x 10 picture that the recorder never reads.
struct GraphicsImageDraw : ::testing::Test {
    RecordingImage dest{100, 100};
    RecordingImage picture{10, 10};
    // Declared after dest because members are built in declaration order and the context takes its
    // clip from the destination's size.
    Graphics g{&dest};
};

TEST_F(GraphicsImageDraw, PlacementCutAtTheLeftTakesTheSourceFromTheRightPlainlyAndMirrored) {
    // At x = -3 three destination columns are lost. Plainly drawn, these are source columns 0 to
    // 2, so the source starts at 3. Mirrored, the left of the destination shows the right of the
    // source, so 7 to 9 go and the source stays at 0. At x = 95 only five columns fit: source 0 to
    // 4 plainly, 5 to 9 mirrored.
    g.DrawImage(&picture, -3, 0);
    g.DrawImageFlipped(&picture, -3, 0, Rect(0, 0, 10, 10), true);
    g.DrawImage(&picture, 95, 2);
    g.DrawImageFlipped(&picture, 95, 2, Rect(0, 0, 10, 10), true);
    EXPECT_EQ(dest.calls, (Calls{"Blt 0 0 src 3 0 7 10 white m0", "BltMirror 0 0 src 0 0 7 10 white m0",
                                 "Blt 95 2 src 0 0 5 10 white m0", "BltMirror 95 2 src 5 0 5 10 white m0"}));
}

TEST_F(GraphicsImageDraw, SourceRectLeavingTheImageOrCutAwayDrawsNothing) {
    RecordingImage wide(12, 10);
    // The source spans columns 5 to 14 of an image 12 wide. Such a rectangle is refused whole
    // rather than trimmed to the seven columns that exist.
    g.DrawImage(&wide, 0, 0, Rect(5, 0, 10, 10));
    g.DrawImageFlipped(&wide, 0, 0, Rect(5, 0, 10, 10), true);
    // This source rectangle is valid (2 + 10 = 12), but x = 100 is one past the last destination
    // column, so the clip leaves nothing.
    g.DrawImage(&wide, 100, 0, Rect(2, 0, 10, 10));
    EXPECT_TRUE(dest.calls.empty());
    g.DrawImage(&wide, 0, 0, Rect(2, 0, 10, 10));
    EXPECT_EQ(dest.calls, Calls{"Blt 0 0 src 2 0 10 10 white m0"});
}

TEST_F(GraphicsImageDraw, TintAndDrawModeReachTheDestinationEvenWithAClearColour) {
    // With tinting off the colour passed is white, and with it on the colour goes through as set,
    // alpha 0 included. The context leaves it to the destination what a clear tint means.
    g.SetColor(Color(10, 20, 30, 0));
    g.SetDrawMode(1);
    g.DrawImage(&picture, 1, 1);
    g.SetTintImages(true);
    g.DrawImage(&picture, 1, 1);
    EXPECT_EQ(dest.calls, (Calls{"Blt 1 1 src 0 0 10 10 white m1", "Blt 1 1 src 0 0 10 10 10,20,30,0 m1"}));
}

TEST_F(GraphicsImageDraw, ScaleStretchesWithEdgesRoundedDownAndSizeRoundedUp) {
    struct Case {
        float scaleX, scaleY, originX, originY;
        int width, x, y;
        const char* expected;
    };
    // A position becomes origin + (position - origin) x scale. In the second case that is 100 + (0
    // - 100) x 0.5 = 50, and the size 15 x 0.5 = 7.5 goes up to 8. In the last, -3 x 0.5 = -1.5
    // goes down to -2. The third scales one axis only and still has to take the stretching path.
    const Case cases[] = {
        {2.0f, 2.0f, 0, 0, 10, 3, 4, "StretchBlt 6 8 20 20 src 0 0 10 10 clip 0 0 100 100 white m0"},
        {0.5f, 0.5f, 100, 100, 15, 0, 0, "StretchBlt 50 50 8 8 src 0 0 15 15 clip 0 0 100 100 white m0"},
        {1.0f, 1.5f, 0, 0, 10, 1, 1, "StretchBlt 1 1 10 15 src 0 0 10 10 clip 0 0 100 100 white m0"},
        {0.5f, 1.0f, 0, 0, 10, -3, 0, "StretchBlt -2 0 5 10 src 0 0 10 10 clip 0 0 100 100 white m0"},
    };
    for (const Case& c : cases) {
        RecordingImage into(100, 100), source(c.width, c.width);
        Graphics scaled(&into);
        scaled.mScaleX = c.scaleX, scaled.mScaleY = c.scaleY;
        scaled.mScaleOriginX = c.originX, scaled.mScaleOriginY = c.originY;
        scaled.DrawImage(&source, c.x, c.y);
        EXPECT_EQ(into.calls, Calls{c.expected}) << c.scaleX << " " << c.scaleY;
    }
}

TEST_F(GraphicsImageDraw, StretchedAndFloatDrawsIgnoreTheScaleAndPassClipAndCoarseFlag) {
    g.mScaleX = 3.0f;
    g.Translate(2, 1);
    g.ClipRect(0, 0, 50, 50);
    g.SetCoarseStretch(true);
    // The size is given outright, so the scale of 3 must not touch it: the position is 1 + 2, 1 +
    // 1 and the size stays 30 x 20.
    g.DrawImage(&picture, 1, 1, 30, 20);
    g.SetCoarseStretch(false);
    g.DrawImage(&picture, Rect(0, 0, 5, 6), Rect(1, 2, 3, 4));
    g.DrawImageFlipped(&picture, Rect(0, 0, 5, 6), Rect(1, 2, 3, 4), true);
    g.DrawImageFlipped(&picture, 0, 0, Rect(0, 0, 10, 10), true);
    g.mTranslateX = 0.25f;
    // 1.5 + 0.25 = 1.75 and -0.5 + 1 = 0.5. The position is passed uncut together with the clip,
    // even though 1.75 lies left of the clip's edge at 2, so the cutting is the destination's
    // work.
    g.DrawImageAtFloat(&picture, 1.5f, -0.5f);
    g.DrawImageAtFloat(&picture, 1.5f, -0.5f, Rect(1, 1, 2, 2));
    EXPECT_EQ(dest.calls, (Calls{"StretchBlt 3 2 30 20 src 0 0 10 10 clip 2 1 50 50 white m0 coarse",
                                 "StretchBlt 2 1 5 6 src 1 2 3 4 clip 2 1 50 50 white m0",
                                 "StretchBltMirror 2 1 5 6 src 1 2 3 4 clip 2 1 50 50 white m0",
                                 "BltMirror 2 1 src 0 0 10 10 white m0",
                                 "BltF 1.75 0.5 src 0 0 10 10 clip 2 1 50 50 white m0",
                                 "BltF 1.75 0.5 src 1 1 2 2 clip 2 1 50 50 white m0"}));
}

// Real pixels: a 3 x 2 picture placed, cut, stretched, added and tinted into a 5 x 3 image. (A
// memory image has no unstretched mirrored blit; the recorder above covers that cut.)
struct GraphicsImagePixels : ::testing::Test {
    MemoryImage picture{nullptr};
    MemoryImage image{nullptr};
    static constexpr std::uint32_t o = 0xFF102030;
    void SetUp() override {
        // Each picture pixel has its own low byte, 1 to 6, so every pixel of a result tells which
        // source pixel it came from.
        Fill(picture, 3, 2,
             {0xFF000001, 0xFF000002, 0xFF000003,  //
              0xFF000004, 0xFF000005, 0xFF000006});
        Fill(image, 5, 3, Words(15, o));
    }
};

TEST_F(GraphicsImagePixels, TranslatedAndClippedPlacementCopiesTheRightPixels) {
    Graphics g(&image);
    g.Translate(-1, 1);
    g.ClipRect(1, -1, 2, 5);  // image columns 0 and 1 only
    // Translation puts the picture at (-1, 1). Its first column falls off the left, so image rows
    // 1 and 2 begin with pixels 2 and 5.
    g.DrawImage(&picture, 0, 0);
    // The picture's second row lands at (0, 0). Pixel 6 would fall in column 2 and is cut by the
    // clip.
    g.DrawImage(&picture, 1, -1, Rect(0, 1, 3, 1));
    EXPECT_EQ(Pixels(image), (Words{0xFF000004, 0xFF000005, o, o, o,  //
                                    0xFF000002, 0xFF000003, o, o, o,  //
                                    0xFF000005, 0xFF000006, o, o, o}));
}

TEST_F(GraphicsImagePixels, AdditiveModeAddsAndTintModulates) {
    Graphics g(&image);
    g.SetDrawMode(1);
    g.DrawImage(&picture, 0, 0, Rect(0, 0, 1, 1));
    g.SetDrawMode(0);
    g.SetTintImages(true);
    g.SetColor(Color(255, 0, 128, 255));
    MemoryImage lilac(nullptr);
    Fill(lilac, 1, 1, {0xFF8080FF});
    g.DrawImage(&lilac, 4, 2);
    // 0x30 + 0x01 added; (0xFF x 255 x 128) >> 16 = 0x7F blue, green x 0, red 0x80 x 255 x 255 >> 16.
    EXPECT_EQ(image.GetBits()[0], 0xFF102031u);
    // Index 14 is row 2, column 4 of the five-pixel-wide image, the spot where the tinted pixel
    // was placed.
    EXPECT_EQ(image.GetBits()[14], 0xFF7F007Fu);
    EXPECT_EQ(image.GetBits()[1], o);
}

TEST_F(GraphicsImagePixels, CoarseStretchDoublesEachPixelAndTheMirroredOneReversesRows) {
    MemoryImage big(nullptr);
    Fill(big, 6, 2, Words(12, o));
    Graphics g(&big);
    g.SetCoarseStretch(true);
    g.DrawImage(&picture, Rect(0, 0, 6, 2), Rect(0, 0, 3, 2));
    // The coarse stretch weighs an opaque sample by 255/256: blue 1 .. 6 become 0 .. 5.
    EXPECT_EQ(Pixels(big), (Words{0xFF000000, 0xFF000000, 0xFF000001, 0xFF000001, 0xFF000002, 0xFF000002,  //
                                  0xFF000003, 0xFF000003, 0xFF000004, 0xFF000004, 0xFF000005, 0xFF000005}));
    // The background is put back so the second expectation rests on the mirrored draw alone.
    Fill(big, 6, 2, Words(12, o));
    // Mirroring swaps left and right within each row; the rows keep their order.
    g.DrawImageFlipped(&picture, Rect(0, 0, 6, 2), Rect(0, 0, 3, 2), true);
    EXPECT_EQ(Pixels(big), (Words{0xFF000002, 0xFF000002, 0xFF000001, 0xFF000001, 0xFF000000, 0xFF000000,  //
                                  0xFF000005, 0xFF000005, 0xFF000004, 0xFF000004, 0xFF000003, 0xFF000003}));
}

TEST_F(GraphicsImagePixels, ScaledContextStretchesAboutItsOrigin) {
    MemoryImage big(nullptr);
    Fill(big, 6, 4, Words(24, o));
    Graphics g(&big);
    g.SetCoarseStretch(true);
    g.mScaleX = g.mScaleY = 2.0f;
    g.mScaleOriginX = 2.0f;
    g.DrawImage(&picture, 2, 1, Rect(1, 0, 2, 1));  // lands at (2 + 2 x 0, 2 x 1) = (2, 2), 4 x 2
    // The source rectangle picks pixels 2 and 3 of the top row. The coarse stretch lowers them to
    // 1 and 2, and the scale of 2 spreads each over two columns and two rows.
    EXPECT_EQ(Pixels(big), (Words{o, o, o,          o,          o,          o,           //
                                  o, o, o,          o,          o,          o,           //
                                  o, o, 0xFF000001, 0xFF000001, 0xFF000002, 0xFF000002,  //
                                  o, o, 0xFF000001, 0xFF000001, 0xFF000002, 0xFF000002}));
}

}  // namespace
