// The basic spot's hooks, the one-line text spots (measure, cut, centre, cache) and the picture
// spot (cut, centred, stretched), drawn into memory pictures.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui_test_support.hpp"
#include "lyra/gui/basic_spot.hpp"
#include "lyra/gui/image_spot.hpp"
#include "lyra/gui/string_spot.hpp"

namespace gui_test {
namespace {

using tolva::lyra::BasicSpot;
using tolva::math::Dimensions2;
using tolva::math::Point2;
using tolva::math::Rect;

// Renders text and picture spots into small Canvas pictures and reads single rows back as strings,
// '#' for a painted pixel and '.' for an empty one, so that expected positions can be counted off.
// Fonts and pictures reach the spots by address and are declared first, which keeps them alive
// until the spot is gone. Where pixels are not the question a log takes their place: NotingSpot
// overrides four hooks of BasicSpot to note their order, and BoxFont can be given a vector that
// collects its draw calls.
class NotingSpot : public BasicSpot {
public:
    std::vector<std::string> log;

protected:
    void draw(Lyra::Graphics*) override { log.push_back("draw"); }
    bool update(float) override {
        log.push_back("update");
        // The test below expects advance to hand this value back, so it has to stay true.
        return true;
    }
    void on_moved() override { log.push_back("moved"); }
    void on_resized() override { log.push_back("resized"); }
};

TEST(BasicSpot, HooksFireOnTheChangesTheirSettersPromise) {
    NotingSpot spot;
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>(0, 0)));
    spot.set_position({0, 0});
    spot.set_dimensions({0, 0});
    EXPECT_EQ(spot.log, (std::vector<std::string>{"moved"}));  // a move to the same place still tells
    spot.log.clear();
    // Unlike set_position, set_rect tells of a move only when the position differs. The first call
    // moves to 5,5 with the size still 0 x 0, the second grows it to 10 x 10 and the third changes
    // nothing, so three calls leave two entries.
    spot.set_rect(Rect<int>(5, 5, 5, 5));
    spot.set_rect(Rect<int>(5, 5, 15, 15));
    spot.set_rect(Rect<int>(5, 5, 15, 15));
    EXPECT_EQ(spot.log, (std::vector<std::string>{"moved", "resized"}));
    spot.log.clear();
    spot.hide();
    // NotingSpot's draw ignores its graphics, so null will do; a draw that got through would show
    // as an extra log entry.
    spot.render(nullptr);
    EXPECT_TRUE(spot.advance(0.1f));
    EXPECT_EQ(spot.log, (std::vector<std::string>{"update"}));  // hidden: advanced, never drawn
}

TEST(MathRect, CornersSizeAndHalfOpenContainment) {
    Rect<int> rect(10, 20, 110, 70);
    EXPECT_EQ(rect.dimensions(), (Dimensions2<int>(100, 50)));
    // A move keeps the size, so both corners shift and 100 x 50 remains.
    rect.set_position({0, 0});
    EXPECT_EQ(rect, (Rect<int>(0, 0, 100, 50)));
    // The right edge is outside: x 100 is the first column past a width of 100, and 99,49 is the
    // last pixel inside.
    EXPECT_FALSE(rect.contains({100, 30}));
    EXPECT_TRUE(rect.contains({99, 49}));
}

TEST(StringSpot, MeasuresWithMarginsAndCutsTheLineAtItsWidth) {
    BoxFont font;
    tolva::lyra::StringSpot spot;
    spot.set_font(&font);
    spot.set_text(L"abc");
    // Three characters of 10 pixels plus a margin of 10 at either end make 50.
    EXPECT_EQ(spot.text_size(), (Dimensions2<int>(50, 20)));
    spot.set_color(Lyra::Color(255, 0, 0));
    Canvas canvas(60, 20);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);  // width 0: nothing
    EXPECT_EQ(canvas.row(10, 0, 60), std::string(60, '.'));
    // Both renders share one canvas; the blank row checked above is what lets the next row be read
    // as the work of this render alone.
    spot.set_dimensions({25, 20});
    spot.render(&graphics);
    // 10 of margin, then the first box (8 wide) and 5 pixels of the second.
    EXPECT_EQ(canvas.row(10, 0, 30), "..........########..#####.....");
    EXPECT_NEAR(static_cast<int>(canvas.rgb(10, 10) >> 16), 255, 1);  // red over a clear picture
    EXPECT_EQ(canvas.rgb(10, 10) & 0xFFFFu, 0u);
}

TEST(StringSpot, TheLineIsRenderedUnderAClipCoveringItsMarginsAndText) {
    BoxFont font;
    tolva::lyra::StringSpot spot;
    spot.set_font(&font);
    spot.set_text(L"abc");
    // The spot is wider than its line on purpose: the expected clip is 50 wide, from the line's 30
    // pixels of text and two margins, and not the spot's 100.
    spot.set_dimensions({100, 20});
    Canvas canvas(100, 20);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);
    // A clip only as wide as the text would cut its last 10 pixels for a font that honours it.
    EXPECT_EQ(font.last_clip, Lyra::Rect(0, 0, 50, 20));
}

TEST(StringSpot, ACentredLineStartsHalfItsWidthLeftOfThePosition) {
    BoxFont font;
    tolva::lyra::StringSpot spot;
    spot.set_font(&font);
    spot.set_text(L"ab");  // a 40-pixel picture
    spot.set_color(Lyra::Color(255, 255, 255));
    spot.set_centred();
    // The x of 50 is the middle of the line and the rect's width does not shift it: the 40-pixel
    // picture starts at 50 - 20 = 30, and after its margin the first box starts at 40.
    spot.set_rect(Rect<int>(50, 0, 150, 20));
    Canvas canvas(100, 20);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);
    EXPECT_EQ(canvas.row(10, 30, 64), "..........########..########......");
}

TEST(StringSpot, TheLineIsRenderedOncePerChangeOfTextFontOrColour) {
    std::vector<std::string> drawn;
    BoxFont font(&drawn);
    tolva::lyra::StringSpot spot;
    spot.set_font(&font);
    spot.set_text(L"x");
    // A spot of width 0 draws nothing, so it needs a width before draw calls can be counted.
    spot.set_dimensions({100, 20});
    Canvas canvas(100, 20);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);
    // Setting an equal text keeps the rendered picture, which is why the log still holds one entry
    // after the next render.
    spot.set_text(L"x");
    spot.render(&graphics);
    EXPECT_EQ(drawn.size(), 1u);
    spot.set_color(Lyra::Color(0, 0, 0));  // the same colour still drops the picture
    spot.render(&graphics);
    EXPECT_EQ(drawn, (std::vector<std::string>{"x@10,16", "x@10,16"}));
}

TEST(OrientedString, AnEmptyTextMeasuresItsMarginsOnly) {
    BoxFont font;
    tolva::lyra::OrientedString spot;
    spot.set_font(&font);
    // With no text the two margins of 10 still count here, while a StringSpot with an empty text
    // reports 0 x 0.
    EXPECT_EQ(spot.text_size(), (Dimensions2<int>(20, 20)));
    tolva::lyra::StringSpot plain;
    plain.set_font(&font);
    plain.set_text(L"");
    EXPECT_EQ(plain.text_size(), (Dimensions2<int>(0, 0)));
}

TEST(OrientedString, AnUnturnedLineIsDrawnAtItsPosition) {
    BoxFont font;
    tolva::lyra::OrientedString spot;
    spot.set_font(&font);
    spot.set_text(L"a");
    spot.set_color(Lyra::Color(0, 255, 0));
    // The box starts at 15: the position of 5 and then the margin of 10.
    spot.set_rect(Rect<int>(5, 0, 100, 20));
    Canvas canvas(40, 20);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);
    EXPECT_EQ(canvas.row(10, 0, 30), "...............########.......");
}

TEST(ImageSpot, CutsAtItsEdgesCentresAndStretchesItsDimensionsByTheScale) {
    Lyra::MemoryImage picture;
    fill_image(picture, 4, 4, 0xFF0000FFu);
    tolva::lyra::ImageSpot spot;
    spot.set_image(&picture);
    EXPECT_EQ(spot.image_size(), (Dimensions2<int>(4, 4)));
    // A spot of 2 x 2 at x 1 shows only that much of the 4 x 4 picture, so row 2 stays empty.
    spot.set_rect(Rect<int>(1, 0, 3, 2));
    Canvas canvas(12, 12);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);
    EXPECT_EQ(canvas.row(0, 0, 6), ".##...");
    EXPECT_EQ(canvas.row(2, 0, 6), "......");

    // Each mode gets a fresh canvas, since pixels of the render before would stay in the rows
    // being compared.
    Canvas centred(12, 12);
    Lyra::Graphics centred_graphics(&centred.image);
    spot.set_centred(true);
    // Centred, the 4-pixel picture leaves (8 - 4) / 2 = 2 pixels free on each side.
    spot.set_rect(Rect<int>(0, 0, 8, 8));
    spot.render(&centred_graphics);
    EXPECT_EQ(centred.row(2, 0, 8), "..####..");

    Canvas stretched(12, 12);
    Lyra::Graphics stretched_graphics(&stretched.image);
    spot.set_centred(false);
    spot.set_rect(Rect<int>(0, 0, 5, 3));
    // The scale multiplies the spot's 5 x 3, not the picture's 4 x 4: 10 x 6 pixels are filled, so
    // row 5 is the last painted one.
    spot.set_scale(2.0f);
    spot.render(&stretched_graphics);
    EXPECT_EQ(stretched.row(5, 0, 12), "##########..");
    EXPECT_EQ(stretched.row(6, 0, 12), "............");
}

// The scale comes from the skin as written: one that is not a number draws nothing, one past any
// screen fills what the spot is drawn into.
TEST(ImageSpot, AScaleBeyondAnyPictureSizeStopsAtTheEdgesOfReach) {
    const float inf = std::numeric_limits<float>::infinity();
    // C++ defines no conversion to int for a NaN or for a float past the int range, so such scales
    // need a settled result instead of whatever the cast gives.
    const struct {
        float scale;
        const char* row;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), "............"}, {1e30f, "############"}, {inf, "############"},
        {-1e30f, "............"},  {-inf, "............"},
    };
    Lyra::MemoryImage picture;
    fill_image(picture, 4, 4, 0xFF0000FFu);
    for (const auto& c : cases) {
        tolva::lyra::ImageSpot spot;
        spot.set_image(&picture);
        spot.set_rect(Rect<int>(0, 0, 5, 3));
        spot.set_scale(c.scale);
        Canvas canvas(12, 12);
        Lyra::Graphics graphics(&canvas.image);
        spot.render(&graphics);
        // Row 11 is the canvas's last, so a full row shows that the fill reached the bottom as
        // well as the right edge.
        EXPECT_EQ(canvas.row(11, 0, 12), c.row) << c.scale;
    }
}

}  // namespace
}  // namespace gui_test
