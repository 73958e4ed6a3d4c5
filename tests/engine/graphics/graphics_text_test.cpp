// Text through the drawing context: the font base's defaults, caret colour codes and
// justification on one line, and word wrap into boxes (breaks, long words, newlines, clip and
// length limits, colour carried between lines), measured and drawn with a font of boxes.
#include "engine/graphics/graphics.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/font.hpp"
#include "graphics_support.hpp"
#include "memory_image_pictures.hpp"

namespace {

using graphics_support::BoxFont;
using graphics_support::RecordingImage;
using Lyra::Color;
using Lyra::Font;
using Lyra::Graphics;
using Lyra::MemoryImage;
using Lyra::Rect;
using memory_image_pictures::Fill;
using memory_image_pictures::Pixels;

using Drawn = std::vector<std::string>;

// Measures each character as its distance from 'A' plus one; nothing else is overridden.
class WidthOnlyFont : public Font {
public:
    // The letters get different widths, A = 1, C = 3, V = 22, so a test can tell which character
    // was measured.
    int StringWidth(const std::wstring& text) override {
        int width = 0;
        for (wchar_t ch : text) width += ch - L'A' + 1;
        return width;
    }
    Font* Duplicate() override { return new WidthOnlyFont(*this); }
};

// Overrides nothing but Duplicate, so measuring and drawing calls end in the base class.
class BareFont : public Font {
public:
    Font* Duplicate() override { return new BareFont(*this); }
};

TEST(FontBaseDefaults, MetricsDeriveDescentAndLineSpacing) {
    BareFont font;
    // Descent is 26 - 20 = 6 and line spacing is 26 - 2 = 24. The ascent padding of 3 enters
    // neither.
    font.mAscent = 20, font.mHeight = 26, font.mLineSpacingOffset = -2, font.mAscentPadding = 3;
    EXPECT_EQ(font.GetAscent(), 20);
    EXPECT_EQ(font.GetAscentPadding(), 3);
    EXPECT_EQ(font.GetDescent(), 6);
    EXPECT_EQ(font.GetHeight(), 26);
    EXPECT_EQ(font.GetLineSpacingOffset(), -2);
    EXPECT_EQ(font.GetLineSpacing(), 24);
    const std::unique_ptr<Font> copy(font.Duplicate());
    // Changing the original after copying shows that the copy holds metrics of its own.
    font.mAscent = 1;
    EXPECT_EQ(copy->GetAscent(), 20);
    EXPECT_EQ(copy->GetLineSpacing(), 24);
}

TEST(FontBaseDefaults, CharacterWidthsFallBackOnTheStringWidthWithoutKerning) {
    WidthOnlyFont font;
    EXPECT_EQ(font.CharWidth(L'C'), 3);
    // The base ignores the previous character: A after V measures 1, the same as A alone. With no
    // previous character, passed as 0, V measures its full 22.
    EXPECT_EQ(font.CharWidthKern(L'A', L'V'), 1);
    EXPECT_EQ(font.CharWidthKern(L'V', 0), 22);
    BareFont bare;
    EXPECT_EQ(bare.StringWidth(L"abc"), 0);
    EXPECT_EQ(bare.CharWidthKern(L'a', L'b'), 0);
}

TEST(FontBaseDefaults, BaseDrawingDrawsNothing) {
    MemoryImage image(nullptr);
    Fill(image, 4, 4, std::vector<std::uint32_t>(16, 0xFF000000));
    Graphics g(&image);
    BareFont font;
    g.SetFont(&font);
    // White on a black image, so a single drawn pixel would show.
    g.SetColor(Color(255, 255, 255));
    g.DrawString(L"xyz", 0, 3);
    EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(16, 0xFF000000));
    EXPECT_EQ(g.GetColor(), Color(255, 255, 255));
}

// A context on a recorder with a box font: every character 10 wide unless set, ascent 8,
// height 10.
struct GraphicsText : ::testing::Test {
    RecordingImage dest{200, 200};
    BoxFont font;
    Graphics g{&dest};
    // The context works with the fixture's own font object, so widths or kerning set later in a
    // test take effect at once.
    void SetUp() override { g.SetFont(&font); }
    // Draws at x 5 with the baseline at 20 in a width of 100, justification -1 meaning left, and
    // returns the width. The defaults cover the whole text, with no old colour given.
    int Coded(const std::wstring& text, bool draw = true, int start = 0, int length = -1, int oldColor = -1) {
        return g.DrawCodedString(text, 5, 20, 100, -1, draw, start, length, oldColor);
    }
};

TEST_F(GraphicsText, PlainStringGoesToTheFontWithColourAndClipAndNeedsNoMarkupOrFont) {
    g.SetColor(Color(1, 2, 3));
    // DrawString does not read markup: the doubled caret reaches the font as two characters,
    // unlike in DrawCodedString.
    g.DrawString(L"a^^b", 4, 9);
    EXPECT_EQ(font.drawn, Drawn{"a^^b @4,9 1,2,3,255"});
    Graphics fontless(&dest);
    fontless.DrawString(L"abc", 0, 0);
    // Without a font, both measuring calls return 0 instead of failing.
    EXPECT_EQ(fontless.DrawCodedString(L"abc", 0, 0, 0, -1, true, 0, -1, -1), 0);
    EXPECT_EQ(fontless.DrawWrappedText(Rect(0, 0, 50, 0), L"abc", -1, -1), 0);
}

// Changes the context's colour and clip while drawing, as a layered font does, and notes what
// it was asked to draw with afterwards.
class RestylingFont : public BoxFont {
public:
    void DrawString(Lyra::Graphics* graphics, int, int, const std::wstring&, const Color& color,
                    const Rect& clip) override {
        // The context is changed before the arguments are read. Were colour and clip references
        // into the context's own state, the record would show 1,1,1 and the shrunken clip, so the
        // context has to hand over copies.
        graphics->SetColor(Color(1, 1, 1));
        graphics->ClipRect(0, 0, 1, 1);
        seen = graphics_support::Text(color) + " " + graphics_support::Text(clip);
    }
    std::string seen;
};

TEST_F(GraphicsText, FontSeesTheColourAndClipItWasAskedForWhateverItChangesOnTheContext) {
    RestylingFont restyling;
    g.SetFont(&restyling);
    g.SetColor(Color(200, 100, 50));
    g.DrawString(L"x", 0, 0);
    EXPECT_EQ(restyling.seen, "200,100,50,255 0 0 200 200");
}

TEST_F(GraphicsText, DoubleCaretIsOneCaret) {
    // Four characters remain after the pair is merged, hence 40. They go to the font as one piece,
    // since no colour change splits them.
    EXPECT_EQ(Coded(L"AB^^C"), 40);
    EXPECT_EQ(font.drawn, Drawn{"AB^C @5,20 0,0,0,255"});
}

TEST_F(GraphicsText, CodeTakesEightCharactersAndSwitchesTheColourKeepingAlpha) {
    g.SetColor(Color(0, 0, 0, 200));
    // A code is a caret, six digits and one closing character of whatever kind. Here the R is
    // swallowed and "ed" gives 20. The text before the code is empty but still goes to the font as
    // a piece.
    EXPECT_EQ(Coded(L"^FF0000Red"), 20);  // the R closes the code
    EXPECT_EQ(font.drawn, (Drawn{" @5,20 0,0,0,200", "ed @5,20 255,0,0,200"}));
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 200));

    font.drawn.clear();
    // This draw starts in the red left by the previous one. The x takes 10, so "Red" starts at 5 +
    // 10 = 15, and the four visible characters add up to 40.
    EXPECT_EQ(Coded(L"x^0000FF^Red"), 40);
    EXPECT_EQ(font.drawn, (Drawn{"x @5,20 255,0,0,200", "Red @15,20 0,0,255,200"}));
}

TEST_F(GraphicsText, CodeValuesReadHexInEitherCaseAndMalformedDigitsAsZero) {
    struct Case {
        const wchar_t* text;
        Color expected;
    };
    // A bad digit counts as 0 by itself, so the d and c of ^Oldclr^ still make green 0xDC. With a
    // small o, ^other0^ gives 0 in every channel although its e is a hex digit.
    const Case cases[] = {
        {L"^00ff00^", Color(0, 255, 0, 77)},        {L"^00FF00^", Color(0, 255, 0, 77)},
        {L"^zz0000^", Color(0, 0, 0, 77)},          {L"^a1B2c3^", Color(0xA1, 0xB2, 0xC3, 77)},
        {L"^oldclr^", Color(0x12, 0x34, 0x56, 77)}, {L"^other0^", Color(0, 0, 0, 77)},
        {L"^Oldclr^", Color(0, 0xDC, 0, 77)},  // not the old-colour code: O, l, r read as 0
    };
    for (const Case& c : cases) {
        // The starting colour differs from every expected one, so a code that is skipped cannot
        // pass for one read as zero. Alpha 77 has to survive, even with an old colour whose top
        // byte is 0.
        g.SetColor(Color(9, 9, 9, 77));
        EXPECT_EQ(Coded(c.text, true, 0, -1, 0x00123456), 0) << std::string(c.text, c.text + 8);
        EXPECT_EQ(g.GetColor(), c.expected) << std::string(c.text, c.text + 8);
    }
}

TEST_F(GraphicsText, CaretTooNearTheEndEndsTheTextAndCodesOffDrawCaretsAsTheyStand) {
    // Only three of the eight characters a code needs are left, so everything from the caret on is
    // dropped from both drawing and width.
    EXPECT_EQ(Coded(L"abc^12"), 30);
    EXPECT_EQ(font.drawn, Drawn{"abc @5,20 0,0,0,255"});
    font.drawn.clear();
    g.mColorCodes = false;
    // With codes off all nine characters count, giving 90.
    EXPECT_EQ(Coded(L"^FF0000^x"), 90);
    EXPECT_EQ(font.drawn, Drawn{"^FF0000^x @5,20 0,0,0,255"});
}

TEST_F(GraphicsText, JustificationCentresTruncatingOrAlignsRight) {
    font.widths[L'c'] = 11;  // "abc" is 31 wide
    // Centred, (100 - 31) / 2 = 34.5 is cut to 34, so x is 5 + 34 = 39. Right-aligned, it is 5 +
    // 69 = 74. The unknown value 7 falls back on the left edge.
    g.DrawCodedString(L"abc", 5, 20, 100, 0, true, 0, -1, -1);
    g.DrawCodedString(L"abc", 5, 20, 100, 1, true, 0, -1, -1);
    g.DrawCodedString(L"abc", 5, 20, 100, 7, true, 0, -1, -1);
    EXPECT_EQ(font.drawn, (Drawn{"abc @39,20 0,0,0,255", "abc @74,20 0,0,0,255", "abc @5,20 0,0,0,255"}));
}

TEST_F(GraphicsText, StartAndLengthPickTheRangeAndAStartBeyondTheTextDrawsNothing) {
    struct Case {
        int start, length;
        int width;
        const char* drawn;
    };
    // Length -1 means up to the end, and a length past the end is cut. A start beyond the text
    // still calls the font once, with an empty piece and width 0.
    const Case cases[] = {
        {2, 3, 30, "234 @5,20 0,0,0,255"},
        {2, -1, 80, "23456789 @5,20 0,0,0,255"},
        {2, 50, 80, "23456789 @5,20 0,0,0,255"},
        {12, 2, 0, " @5,20 0,0,0,255"},
        {-3, -1, 100, "0123456789 @5,20 0,0,0,255"},      // a negative start reads from the first character
        {2, 2147483647, 80, "23456789 @5,20 0,0,0,255"},  // the end is found without overflowing
    };
    for (const Case& c : cases) {
        font.drawn.clear();
        EXPECT_EQ(Coded(L"0123456789", true, c.start, c.length), c.width) << c.start << " " << c.length;
        EXPECT_EQ(font.drawn, Drawn{c.drawn}) << c.start << " " << c.length;
    }
}

TEST_F(GraphicsText, MeasuringLeavesTheColourAndDrawingLeavesTheLastCode) {
    // Measuring skips the code just as drawing does, so both passes return 30 for the three
    // visible characters. Only drawing may leave the context in the code's colour.
    EXPECT_EQ(Coded(L"a^FF0000^bc", false), 30);
    EXPECT_TRUE(font.drawn.empty());
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(Coded(L"a^FF0000^bc", true), 30);
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 255));
}

TEST_F(GraphicsText, WrappedLineIsCutAtTheLimitOrMissing) {
    // The last argument is an end index, not a count. From start 1 a length of 4 would reach index
    // 5, but the limit 3 leaves "bc".
    EXPECT_EQ(g.DrawWrappedLine(L"abcdef", 0, 0, 100, -1, true, 1, 4, -1, 3), 20);
    // The start is already at the limit, so there is no line. It returns -1, which a caller can
    // tell from an empty line of width 0.
    EXPECT_EQ(g.DrawWrappedLine(L"abcdef", 0, 0, 100, -1, true, 3, 2, -1, 3), -1);
    EXPECT_EQ(g.DrawWrappedLine(L"abcdef", 0, 0, 100, -1, true, 1, 2, -1, 3), 20);
    EXPECT_EQ(font.drawn, (Drawn{"bc @0,0 0,0,0,255", "bc @0,0 0,0,0,255"}));
}

// ---- word wrap ----

TEST_F(GraphicsText, WrapBreaksAtTheLastSpaceAndDropsIt) {
    int widest = 0;
    // The first baseline is the box's top plus the ascent, 4 + 8 = 12, and the next is one line
    // spacing lower. The first space takes the width to 40, over 35, so the line breaks there and
    // the whole run of spaces is dropped.
    EXPECT_EQ(g.DrawWrappedText(Rect(3, 4, 35, 0), L"aaa   bbb", -1, -1, &widest), 20);
    EXPECT_EQ(font.drawn, (Drawn{"aaa @3,12 0,0,0,255", "bbb @3,22 0,0,0,255"}));
    // A line ending at a space counts the running width at the overflow, the space included.
    EXPECT_EQ(widest, 40);
    font.drawn.clear();
    // The break is the last space before the overflow: earlier spaces stay on the line.
    g.DrawWrappedText(Rect(0, 0, 45, 0), L"a  bbb", -1, -1);
    // The second b reaches 50, over 45, and the break falls on the second space. The first piece
    // is therefore "a" with one space; the other blank before the @ belongs to the record.
    EXPECT_EQ(font.drawn, (Drawn{"a  @0,8 0,0,0,255", "bbb @0,18 0,0,0,255"}));
}

TEST_F(GraphicsText, LongWordIsCutWhereItOverflowsAndAWideCharacterStandsAlone) {
    // Ten characters fill the width of 100 exactly, which still fits; the eleventh opens the
    // second line.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 100, 0), std::wstring(20, L'w'), -1, -1), 20);
    EXPECT_EQ(font.drawn, (Drawn{"wwwwwwwwww @0,8 0,0,0,255", "wwwwwwwwww @0,18 0,0,0,255"}));
    font.drawn.clear();
    font.widths[L'M'] = 30;
    // M is wider than the box, but each line takes at least one character, or the layout could not
    // move forward.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 20, 0), L"MMa", -1, -1), 30);
    EXPECT_EQ(font.drawn, (Drawn{"M @0,8 0,0,0,255", "M @0,18 0,0,0,255", "a @0,28 0,0,0,255"}));
}

TEST_F(GraphicsText, NewlineEndsTheLineKeepsTheFollowingSpacesAndATrailingOneAddsALine) {
    // Only spaces at a wrap break are dropped. Those after a newline are kept, so indented text
    // stays indented.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 100, 0), L"ab\n  c", -1, -1), 20);
    EXPECT_EQ(font.drawn, (Drawn{"ab @0,8 0,0,0,255", "  c @0,18 0,0,0,255"}));
    EXPECT_EQ(g.GetWrappedTextHeight(100, L"ab", -1), 10);
    EXPECT_EQ(g.GetWrappedTextHeight(100, L"ab\n", -1), 20);
}

TEST_F(GraphicsText, HeightsOfEmptyAndOneLineTextsFollowTheMetrics) {
    // The descent is 10 - 8 = 2, so one line measures ascent - padding + descent = 8. Empty text
    // gives 10 - 2 - 13 = -5: the height can be negative, and callers have to allow for that.
    BoxFont padded(8, 10, 2, 3);  // line spacing 13
    g.SetFont(&padded);
    EXPECT_EQ(g.GetWrappedTextHeight(100, L"", -1), 10 - 2 - 13);
    EXPECT_EQ(g.GetWrappedTextHeight(100, L"abc", -1), 8 - 2 + 2);
    EXPECT_EQ(g.GetWrappedTextHeight(100, L"abc def", 7, nullptr), 8 - 2 + 2);
    // Two lines add the given spacing of 7 once. It replaces the font's 13 and has no effect on a
    // single line, as the case above shows.
    EXPECT_EQ(g.GetWrappedTextHeight(30, L"abc def", 7, nullptr), 8 - 2 + 2 + 7);
    EXPECT_TRUE(dest.calls.empty());
}

TEST_F(GraphicsText, WrapMeasuresWithKerning) {
    // Kerned, AVA adds up to 10 + 0 + 10 = 20 and fits in 25. AAA needs 30 and wraps, which
    // doubles the height.
    font.kerning[{L'A', L'V'}] = -10;
    EXPECT_EQ(g.GetWrappedTextHeight(25, L"AVA", -1), 10);
    EXPECT_EQ(g.GetWrappedTextHeight(25, L"AAA", -1), 20);
}

TEST_F(GraphicsText, ColourCodesCarryOverLinesAndTheStartingColourComesBack) {
    g.SetColor(Color(0, 0, 255));
    // Codes take no width, so "aa" and "bb" each fill one line. Red carries over the break into
    // the second line and the empty start of the third, until ^oldclr^ goes back to the blue the
    // context had when the wrap began.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 30, 0), L"^FF0000^aa bb ^oldclr^cc", -1, -1), 30);
    EXPECT_EQ(font.drawn, (Drawn{" @0,8 0,0,255,255", "aa @0,8 255,0,0,255", "bb @0,18 255,0,0,255",
                                 " @0,28 255,0,0,255", "cc @0,28 0,0,255,255"}));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 255));
}

TEST_F(GraphicsText, JustifiedLinesAreEachPlacedInTheBox) {
    // In the 50 wide box at x 10, centring puts "aa" at 10 + (50 - 20) / 2 = 25 and "bbb" at 10 +
    // 10 = 20. Right-aligned they start at 40 and 30.
    g.DrawWrappedText(Rect(10, 0, 50, 0), L"aa bbb", -1, 0);
    g.DrawWrappedText(Rect(10, 0, 50, 0), L"aa bbb", -1, 1);
    EXPECT_EQ(font.drawn, (Drawn{"aa @25,8 0,0,0,255", "bbb @20,18 0,0,0,255",  //
                                 "aa @40,8 0,0,0,255", "bbb @30,18 0,0,0,255"}));
}

TEST_F(GraphicsText, LinesEndingAtASpaceOutsideTheClipAreSkippedButStillCounted) {
    g.ClipRect(0, 15, 200, 100);
    // The first baseline, 8, lies above the clip's top at 15, so the line is not drawn. The height
    // is still 30, as drawing and layout must agree whatever the clip.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 30, 0), L"aa bb cc", -1, -1), 30);
    EXPECT_EQ(font.drawn, (Drawn{"bb @0,18 0,0,0,255", "cc @0,28 0,0,0,255"}));

    font.drawn.clear();
    g.ClearClipRect();
    g.ClipRect(0, 0, 200, 5);  // baselines at 15 (5 + one line spacing) and below are skipped
    g.Translate(0, -1);
    // The first baseline is 1 + 8 = 9, or 8 after translation, and is drawn. The second comes to
    // 18, beyond 15, and is skipped. The last line ends with the text rather than at a space, so
    // it reaches the font all the same.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 1, 30, 0), L"aa bb cc", -1, -1), 30);
    EXPECT_EQ(font.drawn, (Drawn{"aa @0,9 0,0,0,255", "cc @0,29 0,0,0,255"}));
}

TEST_F(GraphicsText, LengthLimitShortensAndStopsTheLayout) {
    // Five characters reach just past the first b, so "bbb" is cut to "b" and "ccc" adds no line
    // to the height.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 30, 0), L"aaa bbb ccc", -1, -1, nullptr, 5), 20);
    EXPECT_EQ(font.drawn, (Drawn{"aaa @0,8 0,0,0,255", "b @0,18 0,0,0,255"}));
    font.drawn.clear();
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 20, 0), L"aaaaaa", -1, -1, nullptr, 1), 10);
    EXPECT_EQ(font.drawn, Drawn{"a @0,8 0,0,0,255"});
}

TEST_F(GraphicsText, EarlierTextOnTheFirstLineIndentsItAndCountsTowardItsWidth) {
    font.widths[L'b'] = 5;
    int last = 0;
    // The last argument works both ways: on entry it is the width already used on the first line,
    // on return the width of the last line, here 10 + 5 = 15.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 25, 0), L"ab", -1, -1, nullptr, -1, &last), 10);
    EXPECT_EQ(last, 15);

    font.drawn.clear();
    last = 12;  // 12 + 10 + 5 no longer fits in 25
    // Only the first line is indented by 12; b starts again at the box's left edge, and the width
    // handed back is its own 5.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 25, 0), L"ab", -1, -1, nullptr, -1, &last), 20);
    EXPECT_EQ(font.drawn, (Drawn{"a @12,8 0,0,0,255", "b @0,18 0,0,0,255"}));
    EXPECT_EQ(last, 5);
}

TEST_F(GraphicsText, HeightMeasurementReadsCodesWhateverTheContextSaysAndDrawsNothing) {
    g.mColorCodes = false;
    int widest = -1;
    // Measured with the code read, "aaa" is 30 wide and fits on one line. The start value of -1
    // for widest shows that it was really written.
    EXPECT_EQ(g.GetWrappedTextHeight(35, L"^FF0000^aaa", -1, &widest), 10);
    EXPECT_EQ(widest, 30);
    EXPECT_TRUE(dest.calls.empty());
    // With codes off, drawing lays out all eleven characters, three to a line in 35, which makes
    // four lines and 40. Height and drawing agree only while the context has codes on.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 35, 0), L"^FF0000^aaa", -1, -1), 40);
}

TEST(GraphicsTextPixels, CodedTextIsDrawnInItsColoursAtTheTranslatedPosition) {
    MemoryImage image(nullptr);
    const std::uint32_t o = 0xFF000000;
    Fill(image, 6, 3, std::vector<std::uint32_t>(18, o));
    BoxFont font(2, 3);
    font.widths = {{L'a', 2}, {L'b', 3}};
    Graphics g(&image);
    g.SetFont(&font);
    g.SetColor(Color(0, 255, 0));
    g.Translate(1, 1);
    // Boxes are one pixel narrower than the advance and as tall as the ascent, above the baseline.
    EXPECT_EQ(g.DrawCodedString(L"a^0000FF^b", 0, 2, 0, -1, true, 0, -1, -1), 5);
    // The pen starts at 0 + 1 = 1, so a fills column 1. It moves on by 2, and b fills columns 3
    // and 4. The baseline at 2 + 1 = 3 less the ascent 2 puts the boxes in rows 1 and 2.
    const std::uint32_t gr = 0xFF00FF00, bl = 0xFF0000FF;
    EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{o, o, o, o, o, o,     //
                                                         o, gr, o, bl, bl, o,  //
                                                         o, gr, o, bl, bl, o}));
}

}  // namespace
