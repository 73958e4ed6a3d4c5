// Seeds of the music readers, each led by the byte that picks its reader: test modules from the
// module maker, WAVE files in the layouts the stream reader takes, an Ogg Vorbis stream encoded by
// libvorbisenc, MPEG frames of silence and cached decoded music as the music cache writes it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/sound/music_cache.hpp"
#include "module_maker/module_builder.hpp"
#include "seeds.hpp"

namespace {

// Low byte first, whatever the byte order of the machine. The masks also take negative samples in
// two's complement: -32768 is written as 00 80.
void put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The samples are made first because the headers need their size. For wave(2, 44100, 16, 30) there
// are 60 samples or 120 data bytes, 4 bytes per frame and 176400 per second. The body comes to 156
// bytes, which is the RIFF size, and the file to 164, since that size leaves out the tag and the
// size field themselves. Both calls below give an even data size, so no pad byte is needed.
std::string wave(int channels, int rate, int bits, int frames) {
    std::string data;
    for (int i = 0; i < frames * channels; ++i) {
        if (bits == 8) {
            data.push_back(static_cast<char>(i * 29));
        } else {
            // The remainder is taken before the shift, which keeps each sample within 16 bits: i =
            // 0 gives -32768, and i = 24 gives 65976, then 440, then -32328.
            put16(data, (i * 2749) % 65536 - 32768);
        }
    }
    std::string body = "WAVEfmt ";
    put32(body, 16);
    put16(body, 1);
    put16(body, channels);
    put32(body, static_cast<std::uint32_t>(rate));
    put32(body, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(body, channels * bits / 8);
    put16(body, bits);
    body += "data";
    put32(body, static_cast<std::uint32_t>(data.size()));
    body += data;
    std::string out = "RIFF";
    put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// Makes interleaved 16-bit samples, hands them to the encoder program through a file in the
// scratch folder, and reads back what it wrote. Channel ch gets a sine of ch + 1 times the base
// frequency, so the two channels of a stereo stream differ.
std::string ogg(const std::filesystem::path& scratch, int channels, int rate, int frames) {
    std::string raw;
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) put16(raw, static_cast<int>(12000 * std::sin(0.07 * i * (ch + 1))));
    }
    const std::filesystem::path input = scratch / "music.raw";
    const std::filesystem::path output = scratch / "music.ogg";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the encoder opens it.
    std::ofstream(input, std::ios::binary) << raw;
    const std::string command = std::string("'") + ZARVOK_OGG_ENCODER + "' " + std::to_string(channels) + " " +
                                std::to_string(rate) + " 0.1 '" + input.string() + "' '" + output.string() + "'";
    // The exception leaves the whole music_stream maker, so the seeds added after the Ogg one are
    // not written either.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the Ogg Vorbis encoder failed: " + command);
    std::ifstream in(output, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The key holds fixed numbers instead of the time, size and hash of a real file, so no music file
// has to exist and its values are the same on each run. The sample bytes wrap at 256: i = 24 gives
// 264, stored as 8.
std::string cached_music() {
    platform::PcmBuffer pcm;
    pcm.format = {2, 22050, 16};
    for (int i = 0; i < 64; ++i) pcm.bytes.push_back(static_cast<std::uint8_t>(i * 11));
    Lyra::SoundSourceKey key;
    key.mPath = "music\\theme.ogg";
    key.mFileTime = 0x01D9A1B2C3D4E5F6ull;
    key.mSize = 4321;
    key.mContentHash = 0x0123456789ABCDEFull;
    return Lyra::BuildCachedMusic(pcm, key);
}

// Frames of MPEG-1 Layer III silence: a header and zeroed side information and data.
std::string silent_mp3(int frames) {
    // The header overwrites the first four bytes, so the frame stays 417 bytes long. A decoder
    // works out the frame length from the header, so the two must be changed together. Three
    // frames make 1251 bytes.
    std::string frame(417, '\0');
    frame.replace(0, 4, "\xFF\xFB\x90\xC0", 4);
    std::string out;
    for (int i = 0; i < frames; ++i) out += frame;
    return out;
}

}  // namespace

// The character passed to add is the leading byte that picks the reader, so it has to agree with
// the kind of data that follows it.
ZARVOK_SEEDS(music_stream) {
    seeds.add("module-two-orders.bin", 'M', module_maker::build_module());
    seeds.add("module-long-rows.bin", 'M', module_maker::build_module({{856, 428, 107}, 16, 2}));
    seeds.add("wave-mono8.bin", 'W', wave(1, 11025, 8, 40));
    seeds.add("wave-stereo16.bin", 'W', wave(2, 44100, 16, 30));
    seeds.add("ogg-stereo.bin", 'O', ogg(seeds.scratch(), 2, 22050, 500));
    seeds.add("mp3-mono.bin", 'P', silent_mp3(3));
    seeds.add("cached-music.bin", 'C', cached_music());
}
