// links: zarvok_engine_sound
// A sound file as the sound manager meets it: the first byte picks the decoder ('W' WAVE, 'A' AU,
// 'O' Ogg Vorbis, any other byte by its value), the rest is the file. A decoded sound must be whole
// frames the mixer can play; it is played through the headless sink at an odd pitch, and written as
// a cached copy and read back, which must give the same PCM and key, or the cache would serve
// another sound than it stored.
#include <cstdint>
#include <string>

#include "engine/sound/sound_cache.hpp"
#include "engine/sound/sound_files.hpp"
#include "platform/headless/headless_audio.hpp"
#include "support/fuzz_support.hpp"

namespace {

using Decoder = Lyra::SoundDecodeResult (*)(const std::uint8_t*, std::size_t);

Decoder decoder_for(std::uint8_t selector) {
    switch (selector) {
        case 'W': return &Lyra::DecodeWaveFile;
        case 'A': return &Lyra::DecodeAuFile;
        case 'O': return &Lyra::DecodeOggFile;
        default: break;
    }
    static const Decoder kByValue[] = {&Lyra::DecodeWaveFile, &Lyra::DecodeAuFile, &Lyra::DecodeOggFile};
    return kByValue[selector % 3];
}

void play(const platform::PcmBuffer& pcm) {
    platform::HeadlessAudio sink;
    auto shared = std::make_shared<platform::PcmBuffer>(pcm);
    const platform::VoiceId voice = sink.mixer().create_voice(shared);
    if (voice == 0) zarvok_fuzz::fail("a decoded sound got no mixer voice");
    sink.mixer().set_frequency(voice, 30011);
    sink.mixer().play(voice, true);
    sink.render(257);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Lyra::SoundDecodeResult result = decoder_for(data[0])(data + 1, size - 1);
    if (!result.ok) {
        if (result.error.empty()) zarvok_fuzz::fail("a refused sound gave no reason");
        return 0;
    }
    const platform::PcmBuffer& pcm = result.sound.mPcm;
    if (!pcm.format.is_playable()) zarvok_fuzz::fail("a decoded sound has a format the mixer cannot play");
    if (pcm.bytes.size() % static_cast<std::size_t>(pcm.format.block_align()) != 0) {
        zarvok_fuzz::fail("a decoded sound ends in part of a frame");
    }
    if (pcm.bytes.size() > Lyra::kMaxDecodedSoundBytes) zarvok_fuzz::fail("a decoded sound is over the cap");
    if (!pcm.bytes.empty()) play(pcm);

    Lyra::SoundSourceKey key = result.sound.mSourceKey;
    key.mPath = key.mPath.empty() ? "sounds\\fuzzed.ogg" : key.mPath;
    const std::string copy = Lyra::BuildCachedSound(pcm, key);
    const Lyra::SoundDecodeResult again =
        Lyra::DecodeWaveFile(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size());
    if (!again.ok) zarvok_fuzz::fail("a cached copy did not read back: " + again.error);
    if (!(again.sound.mPcm.format == pcm.format) || again.sound.mPcm.bytes != pcm.bytes) {
        zarvok_fuzz::fail("a cached copy read back other PCM");
    }
    key.mPcmHash = Lyra::HashBytes(pcm.bytes.data(), pcm.bytes.size());
    if (!again.sound.mHasDependency || !again.sound.mHasKey || !(again.sound.mSourceKey == key)) {
        zarvok_fuzz::fail("a cached copy read back another source key");
    }
    return 0;
}
