// Application paths: the language-folder form of data paths, per-user file locations with and
// without a product folder, and paths longer than the classic limit.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/logging/log.hpp"
#include "lyra/app_paths.hpp"
#include "platform/paths.hpp"
#include "test_support/temp_home.hpp"

namespace {
using namespace tolva::lyra;

// Folders are resolved once and then kept for the process, so each case starts from a cleared
// state and leaves one behind for whatever runs next.
class AppPaths : public ::testing::Test {
protected:
    void SetUp() override { reset_paths_for_tests(); }
    void TearDown() override { reset_paths_for_tests(); }
};

// The first component must be "data" as a whole, in any letter case; it is rewritten as "data/"
// plus the language while the rest keeps its case and separators. An empty result means the path
// has no language form. A path under the program folder is judged by what follows that folder.
TEST_F(AppPaths, LanguageFormReplacesOnlyALeadingDataComponent) {
    struct Case {
        std::string path;
        const char* language;
        std::string want;
    };
    const std::string program = program_folder().str();
    // With an empty program folder the two absolute cases would turn into plain relative ones and
    // pass without checking anything.
    ASSERT_FALSE(program.empty());
    const Case cases[] = {
        {"data/images/menu.png", "en", "data/en/images/menu.png"},
        {"Data\\Images\\a.png", "en", "data/en\\Images\\a.png"},
        {"DATA/Fonts/a.txt", "de", "data/de/Fonts/a.txt"},
        {"data/images/menu", "en", "data/en/images/menu"},
        {"data", "ru", "data/ru"},
        {"database/x.png", "en", ""},
        {"my_data/x.png", "en", ""},
        {"gui/data/x.png", "en", ""},
        {"images/data", "en", ""},
        {"", "en", ""},
        {program + "data/x.png", "en", program + "data/en/x.png"},
        {program + "other/data/x.png", "en", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(resource_local_path(c.path, c.language), c.want) << c.path;
}

TEST_F(AppPaths, UserFilesGoToTheConfigurationFolderWithoutAPostfix) {
    const auto& home = test_support::current_home();
    EXPECT_TRUE(product_folder().empty());
    EXPECT_EQ(user_file_path("Orbix_user.cfg.xml"), platform::user_config_folder() + "Orbix_user.cfg.xml");
    // Searching backward from position 0 can match at the very start alone, which makes this a
    // prefix check.
    EXPECT_EQ(user_file_path("x.xml").rfind(home.config().string(), 0), 0u);
    EXPECT_EQ(user_folder().str(), home.data().string() + "/");
    EXPECT_EQ(program_folder().str(), platform::program_folder());
}

TEST_F(AppPaths, TheFoldersAreLoggedOnceResolved) {
    init_paths();
    const std::string log_path = tolva::log_file_path();
    ASSERT_FALSE(log_path.empty());
    const std::string log = test_support::read_file(log_path);
    // Searching for the four lines as one string also checks their order and that nothing is
    // logged between them. With no postfix set, its line and the product line end right after the
    // space.
    const std::string want = "[LyraWrapper.PathManager] Postfix: \n"
                             "[LyraWrapper.PathManager] Process path: " + platform::program_folder() + "\n"
                             "[LyraWrapper.PathManager] System's user path: " + test_support::current_home().data().string() + "/\n"
                             "[LyraWrapper.PathManager] System's product path: \n";
    EXPECT_NE(log.find(want), std::string::npos) << log;
}

TEST_F(AppPaths, APostfixMakesAndUsesTheProductFolder) {
    const auto& home = test_support::current_home();
    set_path_postfix("Maker\\Game\\");
    // The postfix is used exactly as given: its backslashes stay, and a slash is put on each side
    // of it.
    const std::string product = home.data().string() + "/Maker\\Game\\/";
    EXPECT_EQ(product_folder().str(), product);
    EXPECT_TRUE(platform::is_folder(product));
    // Once a product folder exists, user files go there instead of the configuration folder.
    EXPECT_EQ(user_file_path("saves/a.dat"), product + "saves/a.dat");
}

TEST_F(AppPaths, APostfixAfterResolutionChangesNothing) {
    (void)program_folder();
    // Asking for the program folder has already settled all the paths, so a postfix must be set
    // before the first such request to count.
    set_path_postfix("Late");
    EXPECT_TRUE(product_folder().empty());
}

TEST_F(AppPaths, LongPathsAreKeptWhole) {
    const std::string long_name(400, 'n');
    const std::string path = "data/" + long_name + "/file.png";
    EXPECT_EQ(resource_local_path(path, "en"), "data/en/" + long_name + "/file.png");
    // Comparing lengths shows that none of the 400 characters was cut off.
    EXPECT_EQ(user_file_path(long_name).size(), platform::user_config_folder().size() + 400);
    FixedPath fixed(path);
    fixed.append("/more");
    EXPECT_EQ(fixed.str(), path + "/more");
}

}  // namespace
