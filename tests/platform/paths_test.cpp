// Path resolution with either separator and any letter case, and the game's XDG folders.
#include "platform/paths.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// A folder of its own: the test home already holds data/, config/, cache/ and tmp/.
fs::path game_root() { return test_support::current_home().root() / "game"; }

// The part up to the game folder is written exactly in each case, so only the pieces below it
// differ in case or separator. The comparison is by text: the trailing slash and the "." and ".."
// pieces have to come back as they were written, not tidied away.
TEST(Paths, BackslashesAndOtherLetterCaseResolveToTheRealFile) {
    const fs::path root = game_root();
    write_file(root / "Data" / "Levels" / "Level1.XML", "x");
    const std::string base = root.string();
    struct Case {
        std::string written;
        std::string expected;
    } cases[] = {
        {base + "\\data\\levels\\level1.xml", base + "/Data/Levels/Level1.XML"},
        {base + "/DATA/levels\\LEVEL1.xml", base + "/Data/Levels/Level1.XML"},
        {base + "/Data/Levels/Level1.XML", base + "/Data/Levels/Level1.XML"},
        {base + "\\data\\levels\\", base + "/Data/Levels/"},
        // What does not exist keeps its spelling after the part that does.
        {base + "\\data\\levels\\New\\File.txt", base + "/Data/Levels/New/File.txt"},
        {base + "/data/./levels/../levels/level1.xml", base + "/Data/./Levels/../Levels/Level1.XML"},
    };
    // Traced for the New case: data and levels exist and take their spelling on disk, New does
    // not, so it and File.txt stay as written and just their backslashes turn into slashes.
    for (const Case& c : cases) EXPECT_EQ(platform::resolve_path(c.written), c.expected) << c.written;
}

TEST(Paths, RelativePathsResolveFromTheCurrentFolder) {
    const fs::path root = game_root();
    write_file(root / "Data" / "Skin.xml", "x");
    // The current folder belongs to the whole process, so both answers are taken into locals and
    // the old folder is put back before anything is checked.
    const fs::path saved = fs::current_path();
    fs::current_path(root);
    const std::string resolved = platform::resolve_path("data\\SKIN.XML");
    const bool exists = platform::path_exists("DATA/skin.xml");
    fs::current_path(saved);
    // A relative path stays relative: the current folder is searched but not put in front of the
    // answer.
    EXPECT_EQ(resolved, "Data/Skin.xml");
    EXPECT_TRUE(exists);
}

TEST(Paths, AnExactMatchWinsOverOtherSpellings) {
    const fs::path root = game_root();
    write_file(root / "a" / "File.txt", "upper");
    write_file(root / "a" / "file.txt", "lower");
    // Neither spelling equals the x.txt asked for below, so bytes decide: 'X' is 0x58 and 'x' is
    // 0x78, which puts X.txt first.
    write_file(root / "b" / "X.txt", "first");
    write_file(root / "b" / "x.TXT", "second");
    // File.txt sorts before file.txt, so taking the first match without looking for an exact one
    // would fail here.
    EXPECT_EQ(platform::resolve_path((root / "a" / "file.txt").string()), (root / "a" / "file.txt").string());
    // No exact match: the first spelling in byte order, whatever the listing order.
    EXPECT_EQ(platform::resolve_path((root / "B" / "x.txt").string()), (root / "b" / "X.txt").string());
}

// Each folder ends in a slash, so a file name can be appended directly. The all-users folder lies
// inside the user's own data folder, which needs no rights beyond the user's.
TEST(Paths, GameFoldersLieUnderTheXdgFolders) {
    const auto& home = test_support::current_home();
    EXPECT_EQ(platform::user_data_folder(), home.data().string() + "/Tolvarin/Zarvok/");
    EXPECT_EQ(platform::all_users_folder(), home.data().string() + "/Tolvarin/Zarvok/all-users/");
    EXPECT_EQ(platform::user_config_folder(), home.config().string() + "/Tolvarin/Zarvok/");
    EXPECT_EQ(platform::cache_folder(), home.cache().string() + "/Tolvarin/Zarvok/");
}

TEST(Paths, UnsetOrRelativeXdgVariablesFallBackToHome) {
    const char* saved_home = std::getenv("HOME");
    // The text is copied before HOME changes, because setenv may invalidate what getenv returned;
    // afterwards the pointer serves just to tell whether HOME was set.
    const std::string home_value = saved_home ? saved_home : "";
    setenv("HOME", "/home/player", 1);
    // One variable for each way of having no usable folder: unset, relative and empty.
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("XDG_CACHE_HOME", "", 1);
    const std::string data = platform::user_data_folder();
    const std::string config = platform::user_config_folder();
    const std::string cache = platform::cache_folder();
    // A HOME that was unset is unset again rather than left empty, since getenv tells the two
    // apart.
    if (saved_home) setenv("HOME", home_value.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(data, "/home/player/.local/share/Tolvarin/Zarvok/");
    EXPECT_EQ(config, "/home/player/.config/Tolvarin/Zarvok/");
    EXPECT_EQ(cache, "/home/player/.cache/Tolvarin/Zarvok/");
}

TEST(Paths, ProgramPathNamesThisTestExecutable) {
    const std::string path = platform::program_path();
    ASSERT_FALSE(path.empty());
    // Compares the files themselves, not their spelling, so a path through a symbolic link passes
    // too.
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
    EXPECT_EQ(platform::program_folder(), fs::path(path).parent_path().string() + "/");
}

TEST(Paths, CreateFoldersMakesEveryMissingLevel) {
    const fs::path root = game_root();
    std::string error;
    // On Linux a backslash is an ordinary character in a name, so without conversion this would
    // make one folder called x\y\z.
    EXPECT_TRUE(platform::create_folders((root / "x\\y\\z").string(), &error)) << error;
    EXPECT_TRUE(fs::is_directory(root / "x" / "y" / "z"));
    EXPECT_TRUE(platform::create_folders((root / "X/Y").string(), &error)) << "existing, other case: " << error;
    EXPECT_FALSE(fs::exists(root / "X"));
}

TEST(Paths, CreateFoldersReportsAFileInTheWay) {
    const fs::path root = game_root();
    write_file(root / "plain", "not a folder");
    std::string error;
    EXPECT_FALSE(platform::create_folders((root / "plain").string(), &error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    // Emptied so that the next search cannot be met by the first call's message.
    error.clear();
    EXPECT_FALSE(platform::create_folders((root / "plain" / "below").string(), &error));
    EXPECT_NE(error.find("cannot create folder"), std::string::npos) << error;
}

// Whether files may be made in a folder: the folder must be one, and this user must be let in to
// write (root is let in everywhere).
TEST(Paths, CanWriteFolderAsksWhetherThisUserMayMakeFilesThere) {
    const fs::path root = game_root();
    fs::create_directories(root / "open");
    fs::create_directories(root / "shut");
    write_file(root / "plain", "not a folder");
    // Reading and entering stay allowed, so the missing write bit alone decides the answer for
    // shut.
    fs::permissions(root / "shut", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(platform::can_write_folder((root / "open").string()));
    EXPECT_TRUE(platform::can_write_folder((root / "OPEN").string())) << "resolved in any letter case";
    EXPECT_FALSE(platform::can_write_folder((root / "plain").string()));
    EXPECT_FALSE(platform::can_write_folder((root / "missing").string()));
    EXPECT_EQ(platform::can_write_folder((root / "shut").string()), geteuid() == 0);
    fs::permissions(root / "shut", fs::perms::owner_all);
}

}  // namespace
