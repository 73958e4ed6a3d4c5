// The in-game dialogs: each button reports its id through the callback, Escape and Enter answer
// as the dialog allows, and none of them pops itself.
#include <gtest/gtest.h>

#include <vector>

#include "gui/desktop/lose_life_screen.hpp"
#include "gui/screens/game_break_screen.hpp"
#include "gui/screens/mission_failed_screen.hpp"
#include "ingame_menus_fixture.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace {

using namespace game_test;
using tolva::orx::gui::GameBreakScreen;
using tolva::orx::gui::LoseLifeScreen;
using tolva::orx::gui::MissionFailedScreen;

// Each test opens the game, pushes a factory-made dialog over the opener and feeds it clicks and
// keys. The callbacks only record the answer and pop nothing, so the dialog stays on top and one
// test can send several inputs in a row. Counts and lists therefore accumulate across inputs.
TEST_F(InGameMenus, LoseLifeAnswersItsButtonEnterAndEscapeAlike) {
    open();
    LoseLifeScreen* notice = factory().create_lose_life_screen();
    EXPECT_EQ(notice->title().text(), L"Oops");
    EXPECT_EQ(notice->text().text(), L"A life is lost.");
    int calls = 0;
    notice->set_result_callback([&] { ++calls; });
    push_modal(notice);

    click(notice->continue_button());
    EXPECT_EQ(calls, 1);
    key(13);
    EXPECT_EQ(calls, 2);
    key(27);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(screens().top_screen(), notice) << "the opener pops it, not the notice";
}

// No callback is set here, so a click and Enter must both pass without a crash and leave the
// notice on top.
TEST_F(InGameMenus, DialogWithoutCallbackIgnoresItsButton) {
    open();
    LoseLifeScreen* notice = factory().create_lose_life_screen();
    push_modal(notice);
    click(notice->continue_button());
    key(13);
    EXPECT_EQ(screens().top_screen(), notice);
}

TEST_F(InGameMenus, MissionFailedAnswersOnlyThroughItsButtons) {
    open();
    MissionFailedScreen* dialog = factory().create_mission_failed_screen();
    std::vector<MissionFailedScreen::ButtonId> answers;
    dialog->set_result_callback([&](MissionFailedScreen::ButtonId id) { answers.push_back(id); });
    push_modal(dialog);

    // The keys go first, while the list is still empty, so an answer from either cannot be
    // mistaken for a button's.
    key(13);
    key(27);
    EXPECT_TRUE(answers.empty()) << "Enter and Escape do nothing";
    click(dialog->restart_button());
    click(dialog->quit_button());
    EXPECT_EQ(answers, (std::vector<MissionFailedScreen::ButtonId>{MissionFailedScreen::kRestart, MissionFailedScreen::kQuit}));
    // Pins the numeric ids as well as the names: restart is 0 and quit is 1.
    EXPECT_EQ(answers[0], 0);
    EXPECT_EQ(answers[1], 1);
    EXPECT_EQ(screens().top_screen(), dialog);
}

TEST_F(InGameMenus, GameBreakButtonsAndEscapeMeaningContinue) {
    open();
    GameBreakScreen* menu = factory().create_game_break_screen();
    std::vector<int> answers;
    // The id converts to int, so the answers can be compared with plain numbers.
    menu->set_result_callback([&](GameBreakScreen::ButtonId id) { answers.push_back(id); });
    push_modal(menu);

    click(menu->continue_button());
    click(menu->options_button());
    click(menu->exit_button());
    key(27);
    key(13);
    // Five inputs leave four entries: continue 1, options 2, exit 0, then Escape 1 again. Enter
    // comes last and would show up as a fifth.
    EXPECT_EQ(answers, (std::vector<int>{1, 2, 0, 1})) << "Escape reports continue; Enter nothing";
    EXPECT_EQ(screens().top_screen(), menu);
}

}  // namespace
