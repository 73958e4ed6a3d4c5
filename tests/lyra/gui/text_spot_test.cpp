// The multi-line text spot: escapes, the word wrap on a font of 10-pixel characters, the block's
// measurement, alignment, the partly faded drawing and the spots that must neither divide by a
// zero size nor loop.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui_test_support.hpp"
#include "lyra/gui/text_spot.hpp"

namespace gui_test {
namespace {

using tolva::lyra::TextSpot;
using tolva::math::Dimensions2;
using tolva::math::Point2;
using tolva::math::Rect;

// Checks the multi-line spot from three sides: the lines it wraps into, the sizes it measures and
// the calls its font receives. lines_of collects the wrapped lines into a list that can be
// compared whole, and a BoxFont built with a vector logs its calls as "text@x,y", with "~" before
// a faded part. The tests with a table of cases build a new spot for each case, so no setting
// carries over from one to the next.
std::vector<std::wstring> lines_of(TextSpot& spot) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < spot.line_count(); ++i) lines.push_back(spot.line(i));
    return lines;
}

struct WrapCase {
    const wchar_t* text;
    int width;
    // Whether a word wider than the line may be cut; when false it runs past the width on a line
    // of its own.
    bool break_words;
    std::vector<std::wstring> lines;
};

TEST(TextSpot, WrapsGreedilyAtSpacesLineFeedsAndInsideLongWords) {
    // At width 50 "aaa bbb" would take 70 pixels, so the line breaks and the space at the break is
    // dropped. When not even one character fits, an empty line comes first and then one character
    // goes on each line, so the wrap still ends. A line feed at the end adds no line, while those
    // at the start leave empty ones.
    const WrapCase cases[] = {
        {L"aaa bbb ccc", 50, true, {L"aaa", L"bbb", L"ccc"}},
        {L"abcdefg", 30, true, {L"abc", L"def", L"g"}},
        {L"abcdefg", 30, false, {L"abcdefg"}},
        {L"ab", 5, true, {L"", L"a", L"b"}},
        {L"ab\ncd", 100, true, {L"ab", L"cd"}},
        {L"ab\\ncd", 100, true, {L"ab", L"cd"}},
        {L"ab\n", 100, true, {L"ab"}},
        {L"\n\nab", 100, true, {L"", L"", L"ab"}},
        {L"abc", 0, true, {L"", L"a", L"b", L"c"}},
        {L"a b c", 0, false, {L"a", L"b", L"c"}},
    };
    BoxFont font;
    for (const WrapCase& c : cases) {
        TextSpot spot;
        spot.set_font(&font);
        spot.set_dimensions({c.width, 100});
        spot.set_break_long_words(c.break_words);
        spot.set_text(c.text);
        // The wide text is narrowed character by character to name the failing case; that works
        // because the case texts are plain ASCII.
        EXPECT_EQ(lines_of(spot), c.lines) << std::string(c.text, c.text + wcslen(c.text));
    }
}

TEST(TextSpot, EscapesBecomeCharactersAndALoneTrailingBackslashStays) {
    EXPECT_EQ(TextSpot::unescape(L"say &quot;hi&quot;"), L"say \"hi\"");
    // The input holds a backslash and a t as two characters, and they become a single space.
    EXPECT_EQ(TextSpot::unescape(L"a\\tb"), L"a b");
    EXPECT_EQ(TextSpot::unescape(L"a\\nb"), L"a\nb");
    // A backslash at the end has no next character to form an escape with, so it is kept.
    EXPECT_EQ(TextSpot::unescape(L"end\\"), L"end\\");
    EXPECT_EQ(TextSpot::unescape(L"\\"), L"\\");
    // An unknown escape keeps its backslash, and &quot without its semicolon is left as written.
    EXPECT_EQ(TextSpot::unescape(L"a\\x&quot"), L"a\\x&quot");
}

TEST(TextSpot, ALoneBackslashAtTheEndIsDrawnAsWritten) {
    std::vector<std::string> drawn;
    BoxFont font(&drawn);
    TextSpot spot;
    spot.set_font(&font);
    spot.set_rect(Rect<int>(0, 0, 200, 40));
    spot.set_text(L"end\\");
    Canvas canvas(200, 40);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);
    // The text starts at x 0, as this spot adds no margin of its own, unlike StringSpot.
    EXPECT_EQ(drawn, (std::vector<std::string>{"end\\@0,16"}));
}

TEST(TextSpot, ThreeLinesMeasureTheirHeightsAndTheSpacingBetweenThem) {
    BoxFont font(nullptr, 20, 4);
    TextSpot spot;
    spot.set_font(&font);
    spot.set_dimensions({35, 0});
    spot.set_text(L"aaa bb ccc");
    spot.fit();
    // The width becomes that of the widest line, 30, not the 35 it was wrapped at; the height is 3
    // x 20 for the lines and 2 x 4 between them, 68.
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>(30, 68)));
    EXPECT_EQ(spot.text_size(), (Dimensions2<int>(30, 68)));
}

TEST(TextSpot, LinesAndBlocksAlignHorizontallyAndVertically) {
    struct AlignCase {
        // For each of the three, 0 is the start (left or top), 1 the middle and 2 the end.
        int line, block, vertical;
        std::vector<std::string> drawn;
    };
    const AlignCase cases[] = {
        {0, 0, 0, {"aaaa@10,16", "bb@10,36"}},
        {1, 0, 0, {"aaaa@40,16", "bb@50,36"}},
        {2, 0, 0, {"aaaa@70,16", "bb@90,36"}},
        {0, 1, 0, {"aaaa@40,16", "bb@40,36"}},
        {0, 2, 1, {"aaaa@70,46", "bb@70,66"}},
        {0, 0, 2, {"aaaa@10,76", "bb@10,96"}},
    };
    for (const AlignCase& c : cases) {
        std::vector<std::string> drawn;
        BoxFont font(&drawn);
        TextSpot spot;
        spot.set_font(&font);
        spot.set_rect(Rect<int>(10, 0, 110, 100));
        spot.set_text(L"aaaa\nbb");
        spot.set_line_alignment(c.line);
        spot.set_block_alignment(c.block);
        spot.set_vertical_alignment(c.vertical);
        Canvas canvas(120, 100);
        Lyra::Graphics graphics(&canvas.image);
        spot.render(&graphics);
        EXPECT_EQ(drawn, c.drawn) << c.line << c.block << c.vertical;
    }
}

TEST(TextSpot, DrawsAPartInFullAndTheNextCharactersFaded) {
    std::vector<std::string> drawn;
    BoxFont font(&drawn);
    TextSpot spot;
    spot.set_font(&font);
    spot.set_rect(Rect<int>(0, 0, 200, 100));
    spot.set_text(L"abcdefgh");
    spot.set_visible_chars(5);
    spot.set_fading_chars(3, 0.5f);
    Canvas canvas(200, 100);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);
    EXPECT_EQ(drawn, (std::vector<std::string>{"abcde@0,16", "~fgh@50,16"}));
    // Column 52 lies in the first faded box, which starts at 50 after five full characters.
    EXPECT_EQ(canvas.argb(52, 10) >> 24, 0x7Fu);  // 255 * 0.5, truncated, over a clear picture

    drawn.clear();
    // The line feed does not count as a visible character: the five are "abc" and "de", and the
    // fade goes on in the same line at x 20.
    spot.set_text(L"abc\ndefgh");
    spot.set_visible_chars(5);
    spot.set_fading_chars(3, 0.5f);
    spot.render(&graphics);
    EXPECT_EQ(drawn, (std::vector<std::string>{"abc@0,16", "de@0,36", "~fgh@20,36"}));
}

// Notes the clip it is handed and draws nothing, so only the spot's own arithmetic is under test.
class ClipNotingFont : public BoxFont {
public:
    void DrawString(Lyra::Graphics*, int, int, const std::wstring&, const Lyra::Color&, const Lyra::Rect& clip) override {
        // The field is inherited from BoxFont, so a test reads the clip the same way from either
        // font.
        last_clip = clip;
    }
};

// A translation far outside any screen (a spot placed by a skin's huge offset) clips the text at
// the edge of reach rather than past the int range.
TEST(TextSpot, AClipFarOutsideTheScreenStopsAtTheEdgeOfReach) {
    // The limit is 32768 either way, which leaves ample room in an int for adding the spot's size.
    // A NaN counts as no translation, and the ordinary 12 passes through unchanged.
    const struct {
        float translation;
        int clip_x;
    } cases[] = {{1e10f, 1 << 15}, {-1e10f, -(1 << 15)}, {std::numeric_limits<float>::quiet_NaN(), 0}, {12.0f, 12}};
    for (const auto& c : cases) {
        ClipNotingFont font;
        TextSpot spot;
        spot.set_font(&font);
        spot.set_rect(Rect<int>(0, 0, 200, 100));
        spot.set_text(L"abc");
        Canvas canvas(200, 100);
        Lyra::Graphics graphics(&canvas.image);
        // The clip handed to the font already includes the graphics' translation, so it has to be
        // set before the render.
        graphics.mTranslateX = c.translation;
        spot.render(&graphics);
        EXPECT_EQ(font.last_clip.mX, c.clip_x) << c.translation;
    }
}

TEST(TextSpot, NothingIsDrawnWithoutAFontOrText) {
    std::vector<std::string> drawn;
    BoxFont font(&drawn);
    TextSpot spot;
    spot.set_rect(Rect<int>(0, 0, 0, 0));
    spot.set_text(L"abc");
    Canvas canvas(10, 10);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);  // no font
    EXPECT_EQ(spot.text_size(), (Dimensions2<int>(0, 0)));
    spot.set_font(&font);
    spot.set_text(L"");
    spot.render(&graphics);
    EXPECT_EQ(spot.line_count(), 0);
    EXPECT_TRUE(drawn.empty());
    // An index past the last line gives an empty text and a zero offset instead of reading outside
    // the list.
    EXPECT_EQ(spot.line(3), L"");
    EXPECT_EQ(spot.line_offset(3), (Point2<int>(0, 0)));
}

TEST(TextSpot, TheParagraphOffsetMovesTheFirstLineAndEveryLineAfterABreak) {
    TextSpot spot;
    BoxFont font;
    spot.set_font(&font);
    spot.set_dimensions({40, 0});
    // The indent takes part in the wrap: "aa" ends at 15 + 20 = 35, within 40, and " bb" no longer
    // fits.
    spot.set_paragraph_offset({15, 3});
    spot.set_text(L"aa bb\ncc");
    EXPECT_EQ(lines_of(spot), (std::vector<std::wstring>{L"aa", L"bb", L"cc"}));
    EXPECT_EQ(spot.line_offset(0), (Point2<int>(15, 0)));
    EXPECT_EQ(spot.line_offset(1), (Point2<int>(0, 0)));
    EXPECT_EQ(spot.line_offset(2), (Point2<int>(15, 3)));
}

}  // namespace
}  // namespace gui_test
