// The text and picture statics built from a small skin and drawn into memory pictures: the line
// cut to the control and then to its own size, centring, pictures that size their control, the
// wrapped text's fit and progressive reveal; and the text tooltip in its frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/image.hpp"
#include "lyra/gui/events.hpp"
#include "lyra/gui/statics.hpp"
#include "lyra/gui/text_tooltip.hpp"
#include "skinned_fixture.hpp"

namespace gui_test {
namespace {

using namespace tolva::lyra;
using tolva::math::Dimensions2;
using tolva::math::Point2;

const char* const kStaticSkin =
    "<s>"
    "<label position=\"5,5\" dimensions=\"25,20\" color=\"255,0,0\"><font id=\"plain\"/></label>"
    "<wide position=\"0,0\" dimensions=\"300,20\" color=\"255,255,255\"><font id=\"plain\"/></wide>"
    "<nofont position=\"0,0\" dimensions=\"100,20\"/>"
    "<pic position=\"0,0\" dimensions=\"8,8\"/>"
    "<body position=\"0,0\" dimensions=\"120,40\" color=\"0,255,0\"><font id=\"spaced\"/></body>"
    "</s>"
    "<tip><text color=\"255,255,255\"/></tip>"
    "<bare/>";

const char* const kStaticTexts =
    "<s><label>abc</label><wide>abc</wide><body>aaaaaaaa bbbbbbbb cccccccc</body></s>"
    "<tip><text>from the skin</text></tip><greeting>hello world</greeting>";

const char* const kCommonSkin = "<tip><border left=\"3\" top=\"3\" right=\"3\" bottom=\"3\"/></tip>";

class StaticTest : public SkinnedTest {
protected:
    void SetUp() override {
        SkinnedTest::SetUp();
        resources.add_font("plain", new BoxFont);
        resources.add_font("spaced", new BoxFont(&drawn, 20, 4));
        resources.add_font("menu/tip/font", new BoxFont);
        install(kStaticSkin, kStaticTexts, kCommonSkin);
    }
    std::vector<std::string> drawn;
    Control root;
};

TEST_F(StaticTest, AStringShowsAtMostItsControlsWidthUntilResizedThenItsOwnSize) {
    StaticString label(&root, "menu/s/label");
    Canvas canvas(60, 20);
    Lyra::Graphics graphics(&canvas.image);
    label.draw(&graphics);
    // 10 of margin, the first box (8) and 7 pixels of the second.
    EXPECT_EQ(canvas.row(10, 0, 40), "..........########..#####...............");
    label.set_dimensions({100, 20});
    EXPECT_EQ(label.text_size(), (Dimensions2<int>(50, 20)));
    Canvas resized(60, 20);
    Lyra::Graphics resized_graphics(&resized.image);
    label.draw(&resized_graphics);
    EXPECT_EQ(resized.row(10, 0, 50), "..........########..########..########............");
    EXPECT_TRUE(resized.near(11, 10, 0xFF0000u));
}

TEST_F(StaticTest, CentringPutsTheLineMiddleAtHalfTheControlsWidth) {
    StaticString wide(&root, "menu/s/wide");
    wide.centre();
    Canvas canvas(300, 20);
    Lyra::Graphics graphics(&canvas.image);
    wide.draw(&graphics);
    // The 50-pixel line centred on 150: its picture from 125, its first box from 135.
    EXPECT_EQ(canvas.row(10, 133, 139), "..####");
}

TEST_F(StaticTest, AStringOrTextWithoutAFontIsBuiltAndDrawsNothing) {
    std::unique_ptr<StaticString> label;
    EXPECT_NO_THROW(label = std::make_unique<StaticString>(&root, "menu/s/nofont"));
    StaticText text(&root, "menu/s/nofont");
    Canvas canvas(100, 20);
    Lyra::Graphics graphics(&canvas.image);
    label->draw(&graphics);
    text.draw(&graphics);
    EXPECT_EQ(canvas.hash(), Canvas(100, 20).hash());
}

TEST_F(StaticTest, APictureSizesItsControlAndIsCutToIt) {
    resources.add_picture("menu/s/pic", 4, 4, 0xFF0000FFu);
    StaticImage picture(&root, "menu/s/pic");
    EXPECT_EQ(picture.dimensions(), (Dimensions2<int>(8, 8)));  // the skin's size stays
    EXPECT_EQ(picture.image_size(), (Dimensions2<int>(4, 4)));
    Lyra::MemoryImage big;
    fill_image(big, 64, 32, 0xFF00FF00u);
    picture.set_image(&big);
    EXPECT_EQ(picture.dimensions(), (Dimensions2<int>(64, 32)));
    picture.set_image(nullptr);
    EXPECT_EQ(picture.dimensions(), (Dimensions2<int>(64, 32)));
    picture.set_image(&big);
    picture.set_dimensions({10, 5});
    Canvas canvas(20, 10);
    Lyra::Graphics graphics(&canvas.image);
    picture.draw(&graphics);
    EXPECT_EQ(canvas.row(2, 0, 12), "##########..");
    EXPECT_EQ(canvas.row(6, 0, 12), "............");
}

TEST_F(StaticTest, FitKeepsTheWidthForWrappingAndTakesTheTextsSize) {
    StaticText body(&root, "menu/s/body");
    EXPECT_EQ(body.dimensions(), (Dimensions2<int>(120, 40)));
    body.fit();
    EXPECT_EQ(body.dimensions(), (Dimensions2<int>(80, 68)));  // three lines of 20 with 4 between
}

TEST_F(StaticTest, ARevealShowsWholeStepsAndFadesTheNextCharactersIn) {
    StaticText body(&root, "menu/s/body");
    body.set_dimensions({400, 40});
    body.set_text(L"abcdefgh");
    body.start_reveal(2, 0.1f);
    body.advance_reveal(0.25f);
    EXPECT_EQ(body.revealed(), 4);
    EXPECT_FALSE(body.is_reveal_done());
    Canvas canvas(400, 40);
    Lyra::Graphics graphics(&canvas.image);
    body.draw(&graphics);
    EXPECT_EQ(drawn, (std::vector<std::string>{"abcd@0,16", "~ef@40,16"}));
    EXPECT_NEAR(static_cast<int>(canvas.argb(42, 10) >> 24), 127, 3);  // about half faded in
    body.advance_reveal(1.0f);
    EXPECT_TRUE(body.is_reveal_done());
    body.set_text(L"xy");  // a new text starts the reveal again
    EXPECT_EQ(body.revealed(), 0);
    body.start_reveal(2, -0.1f);  // a negative step would never be used up: nothing is revealed
    body.advance_reveal(0.5f);
    EXPECT_EQ(body.revealed(), 0);
}

TEST_F(StaticTest, WhileStaticTextsAreEditedTheirFontAndColourAreProperties) {
    Control::set_static_text_editing(true);
    StaticText body(&root, "menu/s/body");
    Control::set_static_text_editing(false);
    EXPECT_EQ(body.text(), L"");  // not loaded in this mode
    EXPECT_EQ(body.spot().dimensions(), body.dimensions());  // both take what the holder reports
    EXPECT_EQ(body.spot().font(), nullptr);                 // the font property is empty until edited
}

TEST_F(StaticTest, ATextTooltipWrapsItsTextInsideItsFrame) {
    resources.add_picture("menu/tip", 9, 9, 0xFF404040u);
    TextTooltip tip("menu/tip", L"menu/greeting");  // a language key: its text
    EXPECT_EQ(tip.text(), L"hello world");
    EXPECT_EQ(tip.padding_left(), 3);
    EXPECT_EQ(tip.dimensions(), (Dimensions2<int>(116, 26)));  // 110 x 20 of text and 3 around
    EXPECT_EQ(tip.content()->position(), (Point2<int>(3, 3)));
    tip.set_max_width(60);  // "hello" / "world"
    EXPECT_EQ(tip.dimensions(), (Dimensions2<int>(56, 46)));
    tip.set_text_margins(1, 2, 3, 4);
    EXPECT_EQ(tip.dimensions(), (Dimensions2<int>(60, 52)));
    EXPECT_EQ(tip.content()->position(), (Point2<int>(4, 5)));

    manager.AddWidget(root.impl());
    manager.SetPopupWidget(tip.impl());
    EXPECT_TRUE(tip.is_shown());
    Canvas canvas(100, 60);
    Lyra::Graphics graphics(&canvas.image);
    manager.DrawAllTo(&graphics);
    EXPECT_TRUE(canvas.near(0, 0, 0x404040u));    // the frame's corner
    EXPECT_TRUE(canvas.near(30, 50, 0x404040u));  // the stretched centre below the text
    EXPECT_EQ(canvas.rgb(5, 10), 0xFFFFFFu);      // the first letter in the text colour
    tip.hide_popup();
    EXPECT_FALSE(tip.is_shown());
}

TEST_F(StaticTest, ATextTooltipTakesTheSkinsTextAndASystemFontWhenTheSkinHasNone) {
    std::unique_ptr<TextTooltip> tip;
    EXPECT_NO_THROW(tip = std::make_unique<TextTooltip>("menu/bare", L""));
    EXPECT_NE(tip->text_control().spot().font(), nullptr);
    TextTooltip from_skin("menu/tip", L"");
    EXPECT_EQ(from_skin.text(), L"from the skin");
    TextTooltip empty("menu/tip", L"");
    empty.set_text(L"");
    EXPECT_EQ(empty.dimensions(), (Dimensions2<int>(6, 6)));  // the paddings around no text
}

TEST_F(StaticTest, ATextTooltipAnswersAPressOverItOnlyWithAClickCallback) {
    TextTooltip tip("menu/tip", L"menu/greeting");
    Input input;
    input.set_position({10, 10});
    SelectPressEvent press(input);
    EXPECT_TRUE(tip.wants_event(press).accepted);
    EXPECT_FALSE(tip.on_event(press).handled);
    int clicks = 0;
    tip.set_on_click([&] { ++clicks; });
    EXPECT_TRUE(tip.on_event(press).handled);
    input.set_position({500, 10});
    EXPECT_FALSE(tip.on_event(press).handled);
    EXPECT_EQ(clicks, 1);
}

TEST_F(StaticTest, ABubbleSitsOverItsAnchorWithItsTailTheDistanceInFromASide) {
    TextTooltip tip("menu/tip", L"menu/greeting");  // 116 x 26
    EXPECT_EQ(tip.placement_offset(10), (Point2<int>(10 - 116, -26)));
    tip.mirror_horizontally();
    EXPECT_EQ(tip.placement_offset(10), (Point2<int>(-10, -26)));
    tip.mirror_vertically();
    EXPECT_EQ(tip.placement_offset(10), (Point2<int>(-10, 0)));
    tip.place_at({200, 100}, 10);
    EXPECT_EQ(tip.position(), (Point2<int>(190, 100)));
}

}  // namespace
}  // namespace gui_test
