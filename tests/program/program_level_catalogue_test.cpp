// The real program over a level catalogue with one level's description spoilt: the game starts as
// usual without that level, and its log names the description and says what is wrong with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data_copy.hpp"
#include "started_program.hpp"
#include "test_support/permission_bits.hpp"

namespace {

using namespace program_test;

// One way to spoil the description and the log line it must lead to. The spoil member is a plain
// function pointer, so a row's lambda can capture nothing and works only on the path it is given.
struct SpoiltDescription {
    const char* name;
    void (*spoil)(const fs::path& description);
    bool needs_permission_bits;
    const char* logged;  // the log's line, less the tag that opens it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's own
// namespace; without it a failing case would be shown as raw bytes.
void PrintTo(const SpoiltDescription& c, std::ostream* out) { *out << c.name; }

const SpoiltDescription kSpoiltDescriptions[] = {
    {"Missing", [](const fs::path& description) { fs::remove(description); }, false,
     "error: Level data data/levels-xml/level02/level_description.xml: not found, so its folder is no level"},
    {"NotPermitted",
     [](const fs::path& description) { fs::permissions(description, fs::perms::none, fs::perm_options::replace); },
     true,
     "error: Level data data/levels-xml/level02/level_description.xml: cannot be read (Permission denied), so its "
     "folder is no level"},
    {"AFolderInItsPlace",
     [](const fs::path& description) {
         // The file goes first, because a folder cannot be created under a name that a file still
         // holds.
         fs::remove(description);
         fs::create_directory(description);
     },
     false,
     "error: Level data data/levels-xml/level02/level_description.xml: a folder, not a file, so its folder is no "
     "level"},
    {"Damaged",
     [](const fs::path& description) {
         std::string text = test_support::read_file(description);
         // The first "<level" becomes "<<level", so the parser meets a second '<' where an element
         // name should begin. A description without "<level" would make insert throw, since find
         // then gives npos.
         text.insert(text.find("<level"), "<");  // on the description's fourth line
         test_support::write_file(description, text);
     },
     false,
     "error: Level data data/levels-xml/level02/level_description.xml: line 4: Unexpected '<', so its folder is no "
     "level"},
};

class LevelCatalogueWithASpoiltDescription : public StartedProgramTest,
                                             public ::testing::WithParamInterface<SpoiltDescription> {};

TEST_P(LevelCatalogueWithASpoiltDescription, TheGameRunsAndItsLogNamesTheFileAndWhy) {
    const SpoiltDescription& c = GetParam();
    // Root reads past permission bits; the program is then started held to them, as a player is.
    if (c.needs_permission_bits && !test_support::can_start_programs_held_to_permission_bits()) {
        GTEST_SKIP() << "root here cannot start the program held to permission bits, so a file it may not read "
                        "cannot be made";
    }
    // Named so that it lives to the end of the test body; an unnamed temporary would be destroyed
    // before the program starts.
    const LogSettingsBesideTheProgram logging;
    const fs::path log = fs::path(ZARVOK_PROGRAM).parent_path() / "zarvok.log";
    std::error_code ignored;
    // A log left by an earlier run could already hold the expected line. The error code overload
    // keeps a failed removal from throwing.
    fs::remove(log, ignored);
    const fs::path data = DataWithItsOwnLevels("spoilt-catalogue");
    const fs::path description = data / "data/levels-xml/level02/level_description.xml";
    c.spoil(description);

    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal,
                                               std::vector<std::string>{"-changedir=" + data.string()},
                                               c.needs_permission_bits ? &test_support::hold_started_programs_to_permission_bits
                                                                       : nullptr);
    const ScreenLook new_player = Modal("new-player", "new-player", data_picture("menu/new-player/background"));
    ASSERT_TRUE(ComesUp({&new_player}, std::chrono::seconds(120))) << ReadIfThere(terminal);
    // The program is ended before its log is read, so that a line written late is not missed.
    End();
    const std::string text = ReadIfThere(log);
    // The "] " ends the line's tag and the newline ends its text, so a message with further words
    // after the expected ones does not match.
    EXPECT_NE(text.find(std::string("] ") + c.logged + "\n"), std::string::npos) << c.logged << "\n---\n" << text;
}

// Each row's name becomes the end of its test's name, as in "/Missing", so names must be unique
// and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Program, LevelCatalogueWithASpoiltDescription, ::testing::ValuesIn(kSpoiltDescriptions),
                         [](const ::testing::TestParamInfo<SpoiltDescription>& info) { return info.param.name; });

}  // namespace
