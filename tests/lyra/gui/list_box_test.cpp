// The skinned list box with its scroll bar: rows shortened to the width, the bar made when the
// rows outgrow the list and dropped when they fit again, its skin pictures drawn with the list,
// one step per arrow press, and the select and double-click callbacks; the slide bar's percent;
// the boxes and their parent control destroyed in either order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/slider.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/edit_box.hpp"
#include "lyra/gui/list_box.hpp"
#include "lyra/gui/scroll_bar.hpp"
#include "lyra/gui/slide_bar.hpp"
#include "skinned_fixture.hpp"

namespace gui_test {
namespace {

using tolva::lyra::ListBox;
using tolva::lyra::ScrollBar;

const char* const kListSkin =
    "<players>"
    "<list position=\"10,10\" dimensions=\"120,60\">"
    "<text color=\"255,255,255\"/><select color=\"0,0,255\"/><select_text color=\"255,255,0\"/>"
    "<scrollbar dimensions=\"16,60\"><thumb dimensions=\"16,10\"/></scrollbar>"
    "</list>"
    "<volume position=\"5,5\" dimensions=\"100,20\"/>"
    "</players>";

class ListBoxTest : public SkinnedTest {
protected:
    void SetUp() override {
        SkinnedTest::SetUp();
        const std::string bar = "menu/players/list/scrollbar";
        resources.add_font("menu/players/list/font", new BoxFont);
        for (const char* look : {"normal", "active", "selected"}) {
            resources.add_picture(bar + "/buttons/up/" + look, 16, 16, 0xFF00FF00u);
            resources.add_picture(bar + "/buttons/down/" + look, 16, 16, 0xFF00FFFFu);
            resources.add_picture(bar + "/thumb_" + look, 16, 10, 0xFFFF00FFu);
        }
        resources.add_picture(bar + "/background", 16, 60, 0xFF808080u);
        install(kListSkin);
    }
};

TEST_F(ListBoxTest, RowsAreShortenedToTheWidthButKeepTheirFullText) {
    ListBox list(&manager, "menu/players/list");
    EXPECT_EQ(list.add_line(L"abcdefghi"), 0);     // 90 pixels: fits the 120 - 30
    EXPECT_EQ(list.add_line(L"abcdefghijkl"), 1);  // 120 pixels: cut
    EXPECT_EQ(list.mLines, (std::vector<std::wstring>{L"abcdefghi", L"abcdef..."}));
    EXPECT_EQ(list.line_text(1), L"abcdefghijkl");
    EXPECT_EQ(list.line_text(7), L"");
}

TEST_F(ListBoxTest, TheScrollBarComesWhenTheRowsOutgrowTheListAndGoesWhenTheyFit) {
    ListBox list(&manager, "menu/players/list");
    list.add_line(L"one");
    list.add_line(L"two");  // 2 x 20 + 8 = 48 fits in 60
    EXPECT_EQ(list.scroll_bar(), nullptr);
    list.add_line(L"three");  // 68 does not
    ScrollBar* bar = list.scroll_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->attached_list(), &list);
    EXPECT_EQ(list.mScrollbar, bar);
    EXPECT_EQ((std::vector<int>{bar->mX, bar->mY, bar->mWidth, bar->mHeight}), (std::vector<int>{104, 0, 16, 60}));
    EXPECT_EQ(bar->mMaxValue, 3.0);
    list.clear();
    EXPECT_EQ(list.scroll_bar(), nullptr);
    EXPECT_EQ(list.mScrollbar, nullptr);
    EXPECT_TRUE(list.mChildren.empty());
}

TEST_F(ListBoxTest, TheListDrawsItsRowsAndItsSkinnedScrollBar) {
    ListBox list(&manager, "menu/players/list");
    for (const wchar_t* name : {L"ann", L"bob", L"cy", L"dee"}) list.add_line(name);
    list.set_selected_index(0);
    Canvas canvas(200, 100);
    Lyra::Graphics graphics(&canvas.image);
    manager.DrawAllTo(&graphics);
    // The selected first row: its bar blue, its text yellow, 4 pixels in from the list's corner.
    EXPECT_EQ(canvas.rgb(10 + 2, 10 + 4), 0x0000FFu);
    EXPECT_EQ(canvas.rgb(10 + 5, 10 + 4 + 10), 0xFFFF00u);
    // The second row in the text colour over the transparent background.
    EXPECT_EQ(canvas.rgb(10 + 5, 10 + 24 + 10), 0xFFFFFFu);
    // The bar at the list's right edge: up arrow, thumb under it, the track's picture, down arrow.
    EXPECT_TRUE(canvas.near(114 + 8, 10 + 8, 0x00FF00u));
    EXPECT_TRUE(canvas.near(114 + 8, 10 + 16 + 5, 0xFF00FFu));
    EXPECT_TRUE(canvas.near(114 + 8, 10 + 35, 0x808080u));
    EXPECT_TRUE(canvas.near(114 + 8, 10 + 52, 0x00FFFFu));
}

TEST_F(ListBoxTest, AnArrowPressStepsTheListOnceHoweverLongItIsHeld) {
    ListBox list(&manager, "menu/players/list");
    for (int i = 0; i < 8; ++i) list.add_line(L"row");
    ScrollBar* bar = list.scroll_bar();
    ASSERT_NE(bar, nullptr);
    manager.MouseMove(122, 62);  // the down arrow
    manager.MouseDown(122, 62, 1);
    for (int i = 0; i < 60; ++i) manager.UpdateFrame();
    manager.MouseUp(122, 62, 1);
    EXPECT_EQ(bar->mValue, 1.0);
    EXPECT_EQ(list.mPosition, 1.0);
    click(122, 18);  // the up arrow
    click(122, 18);  // at the top already: clamped
    EXPECT_EQ(list.mPosition, 0.0);
}

TEST_F(ListBoxTest, TheThumbLooksActiveUnderTheMouseAndNormalElsewhere) {
    ListBox list(&manager, "menu/players/list");
    for (int i = 0; i < 8; ++i) list.add_line(L"row");
    ScrollBar* bar = list.scroll_bar();
    ASSERT_NE(bar, nullptr);
    const std::string thumb = "menu/players/list/scrollbar/thumb_";
    Lyra::Image* normal = tolva::lyra::skin().load_image(thumb + "normal");
    Lyra::Image* active = tolva::lyra::skin().load_image(thumb + "active");
    EXPECT_EQ(bar->current_thumb_image(), normal);
    const int top = bar->GetThumbPosition();
    bar->MouseMove(8, top + 5);
    EXPECT_EQ(bar->current_thumb_image(), active);
    bar->MouseMove(8, top + 10);  // just below a 10-pixel thumb
    EXPECT_EQ(bar->current_thumb_image(), normal);
    bar->MouseMove(8, top);
    bar->MouseLeave();
    EXPECT_EQ(bar->current_thumb_image(), normal);
}

TEST_F(ListBoxTest, AClickSelectsAndADoubleClickReportsAfterTheSelection) {
    ListBox list(&manager, "menu/players/list");
    list.add_line(L"ann");
    list.add_line(L"bob");
    std::vector<std::string> log;
    list.set_select_callback([&](int row) { log.push_back("select " + std::to_string(row)); });
    list.set_callback([&](int row) { log.push_back("open " + std::to_string(row)); });
    manager.MouseMove(30, 40);  // the second row
    manager.MouseDown(30, 40, 1);
    manager.MouseUp(30, 40, 1);
    manager.MouseDown(30, 40, 2);
    manager.MouseUp(30, 40, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"select 1", "open 1"}));
    EXPECT_EQ(list.selected_index(), 1);
    list.remove_line(1);
    EXPECT_EQ(list.selected_index(), 0);  // the selected last row went: the new last is selected
    list.remove_line(0);
    EXPECT_EQ(list.selected_index(), -1);
}

TEST_F(ListBoxTest, WithoutItsFontTheListStillStandsAndTakesRows) {
    install("<bare position=\"0,0\" dimensions=\"50,50\"/>");
    ListBox list(&manager, "menu/bare");
    EXPECT_EQ(list.add_line(L"text"), 0);
    Canvas canvas(60, 60);
    Lyra::Graphics graphics(&canvas.image);
    list.Draw(&graphics);
    EXPECT_EQ(list.line_text(0), L"text");
}

TEST_F(ListBoxTest, TheSlideBarCountsWholePercentsAndReportsDrags) {
    resources.add_picture("menu/players/volume/thumb", 10, 20, 0xFFFFFFFFu);
    tolva::lyra::Slidebar bar(&manager, "menu/players/volume");
    EXPECT_EQ((std::vector<int>{bar.mX, bar.mY, bar.mWidth, bar.mHeight}), (std::vector<int>{5, 5, 100, 20}));
    bar.set_value(150);
    EXPECT_EQ(bar.value(), 100);
    bar.set_value(-5);
    EXPECT_EQ(bar.value(), 0);
    std::vector<int> reported;
    bar.set_callback([&](int percent) { reported.push_back(percent); });
    bar.mListener->SliderValueChanged(bar.mId, 0.999);
    bar.mListener->SliderValueChanged(bar.mId + 1000, 0.5);  // no such bar
    EXPECT_EQ(reported, (std::vector<int>{99}));
    bar.set_value(0.5f);
    EXPECT_EQ(bar.value(), 50);
    EXPECT_EQ(reported.size(), 1u);  // setting the value tells nobody
}

TEST_F(ListBoxTest, ASlideBarWithoutItsThumbStillStands) {
    tolva::lyra::Slidebar bar(&manager, "menu/players/volume");
    EXPECT_EQ(bar.mThumbImage, nullptr);
    bar.set_value(40);
    EXPECT_EQ(bar.value(), 40);
}

TEST_F(ListBoxTest, ABoxAndItsParentControlMayBeDestroyedInEitherOrder) {
    resources.add_picture("menu/players/volume/thumb", 10, 20, 0xFFFFFFFFu);
    using Make = std::function<std::unique_ptr<Lyra::Widget>(Lyra::WidgetContainer*)>;
    const struct {
        const char* name;
        Make make;
    } boxes[] = {
        {"list box", [](Lyra::WidgetContainer* p) { return std::make_unique<ListBox>(p, "menu/players/list"); }},
        {"edit box", [](Lyra::WidgetContainer* p) { return std::make_unique<tolva::lyra::EditBox>(p); }},
        {"slide bar", [](Lyra::WidgetContainer* p) { return std::make_unique<tolva::lyra::Slidebar>(p, "menu/players/volume"); }},
    };
    for (const auto& b : boxes) {
        auto parent = std::make_unique<tolva::lyra::Control>();
        std::unique_ptr<Lyra::Widget> box = b.make(parent->impl());
        ASSERT_TRUE(parent->impl()->HasWidget(box.get())) << b.name;
        box.reset();
        EXPECT_TRUE(parent->impl()->mChildren.empty()) << b.name;

        // The parent goes first: the box must not reach back into it.
        box = b.make(parent->impl());
        parent.reset();
        EXPECT_EQ(box->mParent, nullptr) << b.name;
        box.reset();
    }
}

}  // namespace
}  // namespace gui_test
