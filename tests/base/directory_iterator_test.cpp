// The directory listing: kinds kept, "." and "..", folder parts and descriptions.
#include "base/files/directory_iterator.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;

// Builds a small folder tree and lists it through wildcard patterns, checking which entries come
// out, in what order and with what details. A helper walks a listing from begin to end and gathers
// the names, while later tests step the iterator by hand to see the descriptions and the end
// condition.
std::vector<std::string> names_of(const std::string& pattern, int kinds) {
    std::vector<std::string> names;
    tolva::DirectoryIterator listing(pattern, kinds);
    for (auto it = listing.begin(); it != listing.end(); ++it) names.push_back((*it).name);
    return names;
}

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::write_file(root / "level_1" / "level_description.xml", "");
        test_support::write_file(root / "readme.txt", "");
        fs::create_directories(root / "level_2");
        fs::create_directories(root / "empty");
    }
    fs::path root = test_support::current_home().root() / "levels-xml";
};

TEST_F(Listing, KindsChooseFoldersFilesOrBoth) {
    // The pattern *.* also matches names without a dot, such as empty and level_1.
    const std::string pattern = root.string() + "/*.*";
    struct Case {
        int kinds;
        std::vector<std::string> names;
    } cases[] = {
        {tolva::DirectoryIterator::kFolders, {".", "..", "empty", "level_1", "level_2"}},
        {tolva::DirectoryIterator::kFiles, {"readme.txt"}},
        {tolva::DirectoryIterator::kFolders | tolva::DirectoryIterator::kFiles,
         {".", "..", "empty", "level_1", "level_2", "readme.txt"}},
    };
    // Vectors compare element by element, so the order of the listing counts as well as its
    // contents.
    for (const Case& c : cases) EXPECT_EQ(names_of(pattern, c.kinds), c.names) << c.kinds;
}

TEST_F(Listing, AFolderWithNothingInItHoldsOnlyDotAndDotDot) {
    EXPECT_EQ(names_of((root / "empty" / "*.*").string(), tolva::DirectoryIterator::kFolders),
              (std::vector<std::string>{".", ".."}));
    // Both dot entries are folders, so asking for files alone leaves nothing.
    EXPECT_TRUE(names_of((root / "empty" / "*.*").string(), tolva::DirectoryIterator::kFiles).empty());
}

TEST_F(Listing, APatternThatMatchesNothingGivesBeginEqualToEnd) {
    tolva::DirectoryIterator listing(root.string() + "/*.png", tolva::DirectoryIterator::kFiles);
    EXPECT_FALSE(listing.begin() != listing.end());
    tolva::DirectoryIterator only_unkept(root.string() + "/readme.*", tolva::DirectoryIterator::kFolders);
    EXPECT_FALSE(only_unkept.begin() != only_unkept.end()) << "a match of the wrong kind is skipped to the end";
}

TEST_F(Listing, DescriptionsCarryFolderNameAttributesAndFullPath) {
    tolva::DirectoryIterator listing(root.string() + "/level_1/level_description.*", tolva::DirectoryIterator::kFiles);
    auto it = listing.begin();
    ASSERT_TRUE(it != listing.end());
    const tolva::DirectoryEntry entry = *it;
    // The folder is the pattern's part before the last separator, without that separator.
    EXPECT_EQ(entry.folder, (root / "level_1").string());
    EXPECT_EQ(entry.name, "level_description.xml");
    // Masking with kFolder leaves other attribute bits free to be set.
    EXPECT_EQ(entry.attributes & tolva::DirectoryEntry::kFolder, 0);
    EXPECT_EQ(entry.full_path(), (root / "level_1" / "level_description.xml").string());
    ++it;
    EXPECT_FALSE(it != listing.end());

    tolva::DirectoryIterator folders(root.string() + "/level_?", tolva::DirectoryIterator::kFolders);
    // The question mark stands for one character, so level_1 and level_2 both match and either may
    // come first. Dereferencing begin without comparing it to end relies on SetUp having made
    // them.
    EXPECT_NE((*folders.begin()).attributes & tolva::DirectoryEntry::kFolder, 0);
}

}  // namespace
