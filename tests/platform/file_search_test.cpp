// Wildcard matching and the folder search: classic wildcard rules, case, order, folder lookup.
#include "platform/file_search.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;

// Two rules are easy to break. A trailing ".*" also matches a name with no dot, so "skin.*" takes
// "skin" but not "skins". A star must be able to try again: in "*a" against "banana" the first "a"
// leaves "nana" over, and only the last one ends the name.
TEST(Wildcard, MatchesTheClassicRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "level1", true},          {"*.*", "a.b.c", true},          {"*", ".", true},
        {"*.xml", "Skin.XML", true},      {"*.xml", "skin.xml.bak", false}, {"skin.*", "skin", true},
        {"skin.*", "skin.xml", true},     {"skin.*", "skins", false},      {"?.dat", "a.dat", true},
        {"?.dat", "ab.dat", false},       {"a*b*c", "axxbyyc", true},      {"a*b*c", "axxbyy", false},
        {"*a", "banana", true},           {"", "", true},                  {"", "x", false},
        {"profiles.dat", "Profiles.DAT", true},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// The folder is made as "Levels" but asked for as "levels", with a backslash and an upper-case
// extension, so both the lookup and the pattern must ignore case. The expected order does too: by
// plain character codes "Sub.xml" would come before "b.xml".
TEST(FileSearch, ListsMatchesInAStableOrderWithFolderFlags) {
    const fs::path root = test_support::current_home().root() / "Levels";
    test_support::write_file(root / "b.xml", "");
    test_support::write_file(root / "A.xml", "");
    test_support::write_file(root / "c.txt", "");
    test_support::write_file(root / ".hidden.xml", "");
    fs::create_directories(root / "Sub.xml");
    platform::FileSearch search((test_support::current_home().root() / "levels\\*.XML").string());
    std::vector<std::string> names;
    // The constructor already stands on the first match, so the entry is read before next() is
    // called.
    for (bool more = search.found(); more; more = search.next()) {
        const platform::FoundEntry& entry = search.entry();
        names.push_back(entry.name);
        EXPECT_EQ(entry.is_folder, entry.name == "Sub.xml") << entry.name;
        EXPECT_EQ(entry.is_hidden, entry.name == ".hidden.xml") << entry.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.xml", "A.xml", "b.xml", "Sub.xml"}));
}

// Calling next() after a failed search must stay harmless and keep answering false.
TEST(FileSearch, AMissingFolderFindsNothing) {
    platform::FileSearch search((test_support::current_home().root() / "nowhere/*.*").string());
    EXPECT_FALSE(search.found());
    EXPECT_FALSE(search.next());
}

}  // namespace
