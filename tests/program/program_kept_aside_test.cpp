// The real program meeting a player's file it cannot read: a damaged players' file, or a damaged
// saved game. Each is said once, in the language file's words, over the screen that follows; the
// file is kept aside as ".bak" and the damaged saved game is never offered.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/campaign_player.hpp"
#include "core/profile.hpp"
#include "core/profiles.hpp"
#include "platform/paths.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

class KeptAside : public StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        main_menu = {"main-menu", data_picture("menu/main/background"), 0, 0, true};
        campaign = {"campaign-map", data_picture("menu/campaign/background"), 0, 0, true};
        new_player = Modal("new-player", "new-player", data_picture("menu/new-player/background"));
        // The loading screen is among them so that its likeness to the main menu is not taken for
        // the menu, which is not there yet to take a click.
        loading = {"loading", data_picture("menu/loading/background"), 0, 0, true};
        full_screens = {&main_menu, &campaign, &loading};
    }

    static std::string ProfilesFile() { return platform::user_data_folder() + "saves/profiles.dat"; }

    // "Ann", who played last, with her campaign at its first stage; gives her saved game's path.
    static std::string WriteAnn() {
        tolva::orx::core::Profiles profiles;
        profiles.set_file(ProfilesFile().c_str());
        auto ann = std::make_shared<tolva::orx::core::Profile>("Ann");
        auto campaign = std::make_shared<tolva::orx::core::CampaignPlayer>();
        const std::string saved_game = platform::user_data_folder() + "saves/autosave/" + campaign->saved_game_name();
        ann->set_property(campaign);
        profiles.add(ann);
        EXPECT_TRUE(profiles.save());
        test_support::write_file(platform::user_config_folder() + "Orbix_user.cfg.xml",
                                 "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n"
                                 "  <screen full_screen=\"false\" acceleration_3d=\"true\" custom_cursors=\"false\"/>\r\n"
                                 "  <profiles last_logged=\"Ann\"/>\r\n</root>\r\n");
        return saved_game;
    }

    // Started on the files the test wrote, its user settings among them.
    void StartOnTheseFiles() { program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal); }

    ScreenLook main_menu, campaign, new_player, loading;
};

TEST_F(KeptAside, ADamagedPlayersFileIsToldOnceAndKeptAside) {
    WriteAnn();
    std::string bytes = test_support::read_file(ProfilesFile());
    bytes.resize(bytes.size() - 6);  // cut short inside Ann's record
    test_support::write_file(ProfilesFile(), bytes);

    StartOnTheseFiles();
    const ScreenLook notice = Modal("players-kept-aside", "players-kept-aside", data_dialog_picture("players-kept-aside"));
    // The logos, clicked away as a player does, and the notice after them.
    ASSERT_NE(PassTheLogos(FirstLogo(), {&notice}, seconds(120)), nullptr);
    EXPECT_EQ(test_support::read_file(ProfilesFile() + ".bak"), bytes);
    Press("players-kept-aside", "ok");
    // No player was read whole: the game asks for one.
    ASSERT_TRUE(WaitFor(new_player, seconds(60)));
    End();
}

TEST_F(KeptAside, ADamagedSavedGameIsToldOnceNotOfferedAndKeptAside) {
    const std::string saved_game = WriteAnn();
    test_support::write_file(saved_game, "not a saved game");

    StartOnTheseFiles();
    ASSERT_NE(PassTheLogos(FirstLogo(), {&main_menu}, seconds(120)), nullptr);
    Press("main", "play");
    const ScreenLook notice =
        Modal("saved-game-kept-aside", "saved-game-kept-aside", data_dialog_picture("saved-game-kept-aside"));
    ASSERT_TRUE(WaitFor(notice, seconds(60)));
    EXPECT_FALSE(std::filesystem::exists(saved_game)) << "the damaged saved game stays where it is offered";
    EXPECT_EQ(test_support::read_file(saved_game + ".bak"), "not a saved game");
    Press("saved-game-kept-aside", "ok");
    // Nothing is offered: the campaign's first stage waits on the map.
    ASSERT_TRUE(WaitFor(campaign, seconds(60)));
    End();
}

}  // namespace
