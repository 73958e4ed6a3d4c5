// Seeds of the sound decoders, each led by the byte that picks its decoder: cached copies as the
// sound cache writes them (mono and stereo, 8 and 16 bits, scrambled), a WAVE file with a padded
// chunk as other programs write them, AU files in the three
// encodings the game reads, and short Ogg Vorbis streams encoded by libvorbisenc.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/sound/sound_cache.hpp"
#include "seeds.hpp"

namespace {

platform::PcmBuffer ramp(int channels, int rate, int bits, int frames) {
    platform::PcmBuffer pcm;
    pcm.format = {channels, rate, bits};
    for (int i = 0; i < frames * channels; ++i) {
        if (bits == 8) {
            pcm.bytes.push_back(static_cast<std::uint8_t>(i * 37));
        } else {
            const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>((i * 2749) % 65536 - 32768));
            pcm.bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            pcm.bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
    }
    return pcm;
}

std::string cached_copy(const platform::PcmBuffer& pcm, const std::string& source) {
    Lyra::SoundSourceKey key;
    key.mPath = source;
    key.mFileTime = 0x01D9A1B2C3D4E5F6ull;
    key.mSize = 1234;
    key.mContentHash = 0x0123456789ABCDEFull;
    return Lyra::BuildCachedSound(pcm, key);
}

void put32le(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A WAVE file as other programs write it: 8-bit mono, with an odd-sized "LIST" chunk and its pad
// byte before the data.
std::string wave_with_padded_chunk() {
    std::string body = "WAVEfmt ";
    put32le(body, 16);
    body += std::string("\x01\x00\x01\x00", 4);  // PCM, one channel
    put32le(body, 8000);
    put32le(body, 8000);
    body += std::string("\x01\x00\x08\x00", 4);  // one byte a frame, 8 bits
    body += "LIST";
    put32le(body, 5);
    body += std::string("INFO\x21\x00", 6);
    body += "data";
    put32le(body, 6);
    body += std::string("\x80\x90\xA0\x90\x80\x70", 6);
    std::string out = "RIFF";
    put32le(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

void put32be(std::string& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string au(std::uint32_t encoding, int channels, const std::string& data) {
    std::string out = ".snd";
    put32be(out, 28);
    put32be(out, static_cast<std::uint32_t>(data.size()));
    put32be(out, encoding);
    put32be(out, 8000);
    put32be(out, static_cast<std::uint32_t>(channels));
    out += std::string("note", 4);
    return out + data;
}

// A short two-tone stream encoded at a low quality by the encoder program, which holds libvorbisenc
// (its library and our decoder's cannot share a process).
std::string ogg(const std::filesystem::path& scratch, int channels, int rate, int frames) {
    std::string raw;
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(13000 * std::sin(0.05 * i * (ch + 1))));
            raw.push_back(static_cast<char>(sample & 0xFF));
            raw.push_back(static_cast<char>(sample >> 8));
        }
    }
    const std::filesystem::path input = scratch / "pcm.raw";
    const std::filesystem::path output = scratch / "stream.ogg";
    std::ofstream(input, std::ios::binary) << raw;
    const std::string command = std::string("'") + ZARVOK_OGG_ENCODER + "' " + std::to_string(channels) + " " +
                                std::to_string(rate) + " 0.1 '" + input.string() + "' '" + output.string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the Ogg Vorbis encoder failed: " + command);
    std::ifstream in(output, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ZARVOK_SEEDS(sound_file) {
    seeds.add("wave-mono16.bin", 'W', cached_copy(ramp(1, 22050, 16, 24), "sounds\\pop.ogg"));
    seeds.add("wave-stereo8.bin", 'W', cached_copy(ramp(2, 11025, 8, 16), "sounds\\voice\\hello.au"));
    seeds.add("wave-padded-chunk.bin", 'W', wave_with_padded_chunk());
    seeds.add("au-mulaw.bin", 'A', au(1, 1, std::string("\xFF\x80\x00\xF0\x0F\x7F\x70\xC3", 8)));
    seeds.add("au-linear8.bin", 'A', au(2, 2, std::string("\x00\x7F\x80\xFF\x10\xF0", 6)));
    seeds.add("au-linear16.bin", 'A', au(3, 1, std::string("\x12\x34\x80\x00\x7F\xFF", 6)));
    seeds.add("ogg-mono.bin", 'O', ogg(seeds.scratch(), 1, 8000, 600));
    seeds.add("ogg-stereo.bin", 'O', ogg(seeds.scratch(), 2, 11025, 300));
}
