// The in-game HUD (progress bar width, the bonus word's letter colours and places, the letters of a
// loaded game, no input of its own) and the pause screen's control that closes on a click or Space
// only.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game_desktop_fixture.hpp"
#include "gui/desktop/game_desktop.hpp"
#include "gui/desktop/game_desktop_hud.hpp"
#include "logic/bonus.hpp"
#include "logic/game.hpp"

namespace gui_test {
namespace {

namespace gui = tolva::orx::gui;

using Hud = DesktopTest;

// The HUD's word as drawn: 'A' for a letter in the active colour, 'i' in the inactive one. Box
// letters 10 wide from x = 100, baseline 30, 16 high: each letter is sampled in its middle.
std::string drawn_letters(gui::Interface& hud) {
    Canvas canvas(800, 600);
    Lyra::Graphics graphics(&canvas.image);
    hud.draw(&graphics);
    std::string colours;
    for (std::size_t i = 0; i < hud.word().size(); ++i) {
        const std::uint32_t rgb = canvas.rgb(100 + 10 * static_cast<int>(i) + 4, 22);
        colours += rgb == 0xFFFFFFu ? 'A' : rgb == 0x505050u ? 'i' : '?';
    }
    return colours;
}

TEST_F(Hud, TheProgressBarShowsItsShareOfTheImageWidth) {
    gui::Interface& hud = desktop->hud();
    EXPECT_EQ(hud.progress_width(), 0) << "nothing before the first progress";
    for (const auto& [percent, width] : {std::pair{0, 0}, {100, 250}, {37, 92}, {1, 2}}) {
        hud.set_progress(percent);
        EXPECT_EQ(hud.progress_width(), width) << percent;
    }
}

TEST_F(Hud, TheStageTextFollowsEachNewStageAndStaysForTheSameOne) {
    gui::Interface& hud = desktop->hud();
    using tolva::orx::core::Stage;
    for (const auto& [stage, text] : {std::pair{Stage(1, 1), L"Stage 1-1"}, {Stage(2, 3), L"Stage 2-3"},
                                      {Stage(2, 3), L"Stage 2-3"}, {Stage(1, 1), L"Stage 1-1"}}) {
        hud.set_stage(stage);
        EXPECT_EQ(hud.stage_text(), text);
    }
}

TEST_F(Hud, CollectedLettersAreDrawnActiveEachAfterThePreviousOnesWidth) {
    gui::Interface& hud = desktop->hud();
    hud.set_word("ZARVOK");
    hud.activate_letter(1);
    hud.activate_letter(3);
    hud.activate_letter(6);   // past the word: nothing
    hud.activate_letter(-1);  // nor before it
    EXPECT_EQ(drawn_letters(hud), "iAiAii");
    hud.clear_letters();
    EXPECT_EQ(hud.collected_letters(), std::vector<bool>(6, false));
}

// A loaded game posts no letter of its own: the HUD shows the letters it holds, whether it is
// continued on a new desktop or loaded at once in play (F3), where a letter caught after the save
// goes dark again.
TEST_F(Hud, AContinuedGameShowsTheLettersItHoldsAndNoOther) {
    player().set_carry_valid(true);
    player().set_carry({3, 0, 0, {'R'}});
    desktop->start_game();
    desktop->game().bonuses().add_letter('K');
    desktop->game().add_score(700);
    ASSERT_EQ(drawn_letters(desktop->hud()), "iiAiiA") << "the carried letter and the one caught in play";
    // Leaving a running game autosaves it; the next desktop continues it.
    desktop->save_game_if_running();
    scene->desktop = std::make_unique<gui::GameDesktop>(scene->root.get(), system, scene->controller);
    desktop = scene->desktop.get();
    desktop->start_game();
    ASSERT_EQ(desktop->game().score(), 700) << "the autosave was continued";
    EXPECT_EQ(desktop->hud().collected_letters(), (std::vector<bool>{false, false, true, false, false, true}));
    EXPECT_EQ(drawn_letters(desktop->hud()), "iiAiiA");
}

TEST_F(Hud, AQuickLoadShowsTheSavedLettersAndDarkensOnesCaughtSince) {
    desktop->start_game();
    desktop->game().bonuses().add_letter('A');
    tolva::lyra::Input keys;
    tolva::lyra::KeyPressEvent f2(keys, 113, false), f3(keys, 114, false);
    desktop->on_event(f2);
    desktop->game().bonuses().add_letter('V');
    ASSERT_EQ(drawn_letters(desktop->hud()), "iAiAii");
    desktop->on_event(f3);
    EXPECT_EQ(desktop->hud().collected_letters(), (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(drawn_letters(desktop->hud()), "iAiiii");
}

TEST_F(Hud, ALetterOutsideAsciiIsDrawnWithoutFailingTheFrame) {
    gui::Interface& hud = desktop->hud();
    hud.set_word("Z\xC4K");
    hud.activate_letter(1);
    Canvas canvas(800, 600);
    Lyra::Graphics graphics(&canvas.image);
    EXPECT_NO_THROW(hud.draw(&graphics));
    EXPECT_EQ(canvas.rgb(114, 22), 0xFFFFFFu) << "the second letter is drawn, in the collected colour";
}

TEST_F(Hud, TakesNoInputOfItsOwn) {
    tolva::lyra::Input input;
    tolva::lyra::SelectPressEvent click(input);
    EXPECT_FALSE(desktop->hud().wants_event(click).accepted);
}

TEST_F(Hud, ThePauseControlClosesOnAClickOrSpaceOnly) {
    tolva::lyra::Control parent("");
    gui::DummyAnyKeyScreenControl control(&parent);
    int closed = 0;
    control.set_close_callback([&] { ++closed; });
    tolva::lyra::Input input;
    const struct {
        std::unique_ptr<tolva::lyra::events::Event> event;
        bool wanted;
        bool closes;
    } cases[] = {
        {std::make_unique<tolva::lyra::SelectPressEvent>(input), true, true},
        {std::make_unique<tolva::lyra::KeyPressEvent>(input, 32, false), true, true},
        {std::make_unique<tolva::lyra::KeyPressEvent>(input, 27, false), true, false},
        {std::make_unique<tolva::lyra::KeyPressEvent>(input, 13, false), true, false},
        {std::make_unique<tolva::lyra::KeyPressEvent>(input, 'A', false), true, false},
        {std::make_unique<tolva::lyra::KeyReleaseEvent>(input, 32), true, false},
        {std::make_unique<tolva::lyra::ContextPressEvent>(input), false, false},
    };
    for (const auto& c : cases) {
        closed = 0;
        EXPECT_EQ(control.wants_event(*c.event).accepted, c.wanted);
        EXPECT_EQ(control.on_event(*c.event).handled, c.closes);
        EXPECT_EQ(closed, c.closes ? 1 : 0);
    }
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

class WideBonusWord : public DesktopTest {
protected:
    std::string skin_texts() const override { return "<bonus_word>Z\xC3\x84\xE2\x82\xACK</bonus_word>"; }
};

TEST_F(WideBonusWord, ALetterPastOneByteBecomesAQuestionMarkAndTheGameRuns) {
    EXPECT_NO_THROW(desktop->start_game());
    EXPECT_EQ(desktop->hud().word(), "Z\xC4?K") << "a Latin-1 letter stays, a wider one is replaced";
    Canvas canvas(800, 600);
    Lyra::Graphics graphics(&canvas.image);
    EXPECT_NO_THROW({
        desktop->update();
        desktop->draw(&graphics);
        desktop->hud().draw(&graphics);
    });
}

}  // namespace
}  // namespace gui_test
