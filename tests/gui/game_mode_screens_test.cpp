// The play road through the game-mode choice and the continue offer, driven by clicks: each
// button's path, continuing a saved game or starting anew with an autosave present, the score
// and stage lines, and the dialogs' keys.
#include "gui/screens/play_flow.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "gui/screens/campaign_screen.hpp"
#include "gui/screens/continue_saved_game_screen.hpp"
#include "gui/screens/game_screen.hpp"
#include "gui/screens/select_game_mode_screen.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "menu_screens_fixture.hpp"
#include "platform/paths.hpp"

namespace {

using namespace game_test;
using tolva::orx::core::Stage;
using tolva::orx::gui::CampaignScreen;
using tolva::orx::gui::ContinueSavedGameScreen;
using tolva::orx::gui::SelectGameModeScreen;

class PlayRoad : public MenuScreensTest {
protected:
    void SetUp() override {
        start_at_main_menu();
        base_size = screens().stack().size();
    }
    void play() {
        tolva::orx::gui::start_play(factory());
        step();
    }
    void write_autosave() {
        const std::filesystem::path file =
            platform::user_data_folder() + "saves/autosave/" + player().saved_game_name();
        std::filesystem::create_directories(file.parent_path());
        test_support::write_file(file, "saved");
        ASSERT_TRUE(session().saved_game_exists());
    }
    std::size_t base_size = 0;
    bool campaign_on_top() {
        // Everything the road pushed on the way is gone: only the map is over the menu.
        return top<CampaignScreen>() != nullptr && screens().stack().size() == base_size + 1 &&
               top<CampaignScreen>() == factory().screen_in_slot(tolva::orx::gui::ScreenKind::campaign);
    }
};

TEST_F(PlayRoad, FirstCampaignStartWithoutSaveOpensTheMapAtOnce) {
    player().mode = 1;
    play();
    EXPECT_EQ(player().mode, 0u) << "before the campaign is won, play means the campaign";
    EXPECT_TRUE(campaign_on_top());
    EXPECT_FALSE(screens().top_screen()->is_modal()) << "the map is a plain push";
}

struct ModeCase {
    SelectGameModeScreen::ButtonId button;
    unsigned mode;
    bool opens_map;
};

class ModeButtons : public PlayRoad, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeButtons, EachButtonsPath) {
    const ModeCase c = GetParam();
    player().campaign_finished = true;
    player().mode = 7;
    play();
    auto* modes = top<SelectGameModeScreen>();
    ASSERT_NE(modes, nullptr) << "a won campaign asks for the mode";
    EXPECT_TRUE(modes->is_modal());
    {
        tolva::lyra::ImageTextPushButton* button = c.button == SelectGameModeScreen::campaign ? modes->campaign_button()
                                                   : c.button == SelectGameModeScreen::single ? modes->single_button()
                                                                                               : modes->back_button();
        click(button);
    }
    EXPECT_EQ(top<SelectGameModeScreen>(), nullptr) << "popped first";
    EXPECT_EQ(player().mode, c.mode);
    if (c.opens_map) {
        EXPECT_TRUE(campaign_on_top());
    } else {
        EXPECT_EQ(screens().top_screen(), bottom.get()) << "back ends the road";
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, ModeButtons,
                         ::testing::Values(ModeCase{SelectGameModeScreen::campaign, 0, true},
                                           ModeCase{SelectGameModeScreen::single, 1, true},
                                           ModeCase{SelectGameModeScreen::back, 7, false}));

TEST_F(PlayRoad, EscapeAndEnterDoNothingOnTheModeScreen) {
    player().campaign_finished = true;
    play();
    auto* modes = top<SelectGameModeScreen>();
    ASSERT_NE(modes, nullptr);
    key(27);
    key(13);
    EXPECT_EQ(top<SelectGameModeScreen>(), modes);
}

TEST_F(PlayRoad, ContinuingTheAutosaveGoesToTheSavedStageMinusOne) {
    player().set_current_stage(Stage(0, 0));
    player().saved_score[0] = 1234;
    player().saved_stage[0] = Stage(3, 2);
    write_autosave();
    play();
    auto* offer = top<ContinueSavedGameScreen>();
    ASSERT_NE(offer, nullptr) << "a saved game is offered even at the first stage";
    EXPECT_EQ(offer->score_line().text(), L"Score: 1234");
    EXPECT_EQ(offer->stage_line().text(), L"Stage: 3-2");
    click(offer->load_button());
    EXPECT_EQ(top<ContinueSavedGameScreen>(), nullptr);
    EXPECT_EQ(player().current_stage(), Stage(2, 1));
    // The map, made to start at once, puts the game screen over itself as it comes up. This test
    // folder holds no playable sub-level, so the game screen reports why it cannot start and
    // gives the map back.
    EXPECT_NE(dynamic_cast<tolva::orx::gui::GameScreen*>(factory().screen_in_slot(tolva::orx::gui::ScreenKind::game)),
              nullptr);
    ASSERT_TRUE(step_until([this] { return !boxes.shown().empty(); }, 10));
    const std::string said = boxes.shown().back().text;
    EXPECT_NE(said.find("The sub-level could not be started"), std::string::npos) << said;
    step();
    EXPECT_TRUE(campaign_on_top());
}

TEST_F(PlayRoad, AnAutosaveAtStageZeroContinuesAtZeroNeverBelow) {
    player().saved_stage[0] = Stage(0, 0);
    player().set_current_stage(Stage(4, 4));
    write_autosave();
    play();
    ASSERT_NE(top<ContinueSavedGameScreen>(), nullptr);
    click(top<ContinueSavedGameScreen>()->load_button());
    EXPECT_EQ(player().current_stage(), Stage(0, 0));
}

TEST_F(PlayRoad, StartingAnewWithAnAutosaveKeepsTheStageAndOpensTheMap) {
    player().set_current_stage(Stage(2, 3));
    player().saved_stage[0] = Stage(3, 4);
    write_autosave();
    play();
    ASSERT_NE(top<ContinueSavedGameScreen>(), nullptr);
    click(top<ContinueSavedGameScreen>()->new_game_button());
    EXPECT_EQ(player().current_stage(), Stage(2, 3));
    EXPECT_TRUE(campaign_on_top());
}

TEST_F(PlayRoad, WithoutSaveALaterStageShowsTheNextStageAndTheCarriedScore) {
    player().set_current_stage(Stage(2, 3));
    tolva::orx::logic::GameStats carried;
    carried.score = -40;
    player().set_carry(carried);
    play();
    auto* offer = top<ContinueSavedGameScreen>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->score_line().text(), L"Score: -40") << "a negative score keeps its sign";
    EXPECT_EQ(offer->stage_line().text(), L"Stage: 3-4");
    click(offer->load_button());
    EXPECT_EQ(player().current_stage(), Stage(2, 3)) << "no saved game: the stage stays";
    EXPECT_TRUE(campaign_on_top());
}

TEST_F(PlayRoad, CancelAndEscapeCloseTheOfferAndOpenNothing) {
    player().set_current_stage(Stage(1, 0));
    play();
    ASSERT_NE(top<ContinueSavedGameScreen>(), nullptr);
    click(top<ContinueSavedGameScreen>()->cancel_button());
    EXPECT_EQ(screens().top_screen(), bottom.get());
    play();
    ASSERT_NE(top<ContinueSavedGameScreen>(), nullptr);
    key(13);
    ASSERT_NE(top<ContinueSavedGameScreen>(), nullptr) << "Enter does nothing";
    key(27);
    EXPECT_EQ(screens().top_screen(), bottom.get()) << "Escape is cancel";
}

TEST_F(PlayRoad, TheLinesAreCentredAndTheButtonsSilentWithoutCallback) {
    auto* offer = factory().create_continue_saved_game_screen();
    offer->set_score(0);
    offer->set_stage(Stage(3, 2));
    screens().push_modal_screen(offer);
    step();
    EXPECT_EQ(offer->score_line().text(), L"Score: 0");
    const int width = offer->control()->dimensions().width;
    EXPECT_EQ(offer->score_line().position(),
              (tolva::math::Point2<int>((width - offer->score_line().text_size().width) / 2, 100)));
    EXPECT_EQ(offer->stage_line().position().y, 130) << "placed by the \"game-stage\" node";
    for (auto* button : {offer->load_button(), offer->new_game_button(), offer->cancel_button()}) click(button);
    key(27);
    EXPECT_EQ(top<ContinueSavedGameScreen>(), offer) << "without a callback nothing pops it";
}

}  // namespace
