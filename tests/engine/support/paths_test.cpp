// The engine's path helpers as tables of cases, and its folder and file calls against a real
// temporary folder (names written in other letter case and with either separator).
#include "engine/support/file_search.hpp"
#include "engine/support/paths.hpp"

#include "test_support/temp_home.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The last separator of either kind splits the path, and the folder keeps that separator as it was
// written. The bare name loses only the part from its last dot, so x.tar.gz gives x.tar, and the
// dot in dir.old is not taken for an extension.
TEST(EnginePaths, GetFileNameAndDir) {
    const struct {
        const char* path;
        const char* name;
        const char* bareName;
        const char* dir;
        const char* dirWithSlash;
    } cases[] = {
        {"a/b\\c.txt", "c.txt", "c", "a/b", "a/b\\"},
        {"dir.old/file", "file", "file", "dir.old", "dir.old/"},
        {"c.txt", "c.txt", "c", "", ""},
        {"x.tar.gz", "x.tar.gz", "x.tar", "", ""},
        {"a\\b/", "", "", "a\\b", "a\\b/"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lyra::GetFileName(c.path, false), c.name) << c.path;
        EXPECT_EQ(Lyra::GetFileName(c.path, true), c.bareName) << c.path;
        EXPECT_EQ(Lyra::GetFileDir(c.path, false), c.dir) << c.path;
        EXPECT_EQ(Lyra::GetFileDir(c.path, true), c.dirWithSlash) << c.path;
    }
}

TEST(EnginePaths, TrailingSlashes) {
    // Only one separator is removed for each call, so a doubled one leaves one behind.
    EXPECT_EQ(Lyra::RemoveTrailingSlash("a//"), "a/");
    EXPECT_EQ(Lyra::RemoveTrailingSlash("a\\"), "a");
    EXPECT_EQ(Lyra::RemoveTrailingSlash("a"), "a");
    EXPECT_EQ(Lyra::RemoveTrailingSlash(""), "");
    // An empty path stays empty; adding a separator would turn it into the root folder.
    EXPECT_EQ(Lyra::AddTrailingSlash("", true), "");
    EXPECT_EQ(Lyra::AddTrailingSlash("a", true), "a\\");
    EXPECT_EQ(Lyra::AddTrailingSlash("a", false), "a/");
    // A separator of either kind is enough. The flag picks the backslash or the slash only when
    // one has to be added.
    EXPECT_EQ(Lyra::AddTrailingSlash("a/", true), "a/");
    EXPECT_EQ(Lyra::AddTrailingSlash("a\\", false), "a\\");
}

// Leading dot parts are worked off against the base: ../fonts/a.txt on c:/game/data drops data and
// gives c:/game/fonts/a.txt. Dots further inside a path stay as they are. A path with a drive
// ignores the base, and one that starts at the root takes only the base's drive and its kind of
// separator. A base of .. names no folder that could be dropped, so the parts are joined.
TEST(EnginePaths, ResolvePath) {
    const struct {
        const char* path;
        const char* base;
        const char* resolved;
    } cases[] = {
        {"images\\x.png", "c:\\game\\data", "c:\\game\\data\\images\\x.png"},
        {"../fonts/a.txt", "c:/game/data", "c:/game/fonts/a.txt"},
        {"d:\\x", "c:\\anything", "d:\\x"},
        {"/top/a", "c:\\game", "c:\\top\\a"},
        {"a/../b", "c:\\x", "c:\\x\\a\\..\\b"},
        {"a/b", "", "a/b"},
        {"./a", "/home/u", "/home/u/a"},
        {"../../a", "/home/u/g", "/home/a"},
        {"../a", "..", "../../a"},
        {"x", "/home/u/", "/home/u/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lyra::ResolvePath(c.path, c.base), c.resolved) << c.path << " on " << c.base;
    }
}

TEST(EnginePaths, FullPathIsAgainstTheCurrentDirectory) {
    const std::string current = Lyra::GetCurrentDir();
    ASSERT_FALSE(current.empty());
    // The expected text relies on the current directory coming back without a separator at its
    // end.
    EXPECT_EQ(Lyra::GetFullPath("x/y"), current + "/x/y");
}

// The pattern has to cover the whole name, so *.png rejects a.png.bak. Letter case is ignored, a
// question mark stands for exactly one character, and *.* also accepts a name without a dot.
TEST(EnginePaths, WildcardMatch) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.png", "A.PNG", true}, {"*.png", "a.png.bak", false}, {"a?c", "ABC", true},
        {"a?c", "ac", false},     {"*", "anything", true},       {"*.*", "noext", true},
        {"x*y*z", "xaaybbz", true}, {"x*y*z", "xaaybb", false},  {"", "a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lyra::WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
    }
}

// Google Test makes a new fixture object for each test, and SetUp builds the mixed-case tree
// again, so a test may change or delete it.
class EngineFolders : public ::testing::Test {
protected:
    void SetUp() override {
        root = test_support::current_home().tmp() / "tree";
        fs::create_directories(root / "Data" / "Sub");
        // The five bytes of content are the size that the search test expects.
        test_support::write_file(root / "Data" / "Level.XML", "12345");
        test_support::write_file(root / "Data" / "Sub" / "b.png", "x");
    }
    // The relative part is passed on unchanged, so wrong letter case and backslashes really reach
    // the engine's calls.
    std::string Path(const std::string& relative) const { return root.string() + "/" + relative; }
    fs::path root;
};

TEST_F(EngineFolders, FileExistsFindsFilesInAnyCaseAndPatterns) {
    EXPECT_TRUE(Lyra::FileExists(Path("data\\level.xml")));
    // A folder counts as existing too, not only a file.
    EXPECT_TRUE(Lyra::FileExists(Path("DATA/SUB")));
    EXPECT_TRUE(Lyra::FileExists(Path("data/*.xml")));
    // The wildcard stands in the last part, while the folders before it still have to be found in
    // another letter case.
    EXPECT_TRUE(Lyra::FileExists(Path("data/sub/?.PNG")));
    EXPECT_FALSE(Lyra::FileExists(Path("data/*.ogg")));
    EXPECT_FALSE(Lyra::FileExists(Path("data/missing.xml")));
}

TEST_F(EngineFolders, SearchFilesReportsRealNamesSizesAndFolders) {
    const auto found = Lyra::SearchFiles(Path("DATA\\*"));
    // Fatal, because the checks below index into the result.
    ASSERT_EQ(found.size(), 2u);
    // The name is the one on the disk, not in the case of the request.
    EXPECT_EQ(found[0].mName, "Level.XML");
    EXPECT_FALSE(found[0].mIsDirectory);
    EXPECT_EQ(found[0].mSize, 5u);
    EXPECT_EQ(found[1].mName, "Sub");
    EXPECT_TRUE(found[1].mIsDirectory);
}

TEST_F(EngineFolders, GetFileDateGivesUnixSeconds) {
    // The file clock may count from another epoch than Unix time, so the moment is converted
    // before it is set.
    const auto when = fs::file_time_type::clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(1700000000)));
    fs::last_write_time(root / "Data" / "Level.XML", when);
    EXPECT_EQ(Lyra::GetFileDate(Path("data/level.xml")), 1700000000);
    // 0 stands for a file that is not there, so a caller cannot tell it from a file dated at the
    // epoch.
    EXPECT_EQ(Lyra::GetFileDate(Path("data/none.xml")), 0);
}

TEST_F(EngineFolders, MakeDirectoriesCreatesEveryLevelAndReusesExistingCase) {
    Lyra::MakeDirectories(Path("data\\new/deeper\\deepest"));
    EXPECT_TRUE(fs::is_directory(root / "Data" / "new" / "deeper" / "deepest"));
    // The existing Data must be reused. On a file system that tells letter case apart, a second
    // folder named data would show up here.
    EXPECT_FALSE(fs::exists(root / "data"));
    Lyra::MakeDirectories(Path("data/new"));  // exists already: ignored
    EXPECT_TRUE(fs::is_directory(root / "Data" / "new"));
}

TEST_F(EngineFolders, DeleteTreeRemovesEverythingButNeverFollowsLinks) {
    const fs::path outside = test_support::current_home().tmp() / "outside";
    fs::create_directories(outside);
    test_support::write_file(outside / "keep.txt", "k");
    // The link sits two levels inside the tree that is about to be deleted and leads to a folder
    // beside it.
    fs::create_directory_symlink(outside, root / "Data" / "Sub" / "link");

    EXPECT_TRUE(Lyra::DeleteTree(Path("data")));
    EXPECT_FALSE(fs::exists(root / "Data"));
    // The link itself goes with the tree, but a deletion that went through it would have removed
    // this file.
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_FALSE(Lyra::DeleteTree(Path("data")));  // nothing left to enumerate
    EXPECT_FALSE(Lyra::DeleteTree("x"));
}

TEST(EngineAppData, FoldersFollowTheirSettings) {
    Lyra::SetAppDataFolder("/tmp/app");
    EXPECT_EQ(Lyra::GetAppDataFolder(), "/tmp/app/");
    Lyra::SetAppDataFolder("/tmp/app\\");
    // A backslash at the end already counts as a separator, so it is kept and no slash is added.
    EXPECT_EQ(Lyra::GetAppDataFolder(), "/tmp/app\\");
    Lyra::SetAppDataFolder("");
    EXPECT_EQ(Lyra::GetAppDataFolder(), "");

    // The application's folders wait for it to name its sub-folder, then come from the
    // platform's per-user data folder.
    EXPECT_EQ(Lyra::GetUserAppDataFolder(), "");
    EXPECT_EQ(Lyra::GetCommonAppDataFolder(), "");
    // The setting may use backslashes and have one at each end. In the results they become
    // slashes, with a single one at the join and one at the end.
    Lyra::SetDataFolder("\\Tolvarin\\Zarvok\\");
    const std::string data = test_support::current_home().data().string();
    EXPECT_EQ(Lyra::GetUserAppDataFolder(), data + "/Tolvarin/Zarvok/");
    // The common folder lies inside the same per-user folder, under a sub-folder of its own, so it
    // is not shared between accounts.
    EXPECT_EQ(Lyra::GetCommonAppDataFolder(), data + "/Tolvarin/Zarvok/all-users/");

    EXPECT_FALSE(Lyra::IsWindows9x());
    EXPECT_TRUE(Lyra::IsWindowsVistaOrLater());
}

}  // namespace
