// The real program continuing a player's saved game over a stage whose background is whole but
// does not decode: the stage is not drawn over the menus; the terminal and the box name the file,
// the map comes back, and the saved game stays byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "data_copy.hpp"
#include "platform/paths.hpp"
#include "started_program.hpp"
#include "undecodable_picture.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

class StagePicture : public FirstStageTest {
protected:
    // Whether the screen shows within the limit, without failing the test when it does not.
    bool ShowsWithin(const ScreenLook& look, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (double best = 0; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(200ms)) {
            if (const Picture shot = Shot(); !shot.empty() && Shows(shot, look, 0.6, best)) return true;
        }
        return false;
    }

    static fs::path Autosaves() { return fs::path(platform::user_data_folder()) / "saves/autosave"; }

    // The only saved game there is, with its bytes.
    static std::vector<std::pair<fs::path, std::string>> SavedGames() {
        std::vector<std::pair<fs::path, std::string>> games;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(Autosaves(), ignored))
            games.emplace_back(entry.path(), test_support::read_file(entry.path()));
        return games;
    }
};

TEST_F(StagePicture, ThatDoesNotDecodeIsNamedTheMapComesBackAndTheSavedGameStays) {
    // A first run leaves Ann's game of the first stage saved, as a logout ends it.
    Start({});
    ToTheMainMenu(road.main_menu, "Ann");
    if (HasFatalFailure()) return;
    IntoTheFirstStage(road);
    if (HasFatalFailure()) return;
    End();
    const auto saved = SavedGames();
    ASSERT_EQ(saved.size(), 1u) << ReadIfThere(terminal);

    const fs::path data = DataWithItsOwnLevels("undecodable-background");
    const fs::path gui = data / "data/gui";
    const fs::path original = fs::read_symlink(gui);
    fs::remove(gui);
    fs::copy(original, gui, fs::copy_options::recursive);
    const fs::path background = gui / "backgrounds/level01_1.png";
    test_support::write_file(background, UndecodablePicture(test_support::read_file(background)));

    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal,
                                               std::vector<std::string>{"-changedir=" + data.string()});
    ASSERT_NE(PassTheLogos(FirstLogo(), {&road.main_menu}, seconds(120)), nullptr) << ReadIfThere(terminal);
    const ScreenLook offer =
        Modal("continue-saved-game", "continue-saved-game", data_dialog_picture("continue-saved-game"));
    // A loaded machine may lose a click that comes while a screen still settles: pressed again
    // while nothing came of it.
    for (int i = 0; i < 10 && !ShowsWithin(offer, seconds(1)); ++i) {
        Press("main", "play");
        if (ShowsWithin(offer, seconds(6))) break;
    }
    ASSERT_TRUE(WaitFor(offer, seconds(30))) << ReadIfThere(terminal);
    // The box takes Return once it shows; the map is what comes after it, never the stage.
    const std::string said = "zarvok: The sub-level could not be started: ";
    const auto is_said = [&] { return ReadIfThere(terminal).find(said) != std::string::npos; };
    for (int i = 0; i < 10 && !is_said() && ShowsWithin(offer, seconds(1)); ++i) {
        Press("continue-saved-game", "load-saved-game");
        for (int wait = 0; wait < 20 && !is_said(); ++wait) std::this_thread::sleep_for(500ms);
    }
    ASSERT_TRUE(is_said()) << ReadIfThere(terminal);
    // Pressed again only while the map has not come: a Return that reached the map would start
    // the stage anew.
    for (int i = 0; i < 12 && !ShowsWithin(road.campaign, seconds(1)); ++i) {
        x.key("Return");
        if (ShowsWithin(road.campaign, seconds(5))) break;
    }
    EXPECT_TRUE(WaitFor(road.campaign, seconds(30))) << ReadIfThere(terminal);
    const std::string line = ReadIfThere(terminal);
    EXPECT_NE(line.find("The background picture \"" + background.string() + "\" cannot be read: "),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("the saved game is kept as it is"), std::string::npos) << line;
    EXPECT_EQ(SavedGames(), saved);
    End();
}

}  // namespace
