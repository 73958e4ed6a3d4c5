// The decoded-sound cache: WAVE copies of decoded Ogg Vorbis, MP3 and AU sounds under the per-user
// cache folder, so a later run reads PCM instead of decoding. A copy names its source and carries
// a key of it (last-write time, size, hash of the bytes) and of its own PCM: an archive member has
// no time on disk, so only its bytes can tell that it changed, and a damaged copy must never play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/sound/sound_files.hpp"

namespace Lyra {

// The byte the cache writer scrambles the PCM with; readers take it from the file.
inline constexpr std::uint8_t kCachedSoundScramble = 0x5A;

// The cache file of a sound name: <cache folder>cached/<name>.wav. Empty (no caching) for a
// rooted name, a name with a drive, a name of two characters or fewer, and a name with a ".."
// component, which would place the copy outside the cache.
std::string CachedSoundPath(const std::string& cacheFolder, const std::string& name);

// The last-write time of a file on disk in FILETIME units (100 ns since 1601-01-01 UTC); false,
// with the time 0, when no file is found on disk (such as a member that exists only in an archive).
bool GetSourceFileTime(const std::string& path, std::uint64_t& fileTime);

// Reads a whole file through the archive-aware file API; nullopt when it cannot be opened or
// read, or is larger than `maxSize`.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxSize);

// The key of a source as it is now: its time on disk, its size and the hash of its bytes.
SoundSourceKey KeyOfSource(const std::string& path, const std::string& bytes);

// The cached copy's bytes: RIFF, "fmt ", "dep ", "key ", "xor " and the scrambled "data" chunk.
std::string BuildCachedSound(const platform::PcmBuffer& pcm, const SoundSourceKey& key);

}  // namespace Lyra
