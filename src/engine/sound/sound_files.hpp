// Decoders of sound files held in memory into PCM the mixer plays: RIFF WAVE (8 and 16-bit PCM,
// including our own cached copies with their source key), Sun AU (mu-law, signed 8-bit and 16-bit
// linear), Ogg Vorbis through Tremor and MP3 through mpg123. Every size and offset is checked
// against the bytes given; a file that does not fit fails with a reason, never reads past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio_mixer.hpp"

namespace Lyra {

// Decoded sound is capped so that a small hostile file cannot claim gigabytes: a minute and a half
// of 44.1 kHz 16-bit stereo is far beyond any sound effect.
inline constexpr std::size_t kMaxDecodedSoundBytes = 16u << 20;

// The four-character tags of the WAVE files we read and write. "dep " and "key " name the source of
// a cached copy, "xor " the byte its data is scrambled with.
inline constexpr char kRiffTag[] = "RIFF";
inline constexpr char kWaveTag[] = "WAVE";
inline constexpr char kFormatTag[] = "fmt ";
inline constexpr char kDependencyTag[] = "dep ";
inline constexpr char kKeyTag[] = "key ";
inline constexpr char kScrambleTag[] = "xor ";
inline constexpr char kDataTag[] = "data";
inline constexpr std::uint16_t kWavePcmFormat = 1;
// A "dep " path longer than this is cut, as the cache writer never writes longer ones.
inline constexpr std::size_t kMaxDependencyPathLength = 255;

// What a cached copy records of the file it was decoded from (see sound_cache.hpp).
struct SoundSourceKey {
    std::string mPath;              // the source's name as it was opened
    std::uint64_t mFileTime = 0;    // last-write time on disk, FILETIME units; 0 inside an archive
    std::uint64_t mSize = 0;        // the source's size in bytes
    std::uint64_t mContentHash = 0; // FNV-1a of the source's bytes
    std::uint64_t mPcmHash = 0;     // FNV-1a of the decoded PCM, so a damaged copy is noticed
    friend bool operator==(const SoundSourceKey&, const SoundSourceKey&) = default;
};

struct DecodedSound {
    platform::PcmBuffer mPcm;
    // From a WAVE file: what its "dep " chunk (path and time) and "key " chunk (sizes and hashes)
    // said, when it has them.
    SoundSourceKey mSourceKey;
    bool mHasDependency = false;
    bool mHasKey = false;
};

struct SoundDecodeResult {
    bool ok = false;
    std::string error;  // why it failed, for the log
    DecodedSound sound;
};

SoundDecodeResult DecodeWaveFile(const std::uint8_t* data, std::size_t size);
SoundDecodeResult DecodeAuFile(const std::uint8_t* data, std::size_t size);
SoundDecodeResult DecodeOggFile(const std::uint8_t* data, std::size_t size);
SoundDecodeResult DecodeMp3File(const std::uint8_t* data, std::size_t size);

// One G.711 mu-law byte as a 16-bit sample.
std::int16_t MuLawToSample(std::uint8_t byte);

// FNV-1a over bytes, 64-bit: the hashes of the cache key.
std::uint64_t HashBytes(const std::uint8_t* data, std::size_t size);

}  // namespace Lyra
