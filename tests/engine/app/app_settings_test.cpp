// The engine's settings in the settings registry: what is written at shutdown and read back at
// the next start, typed values and subkeys, an empty registry key, a damaged settings file, and
// whole-file reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app_fixture.hpp"
#include "platform/registry_store.hpp"
#include "test_support/temp_home.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
// Runs an application object against the settings file at platform::default_registry_path() and
// checks both ends of the trip. One object writes, through Shutdown, WriteSettings or the typed
// Save calls; then a second object reads, or a RegistryStore opened on the same path shows the raw
// values. SettingsApp supplies the registry key, while a plain TestApp starts with none, so its
// saves and loads fail until a key is named.
constexpr const char* kKey = "SOFTWARE\\Tolvarin\\ZarvokTest";

class SettingsApp : public TestApp {
public:
    // The member holds the key without the SOFTWARE prefix; what is saved under it turns up in the
    // store at kKey, so change the two together.
    SettingsApp() { mRegKey = "Tolvarin\\ZarvokTest"; }
    void WriteSettings() override {
        ++writes;
        TestApp::WriteSettings();
    }
    int writes = 0;
};

TEST(Settings, WrittenAtShutdownAndReadAtTheNextStart) {
    {
        SettingsApp app;
        app.ReadSettings();
        // 0.853 is stored as the whole percent 85, so the next start reads 0.85 and not 0.853.
        app.mMusicVolume = 0.853;
        app.mSfxVolume = 0.5;
        app.Mute(false);  // the player's own
        app.Mute(true);   // focus loss
        app.mIsWindowed = false;
        app.mPreferredX = 10;
        app.mPreferredY = 20;
        app.mCustomCursorsEnabled = true;
        app.mWaitForVSync = true;
        app.mAllowMaximize = true;
        app.Shutdown();
        app.Shutdown();
        EXPECT_EQ(app.writes, 1);
    }
    platform::RegistryStore store(platform::default_registry_path());
    EXPECT_EQ(store.get_dword(kKey, "MusicVolume"), 85u);
    EXPECT_EQ(store.get_dword(kKey, "SfxVolume"), 50u);
    // Two mutes are in force here, yet 1 is stored and the next start has a mute count of 1: the
    // mute from focus loss does not outlive the run.
    EXPECT_EQ(store.get_dword(kKey, "Muted"), 1u);
    EXPECT_EQ(store.get_dword(kKey, "ScreenMode"), 1u);
    EXPECT_EQ(store.get_dword(kKey, "InProgress"), 0u);
    EXPECT_EQ(store.get_dword(kKey, "AllowMaximize"), 1u);

    SettingsApp next;
    // Reading comes first: the clean end left InProgress at 0, and marking the run before reading
    // would make this start see its own mark.
    next.ReadSettings();
    next.MarkRunInProgress();
    EXPECT_DOUBLE_EQ(next.mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(next.mSfxVolume, 0.5);
    EXPECT_EQ(next.mMuteCount, 1);
    EXPECT_FALSE(next.mIsWindowed);
    EXPECT_EQ(next.mPreferredX, 10);
    EXPECT_EQ(next.mPreferredY, 20);
    EXPECT_TRUE(next.mCustomCursorsEnabled);
    EXPECT_TRUE(next.mWaitForVSync);
    EXPECT_TRUE(next.mAllowMaximize);
    EXPECT_TRUE(next.mLastShutdownWasClean);

    // The run in progress is marked; a start that finds the mark knows the last run did not end.
    SettingsApp afterCrash;
    afterCrash.ReadSettings();
    EXPECT_FALSE(afterCrash.mLastShutdownWasClean);
}

TEST(Settings, EveryWholePercentOfVolumeComesBackAsItWasSet) {
    for (int percent = 0; percent <= 100; ++percent) {
        SettingsApp app;
        // 29 / 100.0 * 100.0 comes out just under 29 in a double, so cutting off the fraction on
        // the way to the store would lose a percent; the value has to be rounded.
        app.mMusicVolume = percent / 100.0;
        app.mSfxVolume = percent / 100.0;
        app.WriteSettings();
        SettingsApp next;
        next.ReadSettings();
        EXPECT_EQ(std::lround(next.mMusicVolume * 100.0), percent);
        platform::RegistryStore store(platform::default_registry_path());
        EXPECT_EQ(store.get_dword(kKey, "MusicVolume"), static_cast<std::uint32_t>(percent));
        EXPECT_EQ(store.get_dword(kKey, "SfxVolume"), static_cast<std::uint32_t>(percent));
    }
}

TEST(Settings, MutedIsReadAsTheFlagItIsWrittenAs) {
    // Used as a count, 5 would need five unmutes, 0x7FFFFFFF would overflow an int at the next
    // mute and 0xFFFFFFFF would turn into -1. Each must come in as one mute.
    for (const std::uint32_t stored : {1u, 5u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        {
            platform::RegistryStore store(platform::default_registry_path());
            ASSERT_TRUE(store.set_dword(kKey, "Muted", stored));
        }
        SettingsApp app;
        app.ReadSettings();
        EXPECT_TRUE(app.IsMuted()) << stored;
        // An automatic mute and unmute leave it muted; one unmute of the player's own ends it.
        app.Mute(true);
        app.Unmute(true);
        EXPECT_TRUE(app.IsMuted()) << stored;
        app.Unmute(false);
        EXPECT_FALSE(app.IsMuted()) << stored;
    }
}

TEST(Settings, AnEmptyRegistryKeyReadsAndWritesNothing) {
    TestApp app;
    app.ReadSettings();
    EXPECT_TRUE(app.mSettingsWereRead);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_FALSE(app.SaveRegistryInt("MusicVolume", 3));
    int value = 7;
    // A failed load leaves the caller's variable as it was, so a caller can preset a default.
    EXPECT_FALSE(app.LoadRegistryInt("MusicVolume", value));
    EXPECT_EQ(value, 7);
    app.WriteSettings();
    EXPECT_FALSE(fs::exists(platform::default_registry_path()));
}

TEST(Settings, TheStringTableMayNameTheRegistryKey) {
    TestApp app;
    app.SetString("RegistryKey", L"Tolvarin\\Localised");
    app.ReadSettings();
    app.MarkRunInProgress();
    EXPECT_EQ(app.mRegKey, "Tolvarin\\Localised");
    platform::RegistryStore store(platform::default_registry_path());
    EXPECT_EQ(store.get_dword("SOFTWARE\\Tolvarin\\Localised", "InProgress"), 1u);
}

TEST(Settings, TypedValuesAndSubkeys) {
    SettingsApp app;
    // The part before the backslash names a subkey of the application's key, so this lands as the
    // value RuntimeError in Test3D.
    EXPECT_TRUE(app.SaveRegistryInt("Test3D\\RuntimeError", -5));
    EXPECT_TRUE(app.SaveRegistryString("DemoJumpTime", "01:30"));
    EXPECT_TRUE(app.SaveRegistryBool("Is3D", true));

    int number = 0;
    EXPECT_TRUE(app.LoadRegistryInt("test3d\\runtimeerror", number));
    EXPECT_EQ(number, -5);
    bool flag = false;
    EXPECT_TRUE(app.LoadRegistryBool("Is3D", flag));
    EXPECT_TRUE(flag);
    // A string is not an int: the value is left alone.
    number = 42;
    EXPECT_FALSE(app.LoadRegistryInt("DemoJumpTime", number));
    EXPECT_EQ(number, 42);

    char text[8] = {};
    std::uint32_t type = 0;
    // The size goes in as the room in the buffer and comes back as the length of the data: 8 in, 5
    // out for 01:30, with no terminator counted.
    std::uint32_t size = sizeof text;
    EXPECT_TRUE(app.LoadRegistryValue("DemoJumpTime", &type, text, &size));
    EXPECT_EQ(type, static_cast<std::uint32_t>(platform::RegistryType::string));
    EXPECT_EQ(std::string(text, size), "01:30");
    // Too small a buffer reads nothing but tells the size.
    size = 2;
    EXPECT_FALSE(app.LoadRegistryValue("DemoJumpTime", &type, text, &size));
    EXPECT_EQ(size, 5u);

    app.EraseRegistryValue(L"Is3D");
    EXPECT_FALSE(app.LoadRegistryBool("Is3D", flag));

    platform::RegistryStore store(platform::default_registry_path());
    EXPECT_TRUE(store.has_key(std::string(kKey) + "\\Test3D"));
    // -5 kept as an unsigned 32-bit value is 2^32 - 5, or 0xFFFFFFFB; loading it gives -5 again.
    EXPECT_EQ(store.get_dword(std::string(kKey) + "\\Test3D", "RuntimeError"), 0xFFFFFFFBu);
}

TEST(Settings, ADamagedFileIsKeptAsideAndTheDefaultsApply) {
    const std::string path = platform::default_registry_path();
    fs::create_directories(fs::path(path).parent_path());
    test_support::write_file(path, "[SOFTWARE\\Tolvarin\\ZarvokTest]\n\"MusicVolume\"=dword:zz\ngarbage\n");
    {
        SettingsApp app;
        app.ReadSettings();
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
        EXPECT_TRUE(app.mLastShutdownWasClean);
        app.mMusicVolume = 0.3;
        // Writes a fresh file in place of the damaged one; 0.3 goes out as 30 percent and the next
        // start reads it back as 0.3.
        app.Shutdown();
    }
    EXPECT_TRUE(fs::exists(path + ".bad"));
    SettingsApp next;
    next.ReadSettings();
    EXPECT_DOUBLE_EQ(next.mMusicVolume, 0.3);
}

TEST(Settings, WholeFilesAreReadIntoABuffer) {
    const fs::path file = test_support::current_home().tmp() / "blob.bin";
    test_support::write_file(file, std::string("\x01\x02\x00\xFF", 4));
    TestApp app;
    Lyra::Buffer buffer;
    // A byte already in the buffer shows that reading replaces the contents: appending would give
    // a length of 5.
    buffer.WriteByte(9);
    ASSERT_TRUE(app.ReadBufferFromFile(file.string(), buffer, false));
    ASSERT_EQ(buffer.GetDataLength(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), 4), std::string("\x01\x02\x00\xFF", 4));
    EXPECT_FALSE(app.ReadBufferFromFile((file.parent_path() / "missing.bin").string(), buffer, false));
}

}  // namespace
}  // namespace app_test
