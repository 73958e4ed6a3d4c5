// links: zarvok_engine_sound
// A music file as the music interfaces meet it: the first byte picks the reader ('M' tracker
// module, 'W' WAVE, 'O' Ogg Vorbis, 'P' MP3, 'C' cached decoded music, any other byte by its
// value), the rest is the file. A stream is read through the converter to the mixer's layout, sent
// back to its start and read again, which must give the same frames; a cached copy that reads must
// be written and read back to the same samples and key.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/music_cache.hpp"
#include "engine/sound/music_streams.hpp"
#include "support/fuzz_support.hpp"

namespace {

// Enough to pass several decoder packets and module rows while keeping each run short.
constexpr std::size_t kFramesRead = 6000;
constexpr int kRate = 44100;

std::vector<std::int16_t> read_some(platform::PcmStream& stream) {
    std::vector<std::int16_t> out(kFramesRead * 2);
    std::size_t done = 0;
    while (done < kFramesRead) {
        const std::size_t got = stream.read(out.data() + done * 2, std::min<std::size_t>(kFramesRead - done, 777));
        if (got > kFramesRead - done) zarvok_fuzz::fail("a stream gave more frames than asked");
        if (got == 0) break;
        done += got;
    }
    out.resize(done * 2);
    return out;
}

void check_stream(Lyra::MusicKind kind, const std::string& bytes) {
    Lyra::MusicStreamResult opened = Lyra::OpenMusicStream(kind, bytes, kRate);
    if (opened.stream == nullptr) {
        if (opened.error.empty()) zarvok_fuzz::fail("a refused track gave no reason");
        return;
    }
    const int channels = opened.stream->channels();
    if (channels != 1 && channels != 2) zarvok_fuzz::fail("a track has a channel count the mixer cannot take");
    std::unique_ptr<platform::PcmStream> stream = platform::make_output_stream(std::move(opened.stream), kRate);
    if (stream == nullptr) zarvok_fuzz::fail("an opened track could not be converted to the mixer's layout");
    const std::vector<std::int16_t> first = read_some(*stream);
    if (!stream->seek(0)) return;
    const std::vector<std::int16_t> again = read_some(*stream);
    // Modules may restart with other channel state; decoded streams must repeat exactly.
    if (kind != Lyra::MusicKind::kModule && first != again) zarvok_fuzz::fail("a stream read other frames after going back");
}

void check_cache(const std::string& bytes) {
    platform::PcmBuffer pcm;
    Lyra::SoundSourceKey key;
    std::string error;
    if (!Lyra::ReadCachedMusic(bytes, pcm, key, &error)) {
        if (error.empty()) zarvok_fuzz::fail("a refused cached copy gave no reason");
        return;
    }
    const std::string copy = Lyra::BuildCachedMusic(pcm, key);
    platform::PcmBuffer pcm2;
    Lyra::SoundSourceKey key2;
    if (!Lyra::ReadCachedMusic(copy, pcm2, key2, &error)) zarvok_fuzz::fail("a cached copy did not read back: " + error);
    if (!(pcm2.format == pcm.format) || pcm2.bytes != pcm.bytes || !(key2 == key)) {
        zarvok_fuzz::fail("a cached copy read back other samples or another key");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::uint8_t selector = data[0];
    static const std::uint8_t kByValue[] = {'M', 'W', 'O', 'P', 'C'};
    if (selector != 'M' && selector != 'W' && selector != 'O' && selector != 'P' && selector != 'C') {
        selector = kByValue[selector % 5];
    }
    switch (selector) {
        case 'M': check_stream(Lyra::MusicKind::kModule, bytes); break;
        case 'W': check_stream(Lyra::MusicKind::kWave, bytes); break;
        case 'O': check_stream(Lyra::MusicKind::kVorbis, bytes); break;
        case 'P': check_stream(Lyra::MusicKind::kMp3, bytes); break;
        default: check_cache(bytes); break;
    }
    return 0;
}
