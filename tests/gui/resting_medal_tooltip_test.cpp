// A medal resting in the in-game strip carries its tooltip over its picture, worded as won.
#include <gtest/gtest.h>

#include "game_desktop_fixture.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/medals/medals.hpp"
#include "lyra/gui/text_tooltip.hpp"

namespace gui_test {
namespace {

class RestingMedalTooltip : public DesktopTest {
protected:
    std::string skin_texts() const override {
        return DesktopTest::skin_texts() +
               "<trophy-room><medals><chain1 exist=\"Won\" not_exist=\"Not won\"/></medals></trophy-room>";
    }
};

TEST_F(RestingMedalTooltip, TheAreaCoversThePictureAndSaysTheMedalIsWon) {
    resources.add_picture("menu/game/medals/chain1", 12, 10, 0xFFC0A000u);
    const std::size_t before = desktop->impl()->mChildren.size();
    desktop->medal_strip().medal_arrived(3, 1);
    ASSERT_EQ(desktop->impl()->mChildren.size(), before + 1);
    tolva::lyra::Control* area = tolva::lyra::Control::control_of_widget(desktop->impl()->mChildren.back());
    ASSERT_NE(area, nullptr);
    // The cell's centre is (0, 0): the picture's top left lies half its size up and left of it.
    EXPECT_EQ(area->position(), (tolva::math::Point2<int>{-6, -5}));
    EXPECT_EQ(area->dimensions(), (tolva::math::Dimensions2<int>{12, 10}));
    auto tooltip = std::dynamic_pointer_cast<tolva::lyra::TextTooltip>(area->tooltip());
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->text(), L"Won");

    // A second arrival counts on the same medal: no second area.
    desktop->medal_strip().medal_arrived(3, 1);
    EXPECT_EQ(desktop->impl()->mChildren.size(), before + 1);
}

}  // namespace
}  // namespace gui_test
