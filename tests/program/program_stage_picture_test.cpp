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
    Press("main", "play");
    const ScreenLook offer =
        Modal("continue-saved-game", "continue-saved-game", data_dialog_picture("continue-saved-game"));
    ASSERT_TRUE(WaitFor(offer, seconds(60))) << ReadIfThere(terminal);
    Press("continue-saved-game", "load-saved-game");
    // The box takes Return once it shows; the map is what comes after it, never the stage.
    const std::string said = "zarvok: The sub-level could not be started: ";
    for (int i = 0; i < 60 && ReadIfThere(terminal).find(said) == std::string::npos; ++i)
        std::this_thread::sleep_for(500ms);
    ASSERT_NE(ReadIfThere(terminal).find(said), std::string::npos) << ReadIfThere(terminal);
    bool is_back = false;
    for (int i = 0; i < 12 && !is_back; ++i) {
        x.key("Return");
        is_back = WaitFor(road.campaign, seconds(5));
    }
    EXPECT_TRUE(is_back) << ReadIfThere(terminal);
    const std::string line = ReadIfThere(terminal);
    EXPECT_NE(line.find("The background picture \"" + background.string() + "\" cannot be read: "),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("the saved game is kept as it is"), std::string::npos) << line;
    EXPECT_EQ(SavedGames(), saved);
    End();
}

}  // namespace
