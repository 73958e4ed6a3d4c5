// The decoded music interface: an Ogg Vorbis track is decoded once into a cached WAVE file and
// played from it; a second load reuses the file, a damaged or outdated one is rebuilt; an intro
// plays once before its loop part; modules play and fade as in the streaming interface.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "engine/sound/music_cache.hpp"
#include "engine/sound/music_decoded.hpp"
#include "music_fixtures.hpp"

namespace {

using music_test::render;
using music_test::rms;
using music_test::silent;

class DecodedMusic : public sound_test::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        write("music/theme.ogg", music_test::make_tone_ogg());
        write("music/song.mod", module_maker::build_module());
    }

    // The file's identity on disk: a rewritten cache file is a new file (written aside, renamed).
    static ino_t inode(const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_ino;
    }

    std::vector<std::int16_t> play_sample_track(std::size_t frames) {
        platform::HeadlessAudio sink;
        Lyra::DecodedMusicInterface music(&sink);
        EXPECT_TRUE(music.LoadSampleMusic(1, "music/theme", false));
        music.PlayMusic(1, 0, false);
        return render(sink, frames);
    }
};

TEST_F(DecodedMusic, WritesTheCachedWaveOnceAndPlaysIt) {
    const std::filesystem::path cache = cached("theme");
    const std::vector<std::int16_t> first = play_sample_track(4000);
    ASSERT_TRUE(std::filesystem::exists(cache));
    EXPECT_GT(rms(first), 1000.0);
    const ino_t written = inode(cache);

    // The copy holds the whole decoded track, keyed to its source.
    platform::PcmBuffer pcm;
    Lyra::SoundSourceKey key;
    std::string error;
    ASSERT_TRUE(Lyra::ReadCachedMusic(test_support::read_file(cache), pcm, key, &error)) << error;
    EXPECT_EQ(pcm.frames(), static_cast<std::size_t>(music_test::kOggFrames));
    EXPECT_EQ(key.mPath, "music/theme.ogg");

    EXPECT_EQ(play_sample_track(4000), first);
    EXPECT_EQ(inode(cache), written);  // reused, not written again
}

TEST_F(DecodedMusic, ADamagedOrOutdatedCopyIsRebuilt) {
    const std::filesystem::path cache = cached("theme");
    const std::vector<std::int16_t> first = play_sample_track(4000);
    std::string bytes = test_support::read_file(cache);
    bytes[bytes.size() - 100] ^= 0x40;  // one sample bit
    test_support::write_file(cache, bytes);
    const ino_t damaged = inode(cache);
    EXPECT_EQ(play_sample_track(4000), first);
    EXPECT_NE(inode(cache), damaged);

    // A source of another content with the same time on disk (as inside an archive, where the time
    // is always 0) must not be served the old copy.
    const auto time = std::filesystem::last_write_time(mFolder / "music/theme.ogg");
    write("music/theme.ogg", music_test::make_tone_ogg(44100, 2, 660.0));
    std::filesystem::last_write_time(mFolder / "music/theme.ogg", time);
    const std::vector<std::int16_t> changed = play_sample_track(4000);
    EXPECT_NE(changed, first);
    EXPECT_GT(rms(changed), 1000.0);
}

TEST_F(DecodedMusic, TheIntroPlaysOnceThenTheLoopPartRepeats) {
    write("music/intro.ogg", music_test::make_tone_ogg(44100, 2, 330.0));
    write("music/slow.ogg", music_test::make_tone_ogg(22050, 2, 330.0));
    platform::HeadlessAudio sink;
    Lyra::DecodedMusicInterface music(&sink);
    EXPECT_FALSE(music.LoadSampleMusicWithIntro(2, "music/slow", "music/theme", true));
    ASSERT_TRUE(music.LoadSampleMusicWithIntro(2, "music/intro", "music/theme", true));
    music.PlayMusic(2, 0, false);
    const int intro = music_test::kOggFrames;
    const int part = music_test::kOggFrames;
    const std::vector<std::int16_t> heard = render(sink, static_cast<std::size_t>(intro + 2 * part + 500));
    const auto at = [&](int frame) { return std::vector<std::int16_t>(heard.begin() + 2 * frame, heard.begin() + 2 * (frame + 500)); };
    EXPECT_EQ(at(intro + part), at(intro));  // back to the loop part's start
    EXPECT_EQ(at(intro + 2 * part), at(intro));
    EXPECT_NE(at(intro + part), at(0));      // not to the intro
    EXPECT_TRUE(music.IsPlaying(2));
}

TEST_F(DecodedMusic, ModulesPlayPauseAndFadeUnderTheMasterVolume) {
    platform::HeadlessAudio sink;
    Lyra::DecodedMusicInterface music(&sink);
    ASSERT_TRUE(music.LoadMusic(4, "music/song.mod"));
    EXPECT_FALSE(music.LoadMusic(5, "music/theme.ogg"));  // only modules load this way
    music.PlayMusic(4, 0, false);
    const double full = rms(render(sink, 2000));
    EXPECT_GT(full, 500.0);
    music.PauseMusic(4);
    EXPECT_TRUE(silent(render(sink, 300)));
    music.ResumeMusic(4);
    EXPECT_TRUE(music.IsPlaying(4));
    music.SetVolume(0.5);
    music.SetSongVolume(4, 0.5);  // a quarter in all
    EXPECT_NEAR(rms(render(sink, 2000)) / full, 0.25, 0.08);
    music.FadeOut(4, true, 0.25);
    music.Update();
    music.Update();
    EXPECT_DOUBLE_EQ(music.GetSongVolume(4), 0.0);  // lands on 0.0 and keeps fading
    EXPECT_TRUE(silent(render(sink, 300)));
    EXPECT_TRUE(music.IsPlaying(4));
    music.Update();
    EXPECT_FALSE(music.IsPlaying(4));
    // Resuming a stopped track does not start it.
    music.ResumeMusic(4);
    EXPECT_FALSE(music.IsPlaying(4));
}

TEST(CachedMusicFile, ReadsBackWhatItWroteAndRefusesEveryCutOrFlippedSize) {
    platform::PcmBuffer pcm;
    pcm.format = {2, 22050, 16};
    for (int i = 0; i < 40; ++i) pcm.bytes.push_back(static_cast<std::uint8_t>(i * 7));
    Lyra::SoundSourceKey key{"music/theme.ogg", 0, 1234, 0xABCDEF, 0};
    const std::string copy = Lyra::BuildCachedMusic(pcm, key);
    platform::PcmBuffer back;
    Lyra::SoundSourceKey backKey;
    std::string error;
    ASSERT_TRUE(Lyra::ReadCachedMusic(copy, back, backKey, &error)) << error;
    EXPECT_EQ(back.bytes, pcm.bytes);
    EXPECT_TRUE(back.format == pcm.format);
    key.mPcmHash = Lyra::HashBytes(pcm.bytes.data(), pcm.bytes.size());
    EXPECT_TRUE(backKey == key);
    for (std::size_t size = 0; size < copy.size(); ++size) {
        error.clear();
        EXPECT_FALSE(Lyra::ReadCachedMusic(copy.substr(0, size), back, backKey, &error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
    // The size fields: RIFF, format, key, key path and data.
    for (std::size_t at : {4u, 16u, 40u, 44u, 44u + 4u + 15u + 32u + 4u}) {
        std::string damaged = copy;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        EXPECT_FALSE(Lyra::ReadCachedMusic(damaged, back, backKey, &error)) << at;
    }
    EXPECT_EQ(Lyra::CachedMusicPath("/cache/", "music\\deep/theme"), "/cache/cached/theme.wav");
    EXPECT_EQ(Lyra::CachedMusicPath("/cache/", "music/"), "");
}

TEST(DecodedMusicWithoutDevice, IsSilentAndNeverFails) {
    Lyra::DecodedMusicInterface music(nullptr);
    EXPECT_FALSE(music.LoadSampleMusic(1, "music/theme", true));
    EXPECT_FALSE(music.LoadMusic(1, "music/song.mod"));
    music.PlayMusic(1, 0, false);
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1));
}

}  // namespace
