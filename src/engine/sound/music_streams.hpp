// Music tracks held in memory, opened as streams the mixer pulls from: tracker modules rendered by
// libopenmpt, RIFF WAVE read in place, Ogg Vorbis through Tremor and MP3 through mpg123. Each stream
// owns its copy of the file and its decoder and frees both when it is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_stream.hpp"

namespace Lyra {

enum class MusicKind { kModule, kWave, kVorbis, kMp3 };

// The kind a track's file name gives: the text after the last '.', lower-cased; "wav", "ogg" and
// "mp3" are streams, anything else (no '.' included) a tracker module.
MusicKind MusicKindOfName(const std::string& fileName);

// Decoded music is bounded: ten minutes of 48 kHz stereo is far beyond any track of the game, and
// a hostile file cannot claim more.
inline constexpr std::uint64_t kMaxMusicFrames = 10ull * 60 * 48000;

struct MusicStreamResult {
    std::unique_ptr<platform::PcmStream> stream;  // null on failure
    std::string error;                            // why, for the log
};

// Opens a track of the given kind over its file bytes. Streams play at their own rate and channel
// count (a module renders stereo at `moduleRateHz`); positions are frames at that rate.
MusicStreamResult OpenMusicStream(MusicKind kind, std::string bytes, int moduleRateHz);

// Moves a module stream to the start of an order (pattern list entry); false for other streams or
// an order the module does not have.
bool SeekModuleOrder(platform::PcmStream& stream, int order);

// The mixer volume of a track's linear volume (0.0 to 1.0, as the music interfaces keep it): the
// volume as a whole percent, truncated, then in hundredths of a decibel; 0 percent is silence.
int MusicVolumeToHundredthsDb(double volume);

// Sets a module stream's amplification as a whole percent, 50 being the module's own level;
// false for other streams.
bool SetModuleAmplify(platform::PcmStream& stream, int percent);

// Reads a whole stream into one buffer of its layout, within kMaxMusicFrames; false, with the
// reason, when it is empty, too long or not 16-bit mono or stereo.
bool DecodeWholeStream(platform::PcmStream& stream, platform::PcmBuffer& out, std::string* error);

}  // namespace Lyra
