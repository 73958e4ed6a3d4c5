// Sound files made in the tests: plain RIFF WAVE and Sun AU written byte by byte, Ogg Vorbis encoded
// with libvorbisenc by the encoder program (a test-only dependency), and a folder of the test's own
// that sound names are relative to, so the decoded-sound cache is used.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/temp_home.hpp"

namespace sound_test {

inline void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
inline void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void put32be(std::string& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string samples16(const std::vector<std::int16_t>& samples) {
    std::string out;
    for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

// A WAVE file with a "fmt " chunk (unless formatTag is negative) and a "data" chunk.
inline std::string make_wave(int channels, int rate, int bits, const std::string& data, int formatTag = 1) {
    std::string body = "WAVE";
    if (formatTag >= 0) {
        body += "fmt ";
        put32(body, 16);
        put16(body, static_cast<std::uint16_t>(formatTag));
        put16(body, static_cast<std::uint16_t>(channels));
        put32(body, static_cast<std::uint32_t>(rate));
        put32(body, static_cast<std::uint32_t>(rate * channels * bits / 8));
        put16(body, static_cast<std::uint16_t>(channels * bits / 8));
        put16(body, static_cast<std::uint16_t>(bits));
    }
    body += "data";
    put32(body, static_cast<std::uint32_t>(data.size()));
    body += data;
    std::string out = "RIFF";
    put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

// encoding 1 mu-law, 2 signed 8-bit, 3 big-endian 16-bit.
inline std::string make_au(std::uint32_t encoding, int rate, int channels, const std::string& data,
                           std::uint32_t headerSize = 24, std::uint32_t dataSize = 0xFFFFFFFEu) {
    std::string out = ".snd";
    put32be(out, headerSize);
    put32be(out, dataSize == 0xFFFFFFFEu ? static_cast<std::uint32_t>(data.size()) : dataSize);
    put32be(out, encoding);
    put32be(out, static_cast<std::uint32_t>(rate));
    put32be(out, static_cast<std::uint32_t>(channels));
    while (out.size() < headerSize) out.push_back('\0');
    return out + data;
}

// A sine of the given frequency and amplitude (of full scale), in every channel.
inline std::vector<float> sine(int frames, int rate, double hz, double amplitude) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) out[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate));
    return out;
}

// Ogg Vorbis of `mono` copied into each channel, encoded by libvorbisenc at quality 0.6 in the
// encoder program (its library and our decoder's cannot share a process). Empty on failure.
inline std::string encode_ogg(const std::vector<float>& mono, int channels, int rate) {
    std::string raw;
    for (float value : mono) {
        const auto sample = static_cast<std::int16_t>(std::lrint(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
        for (int c = 0; c < channels; ++c) put16(raw, static_cast<std::uint16_t>(sample));
    }
    static int serial = 0;
    const std::filesystem::path folder = test_support::current_home().tmp();
    const std::filesystem::path input = folder / ("pcm-" + std::to_string(++serial) + ".raw");
    const std::filesystem::path output = folder / ("ogg-" + std::to_string(serial) + ".ogg");
    test_support::write_file(input, raw);
    const std::string command = std::string("'") + ZARVOK_OGG_ENCODER + "' " + std::to_string(channels) + " " +
                                std::to_string(rate) + " 0.6 '" + input.string() + "' '" + output.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return std::filesystem::exists(output) ? test_support::read_file(output) : std::string();
}

// Runs the test in a game folder of its own under the test's temporary home, so that sound names
// are relative (and so cached) and the cache lands in the home's cache folder.
class GameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = test_support::current_home().root() / "game";
        std::filesystem::create_directories(mFolder / "sounds");
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mFolder);
    }
    void TearDown() override { std::filesystem::current_path(mPrevious); }

    void write(const std::string& relative, const std::string& bytes) {
        test_support::write_file(mFolder / relative, bytes);
    }
    std::filesystem::path cached(const std::string& name) const {
        return test_support::current_home().cache() / "Tolvarin/Zarvok/cached" / (name + ".wav");
    }

    std::filesystem::path mFolder;
    std::filesystem::path mPrevious;
};

}  // namespace sound_test
