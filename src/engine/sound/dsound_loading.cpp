// Loading a sound by name: a valid cached copy first, then name.wav, name.mp3 (when the decoder
// was asked for), name.ogg and name.au; a decoded MP3, Ogg Vorbis or AU sound is then written to
// the cache. Every file is read whole through the archive-aware file API and decoded in memory.
#include "engine/support/debug_trace.hpp"
#include "engine/support/paths.hpp"
#include "engine/sound/dsound_manager.hpp"
#include "engine/sound/sound_cache.hpp"
#include "platform/atomic_file.hpp"
#include "platform/codepage.hpp"
#include "platform/paths.hpp"

namespace Lyra {

namespace {

// Sources larger than this are not sound effects; refusing them keeps memory bounded.
constexpr std::size_t kMaxSourceFileBytes = 64u << 20;
// The cached copy holds the PCM and a header of a few hundred bytes.
constexpr std::size_t kMaxCachedFileBytes = kMaxDecodedSoundBytes + 4096;

// The sources a cached copy may name, in the order they are tried.
const char* const kCachedSourceExtensions[] = {".mp3", ".ogg", ".au"};

void LogLoadFailure(const std::string& path, const std::string& reason) {
    OutputDebugFormat(L"Sound: %ls: %ls\n", platform::utf8_to_wide(path).c_str(),
                      platform::utf8_to_wide(reason).c_str());
}

}  // namespace

bool DSoundManager::LoadSound(int id, const std::string& name) {
    if (!IsValidId(id)) return false;
    ReleaseSound(id);
    // Without a device nothing is decoded; the load counts as done so that callers carry on.
    if (mMixer == nullptr) return true;
    mSounds[id].mName = name;

    const std::string cachePath = CachedSoundPath(mCacheFolder, name);
    if (!cachePath.empty()) {
        if (LoadCachedSound(id, cachePath, name)) return true;
        std::string error;
        if (!platform::create_folders(GetFileDir(cachePath, false), &error)) {
            LogLoadFailure(cachePath, "the cache folder cannot be made: " + error);
        }
    }
    if (LoadWaveFile(id, name + ".wav")) return true;
    // The result of writing the cached copy never changes the result of the load.
    if (mUseMp3Decoder && LoadMp3File(id, name + ".mp3")) {
        WriteCachedSound(id, cachePath, name + ".mp3");
        return true;
    }
    if (LoadOggFile(id, name + ".ogg")) {
        WriteCachedSound(id, cachePath, name + ".ogg");
        return true;
    }
    if (LoadAuFile(id, name + ".au")) {
        WriteCachedSound(id, cachePath, name + ".au");
        return true;
    }
    return false;
}

bool DSoundManager::LoadDecoded(int id, const std::string& path,
                                SoundDecodeResult (*decode)(const std::uint8_t*, std::size_t)) {
    if (!IsValidId(id) || mMixer == nullptr) return false;
    const std::optional<std::string> bytes = ReadWholeFile(path, kMaxSourceFileBytes);
    if (!bytes) return false;
    SoundDecodeResult result = decode(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    if (!result.ok) {
        LogLoadFailure(path, result.error);
        return false;
    }
    Sound& sound = mSounds[id];
    sound.mDataSize = static_cast<int>(result.sound.mPcm.bytes.size());
    sound.mBuffer = std::make_shared<const platform::PcmBuffer>(std::move(result.sound.mPcm));
    sound.mSourceKey = KeyOfSource(path, *bytes);
    return true;
}

bool DSoundManager::LoadWaveFile(int id, const std::string& path) { return LoadDecoded(id, path, &DecodeWaveFile); }

bool DSoundManager::LoadMp3File(int id, const std::string& path) { return LoadDecoded(id, path, &DecodeMp3File); }

bool DSoundManager::LoadOggFile(int id, const std::string& path) { return LoadDecoded(id, path, &DecodeOggFile); }

bool DSoundManager::LoadAuFile(int id, const std::string& path) { return LoadDecoded(id, path, &DecodeAuFile); }

bool DSoundManager::LoadCachedSound(int id, const std::string& cachePath, const std::string& name) {
    const std::optional<std::string> bytes = ReadWholeFile(cachePath, kMaxCachedFileBytes);
    if (!bytes) return false;
    SoundDecodeResult result = DecodeWaveFile(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    auto stale = [&](const std::string& why) {
        LogLoadFailure(cachePath, why + "; decoding the source again");
        return false;
    };
    if (!result.ok) return stale("damaged cached copy (" + result.error + ")");
    const DecodedSound& cached = result.sound;
    if (!cached.mHasDependency || !cached.mHasKey) return stale("the cached copy does not name its source");
    bool namesASource = false;
    for (const char* extension : kCachedSourceExtensions) {
        if (cached.mSourceKey.mPath == name + extension) namesASource = true;
    }
    if (!namesASource) return stale("the cached copy names another source");
    const std::optional<std::string> source = ReadWholeFile(cached.mSourceKey.mPath, kMaxSourceFileBytes);
    if (!source) return stale("the source is gone");
    SoundSourceKey now = KeyOfSource(cached.mSourceKey.mPath, *source);
    now.mPcmHash = HashBytes(cached.mPcm.bytes.data(), cached.mPcm.bytes.size());
    if (!(now == cached.mSourceKey)) return stale("the source changed or the copy is damaged");

    Sound& sound = mSounds[id];
    sound.mDataSize = static_cast<int>(cached.mPcm.bytes.size());
    sound.mSourceKey = now;
    sound.mBuffer = std::make_shared<const platform::PcmBuffer>(std::move(result.sound.mPcm));
    return true;
}

bool DSoundManager::WriteCachedSound(int id, const std::string& cachePath, const std::string& sourcePath) {
    if (cachePath.empty() || !IsValidId(id) || mSounds[id].mBuffer == nullptr) return false;
    SoundSourceKey key = mSounds[id].mSourceKey;
    if (key.mPath != sourcePath) {
        const std::optional<std::string> source = ReadWholeFile(sourcePath, kMaxSourceFileBytes);
        if (!source) return false;
        key = KeyOfSource(sourcePath, *source);
    }
    std::string error;
    if (!platform::replace_file(cachePath, BuildCachedSound(*mSounds[id].mBuffer, key), &error)) {
        LogLoadFailure(cachePath, "the cached copy cannot be written: " + error);
        return false;
    }
    return true;
}

}  // namespace Lyra
