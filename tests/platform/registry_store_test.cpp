// The registry store on disk: values of every type survive a save and a load, keys and names match
// whatever their case, erasing, refusing bad input, a damaged file kept aside while the defaults
// apply, a failed save reported, and the old file whole when a save dies before its rename.
#include "platform/registry_store.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/atomic_file.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using platform::RegistryStore;
using platform::RegistryType;
using platform::RegistryValue;
using test_support::current_home;
using test_support::read_file;
using test_support::write_file;

// The second key lies one level below the first, so the tests can tell a subkey's values from its
// parent's.
constexpr const char* kGameKey = "SOFTWARE\\Tolvarin\\Zarvok";
constexpr const char* kTestKey = "SOFTWARE\\Tolvarin\\Zarvok\\Test3D";

// Tests open several stores on the same path: the later one has to load from disk, which shows
// what the earlier one really saved. The sink writes into this fixture, so no store may outlive
// it.
class Registry : public ::testing::Test {
protected:
    fs::path file = current_home().config() / "Tolvarin" / "Zarvok" / "registry.txt";
    std::vector<std::string> logged;
    RegistryStore::LogSink sink = [this](const std::string& line) { logged.push_back(line); };
};

TEST_F(Registry, EveryTypeSurvivesASaveAndALoad) {
    // The length is given because the first byte is zero; without it the string would be empty.
    const std::string binary("\x00\x01\xfe\xff", 4);
    {
        RegistryStore store(file.string(), sink);
        EXPECT_EQ(store.last_load(), RegistryStore::LoadResult::no_file);
        ASSERT_TRUE(store.set_dword(kGameKey, "MusicVolume", 0x55)) << store.last_error();
        // The quotes, the line break and the non-ASCII letter all have to survive a file made of
        // quoted text on lines.
        ASSERT_TRUE(store.set_string(kGameKey, "Player", "Zoë \"Z\"\n"));
        ASSERT_TRUE(store.set(kTestKey, "Window", RegistryType::binary, binary));
        // An empty name is allowed and is a value like the others.
        ASSERT_TRUE(store.set_string(kTestKey, "", "unnamed"));
    }
    RegistryStore again(file.string(), sink);
    EXPECT_EQ(again.last_load(), RegistryStore::LoadResult::loaded);
    EXPECT_EQ(again.get_dword(kGameKey, "MusicVolume"), 0x55u);
    // A dword is held as four bytes, lowest first, so 0x55 is 55 00 00 00 here, while the file
    // writes it as the number 00000055.
    EXPECT_EQ(again.get(kGameKey, "MusicVolume"), (RegistryValue{RegistryType::dword, std::string("\x55\0\0\0", 4)}));
    EXPECT_EQ(again.get_string(kGameKey, "Player"), "Zoë \"Z\"\n");
    EXPECT_EQ(again.get(kTestKey, "Window"), (RegistryValue{RegistryType::binary, binary}));
    EXPECT_EQ(again.get_string(kTestKey, ""), "unnamed");
    EXPECT_FALSE(again.get_dword(kGameKey, "Player").has_value()) << "a string does not read as a dword";
    EXPECT_NE(read_file(file).find("\"MusicVolume\"=dword:00000055\n"), std::string::npos) << read_file(file);
    EXPECT_TRUE(logged.empty());
}

TEST_F(Registry, KeysAndNamesMatchWhateverTheirCaseAndKeepTheirFirstSpelling) {
    RegistryStore store(file.string(), sink);
    ASSERT_TRUE(store.set_dword(kTestKey, "Result", 1));
    // The second set has to find the first one's entry: the value becomes 2, but key and name keep
    // the spelling they were made with, and no second name appears.
    ASSERT_TRUE(store.set_dword("software\\TOLVARIN\\zarvok\\test3d", "RESULT", 2));
    EXPECT_EQ(store.get_dword("Software\\Tolvarin\\Zarvok\\TEST3D", "result"), 2u);
    EXPECT_EQ(store.value_names(kTestKey), (std::vector<std::string>{"Result"}));
    EXPECT_NE(store.text().find(std::string("[") + kTestKey + "]\n\"Result\"=dword:00000002"), std::string::npos)
        << store.text();
}

TEST_F(Registry, ASubkeyHoldsValuesOfItsOwn) {
    RegistryStore store(file.string(), sink);
    ASSERT_TRUE(store.set_dword(kTestKey, "Result", 7));
    EXPECT_FALSE(store.get(kGameKey, "Result").has_value());
    // Setting a value in Test3D makes that key alone; Zarvok above it comes into being with its
    // own first value below.
    EXPECT_FALSE(store.has_key(kGameKey)) << "parent keys are not made";
    ASSERT_TRUE(store.set_dword(kGameKey, "Result", 8));
    EXPECT_EQ(store.get_dword(kTestKey, "Result"), 7u);
    EXPECT_EQ(store.get_dword(kGameKey, "Result"), 8u);
}

TEST_F(Registry, ErasingRemovesTheValueFromTheFileAndKeepsTheKey) {
    {
        RegistryStore store(file.string(), sink);
        ASSERT_TRUE(store.set_dword(kGameKey, "A", 1));
        ASSERT_TRUE(store.set_dword(kGameKey, "B", 2));
        EXPECT_TRUE(store.erase_value(kGameKey, "a"));
        // The answer tells whether something was removed, so a repeat or an unknown key gives
        // false.
        EXPECT_FALSE(store.erase_value(kGameKey, "a")) << "nothing left to erase";
        EXPECT_FALSE(store.erase_value("No\\Such\\Key", "B"));
    }
    RegistryStore again(file.string(), sink);
    EXPECT_FALSE(again.get(kGameKey, "A").has_value());
    EXPECT_EQ(again.get_dword(kGameKey, "B"), 2u);
    EXPECT_TRUE(again.erase_value(kGameKey, "B"));
    // The store called again is still open here, so the erasure must have reached the disk before
    // erase_value returned, not when the store closed.
    RegistryStore emptied(file.string(), sink);
    EXPECT_TRUE(emptied.has_key(kGameKey));
    EXPECT_TRUE(emptied.value_names(kGameKey).empty());
}

TEST_F(Registry, RefusesWhatCannotBeStoredAndChangesNothing) {
    RegistryStore store(file.string(), sink);
    // Each case breaks one rule and is otherwise valid: "1234" is a proper four-byte dword, so the
    // first four fail by their key alone, while "123" is a byte short. The last two are one byte
    // past their limits.
    struct Case {
        std::string key, name;
        RegistryType type;
        std::string bytes;
    } cases[] = {
        {"", "A", RegistryType::dword, "1234"},
        {"\\Lead", "A", RegistryType::dword, "1234"},
        {"Trail\\", "A", RegistryType::dword, "1234"},
        {"Line\nBreak", "A", RegistryType::dword, "1234"},
        {kGameKey, "A", RegistryType::dword, "123"},
        {kGameKey, "A", static_cast<RegistryType>(2), "text"},
        {kGameKey, std::string(platform::kMaxRegistryValueNameBytes + 1, 'n'), RegistryType::string, "x"},
        {kGameKey, "A", RegistryType::binary, std::string(platform::kMaxRegistryValueBytes + 1, 'b')},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(store.set(c.key, c.name, c.type, c.bytes)) << c.key.substr(0, 40);
        EXPECT_FALSE(store.last_error().empty());
    }
    EXPECT_FALSE(fs::exists(file)) << "nothing was written";
    EXPECT_FALSE(store.has_key(kGameKey));
}

TEST_F(Registry, ADamagedFileIsKeptAsBadTheDefaultsApplyAndTheNextSaveIsClean) {
    // Three kinds of damage: a string that does not close after a good line, bytes that are no
    // text, and a file whose start is well formed but which is too long, the six bytes before the
    // filler taking it past the limit.
    const std::string damaged[] = {
        std::string("[SOFTWARE\\Tolvarin\\Zarvok]\n\"MusicVolume\"=dword:00000055\n\"Player\"=\"no end\n"),
        std::string("\x00\x01\x02garbage", 10),
        std::string("[K]\n; ") + std::string(platform::kMaxRegistryFileBytes, 'x'),
    };
    for (const std::string& bytes : damaged) {
        // Later rounds overwrite the clean file of the round before, and the .bad file kept then
        // has to give way to the new one.
        write_file(file, bytes);
        logged.clear();
        {
            RegistryStore store(file.string(), sink);
            EXPECT_EQ(store.last_load(), RegistryStore::LoadResult::damaged);
            // In the first case this value's own line is sound, yet it is dropped too: a file is
            // taken whole or not at all.
            EXPECT_FALSE(store.get(kGameKey, "MusicVolume").has_value()) << "the defaults apply";
            EXPECT_FALSE(fs::exists(file));
            // Compared inside EXPECT_TRUE so that a mismatch does not print the whole of a file
            // that may be binary or very long.
            EXPECT_TRUE(read_file(file.string() + ".bad") == bytes) << "the damaged file is kept as it was";
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_NE(logged[0].find(file.string() + ".bad"), std::string::npos) << logged[0];
            // Differs from the 0x55 in the damaged file, so the reload below cannot be mistaken
            // for the old value.
            ASSERT_TRUE(store.set_dword(kGameKey, "MusicVolume", 0x40));
        }
        RegistryStore again(file.string(), sink);
        EXPECT_EQ(again.last_load(), RegistryStore::LoadResult::loaded);
        EXPECT_EQ(again.get_dword(kGameKey, "MusicVolume"), 0x40u);
    }
}

TEST_F(Registry, SomethingElseInPlaceOfTheFileIsLeftAlone) {
    // Makes a folder named registry.txt. Unlike a damaged file it is not moved aside, and saving
    // over it fails.
    fs::create_directories(file);
    RegistryStore store(file.string(), sink);
    EXPECT_EQ(store.last_load(), RegistryStore::LoadResult::unusable);
    // Counted before the set below, so this line comes from loading.
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_FALSE(store.set_dword(kGameKey, "A", 1));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(Registry, AFailedSaveIsReportedAndTheValueIsWrittenWithTheNextChange) {
    // A plain file stands where the store needs a folder, so nothing can exist below it: loading
    // finds no file, which is no error, and the trouble shows at the first save.
    const fs::path blocker = current_home().root() / "blocked";
    write_file(blocker, "a file where the folder should be");
    const fs::path blocked_file = blocker / "registry.txt";
    RegistryStore store(blocked_file.string(), sink);
    EXPECT_EQ(store.last_load(), RegistryStore::LoadResult::no_file);
    EXPECT_FALSE(store.set_dword(kGameKey, "A", 1));
    EXPECT_NE(store.last_error().find(blocked_file.string()), std::string::npos) << store.last_error();
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_EQ(store.get_dword(kGameKey, "A"), 1u) << "kept in memory";
    // The value in memory is already 1, but a shortcut that answered true for an unchanged value
    // would hide that the disk lacks it.
    EXPECT_FALSE(store.set_dword(kGameKey, "A", 1)) << "unchanged, but still not on disk";

    fs::remove(blocker);
    // The same value a third time: the save is tried again and now succeeds, since the folder can
    // be made.
    EXPECT_TRUE(store.set_dword(kGameKey, "A", 1));
    RegistryStore again(blocked_file.string(), sink);
    EXPECT_EQ(again.get_dword(kGameKey, "A"), 1u);
}

// SIGKILL cannot be caught, so no destructor or cleanup runs and the process stops as abruptly as
// in a crash.
void kill_self_before_rename(const std::string&, const std::string&) { ::kill(::getpid(), SIGKILL); }

TEST_F(Registry, ASaveThatDiesBeforeItsRenameLeavesTheOldFileWhole) {
    {
        RegistryStore store(file.string(), sink);
        ASSERT_TRUE(store.set_dword(kGameKey, "MusicVolume", 0x55));
    }
    const std::string before = read_file(file);
    // The hook is set in the child alone, so the kill does not reach the test and the parent's own
    // saves keep working.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RegistryStore store(file.string(), {});
        platform::set_replace_hook_for_tests(&kill_self_before_rename);
        store.set_dword(kGameKey, "MusicVolume", 0x11);
        _exit(0);  // not reached: the hook killed the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Proves that the hook ran: a child that got through its save would have left by _exit with
    // status 0, and the unchanged file would then mean nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_file(file), before);
    RegistryStore again(file.string(), sink);
    EXPECT_EQ(again.last_load(), RegistryStore::LoadResult::loaded);
    EXPECT_EQ(again.get_dword(kGameKey, "MusicVolume"), 0x55u);
}

// A held store keeps its changes in memory; a release that writes saves them, one that does not
// leaves the file as it was for good.
TEST_F(Registry, AHeldStoreWritesOnlyWhenReleasedToWrite) {
    for (const bool writes : {true, false}) {
        // Starts each round without the file of the round before, whose values could otherwise
        // pass for this round's.
        fs::remove(file);
        RegistryStore store(file.string(), sink);
        ASSERT_TRUE(store.set_dword(kGameKey, "Before", 1));
        store.hold();
        ASSERT_TRUE(store.set_dword(kTestKey, "Version", 2));
        EXPECT_EQ(store.get_dword(kTestKey, "Version"), 2u) << "kept in memory";
        // A second store reads the disk as it stands, while the first still holds the change.
        EXPECT_EQ(RegistryStore(file.string()).get_dword(kTestKey, "Version"), std::nullopt) << "written while held";
        store.release(writes);
        // Succeeds in both rounds: after a release that does not write, a change is still accepted
        // in memory though the file stays as it was.
        ASSERT_TRUE(store.set_dword(kGameKey, "After", 3));
        const RegistryStore file_now(file.string());
        EXPECT_EQ(file_now.get_dword(kTestKey, "Version"), writes ? std::optional<std::uint32_t>(2u) : std::nullopt);
        EXPECT_EQ(file_now.get_dword(kGameKey, "After"), writes ? std::optional<std::uint32_t>(3u) : std::nullopt);
        // Saved before the hold, so it is on disk whichever way the store was released.
        EXPECT_EQ(file_now.get_dword(kGameKey, "Before"), 1u);
    }
    EXPECT_TRUE(logged.empty());
}

TEST(RegistryPath, IsInTheUserConfigurationFolder) {
    EXPECT_EQ(platform::default_registry_path(),
              (current_home().config() / "Tolvarin" / "Zarvok" / "registry.txt").string());
}

}  // namespace
