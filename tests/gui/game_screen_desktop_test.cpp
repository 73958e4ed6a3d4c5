// The game screen on the real game desktop: the desktop fills the screen, the first update starts
// the sub-level, and losing the focus pauses it behind the pause screen.
#include <gtest/gtest.h>

#include <memory>

#include "game_desktop_fixture.hpp"
#include "engine/widgets/widget.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/render/renderer_basic.hpp"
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

// A renderer that draws nothing, for a change to the desktop's scene.
class StillRenderer final : public tolva::orx::gui::BasicRenderer {
public:
    using BasicRenderer::BasicRenderer;
    bool is_finished() const override { return false; }
    void draw(Lyra::Graphics*) override {}
    void draw_under(Lyra::Graphics*) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
};

// A paused game stands still under its dialog: once drawn paused, the desktop is drawn again only
// when something is added to it or replaced, not at every update; a game in play at every update.
TEST_F(GameScreenOnDesktop, APausedGameIsDrawnAgainOnlyWhenItsSceneChanges) {
    screen = system->screen_factory()->create_game_screen();
    tolva::orx::gui::GameDesktop* played = screen->desktop();
    // The screen's size, as the skin gives it in the game.
    screen->control()->set_dimensions({800, 600});
    played->set_dimensions({800, 600});
    system->push_screen(screen);
    update();
    update();
    ASSERT_TRUE(played->is_game_running());
    Lyra::Widget& root = *screen->control()->impl();
    // As a frame's draw leaves the screen.
    const auto drawn = [&] {
        for (Lyra::Widget* widget : {&root, static_cast<Lyra::Widget*>(played->impl())}) {
            widget->mDirty = false;
            widget->mDirtyPartOnly = false;
        }
    };
    drawn();
    update();
    EXPECT_TRUE(root.mDirty) << "a game in play";

    system->set_application_inactive(true);
    update();
    update();
    ASSERT_TRUE(played->is_paused());
    update();
    drawn();
    for (int i = 0; i < 3; ++i) update();
    EXPECT_FALSE(root.mDirty) << "a paused game, drawn paused";

    played->add_renderer(std::make_shared<StillRenderer>(nullptr, 1));
    update();
    EXPECT_TRUE(root.mDirty) << "a renderer added while paused";
    drawn();
    update();
    EXPECT_FALSE(root.mDirty);

    played->set_background(nullptr);
    update();
    EXPECT_TRUE(root.mDirty) << "the background replaced while paused";
}

}  // namespace
}  // namespace gui_test
