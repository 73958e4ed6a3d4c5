// The game screen on the real game desktop: the desktop fills the screen, the first update starts
// the sub-level, and losing the focus pauses it behind the pause screen.
#include <gtest/gtest.h>

#include <memory>

#include "game_desktop_fixture.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/screens/game_pause_screen.hpp"
#include "gui/screens/game_screen.hpp"

namespace gui_test {
namespace {

class GameScreenOnDesktop : public DesktopTest {
protected:
    std::string skin_nodes() const override {
        return DesktopTest::skin_nodes() +
               "<dialogs><small dimensions=\"400,200\"><title><font id=\"hud\"/></title><text><font id=\"hud\"/></text>"
               "</small></dialogs><game-pause type=\"small\"/>";
    }
    void TearDown() override {
        screen = nullptr;
        DesktopTest::TearDown();
    }
    void update() { system->update(); }

    tolva::orx::gui::GameScreen* screen = nullptr;
};

TEST_F(GameScreenOnDesktop, StartsTheSubLevelAndPausesWhenTheFocusIsLost) {
    screen = system->screen_factory()->create_game_screen();
    tolva::orx::gui::GameDesktop* played = screen->desktop();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->dimensions(), screen->control()->dimensions());
    EXPECT_EQ(played->position(), (tolva::math::Point2<int>(0, 0)));
    system->push_screen(screen);
    update();
    update();
    ASSERT_TRUE(played->is_game_running());
    EXPECT_FALSE(played->is_paused());
    update();

    system->set_application_inactive(true);
    update();
    update();
    EXPECT_TRUE(played->is_paused());
    EXPECT_NE(dynamic_cast<tolva::orx::gui::GamePauseScreen*>(system->top_screen()), nullptr);
}

}  // namespace
}  // namespace gui_test
