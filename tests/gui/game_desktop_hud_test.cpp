// The in-game HUD (progress bar width, the bonus word's letter colours and places, no input of its
// own) and the pause screen's control that closes on a click or Space only.
#include <gtest/gtest.h>

#include "game_desktop_fixture.hpp"

namespace gui_test {
namespace {

namespace gui = tolva::orx::gui;

using Hud = DesktopTest;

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
    Canvas canvas(800, 600);
    Lyra::Graphics graphics(&canvas.image);
    hud.draw(&graphics);
    // Box letters 10 wide from x = 100, baseline 30, 16 high: sample each letter's middle.
    std::string colours;
    for (int i = 0; i < 6; ++i) colours += canvas.rgb(100 + 10 * i + 4, 22) == 0xFFFFFFu ? 'A' : canvas.rgb(100 + 10 * i + 4, 22) == 0x505050u ? 'i' : '?';
    EXPECT_EQ(colours, "iAiAii");
    hud.clear_letters();
    EXPECT_EQ(hud.collected_letters(), std::vector<bool>(6, false));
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
