// The real program on a damaged install, over a player's home with a profile and a saved game: the
// terminal names what is damaged and how, the start ends with exit code 1, and every file of the
// home is as it was, byte for byte, with nothing set aside. Without a display, so that no box waits
// for an answer; the box itself is the installed game's test below.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/campaign_player.hpp"
#include "core/profile.hpp"
#include "core/profiles.hpp"
#include "platform/paths.hpp"
#include "program_process.hpp"
#include "test_support/permission_bits.hpp"

namespace {

using namespace program_test;

// A copy of the program with a data folder of its own: the small files and the levels copied, so
// that a case may spoil them, the large folders linked to the build's.
fs::path InstallOfItsOwn() {
    const fs::path original = ZARVOK_PROGRAM;
    const fs::path folder = test_support::current_home().root() / "install";
    fs::create_directories(folder / "data");
    fs::copy_file(original, folder / original.filename());
    fs::copy_file(original.parent_path() / "play.url", folder / "play.url");
    fs::copy(original.parent_path() / "config", folder / "config", fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(original.parent_path() / "data")) {
        const fs::path there = folder / "data" / entry.path().filename();
        if (entry.is_regular_file() || entry.path().filename() == "levels-xml") {
            fs::copy(entry.path(), there, fs::copy_options::recursive);
        } else {
            fs::create_symlink(entry.path(), there);
        }
    }
    return folder;
}

void CutShort(const fs::path& file) {
    const std::string text = test_support::read_file(file);
    test_support::write_file(file, text.substr(0, text.size() / 2));
}

struct DamagedInstall {
    const char* name;
    const char* damaged;  // below the install's folder
    void (*damage)(const fs::path& path);
    const char* problem;  // how the terminal says it is damaged, from its start
    bool needs_permission_bits;
};

void PrintTo(const DamagedInstall& c, std::ostream* out) { *out << c.name; }

// The file made the install's own: a folder on its way that links to the build's data becomes a
// copy, so that damage done here stays here.
void Unlink(const fs::path& file) {
    for (fs::path folder = file.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
        if (!fs::is_symlink(folder)) continue;
        const fs::path target = fs::read_symlink(folder);
        fs::remove(folder);
        fs::copy(target, folder, fs::copy_options::recursive);
        return;
    }
}

void CutTo(const fs::path& file, std::size_t size) {
    Unlink(file);
    const std::string bytes = test_support::read_file(file);
    test_support::write_file(file, bytes.substr(0, size));
}

void Remove(const fs::path& path) { fs::remove_all(path); }
void Unreadable(const fs::path& path) { fs::permissions(path, fs::perms::none, fs::perm_options::replace); }

const DamagedInstall kDamagedInstalls[] = {
    {"DataGone", "data", Remove, "missing", false},
    {"FontsGone", "data/fonts", Remove, "missing", false},
    {"GuiGone", "data/gui", Remove, "missing", false},
    {"ImagesGone", "data/images", Remove, "missing", false},
    {"LevelsGone", "data/levels-xml", Remove, "missing", false},
    {"MusicGone", "data/music", Remove, "missing", false},
    {"SoundsGone", "data/sounds", Remove, "missing", false},
    {"LevelsFolderUnreadable", "data/levels-xml", Unreadable, "cannot be read: permission denied", true},
    {"LevelFileUnreadable", "data/levels-xml/level01/level01_2.xml", Unreadable, "cannot be read: permission denied",
     true},
    {"LevelFileCutShort", "data/levels-xml/level01/level01_2.xml", CutShort, "damaged: line ", false},
    {"LevelFileOfGarbage", "data/levels-xml/level01/level01_2.xml",
     [](const fs::path& path) { test_support::write_file(path, std::string("\x01\x7f garbage \x03", 12)); },
     "damaged: line 1: ", false},
    {"LanguageFileGone", "data/en.xml", Remove, "missing", false},
    {"AMenuPictureOfGarbage", "data/images/gui/buttons-menu-normal.png",
     [](const fs::path& path) {
         Unlink(path);
         test_support::write_file(path, std::string(1241, '\x5A'));
     },
     "damaged: not a PNG picture", false},
    {"AMenuPictureCutTo100Bytes", "data/images/gui/main-logoff-normal.png", [](const fs::path& path) { CutTo(path, 100); },
     "damaged: cut short", false},
    // Read only when its stage begins, long after the start: told at the start all the same.
    {"AStageBackgroundCutTo1000Bytes", "data/gui/backgrounds/level02_1.png", [](const fs::path& path) { CutTo(path, 1000); },
     "damaged: cut short", false},
    {"StartFileGone", "play.url", Remove, "missing", false},
};

// Every file under the player's folders with its bytes.
std::map<std::string, std::string> PlayersFiles() {
    std::map<std::string, std::string> files;
    for (const std::string& folder : {platform::user_data_folder(), platform::user_config_folder(), platform::cache_folder()}) {
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_regular_file()) files[it->path().string()] = test_support::read_file(it->path());
        }
    }
    return files;
}

// "Ann", who played last, with a saved game.
void WritePlayersHome() {
    tolva::orx::core::Profiles profiles;
    profiles.set_file((platform::user_data_folder() + "saves/profiles.dat").c_str());
    auto ann = std::make_shared<tolva::orx::core::Profile>("Ann");
    auto campaign = std::make_shared<tolva::orx::core::CampaignPlayer>();
    test_support::write_file(platform::user_data_folder() + "saves/autosave/" + campaign->saved_game_name(),
                             "Ann's saved game");
    ann->set_property(campaign);
    profiles.add(ann);
    ASSERT_TRUE(profiles.save());
    test_support::write_file(platform::user_config_folder() + "Orbix_user.cfg.xml",
                             "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n"
                             "  <profiles last_logged=\"Ann\"/>\r\n</root>\r\n");
}

class ProgramOnADamagedInstall : public ::testing::TestWithParam<DamagedInstall> {};

TEST_P(ProgramOnADamagedInstall, NamesThePathOnTheTerminalEndsWithOneAndLeavesThePlayersFilesAsTheyWere) {
    const DamagedInstall& c = GetParam();
    // Root reads past permission bits; the program is then started held to them, as a player is.
    if (c.needs_permission_bits && !test_support::can_start_programs_held_to_permission_bits()) {
        GTEST_SKIP() << "root here cannot start the program held to permission bits";
    }
    WritePlayersHome();
    if (HasFatalFailure()) return;
    const std::map<std::string, std::string> before = PlayersFiles();
    const fs::path install = InstallOfItsOwn();
    c.damage(install / c.damaged);

    const fs::path terminal = test_support::current_home().root() / "terminal.txt";
    std::optional<int> status;
    {
        ProgramProcess program({"DISPLAY", "WAYLAND_DISPLAY"}, terminal, {},
                               c.needs_permission_bits ? &test_support::hold_started_programs_to_permission_bits : nullptr,
                               install / fs::path(ZARVOK_PROGRAM).filename());
        status = program.WaitForEnd(std::chrono::seconds(60));
    }
    // Readable again, so that the home goes.
    std::error_code ignored;
    fs::permissions(install / c.damaged, fs::perms::owner_all, fs::perm_options::add, ignored);
    ASSERT_TRUE(status.has_value()) << "still running\n" << ReadIfThere(terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << ReadIfThere(terminal);
    const std::string said = "zarvok: the game's data is damaged: " + (install / c.damaged).string() + ": " + c.problem;
    EXPECT_EQ(ReadIfThere(terminal).rfind(said, 0), 0u) << said << "\n---\n" << ReadIfThere(terminal);
    EXPECT_NE(ReadIfThere(terminal).find("; please reinstall the game\n"), std::string::npos) << ReadIfThere(terminal);
    EXPECT_EQ(PlayersFiles(), before) << "a file of the player's was made, changed or set aside";
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramOnADamagedInstall, ::testing::ValuesIn(kDamagedInstalls),
                         [](const ::testing::TestParamInfo<DamagedInstall>& info) { return info.param.name; });

}  // namespace
