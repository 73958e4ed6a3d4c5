// The play road through the game-mode choice and the continue offer, driven by clicks: each
// button's path, continuing a saved game or starting anew with an autosave present, a damaged
// autosave kept aside instead of offered, the score and stage lines, and the dialogs' keys.
#include "gui/screens/play_flow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "base/streams/object_stream.hpp"
#include "gui/desktop/autosave.hpp"
#include "gui/desktop/game_creator.hpp"
#include "gui/screens/campaign_screen.hpp"
#include "gui/screens/continue_saved_game_screen.hpp"
#include "gui/screens/game_screen.hpp"
#include "gui/screens/kept_aside_screen.hpp"
#include "gui/screens/select_game_mode_screen.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "menu_screens_fixture.hpp"
#include "platform/paths.hpp"
#include "test_sub_level.hpp"

namespace {

using namespace game_test;
using tolva::orx::core::Stage;
using tolva::orx::gui::CampaignScreen;
using tolva::orx::gui::ContinueSavedGameScreen;
using tolva::orx::gui::SelectGameModeScreen;

class PlayRoad : public MenuScreensTest {
protected:
    void SetUp() override {
        // The test sub-level as the catalogue's first stage, so a real autosave of it reads whole.
        playfield_scene::Keys graphics = gui_test::test_graphics().values();
        std::erase_if(graphics, [](const auto& entry) {
            return entry.first.rfind("sub-level/portals", 0) == 0 || entry.first.rfind("sub-level/animated_sprites", 0) == 0;
        });
        ASSERT_TRUE(playfield_scene::write_catalogue(gui_test::test_settings().values(), graphics, gui_test::test_ways(),
                                                     gui_test::test_contour()));
        start_at_main_menu();
        base_size = screens().stack().size();
    }
    void play() {
        tolva::orx::gui::start_play(factory());
        step();
    }
    std::string autosave_file() { return platform::user_data_folder() + "saves/autosave/" + player().saved_game_name(); }
    // The player's autosave, of a game at the catalogue's first stage.
    void write_autosave() {
        gui_test::TestDesktop desktop(folder / "data");
        player().saved_game_name();  // the copy below then names the same file
        desktop.campaign = player();
        desktop.campaign.current_stage() = Stage(0, 0);
        gui_test::StripHost strip_host;
        tolva::orx::gui::MedalStrip strip(strip_host);
        tolva::orx::gui::SimpleGameCreator creator(desktop);
        tolva::orx::logic::Game game(7);
        creator.start_game(game);
        for (int t = 0; t < 100; ++t) game.update(0.01f);
        ASSERT_TRUE(tolva::orx::gui::Autosave(desktop, creator, strip).save(game));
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
    // folder's catalogue has no stage 3-2, so the game screen reports why it cannot start and
    // gives the map back.
    EXPECT_NE(dynamic_cast<tolva::orx::gui::GameScreen*>(factory().screen_in_slot(tolva::orx::gui::ScreenKind::game)),
              nullptr);
    ASSERT_TRUE(step_until([this] { return !boxes.shown().empty(); }, 10));
    const std::string said = boxes.shown().back().text;
    EXPECT_NE(said.find("The sub-level could not be started"), std::string::npos) << said;
    step();
    EXPECT_TRUE(campaign_on_top());
}

// A stage's picture that does not read fails the stage as a missing way file does: the player is
// told which file, the map comes back, and the saved game that was continued stays byte for byte.
struct DamagedStagePicture {
    const char* name;
    const char* picture;  // as the test catalogue writes it
    const char* kind;
};

void PrintTo(const DamagedStagePicture& c, std::ostream* out) { *out << c.name; }

class StagePictures : public PlayRoad, public ::testing::WithParamInterface<DamagedStagePicture> {};

TEST_P(StagePictures, OneThatDoesNotReadIsNamedTheMapComesBackAndTheSavedGameStays) {
    const DamagedStagePicture& c = GetParam();
    player().set_current_stage(Stage(0, 0));
    write_autosave();
    const std::string saved = test_support::read_file(autosave_file());
    const std::string picture = test_support::read_file(c.picture);
    test_support::write_file(c.picture, picture.substr(0, picture.size() / 2));
    play();
    auto* offer = top<ContinueSavedGameScreen>();
    ASSERT_NE(offer, nullptr);
    click(offer->load_button());
    ASSERT_TRUE(step_until([this] { return !boxes.shown().empty(); }, 10));
    const std::string said = boxes.shown().back().text;
    const std::string named = std::string("The ") + c.kind + " picture \"" + std::filesystem::absolute(c.picture).string() + "\"";
    EXPECT_NE(said.find("The sub-level could not be started"), std::string::npos) << said;
    EXPECT_NE(said.find(named), std::string::npos) << said;
    EXPECT_NE(said.find("the saved game is kept as it is"), std::string::npos) << said;
    step();
    EXPECT_TRUE(campaign_on_top());
    EXPECT_EQ(test_support::read_file(autosave_file()), saved);
}

INSTANTIATE_TEST_SUITE_P(Pictures, StagePictures,
                         ::testing::Values(DamagedStagePicture{"Background", "data/Gui/Backgrounds/back.png", "background"},
                                           DamagedStagePicture{"Sprite", "data/Gui/Sprites/frame.png", "sprite"}),
                         [](const ::testing::TestParamInfo<DamagedStagePicture>& info) { return info.param.name; });

// A saved game that cannot be read is not offered: it is kept aside, and the player is told once,
// over the map that opens without it.
TEST_F(PlayRoad, ADamagedAutosaveIsKeptAsideNotOfferedAndToldOnce) {
    player().set_current_stage(Stage(0, 0));
    write_autosave();
    std::string bytes = test_support::read_file(autosave_file());
    bytes.resize(bytes.size() - 100);  // cut short inside the medal strip
    test_support::write_file(autosave_file(), bytes);
    play();
    auto* notice = top<tolva::orx::gui::KeptAsideScreen>();
    ASSERT_NE(notice, nullptr) << "no offer of a saved game that cannot continue";
    EXPECT_EQ(notice->text().text(), L"Your saved game could not be read. It was kept aside.");
    EXPECT_FALSE(session().saved_game_exists());
    EXPECT_EQ(test_support::read_file(autosave_file() + ".bak"), bytes);
    EXPECT_EQ(player().current_stage(), Stage(0, 0)) << "trying the file changes no record";
    click(notice->ok_button());
    EXPECT_TRUE(campaign_on_top());
    screens().pop_screen();
    step();
    play();
    EXPECT_TRUE(campaign_on_top()) << "told once";
}

// A saved game whose bytes read whole but whose stage the game's data has no more (a level gone
// from the catalogue) is the data's fault: the file stays as it is, nothing is offered or opened in
// its place, and the box says that the game's data is damaged.
TEST_F(PlayRoad, ASavedGameTheGamesDataFailsStaysAsItIsAndTheBoxBlamesTheData) {
    player().set_current_stage(Stage(0, 0));
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    out.write_header();
    out.write_u8(0);  // the form that names its stage by the sub-level's id
    out.write_string(std::string("{a sub-level of a level no longer installed}"));
    const std::string bytes = buffer.str();
    test_support::write_file(autosave_file(), bytes);
    play();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("The game's data is damaged"), std::string::npos) << boxes.shown()[0].text;
    EXPECT_NE(boxes.shown()[0].text.find("reinstall"), std::string::npos) << boxes.shown()[0].text;
    EXPECT_EQ(test_support::read_file(autosave_file()), bytes);
    EXPECT_FALSE(std::filesystem::exists(autosave_file() + ".bak"));
    EXPECT_EQ(top<tolva::orx::gui::KeptAsideScreen>(), nullptr);
    EXPECT_EQ(top<ContinueSavedGameScreen>(), nullptr);
    EXPECT_EQ(screens().stack().size(), base_size) << "nothing that could replace the saved game opens";
}

// Where the damaged file cannot be set aside (a folder stands in the way), it is still not offered:
// at the first stage the map opens at once, at a later one the offer is the campaign's own.
TEST_F(PlayRoad, ADamagedAutosaveThatCannotBeKeptAsideIsNotOfferedEither) {
    const struct {
        Stage current;
        bool offers_the_next_stage;
    } cases[] = {{Stage(0, 0), false}, {Stage(1, 0), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offers_the_next_stage ? "later stage" : "first stage");
        player().set_current_stage(c.current);
        player().saved_score[0] = 1234;
        player().saved_stage[0] = Stage(3, 2);
        write_autosave();
        std::string bytes = test_support::read_file(autosave_file());
        bytes.resize(bytes.size() - 100);
        test_support::write_file(autosave_file(), bytes);
        test_support::write_file(autosave_file() + ".bak/in-the-way", "");
        play();
        EXPECT_EQ(top<tolva::orx::gui::KeptAsideScreen>(), nullptr) << "it was not kept aside";
        if (c.offers_the_next_stage) {
            auto* offer = top<ContinueSavedGameScreen>();
            ASSERT_NE(offer, nullptr);
            EXPECT_EQ(offer->stage_line().text(), L"Stage: 2-1") << "the campaign's next stage, not the saved one";
            click(offer->load_button());
            EXPECT_EQ(player().current_stage(), c.current);
        }
        EXPECT_TRUE(campaign_on_top());
        screens().pop_screen();
        step();
        std::filesystem::remove_all(autosave_file() + ".bak");
    }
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
    player().set_carry_valid(true);
    play();
    auto* offer = top<ContinueSavedGameScreen>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->score_line().text(), L"Score: -40") << "a negative score keeps its sign";
    EXPECT_EQ(offer->stage_line().text(), L"Stage: 3-4");
    click(offer->load_button());
    EXPECT_EQ(player().current_stage(), Stage(2, 3)) << "no saved game: the stage stays";
    EXPECT_TRUE(campaign_on_top());
}

struct OfferedScoreCase {
    const char* name;
    bool carry_holds;
    bool saved;
    int shown;
};
void PrintTo(const OfferedScoreCase& row, std::ostream* out) { *out << row.name; }

class OfferedScore : public PlayRoad, public ::testing::WithParamInterface<OfferedScoreCase> {};

// A lost sub-level clears the carry but keeps the carried values; the offer shows the score the
// game goes on with, which without a saved game is the one the stage then starts with.
TEST_P(OfferedScore, IsTheScoreTheGameGoesOnWith) {
    const OfferedScoreCase c = GetParam();
    tolva::orx::logic::GameStats carried;
    carried.score = 65240;
    player().set_carry(carried);
    player().set_carry_valid(c.carry_holds);
    if (c.saved) {
        player().saved_score[0] = 1234;
        player().saved_stage[0] = Stage(2, 1);
        write_autosave();
    }
    player().set_current_stage(Stage(1, 0));
    play();
    auto* offer = top<ContinueSavedGameScreen>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->score_line().text(), L"Score: " + std::to_wstring(c.shown));
    EXPECT_EQ(offer->stage_line().text(), L"Stage: 2-1");
    if (c.saved) return;
    gui_test::TestDesktop desktop(folder / "data");
    desktop.campaign = player();
    tolva::orx::gui::SimpleGameCreator creator(desktop);
    tolva::orx::logic::Game game(7);
    creator.start_game(game);
    EXPECT_EQ(game.score(), c.shown) << "the stage starts with the score offered";
}

INSTANTIATE_TEST_SUITE_P(CarryAndSave, OfferedScore,
                         ::testing::Values(OfferedScoreCase{"CarryHolds", true, false, 65240},
                                           OfferedScoreCase{"CarryClearedByALoss", false, false, 0},
                                           OfferedScoreCase{"SavedGameWithCarry", true, true, 1234},
                                           OfferedScoreCase{"SavedGameAfterALoss", false, true, 1234}),
                         [](const ::testing::TestParamInfo<OfferedScoreCase>& info) { return std::string(info.param.name); });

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
