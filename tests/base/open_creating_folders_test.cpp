// Output streams opened with their missing folders made first, and left closed when the folders
// cannot be made.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files/open_creating_folders.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;

TEST(OpenCreatingFolders, MakesTheFoldersThenOpens) {
    const fs::path path = test_support::current_home().data() / "saves" / "deep" / "profiles.dat";
    tolva::io::OFStream stream;
    EXPECT_TRUE(tolva::io::open_creating_folders(stream, path.c_str(), tolva::open_mode::out | tolva::open_mode::trunc, 13));
    EXPECT_TRUE(fs::is_directory(path.parent_path()));
    EXPECT_TRUE(stream.close());
    // The header alone: 17 bytes of name and a 4-byte flags word.
    EXPECT_EQ(fs::file_size(path), 21u);
}

TEST(OpenCreatingFolders, AFolderThatCannotBeMadeLeavesTheStreamClosed) {
    const fs::path blocker = test_support::current_home().root() / "saves";
    test_support::write_file(blocker, "a file where the folder should be");
    tolva::io::OFStream stream;
    EXPECT_FALSE(tolva::io::open_creating_folders(stream, (blocker / "all-users" / "stats.dat").c_str(),
                                                  tolva::open_mode::out | tolva::open_mode::trunc, 13));
    EXPECT_FALSE(stream.is_open());
    EXPECT_TRUE(stream.good());
}

}  // namespace
