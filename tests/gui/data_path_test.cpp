// The data folder's normalisation: lowering, slashes, parent references, drive roots and the
// current folder in front of a path starting with ".", which keeps its case.
#include "gui/support/data_path.hpp"

#include <gtest/gtest.h>

namespace {

// Each spelling goes through normalize_path, which rewrites its argument in place and ends a
// non-empty result with a slash. The current folder passed in must not show up here, since no
// input starts with a dot. A drive root absorbs a parent reference, whereas "a/../../b" uses up
// "a" and keeps the second one, giving "../b/".
TEST(NormalizePath, Table) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"Data/", "data/"},
        {"Data", "data/"},
        {"a/B/../c", "a/c/"},
        {"Data/../Data", "data/"},
        {"c:/../x", "c:/x/"},
        {"C:\\Game\\Data", "c:/game/data/"},
        {"a/../../b", "../b/"},
        {"a/..b/c", "a/..b/c/"},
        {"x/./../y", "x/./../y/"},
    };
    for (const auto& c : cases) {
        std::string path = c.in;
        tolva::orx::normalize_path(path, "/Home/Player/Game");
        EXPECT_EQ(path, c.out) << '"' << c.in << '"';
    }
}

// Parent references also eat into the folder put in front: "../Shared/Data" in "/Opt/Zarvok" loses
// "Zarvok" and becomes "/Opt/shared/data/", with only the caller's part lowered.
TEST(NormalizePath, CurrentFolderInFrontKeepsItsCase) {
    const struct {
        const char* in;
        const char* current;
        const char* out;
    } cases[] = {
        {".\\Data", "/Home/Player/Game", "/Home/Player/Game/./data/"},
        {"./Data", "/Opt/Zarvok/", "/Opt/Zarvok/./data/"},
        {"../Shared/Data", "/Opt/Zarvok", "/Opt/shared/data/"},
        {"../../x", "/Home/Player/Game", "/Home/x/"},
        {"..", "/Home/Player/Game", "/Home/Player/"},
    };
    for (const auto& c : cases) {
        std::string path = c.in;
        tolva::orx::normalize_path(path, c.current);
        EXPECT_EQ(path, c.out) << '"' << c.in << '"';
    }
}

TEST(DataPath, JoinsNamesToTheNormalisedFolder) {
    tolva::orx::set_data_path("Data\\Levels");
    EXPECT_EQ(tolva::orx::data_path_join("properties.xml"), "data/levels/properties.xml");
    // An empty folder stays empty instead of turning into "/", so joined names remain relative.
    tolva::orx::set_data_path("");
    EXPECT_EQ(tolva::orx::data_path_join("x"), "x");
}

}  // namespace
