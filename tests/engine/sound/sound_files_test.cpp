// The sound decoders on files made here: WAVE formats and damage, AU's three encodings (mu-law as
// G.711 defines it, signed 8-bit, big-endian 16-bit), Ogg Vorbis against the signal it encodes,
// and the cached copy read back with its key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/sound/sound_cache.hpp"
#include "engine/sound/sound_files.hpp"
#include "sound_fixtures.hpp"

namespace {

using namespace sound_test;
using Lyra::SoundDecodeResult;

// Feeds the sound decoders byte strings built in memory and compares the PCM, or the reason for
// refusal, with values worked out in the tests. One adapter turns a string into the pointer and
// length that the WAVE, AU and Ogg decoders share. A result carries ok, an error text and the
// sound, so the tests assert ok before they read the sound. The last tests join the cache to this:
// a built copy must pass through the ordinary WAVE decoder and give back its key, and cache paths
// must not leave their root.
SoundDecodeResult decode(SoundDecodeResult (*decoder)(const std::uint8_t*, std::size_t), const std::string& bytes) {
    return decoder(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Built from iterators, so zero bytes in the PCM do not end the string.
std::string bytes_of(const platform::PcmBuffer& pcm) { return std::string(pcm.bytes.begin(), pcm.bytes.end()); }

TEST(SoundFiles, MuLawDecodesAsG711) {
    const struct {
        std::uint8_t byte;
        std::int16_t sample;
    } cases[] = {
        {0xFF, 0}, {0x7F, 0}, {0xF0, 120}, {0x70, -120}, {0xE0, 372}, {0xC0, 1884},
        {0x8F, 16764}, {0x80, 32124}, {0x00, -32124},
    };
    // G.711 inverts the byte, then takes a sign, a 3-bit exponent and a 4-bit mantissa. 0xE0
    // becomes 0x1F, exponent 1 and mantissa 15: ((15 * 8 + 132) << 1) - 132 = 372. The cast to int
    // prints the byte as a number instead of a character.
    for (const auto& c : cases) EXPECT_EQ(Lyra::MuLawToSample(c.byte), c.sample) << int{c.byte};
}

TEST(SoundFiles, AuEncodingsBecomeOurPcm) {
    const struct {
        std::uint32_t encoding;
        int channels;
        // Data with a zero byte in it is built with an explicit length, as a plain literal would
        // stop at the zero.
        std::string data;
        int bits;
        std::string pcm;
    } cases[] = {
        {1, 1, std::string("\xFF\x80\x00", 3), 16, samples16({0, 32124, -32124})},
        // Signed 8-bit becomes unsigned around 128.
        {2, 2, std::string("\x00\x7F\x80\xFF", 4), 8, std::string("\x80\xFF\x00\x7F", 4)},
        {3, 1, std::string("\x12\x34\xFF\xFE", 4), 16, samples16({0x1234, -2})},
        // A last byte that is not a whole frame is dropped.
        {3, 1, std::string("\x12\x34\x01", 3), 16, samples16({0x1234})},
    };
    for (const auto& c : cases) {
        const SoundDecodeResult result = decode(&Lyra::DecodeAuFile, make_au(c.encoding, 8000, c.channels, c.data));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.sound.mPcm.format, (platform::PcmFormat{c.channels, 8000, c.bits}));
        EXPECT_EQ(bytes_of(result.sound.mPcm), c.pcm) << c.encoding;
    }
}

TEST(SoundFiles, DamagedAuFilesFailWithAReason) {
    const std::string data(16, '\x10');
    // A header that claims to be longer than the whole file.
    std::string longHeader = make_au(1, 8000, 1, data);
    // Byte 6 is the third byte of the big-endian header size, so 24 (0x18) becomes 0x0F18 = 3864,
    // far beyond the 40-byte file.
    longHeader[6] = '\x0F';
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {make_au(4, 8000, 1, data), "encoding 4"},
        {make_au(1, 8000, 1, data, 24, 17), "past the end"},
        {longHeader, "outside the file"},
        {make_au(1, 8000, 1, data, 8), "outside the file"},
        {make_au(1, 8000, 3, data), "unsupported"},
        {make_au(1, 8000, 0, data), "unsupported"},
        {make_au(1, 0, 1, data), "unsupported"},
        {std::string(".snd\0\0\0", 7), "truncated"},
        {"RIFF", "not an AU"},
    };
    for (const auto& c : cases) {
        const SoundDecodeResult result = decode(&Lyra::DecodeAuFile, c.file);
        EXPECT_FALSE(result.ok) << c.reason;
        // Matching the reason makes sure that each file fails at the check it was made for and not
        // at an earlier one.
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
    // The "unknown" size reads to the end of the file.
    const SoundDecodeResult open = decode(&Lyra::DecodeAuFile, make_au(2, 8000, 1, data, 24, 0xFFFFFFFFu));
    ASSERT_TRUE(open.ok) << open.error;
    // Signed 8-bit mono keeps one byte per sample, so all 16 data bytes must come through.
    EXPECT_EQ(open.sound.mPcm.bytes.size(), data.size());
}

TEST(SoundFiles, WaveFormatsAndDamage) {
    // A stereo 8-bit frame is 2 bytes, so the fifth byte is half a frame and is dropped.
    const SoundDecodeResult stereo8 = decode(&Lyra::DecodeWaveFile, make_wave(2, 11025, 8, "\x01\x02\x03\x04\x05"));
    ASSERT_TRUE(stereo8.ok) << stereo8.error;
    EXPECT_EQ(stereo8.sound.mPcm.format, (platform::PcmFormat{2, 11025, 8}));
    EXPECT_EQ(bytes_of(stereo8.sound.mPcm), "\x01\x02\x03\x04") << "whole frames only";

    // A "data" chunk before any "fmt " chunk is 1 channel, 22050 Hz, 16 bits.
    const SoundDecodeResult bare = decode(&Lyra::DecodeWaveFile, make_wave(0, 0, 0, samples16({5, -5}), -1));
    ASSERT_TRUE(bare.ok) << bare.error;
    EXPECT_EQ(bare.sound.mPcm.format, (platform::PcmFormat{1, 22050, 16}));

    std::string truncated = make_wave(1, 22050, 16, samples16({1, 2, 3, 4}));
    // The data chunk still claims 8 bytes while 7 are left.
    truncated.resize(truncated.size() - 1);
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {make_wave(1, 22050, 16, samples16({1}), 3), "not PCM"},
        {make_wave(3, 22050, 16, samples16({1, 2, 3})), "unsupported"},
        {make_wave(1, 22050, 24, "\x01\x02\x03"), "unsupported"},
        {truncated, "past the end"},
        {std::string("RIFF\x04\0\0\0WAVE", 12), "no data"},
        {std::string("RIFF\x04\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22), "truncated format"},
        {"RIFX", "not a RIFF"},
    };
    for (const auto& c : cases) {
        const SoundDecodeResult result = decode(&Lyra::DecodeWaveFile, c.file);
        EXPECT_FALSE(result.ok) << c.reason;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
}

TEST(SoundFiles, AnOddSizedChunkBeforeTheDataLoadsWithOrWithoutItsPadByte) {
    // RIFF pads a chunk of odd size with one byte (real files do); our cached copies do not.
    const std::string plain = make_wave(1, 22050, 16, samples16({7, -7}));
    const std::size_t dataAt = plain.find("data");
    for (const bool padded : {true, false}) {
        // The extra chunk is 4 bytes of name, 4 of size and 3 of content, 11 in all. The RIFF size
        // at the front is not raised to match, so the decoder has to find the data by walking the
        // chunks.
        std::string file = plain.substr(0, dataAt) + std::string("LIST\x03\0\0\0abc", 11);
        if (padded) file += '\0';
        file += plain.substr(dataAt);
        const SoundDecodeResult result = decode(&Lyra::DecodeWaveFile, file);
        ASSERT_TRUE(result.ok) << (padded ? "padded: " : "unpadded: ") << result.error;
        EXPECT_EQ(bytes_of(result.sound.mPcm), samples16({7, -7}));
    }
}

TEST(SoundFiles, OggVorbisDecodesToTheSignalItEncodes) {
    const int rate = 22050;
    // Half a second, 11025 frames.
    const std::vector<float> signal = sine(rate / 2, rate, 441.0, 0.5);
    for (int channels : {1, 2}) {
        const SoundDecodeResult result = decode(&Lyra::DecodeOggFile, encode_ogg(signal, channels, rate));
        ASSERT_TRUE(result.ok) << result.error;
        const platform::PcmBuffer& pcm = result.sound.mPcm;
        EXPECT_EQ(pcm.format, (platform::PcmFormat{channels, rate, 16}));
        // The count must be exact: the loop reads the PCM by the signal's index, and a shift would
        // spoil the comparison.
        ASSERT_EQ(pcm.frames(), signal.size());
        // Lossy, but close: the error's energy is a small part of the signal's.
        double error = 0, energy = 0;
        for (std::size_t i = 0; i < signal.size(); ++i) {
            for (int c = 0; c < channels; ++c) {
                std::int16_t s;
                // Copied out because the byte vector is not an array of 16-bit values. For stereo,
                // frame 3, channel 1 sits at (3 * 2 + 1) * 2 = byte 14.
                std::memcpy(&s, pcm.bytes.data() + (i * channels + c) * 2, 2);
                const double expected = signal[i] * 32768.0;
                error += (s - expected) * (s - expected);
                energy += expected * expected;
            }
        }
        // One hundredth of the energy is an error of about a tenth of the signal's amplitude.
        EXPECT_LT(error / energy, 0.01) << channels << " channels";
    }
}

TEST(SoundFiles, DamagedOggVorbisFails) {
    const std::string ogg = encode_ogg(sine(4000, 22050, 300.0, 0.5), 1, 22050);
    std::string cut = ogg.substr(0, ogg.size() / 2);
    std::string garbled = ogg;
    // Alters every seventh byte from one third onwards. XOR with a nonzero value changes each byte
    // it touches, so none is left as it was by chance.
    for (std::size_t i = garbled.size() / 3; i < garbled.size(); i += 7) garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    for (const std::string& file : {cut, garbled, std::string("OggS"), std::string()}) {
        EXPECT_FALSE(decode(&Lyra::DecodeOggFile, file).ok) << file.size();
    }
}

TEST(SoundFiles, ACachedCopyReadsBackWithItsSourceKey) {
    platform::PcmBuffer pcm;
    pcm.format = {2, 32000, 16};
    pcm.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    Lyra::SoundSourceKey key;
    key.mPath = "sounds\\boom.ogg";
    // The 64-bit values differ in every byte, so a swapped or lost half would show when the key is
    // read back.
    key.mFileTime = 0x0123456789ABCDEFull;
    key.mSize = 777;
    key.mContentHash = 0xFEDCBA9876543210ull;
    const std::string file = Lyra::BuildCachedSound(pcm, key);
    EXPECT_EQ(file.find(std::string(pcm.bytes.begin(), pcm.bytes.end())), std::string::npos)
        << "the stored PCM is scrambled";

    const SoundDecodeResult result = decode(&Lyra::DecodeWaveFile, file);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.sound.mPcm.format, pcm.format);
    EXPECT_EQ(result.sound.mPcm.bytes, pcm.bytes);
    // The flags come first, as the key means something only when the file was found to hold one.
    ASSERT_TRUE(result.sound.mHasDependency && result.sound.mHasKey);
    // The hash was not set when the copy was built, yet the key read back carries it, so it is
    // filled in here before the two are compared.
    key.mPcmHash = Lyra::HashBytes(pcm.bytes.data(), pcm.bytes.size());
    EXPECT_EQ(result.sound.mSourceKey, key);
}

TEST(SoundFiles, CachePathsStayInsideTheCache) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"sounds\\boom", "/c/cached/sounds/boom.wav"},
        {"pop", "/c/cached/pop.wav"},
        {"ab", ""},
        {"/abs/boom", ""},
        {"\\abs\\boom", ""},
        {"c:\\boom", ""},
        {"sounds\\..\\..\\boom", ""},
        {"../boom", ""},
    };
    // An empty path means that the name is not cached. Accepted names get "cached/", forward
    // slashes and ".wav", while a leading slash, a drive letter or a ".." step is turned away. The
    // two-letter name is refused too, although the three-letter one passes.
    for (const auto& c : cases) EXPECT_EQ(Lyra::CachedSoundPath("/c/", c.name), c.path) << c.name;
}

}  // namespace
