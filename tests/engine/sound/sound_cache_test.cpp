// The decoded-sound cache: a decoded Ogg Vorbis or AU sound is written once and read back on the
// next load; a touched source, a changed archive member (whose time is always 0) and every kind of
// damaged copy make it decode again; WAVE sounds and names outside the cache are never cached.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/support/debug_trace.hpp"
#include "engine/resources/pak.hpp"
#include "engine/resources/pak_writer.hpp"
#include "engine/sound/dsound_manager.hpp"
#include "platform/headless/headless_audio.hpp"
#include "sound_fixtures.hpp"

namespace {

using namespace sound_test;
using Lyra::DSoundManager;

// The identity of the file on disk: a rewrite replaces the file whole, so it changes.
ino_t inode_of(const std::filesystem::path& path) {
    struct stat info {};
    // A failed stat gives 0, so the caller asserts that the file exists before trusting a
    // comparison.
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class SoundCacheTest : public GameFolder {
protected:
    // Builds a new manager for each call, so a repeated load cannot be answered from an earlier
    // manager's memory and has to go to the source or the copy on disk.
    std::vector<std::uint8_t> load(const std::string& name, bool mp3 = false) {
        DSoundManager sounds(&mSink, mp3);
        EXPECT_TRUE(sounds.LoadSound(0, name)) << name;
        const auto pcm = sounds.GetSoundBuffer(0);
        // The failed expectation above does not stop the function, so a missing buffer becomes an
        // empty vector instead of a null access.
        return pcm != nullptr ? pcm->bytes : std::vector<std::uint8_t>{};
    }

    // A member, so it outlives the managers that are given its address.
    platform::HeadlessAudio mSink;
};

TEST_F(SoundCacheTest, ADecodedSoundIsCachedOnceReusedAndDecodedAgainWhenItsSourceIsTouched) {
    write("sounds/hum.ogg", encode_ogg(sine(2000, 22050, 300.0, 0.4), 1, 22050));
    const std::vector<std::uint8_t> decoded = load("sounds/hum");
    // Without this, two failed loads would compare equal as empty vectors.
    ASSERT_FALSE(decoded.empty());
    const std::filesystem::path copy = cached("sounds/hum");
    ASSERT_TRUE(std::filesystem::exists(copy));
    const ino_t written = inode_of(copy);

    EXPECT_EQ(load("sounds/hum"), decoded);
    EXPECT_EQ(inode_of(copy), written) << "the second load read the copy instead of writing a new one";

    // Only the time moves, by five seconds, which is well above coarse file-time steps. The
    // content stays the same, so the rewrite below can only be due to the time.
    std::filesystem::last_write_time(mFolder / "sounds/hum.ogg",
                                     std::filesystem::last_write_time(mFolder / "sounds/hum.ogg") + std::chrono::seconds(5));
    EXPECT_EQ(load("sounds/hum"), decoded);
    EXPECT_NE(inode_of(copy), written) << "a touched source is decoded again and the copy rewritten";
}

TEST_F(SoundCacheTest, ADamagedCopyIsRebuiltNeverTrusted) {
    write("sounds/ding.au", make_au(1, 8000, 1, std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8)));
    const std::vector<std::uint8_t> decoded = load("sounds/ding");
    // Eight mu-law bytes become eight 16-bit samples, 16 bytes.
    ASSERT_EQ(decoded.size(), 16u);
    const std::filesystem::path copy = cached("sounds/ding");
    const std::string good = test_support::read_file(copy);
    const struct {
        const char* damage;
        std::string bytes;
    } cases[] = {
        {"a flipped sample byte", good.substr(0, good.size() - 3) + static_cast<char>(good[good.size() - 3] ^ 1) +
                                      good.substr(good.size() - 2)},
        {"cut short", good.substr(0, good.size() - 5)},
        {"no data", good.substr(0, 40)},
        {"empty", ""},
        {"not a WAVE file", "garbage"},
        {"another source named", [&] {
             std::string other = good;
             // The new name has the same 14 characters, so the chunk sizes stay right and only the
             // recorded source differs.
             other.replace(other.find("sounds/ding.au"), 14, "sounds/dong.au");
             return other;
         }()},
    };
    for (const auto& c : cases) {
        test_support::write_file(copy, c.bytes);
        EXPECT_EQ(load("sounds/ding"), decoded) << c.damage;
        // Comparing the whole file also requires that the same source always gives the same copy,
        // byte for byte.
        EXPECT_EQ(test_support::read_file(copy), good) << c.damage << ": the copy is written again";
    }
    // A source that is gone leaves its copy unused.
    std::filesystem::remove(mFolder / "sounds/ding.au");
    // The loop's last round left a good copy in place, so the refusal is due to the missing source
    // and not to damage.
    DSoundManager sounds(&mSink, false);
    EXPECT_FALSE(sounds.LoadSound(0, "sounds/ding"));
}

TEST_F(SoundCacheTest, AnArchiveMemberWithTimeZeroCannotServeAStaleCopy) {
    // Both members have the same length, rate and name and differ only in pitch. With the time at
    // 0 in both archives, the content has to tell them apart.
    const std::string first = encode_ogg(sine(1500, 22050, 200.0, 0.3), 1, 22050);
    const std::string second = encode_ogg(sine(1500, 22050, 700.0, 0.3), 1, 22050);
    // Packs one Ogg file under the name sounds\boom.ogg through a temporary file. A failed ASSERT
    // leaves only this lambda, not the test, so the later steps check for themselves that the
    // archives open.
    auto archive_with = [&](const std::string& ogg, const std::string& archive) {
        const std::filesystem::path source = mFolder / "staging.ogg";
        test_support::write_file(source, ogg);
        std::string error;
        ASSERT_TRUE(Lyra::WritePakArchive((mFolder / archive).string(), {{"sounds\\boom.ogg", source.string(), 0}}, &error))
            << error;
        std::filesystem::remove(source);
    };
    archive_with(first, "one.pak");
    archive_with(second, "two.pak");
    std::vector<std::uint8_t> fromFirst, fromSecond;
    {
        // The block closes the first archive before the second is opened, so only one of them can
        // supply sounds/boom at a time.
        PakInterface pak;
        ASSERT_TRUE(pak.AddArchive((mFolder / "one.pak").string()));
        fromFirst = load("sounds/boom");
        ASSERT_TRUE(std::filesystem::exists(cached("sounds/boom")));
    }
    {
        PakInterface pak;
        ASSERT_TRUE(pak.AddArchive((mFolder / "two.pak").string()));
        fromSecond = load("sounds/boom");
    }
    // An empty result would also differ from fromFirst and pass the next check for the wrong
    // reason.
    ASSERT_FALSE(fromSecond.empty());
    EXPECT_NE(fromSecond, fromFirst) << "the changed member was decoded, not the old copy served";
}

TEST_F(SoundCacheTest, WaveSoundsAreNotCachedButTheirCacheFolderIsMade) {
    write("sounds/click.wav", make_wave(1, 22050, 16, samples16({1, 2, 3})));
    // Three 16-bit samples, 6 bytes.
    EXPECT_EQ(load("sounds/click").size(), 6u);
    EXPECT_FALSE(std::filesystem::exists(cached("sounds/click")));
    EXPECT_TRUE(std::filesystem::is_directory(cached("sounds/click").parent_path()));
}

TEST_F(SoundCacheTest, AbsoluteNamesAreNeverCached) {
    write("sounds/far.au", make_au(2, 8000, 1, "abcd"));
    const std::string absolute = (mFolder / "sounds/far").string();
    EXPECT_EQ(load(absolute).size(), 4u);
    const std::filesystem::path cacheRoot = test_support::current_home().cache();
    // Looks through the whole cache, since a copy of an absolute name could land anywhere in it.
    // Folders are allowed, files are not. The iterator throws if the cache folder does not exist.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cacheRoot)) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
}

TEST_F(SoundCacheTest, Mp3IsTriedOnlyWhenItsDecoderWasAskedFor) {
    write("sounds/mix.mp3", "ID3 not really an mp3 at all");
    write("sounds/mix.au", make_au(2, 8000, 1, "wxyz"));
    std::string log;
    const Lyra::ScopedDebugTraceSink trace([&log](std::string_view text) { log += text; });
    EXPECT_EQ(load("sounds/mix").size(), 4u);
    // No mention of the MP3 shows that it was passed over, not tried and rejected.
    EXPECT_EQ(log.find("mix.mp3"), std::string::npos) << log;
    // The first load cached the AU sound. With that copy left in place, the second load could be
    // served from it without reaching the MP3.
    std::filesystem::remove(cached("sounds/mix"));
    EXPECT_EQ(load("sounds/mix", true).size(), 4u) << "the damaged MP3 fails and the AU is next";
    EXPECT_NE(log.find("mix.mp3"), std::string::npos) << log;
}

// Silent MPEG-1 layer III frames, mono, 128 kbit/s at 44.1 kHz: a header and zeroed side
// information (no scale factors, no Huffman bits), 417 bytes each.
std::string silent_mp3(int frames) {
    // The length is given so that exactly the four header bytes are taken.
    std::string frame("\xFF\xFB\x90\xC0", 4);
    // A frame takes 144 * 128000 / 44100 = 417.96 bytes, cut to 417 when no padding byte is used.
    frame.resize(417, '\0');
    std::string out;
    for (int i = 0; i < frames; ++i) out += frame;
    return out;
}

TEST_F(SoundCacheTest, AnMp3EffectDecodesWhenAskedForAndIsCached) {
    write("sounds/hush.mp3", silent_mp3(12));
    DSoundManager sounds(&mSink, true);
    ASSERT_TRUE(sounds.LoadSound(0, "sounds/hush"));
    const auto pcm = sounds.GetSoundBuffer(0);
    EXPECT_EQ(pcm->format, (platform::PcmFormat{1, 44100, 16}));
    // Twelve frames go in, but a decoder may drop some at the start, so ten are enough. What does
    // come out must be whole frames of 1152 samples.
    EXPECT_GE(pcm->frames(), 10u * 1152u);
    EXPECT_EQ(pcm->frames() % 1152u, 0u);
    EXPECT_TRUE(std::all_of(pcm->bytes.begin(), pcm->bytes.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::filesystem::exists(cached("sounds/hush")));
}

}  // namespace
