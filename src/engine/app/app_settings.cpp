// The engine's per-user settings in the settings registry under "SOFTWARE\" + the registry key:
// typed reads and writes (a value name with a backslash names a subkey), the settings read at
// start and written at shutdown, and whole-file reads through the archive file system. Nothing is
// read or written while the registry key is empty.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/resources/pak.hpp"
#include "platform/codepage.hpp"
#include "platform/player_files.hpp"
#include "platform/registry_store.hpp"

namespace Lyra {

namespace {

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::string LittleEndian32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

bool IsStoredType(std::uint32_t type) {
    return type == static_cast<std::uint32_t>(platform::RegistryType::string) ||
           type == static_cast<std::uint32_t>(platform::RegistryType::binary) ||
           type == static_cast<std::uint32_t>(platform::RegistryType::dword);
}

// Volumes are stored in whole percent, rounded: 0.29 * 100 is 28.999..., which must come back as 29.
int VolumePercent(double volume) { return static_cast<int>(std::lround(volume * 100.0)); }

}  // namespace

platform::RegistryStore* LyraAppBase::OpenRegistry() {
    if (mRegistry == nullptr) {
        // A damaged file is kept aside by the store and reported here; the defaults then apply.
        mRegistry = std::make_unique<platform::RegistryStore>(platform::default_registry_path(), [](const std::string& line) {
            OutputDebugFormat(L"Settings: %ls\n", platform::utf8_to_wide(line).c_str());
        });
    }
    return mRegistry.get();
}

void LyraAppBase::SplitRegistryName(const std::string& name, std::string& keyPath, std::string& valueName) const {
    keyPath = "SOFTWARE\\" + mRegKey;
    const auto split = name.rfind('\\');
    if (split == std::string::npos) {
        valueName = name;
        return;
    }
    keyPath += '\\' + name.substr(0, split);
    valueName = name.substr(split + 1);
}

bool LyraAppBase::SaveRegistryValue(const std::string& name, std::uint32_t type, const void* data, std::uint32_t size) {
    if (mRegKey.empty()) return false;
    if (!IsStoredType(type) || (data == nullptr && size != 0)) return false;
    // A played demo answers with the recorded result and leaves this machine's settings alone.
    if (mPlayingDemo) return PlayDemoRegistryWrite();
    std::string keyPath;
    std::string valueName;
    SplitRegistryName(name, keyPath, valueName);
    const std::string bytes(static_cast<const char*>(data), size);
    const bool saved = OpenRegistry()->set(keyPath, valueName, static_cast<platform::RegistryType>(type), bytes);
    RecordDemoRegistryWrite(saved);
    return saved;
}

bool LyraAppBase::SaveRegistryString(const std::string& name, const std::string& text) {
    return SaveRegistryValue(name, static_cast<std::uint32_t>(platform::RegistryType::string), text.data(),
                             static_cast<std::uint32_t>(text.size()));
}

bool LyraAppBase::SaveRegistryInt(const std::string& name, int value) {
    const std::string bytes = LittleEndian32(static_cast<std::uint32_t>(value));
    return SaveRegistryValue(name, static_cast<std::uint32_t>(platform::RegistryType::dword), bytes.data(), 4);
}

bool LyraAppBase::SaveRegistryBool(const std::string& name, bool value) { return SaveRegistryInt(name, value ? 1 : 0); }

bool LyraAppBase::LoadRegistryValue(const std::string& name, std::uint32_t* type, void* data, std::uint32_t* size) {
    if (mRegKey.empty() || size == nullptr) return false;
    std::uint32_t storedType = 0;
    std::string storedBytes;
    if (mPlayingDemo) {
        // The recorded value stands in for this machine's, which is never read.
        if (!PlayDemoRegistryRead(storedType, storedBytes)) return false;
    } else {
        std::string keyPath;
        std::string valueName;
        SplitRegistryName(name, keyPath, valueName);
        const std::optional<platform::RegistryValue> value = OpenRegistry()->get(keyPath, valueName);
        // The value itself is recorded, so that playback answers a caller's buffer size alike.
        if (value) {
            storedType = static_cast<std::uint32_t>(value->type);
            storedBytes = value->bytes;
        }
        RecordDemoRegistryRead(value.has_value(), storedType, storedBytes);
        if (!value) return false;
    }
    const auto stored = static_cast<std::uint32_t>(storedBytes.size());
    const std::uint32_t capacity = *size;
    *size = stored;
    if (type != nullptr) *type = storedType;
    // A value larger than the caller's buffer is not read.
    if (stored > capacity || (data == nullptr && stored != 0)) return false;
    if (stored != 0) std::memcpy(data, storedBytes.data(), stored);
    return true;
}

bool LyraAppBase::LoadRegistryInt(const std::string& name, int& value) {
    std::uint8_t bytes[4] = {};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof bytes;
    if (!LoadRegistryValue(name, &type, bytes, &size)) return false;
    if (type != static_cast<std::uint32_t>(platform::RegistryType::dword) || size != 4) return false;
    value = static_cast<int>(ReadLittleEndian32(bytes));
    return true;
}

bool LyraAppBase::LoadRegistryBool(const std::string& name, bool& value) {
    int number = 0;
    if (!LoadRegistryInt(name, number)) return false;
    value = number != 0;
    return true;
}

void LyraAppBase::EraseRegistryValue(const std::wstring& name) {
    // A played demo leaves this machine's settings as they are.
    if (mRegKey.empty() || mPlayingDemo) return;
    std::string keyPath;
    std::string valueName;
    SplitRegistryName(platform::wide_to_utf8(name), keyPath, valueName);
    OpenRegistry()->erase_value(keyPath, valueName);
}

void LyraAppBase::ReadSettings() {
    mSettingsWereRead = true;
    mRegKey = platform::wide_to_utf8(GetString("RegistryKey", platform::utf8_to_wide(mRegKey)));
    if (mRegKey.empty()) return;

    // The start-up settings are this machine's and are no part of a demo: a recording leaves them
    // out of its records, and a playback reads them here as the recording did.
    const bool isPlayback = mPlayingDemo.exchange(false);
    const bool isRecording = std::exchange(mRecordingDemo, false);
    int number = 0;
    if (LoadRegistryInt("MusicVolume", number)) mMusicVolume = number / 100.0;
    if (LoadRegistryInt("SfxVolume", number)) mSfxVolume = number / 100.0;
    bool flag = false;
    // Written as a flag (muted by the player, automatic mutes left out), so read as one.
    if (LoadRegistryBool("Muted", flag)) mMuteCount = flag ? 1 : 0;
    if (LoadRegistryInt("ScreenMode", number)) mIsWindowed = number == 0;
    if (LoadRegistryInt("PreferredX", number)) mPreferredX = number;
    if (LoadRegistryInt("PreferredY", number)) mPreferredY = number;
    if (LoadRegistryBool("CustomCursors", flag)) EnableCustomCursors(flag);
    if (LoadRegistryBool("WaitForVSync", flag)) mWaitForVSync = flag;
    if (LoadRegistryBool("AllowMaximize", flag)) mAllowMaximize = flag;
    if (LoadRegistryBool("InProgress", flag)) mLastShutdownWasClean = !flag;
    mPlayingDemo = isPlayback;
    mRecordingDemo = isRecording;
    // Until the run begins or the settings are written, what the start writes (the display test's
    // findings among it) waits in memory: a start that fails leaves the file as it was. A playback
    // writes none of the player's settings anyway.
    if (!isPlayback) OpenRegistry()->hold();
    // A copy that owns none of the player's files (the screensaver, the crash report) keeps what it
    // would write in memory for good: it owns no value of the settings.
    if (!isPlayback && !platform::owns_player_files()) OpenRegistry()->release(false);
}

void LyraAppBase::MarkRunInProgress() {
    if (mRegistry != nullptr) mRegistry->release(true);
    // A playback writes none of the player's settings; the screensaver runs beside the game.
    if (!mSettingsWereRead || mIsScreenSaver || mPlayingDemo) return;
    // The mark is this machine's, as the settings read at start are: no part of a recording.
    const bool isRecording = std::exchange(mRecordingDemo, false);
    SaveRegistryBool("InProgress", true);
    mRecordingDemo = isRecording;
}

void LyraAppBase::AbandonStart() {
    mSettingsWereRead = false;
    if (mRegistry != nullptr) mRegistry->release(false);
    // The box that tells of the error comes next: the game's window, full screen or holding the
    // keyboard and the pointer, would cover it or keep every key and click from it.
    LeaveTheScreen();
}

void LyraAppBase::WriteSettings() {
    if (mRegistry != nullptr) mRegistry->release(true);
    SaveRegistryInt("MusicVolume", VolumePercent(mMusicVolume));
    SaveRegistryInt("SfxVolume", VolumePercent(mSfxVolume));
    SaveRegistryBool("Muted", mMuteCount - mAutoMuteCount > 0);
    SaveRegistryBool("ScreenMode", !mWindowedChoiceHeld.value_or(mIsWindowed));
    SaveRegistryInt("PreferredX", mPreferredX);
    SaveRegistryInt("PreferredY", mPreferredY);
    SaveRegistryBool("CustomCursors", mCustomCursorsEnabled);
    SaveRegistryBool("InProgress", false);
    SaveRegistryBool("WaitForVSync", mWaitForVSync);
    // Written back as read, so the player finds the switch in the settings file.
    SaveRegistryBool("AllowMaximize", mAllowMaximize);
}

bool LyraAppBase::ReadBufferFromFile(const std::string& path, Buffer& buffer, bool noDemo) {
    if (mPlayingDemo && !noDemo) return PlayDemoFileRead(buffer);
    const bool read = ReadWholeFile(path, buffer);
    if (!noDemo) RecordDemoFileRead(read, buffer);
    return read;
}

bool LyraAppBase::ReadWholeFile(const std::string& path, Buffer& buffer) {
    PakFile* file = PakOpen(path, "rb");
    if (file == nullptr) return false;
    PakSeek(file, 0, SEEK_END);
    const int size = PakTell(file);
    PakSeek(file, 0, SEEK_SET);
    if (size < 0 || size > Buffer::kMaxBytes) {
        PakClose(file);
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const int read = size > 0 ? PakRead(bytes.data(), 1, size, file) : 0;
    PakClose(file);
    // A file that shrank while it was read is not taken for whole.
    if (read != size) return false;
    buffer.Clear();
    return buffer.SetData(bytes.data(), size);
}

}  // namespace Lyra
