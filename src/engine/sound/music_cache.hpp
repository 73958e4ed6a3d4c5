// Decoded music kept as WAVE files under the per-user cache folder, so a track is decoded once.
// A copy names its source and carries the source's key (time on disk, size, hash of its bytes) and
// a hash of its own samples: an archive member has no time on disk, so only its bytes can tell it
// changed, and a damaged copy is decoded again rather than played.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sound/sound_files.hpp"
#include "platform/audio_mixer.hpp"

namespace Lyra {

// <cache folder>cached/<file name part of name>.wav; empty when the name has no file name part.
std::string CachedMusicPath(const std::string& cacheFolder, const std::string& name);

// RIFF "WAVE" with "fmt " (16-bit PCM), "key " (source path, time, size, content hash, samples
// hash) and "data".
std::string BuildCachedMusic(const platform::PcmBuffer& pcm, const SoundSourceKey& key);

// Reads a copy made by BuildCachedMusic. False, with the reason, for anything else, for sizes that
// do not fit the bytes, and for samples whose hash is not the one recorded.
bool ReadCachedMusic(const std::string& bytes, platform::PcmBuffer& pcm, SoundSourceKey& key, std::string* error);

}  // namespace Lyra
