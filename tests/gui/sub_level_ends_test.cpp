// Every road out of a sub-level, on the real game screen and desktop, against the player's
// autosave: a won or lost sub-level leaves none (gone before its statistics or its failure dialog
// shows), a restart plays a fresh game, and leaving a running game any other way leaves one.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/stage.hpp"
#include "game_desktop_fixture.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/best_results_screen.hpp"
#include "gui/screens/game_break_screen.hpp"
#include "gui/screens/game_screen.hpp"
#include "gui/screens/mission_failed_screen.hpp"
#include "gui/screens/stats_screen.hpp"
#include "logic/mission.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "platform/messages.hpp"
#include "lyra/gui/events.hpp"

namespace gui_test {
namespace {

namespace core = tolva::orx::core;
namespace gui = tolva::orx::gui;

// The three loss roads share their first half, in which the mission is lost and the failure dialog
// comes up, and differ in the button pressed there, if any.
enum class Road { won, lost, restart_after_loss, quit_after_loss, main_menu_from_break, closed_while_playing };

// One row of the table at the end of the file: where the game starts, how it is left, and what
// must hold afterwards.
struct End {
    const char* name;
    unsigned mode;
    core::Stage stage;       // 0-based, where the sub-level is played
    Road road;
    bool autosave_after;     // the player's autosave of that mode once the road is done
    core::Stage stage_after;  // where the mode then stands
    // GoogleTest finds this function through the argument's type and prints the row's name in its
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const End& e, std::ostream* out) { *out << e.name; }
};

class SubLevelEnds : public DesktopTest, public ::testing::WithParamInterface<End> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The skin nodes below refer to this font by its id. It is added after the base set-up and
        // before any test body creates a screen.
        resources.add_font("font_dialog", new BoxFont(nullptr, 14));
    }
    // The order matters. The stack is emptied first because the system was given plain pointers to
    // the screens; only then are the game screen, the map and the menu destroyed, and the base
    // fixture goes last. On the road that closes while playing, the game screen is already
    // destroyed and the factory is asked a second time.
    void TearDown() override {
        game_screen = nullptr;
        pop_all();
        system->screen_factory()->destroy_screen(gui::ScreenKind::game);
        map.reset();
        menu.reset();
        DesktopTest::TearDown();
    }
    // Adds to the base fixture's skin the dialogs, buttons and pages that the roads pass through,
    // so that each has its buttons at known places for press to click.
    std::string skin_nodes() const override {
        return DesktopTest::skin_nodes() +
               "<dialogs><small dimensions=\"400,240\"><title position=\"0,12\"><font id=\"font_dialog\"/></title>"
               "<text><font id=\"font_dialog\"/></text></small></dialogs>"
               "<buttons><small dimensions=\"100,30\"><font id=\"font_dialog\"/></small></buttons>"
               "<game-pause type=\"small\"/>"
               "<mission-failed type=\"small\"><restart position=\"240,100\" type=\"small\"/>"
               "<quit position=\"240,160\" type=\"small\"/></mission-failed>"
               "<game-break type=\"small\"><continue position=\"20,160\" type=\"small\"/>"
               "<options position=\"150,160\" type=\"small\"/><exit position=\"280,160\" type=\"small\"/></game-break>"
               "<best-results><name position=\"100,100\" offset=\"0,30\"><font id=\"font_dialog\"/></name>"
               "<score position=\"500,100\" offset=\"0,30\"><font id=\"font_dialog\"/></score>"
               "<game-stage position=\"380,100\" offset=\"0,30\"/>"
               "<cancel position=\"560,520\" type=\"small\"/><clear position=\"90,520\" type=\"small\"/></best-results>"
               "<mission-complete><game-stage position=\"0,100\"><font id=\"font_dialog\"/></game-stage>"
               "<titles position=\"130,165\"><font id=\"font_dialog\"/></titles>"
               "<table position=\"130,200\" string_height=\"22\" column1=\"300\" column2=\"460\" tooltip_width=\"200\">"
               "<font id=\"font_dialog\"/></table><tooltip/><ok position=\"290,510\" type=\"small\"/></mission-complete>";
    }

    // Null when the stack's top is a screen of another type, which is how the waits below tell
    // that a screen has not come up yet.
    template <class Screen>
    Screen* top() { return dynamic_cast<Screen*>(system->top_screen()); }
    void update() { system->update(); }
    template <class Predicate>
    bool update_until(Predicate done) {
        // The condition is tested before each step and once more after the last, so one that
        // already holds costs no step, and one that never comes true ends in false after 500 steps
        // instead of hanging.
        for (int i = 0; i < 500; ++i) {
            if (done()) return true;
            update();
        }
        return done();
    }
    // A left click in the middle of the control, as the window passes it on, then the steps that
    // route it.
    void press(tolva::lyra::Control* button) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(button, nullptr);
        const auto at = button->absolute_position();
        const auto size = button->dimensions();
        // The point is packed as a window message carries it, x in the low 16 bits and y in the
        // high ones. A 100 x 30 button at (240, 100) is clicked at (290, 115), which is 290 | (115
        // << 16).
        const std::intptr_t lparam = (at.x + size.width / 2) | ((at.y + size.height / 2) << 16);
        system->handle_input_message(platform::wm::kMouseMove, 0, lparam);
        update();
        system->handle_input_message(platform::wm::kLeftButtonDown, 1, lparam);
        update();
        system->handle_input_message(platform::wm::kLeftButtonUp, 0, lparam);
        update();
        update();
    }
    void pop_all() {
        // The count is taken once before the loop, so exactly that many pops are made.
        for (std::size_t n = system->stack().size(); n > 0; --n) system->pop_screen();
        update();
    }
    // The menu and the map beneath, then the game screen with its first steps played.
    void play() {
        menu = std::make_unique<gui::BasicScreen>(system, "menu/beneath");
        map = std::make_unique<gui::BasicScreen>(system, "menu/map");
        system->push_screen(menu.get());
        system->push_screen(map.get());
        game_screen = system->screen_factory()->create_game_screen();
        system->push_screen(game_screen);
        // A plain pointer into the game screen, so it must not be used once that screen is
        // destroyed.
        played = game_screen->desktop();
        // Waits until the game runs unpaused, since the steps that follow are meant to move its
        // time forward.
        ASSERT_TRUE(update_until([&] { return played->is_game_running() && !played->is_paused(); }));
        // These steps give the game some time on its clock. The test later requires more than 0.1
        // before it goes on, so that a restarted game can be told from the saved one.
        for (int i = 0; i < 20; ++i) update();
    }
    // Ends the sub-level and steps until the screen that follows is on top; whether the autosave
    // was there as it came up is the answer.
    template <class Next>
    bool autosave_as_it_ends(bool won) {
        if (won) {
            // This only marks the mission's outcome. Noticing it, removing the autosave and
            // showing the next screen are left to the updates that follow.
            played->game().mission()->set_won();
        } else {
            played->game().mission()->set_lost();
        }
        // EXPECT is used because GoogleTest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(update_until([&] { return top<Next>() != nullptr; }));
        return session->saved_game_exists();
    }

    // The fixture owns these two screens while the system holds plain pointers to them, so they
    // must outlive their place on the stack.
    std::unique_ptr<gui::BasicScreen> menu;
    std::unique_ptr<gui::BasicScreen> map;
    // Created by the screen factory and destroyed through it, so it is not owned here.
    gui::GameScreen* game_screen = nullptr;
    gui::GameDesktop* played = nullptr;
    tolva::lyra::Input input;
};

TEST_P(SubLevelEnds, LeaveTheAutosaveOnlyWhenTheGameWasLeftRunning) {
    const End& e = GetParam();
    // The mode is set before the stage because current_stage answers for the mode in force.
    player().mode = e.mode;
    player().current_stage() = e.stage;
    play();
    // A saved game on disk, as the quick save or an earlier exit leaves one.
    played->save_game_if_running();
    ASSERT_TRUE(session->saved_game_exists());
    // Kept for the restart road, where a game continued from the save would start at this time or
    // later.
    const float saved_time = played->game().time();
    ASSERT_GT(saved_time, 0.1f);

    switch (e.road) {
    case Road::won:
        EXPECT_FALSE(autosave_as_it_ends<gui::StatsScreen>(true)) << "gone before the statistics show";
        press(top<gui::StatsScreen>()->ok_button());
        break;
    // All three roads check the autosave as the dialog comes up. The plain loss presses nothing,
    // so its final checks run with the dialog still open.
    case Road::lost:
    case Road::restart_after_loss:
    case Road::quit_after_loss:
        EXPECT_FALSE(autosave_as_it_ends<gui::MissionFailedScreen>(false)) << "gone before the failure dialog shows";
        if (e.road == Road::restart_after_loss) {
            press(top<gui::MissionFailedScreen>()->restart_button());
            ASSERT_EQ(system->top_screen(), game_screen) << "the restart closes the dialog";
            ASSERT_TRUE(update_until([&] { return played->is_game_running(); }));
            // The loss marked on the previous game must not carry over into the new one.
            EXPECT_EQ(played->game().mission()->result(), 0);
            EXPECT_LT(played->game().time(), saved_time) << "a fresh game, not the saved one continued";
        } else if (e.road == Road::quit_after_loss) {
            press(top<gui::MissionFailedScreen>()->quit_button());
        }
        break;
    case Road::main_menu_from_break: {
        // Escape is handed straight to the game desktop, not sent through the window's messages,
        // and the update after it lets the in-game menu come up.
        tolva::lyra::KeyPressEvent escape(input, 27, false);
        played->on_event(escape);
        update();
        ASSERT_NE(top<gui::GameBreakScreen>(), nullptr);
        press(top<gui::GameBreakScreen>()->exit_button());
        break;
    }
    case Road::closed_while_playing:
        // No dialog is answered here: the screen is taken off the stack and destroyed with its
        // game still running, and that alone must leave the autosave.
        pop_all();
        system->screen_factory()->destroy_screen(gui::ScreenKind::game);
        game_screen = nullptr;
        break;
    }
    // Checked again at the end of the road, so an autosave written late, for example while the
    // game screen is being left, is caught as well.
    EXPECT_EQ(session->saved_game_exists(), e.autosave_after);
    EXPECT_EQ(player().current_stage(), e.stage_after);
    // The other roads are left out for a reason: after a loss or a restart the game screen stays,
    // and after closing the pointer is null.
    if (e.road == Road::won || e.road == Road::quit_after_loss || e.road == Road::main_menu_from_break) {
        EXPECT_FALSE(system->contains_screen(game_screen)) << "the road left the game screen";
    }
}

// The two roads that keep the autosave start at {0, 1}, so a stage wrongly set back to the
// beginning would show. A campaign win moves from {0, 0} to {0, 1}, while the single game stays
// where it was. The names become part of the test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Roads, SubLevelEnds,
    ::testing::Values(End{"won", 0, {0, 0}, Road::won, false, {0, 1}},
                      End{"lost", 0, {0, 0}, Road::lost, false, {0, 0}},
                      End{"restart_after_a_loss", 0, {0, 0}, Road::restart_after_loss, false, {0, 0}},
                      End{"quit_after_a_loss", 0, {0, 0}, Road::quit_after_loss, false, {0, 0}},
                      End{"main_menu_from_the_in_game_menu", 0, {0, 1}, Road::main_menu_from_break, true, {0, 1}},
                      End{"closed_while_playing", 0, {0, 1}, Road::closed_while_playing, true, {0, 1}},
                      // The campaign's last sub-level: nothing is left to continue.
                      End{"campaign_won", 0, {1, 0}, Road::won, false, {0, 0}},
                      End{"single_game_won", 1, {0, 1}, Road::won, false, {0, 1}}),
    [](const ::testing::TestParamInfo<End>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gui_test
