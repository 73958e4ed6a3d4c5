// The streaming music interface through the headless sink, over a tracker module made by our module
// maker and a short Ogg Vorbis stream: play, pause and resume where it stopped, loop or stop at the
// end, start offsets, fades stepped once per update, the music volume, and silence without a device.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/support/debug_trace.hpp"

#include "engine/sound/music_streaming.hpp"
#include "music_fixtures.hpp"

namespace {

using music_test::render;
using music_test::rms;
using music_test::silent;

// Checks the streaming music interface by pulling frames out of a headless sink and comparing the
// samples, so a track moves on only as far as a test renders. The fixture writes a module and an
// Ogg stream into the game folder; a test loads one under an id, starts it by that id and reads
// interleaved stereo, two samples to a frame. Expected sound comes from a second, undisturbed
// sink. Rendering advances the position, while fades advance only through Update, so the order and
// number of both calls decide the results.
class StreamingMusic : public sound_test::GameFolder {
protected:
    void SetUp() override {
        // The base must run first: it sets mFolder, and write joins its names to that path. While
        // mFolder is empty the tracks would go relative to whatever folder the process started in.
        GameFolder::SetUp();
        write("music/theme.mod", module_maker::build_module());
        write("music/theme.ogg", music_test::make_tone_ogg());
    }
};

// One module and one decoded stream, so that a test looping over both covers both ways of
// producing sound. The names are relative to the game folder the fixture has entered.
const char* const kTracks[] = {"music/theme.mod", "music/theme.ogg"};

// What a track plays from its start at full volume, uninterrupted.
std::vector<std::int16_t> reference(const std::string& file, std::size_t frames) {
    // The interface is given the sink's address, so the sink is declared first and destroyed last.
    platform::HeadlessAudio sink;
    Lyra::StreamingMusicInterface music(&sink);
    // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns a vector.
    EXPECT_TRUE(music.LoadMusic(1, file));
    music.PlayMusic(1, 0, false);
    return render(sink, frames);
}

// A missing track is tried again at every round of a playlist; the log says so once.
TEST_F(StreamingMusic, ATrackThatCannotBeReadIsSaidOnce) {
    // The trace sink writes into log by reference, so log is declared before it and outlives it.
    std::string log;
    const Lyra::ScopedDebugTraceSink trace([&log](std::string_view text) { log += text; });
    platform::HeadlessAudio sink;
    Lyra::StreamingMusicInterface music(&sink);
    // Each round uses a new id, 1 to 3, so the single message cannot come from remembering the id.
    // The load itself still fails each time.
    for (int round = 0; round < 3; ++round) EXPECT_FALSE(music.LoadMusic(round + 1, "music/gone-for-this-test.ogg"));
    EXPECT_EQ(log, "Music: music/gone-for-this-test.ogg: cannot be read\n");
}

// Plays 1000 frames, pauses while 500 more are rendered, then resumes for 2000. The two heard
// parts joined must equal 3000 uninterrupted frames, which fails if the paused rendering used up
// any of the track.
TEST_F(StreamingMusic, PauseHoldsThePlaceAndResumeCarriesOn) {
    for (const char* file : kTracks) {
        const std::vector<std::int16_t> whole = reference(file, 3000);
        // A silent reference would let a silent track pass the comparison below.
        ASSERT_GT(rms(whole), 500.0) << file;
        platform::HeadlessAudio sink;
        Lyra::StreamingMusicInterface music(&sink);
        ASSERT_TRUE(music.LoadMusic(7, file));
        music.PlayMusic(7, 0, false);
        std::vector<std::int16_t> heard = render(sink, 1000);
        music.PauseMusic(7);
        EXPECT_FALSE(music.IsPlaying(7)) << file;
        EXPECT_TRUE(silent(render(sink, 500))) << file;
        music.ResumeAllMusic();
        EXPECT_TRUE(music.IsPlaying(7)) << file;
        const std::vector<std::int16_t> rest = render(sink, 2000);
        heard.insert(heard.end(), rest.begin(), rest.end());
        // The module renderer rounds per block it is asked for, so blocks cut elsewhere may differ
        // by a step or two; decoded streams must match exactly.
        const int tolerance = Lyra::MusicKindOfName(file) == Lyra::MusicKind::kModule ? 2 : 0;
        // The sizes must agree before the loop indexes both vectors with the same i.
        ASSERT_EQ(heard.size(), whole.size()) << file;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            ASSERT_NEAR(heard[i], whole[i], tolerance) << file << " sample " << i;
        }
    }
}

TEST_F(StreamingMusic, LoopingStartsOverAndOneShotStops) {
    {
        platform::HeadlessAudio sink;
        Lyra::StreamingMusicInterface music(&sink);
        ASSERT_TRUE(music.LoadMusic(1, "music/theme.ogg"));
        music.PlayMusic(1, 0, false);
        // One full pass and 1000 frames of the next, so the tail has to repeat the opening.
        const std::vector<std::int16_t> twice = render(sink, music_test::kOggFrames + 1000);
        EXPECT_TRUE(music.IsPlaying(1));
        const std::vector<std::int16_t> start(twice.begin(), twice.begin() + 2000);
        // Positions count samples, hence twice the frame count. From there to the end are 2 * 1000
        // samples, the same length as start.
        const std::vector<std::int16_t> again(twice.begin() + 2 * music_test::kOggFrames, twice.end());
        EXPECT_EQ(again, start);
        music.PlayMusic(1, 0, true);
        const std::vector<std::int16_t> once = render(sink, music_test::kOggFrames + 1000);
        // The last 2000 samples are the 1000 frames rendered past the end of the one-shot track.
        EXPECT_TRUE(silent(std::vector<std::int16_t>(once.end() - 2000, once.end())));
        EXPECT_FALSE(music.IsPlaying(1));
    }
    {
        // The module plays two orders of four rows, about half a second.
        platform::HeadlessAudio sink;
        Lyra::StreamingMusicInterface music(&sink);
        ASSERT_TRUE(music.LoadMusic(2, "music/theme.mod"));
        music.PlayMusic(2, 0, false);
        // At 44100 frames a second this is 1.5 seconds, about three passes of the half-second
        // module, so the end lies well beyond the first loop point.
        const std::vector<std::int16_t> looped = render(sink, 66150);
        EXPECT_TRUE(music.IsPlaying(2));
        // IsPlaying alone would not show that the later passes are audible.
        EXPECT_GT(rms(std::vector<std::int16_t>(looped.end() - 4000, looped.end())), 500.0);
        music.PlayMusic(2, 0, true);
        const std::vector<std::int16_t> once = render(sink, 66150);
        EXPECT_FALSE(music.IsPlaying(2));
        EXPECT_TRUE(silent(std::vector<std::int16_t>(once.end() - 4000, once.end())));
    }
}

TEST_F(StreamingMusic, OffsetsPlaceTheStart) {
    // A stream's offset counts bytes of its decoded 16-bit stereo samples.
    const std::vector<std::int16_t> whole = reference("music/theme.ogg", 6000);
    platform::HeadlessAudio sink;
    Lyra::StreamingMusicInterface music(&sink);
    ASSERT_TRUE(music.LoadMusic(1, "music/theme.ogg"));
    // A frame is two channels of two bytes, so 4 * 5000 = 20000 bytes skips 5000 frames. The same
    // place in the sample vector is 2 * 5000, and the 6000-frame reference leaves exactly 1000
    // frames to compare.
    music.PlayMusic(1, 4 * 5000, false);
    EXPECT_EQ(render(sink, 1000), std::vector<std::int16_t>(whole.begin() + 2 * 5000, whole.end()));
    // -1 carries on from where the track is.
    music.StopMusic(1);
    // StopMusic keeps the place: the track began at frame 5000 and rendered 1000, so it carries on
    // at frame 6000. A fresh interface started at byte 4 * 6000 gives the expected samples.
    music.PlayMusic(1, -1, false);
    const std::vector<std::int16_t> next = render(sink, 10);
    platform::HeadlessAudio other;
    Lyra::StreamingMusicInterface fresh(&other);
    ASSERT_TRUE(fresh.LoadMusic(1, "music/theme.ogg"));
    fresh.PlayMusic(1, 4 * 6000, false);
    EXPECT_EQ(next, render(other, 10));

    // A module's offset is an order: order 1 is the second pattern, an octave up.
    const std::vector<std::int16_t> module = reference("music/theme.mod", 33075);
    ASSERT_TRUE(music.LoadMusic(2, "music/theme.mod"));
    // Both tracks share one sink, so the stream is stopped to keep it out of the module's samples.
    music.StopMusic(1);
    music.PlayMusic(2, 1, false);
    const std::vector<std::int16_t> second = render(sink, 2000);
    EXPECT_NE(second, std::vector<std::int16_t>(module.begin(), module.begin() + 4000));
    EXPECT_GT(rms(second), 500.0);
}

TEST_F(StreamingMusic, FadeOutReachesSilenceOnTheFourthUpdateAndStopsOnTheFifth) {
    for (const char* file : kTracks) {
        // The unfaded copy is rendered in step with the faded one, in the same 512-frame blocks,
        // so the module's rounding per block falls alike in both.
        platform::HeadlessAudio plain;
        Lyra::StreamingMusicInterface full(&plain);
        platform::HeadlessAudio sink;
        Lyra::StreamingMusicInterface music(&sink);
        ASSERT_TRUE(full.LoadMusic(1, file));
        ASSERT_TRUE(music.LoadMusic(1, file));
        full.PlayMusic(1, 0, false);
        music.PlayMusic(1, 0, false);
        music.FadeOut(1, true, 0.25);
        for (int update = 1; update <= 4; ++update) {
            music.Update();
            // Gains run 0.75, 0.5, 0.25 and 0. These are exact in binary, so the volume can be
            // compared without a wider tolerance.
            const double gain = 1.0 - 0.25 * update;
            EXPECT_DOUBLE_EQ(music.GetSongVolume(1), gain);
            const std::vector<std::int16_t> expected = render(plain, 512);
            const std::vector<std::int16_t> heard = render(sink, 512);
            ASSERT_EQ(heard.size(), expected.size());
            for (std::size_t i = 0; i < heard.size(); ++i) {
                // The allowance of 2 covers rounding when samples are scaled.
                ASSERT_NEAR(heard[i], expected[i] * gain, 2.0) << file << " update " << update << " sample " << i;
            }
            // Still playing at the fourth update although the gain is 0; the stop comes one update
            // later.
            EXPECT_TRUE(music.IsPlaying(1)) << file;
        }
        EXPECT_TRUE(silent(render(sink, 512))) << file;
        music.Update();
        EXPECT_FALSE(music.IsPlaying(1)) << file;
    }
}

TEST_F(StreamingMusic, FadeInRisesFromSilenceToTheCap) {
    platform::HeadlessAudio sink;
    Lyra::StreamingMusicInterface music(&sink);
    ASSERT_TRUE(music.LoadMusic(3, "music/theme.ogg"));
    music.SetSongMaxVolume(3, 0.5);
    music.FadeIn(3, 0, 0.2, false);
    // Before the first Update the volume is still 0, so the track runs unheard.
    EXPECT_TRUE(silent(render(sink, 256)));
    std::vector<double> volumes;
    for (int i = 0; i < 4; ++i) {
        music.Update();
        // Steps of 0.2 give 0.2 and 0.4; the third would be 0.6 but is held at the song's maximum
        // of 0.5, and the fourth stays there.
        volumes.push_back(music.GetSongVolume(3));
    }
    EXPECT_NEAR(volumes[0], 0.2, 1e-12);
    EXPECT_NEAR(volumes[1], 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(volumes[2], 0.5);
    EXPECT_DOUBLE_EQ(volumes[3], 0.5);
    // A fade-out of a silent track starts nothing.
    music.StopMusic(3);
    music.FadeOut(3, true, 0.1);
    music.Update();
    // The last volume seen was 0.5, so an ordinary fade step would have left 0.4 here.
    EXPECT_DOUBLE_EQ(music.GetSongVolume(3), 0.0);
}

TEST_F(StreamingMusic, TheMusicVolumeScalesModulesAndStreams) {
    for (const char* file : kTracks) {
        const std::vector<std::int16_t> whole = reference(file, 2000);
        platform::HeadlessAudio sink;
        Lyra::StreamingMusicInterface music(&sink);
        // Set before the track is loaded, so the volume must also reach tracks that come later.
        music.SetVolume(0.5);
        ASSERT_TRUE(music.LoadMusic(1, file));
        music.PlayMusic(1, 0, false);
        const std::vector<std::int16_t> heard = render(sink, 2000);
        // Comparing overall loudness instead of single samples keeps rounding of quiet samples
        // from mattering.
        EXPECT_NEAR(rms(heard) / rms(whole), 0.5, 0.01) << file;
    }
}

TEST_F(StreamingMusic, LoadingKeepsTheFirstTrackOfAnIdAndRefusesDamagedFiles) {
    write("music/broken.ogg", "OggS but not really");
    write("music/broken.mod", std::string(600, '\x01'));
    write("music/short.mp3", "ID3");
    platform::HeadlessAudio sink;
    Lyra::StreamingMusicInterface music(&sink);
    ASSERT_TRUE(music.LoadMusic(1, "music/theme.OGG"));  // the extension's case does not matter
    // An id already in use answers true without taking the new file, so true does not mean that
    // this file was loaded.
    EXPECT_TRUE(music.LoadMusic(1, "music/theme.mod"));
    EXPECT_EQ(sink.mixer().voice_count(), 1u);  // the second file is not kept
    music.PlayMusic(1, 0, false);
    // Matching the Ogg reference shows that id 1 still plays its first track.
    EXPECT_EQ(render(sink, 1500), reference("music/theme.ogg", 1500));
    // Id 2 is free, so the refusal comes from the file and not from an occupied id. The last name
    // was never written.
    for (const char* bad : {"music/broken.ogg", "music/broken.mod", "music/short.mp3", "music/missing.wav"}) {
        EXPECT_FALSE(music.LoadMusic(2, bad)) << bad;
        EXPECT_FALSE(music.IsPlaying(2)) << bad;
    }
    music.UnloadMusic(1);
    // Zero voices also shows that the four failed loads left none behind in the mixer.
    EXPECT_EQ(sink.mixer().voice_count(), 0u);
    EXPECT_FALSE(music.IsPlaying(1));
}

TEST_F(StreamingMusic, MpegStreamsPlayToTheirEndAndLoop) {
    // Twenty frames of silence: what matters is that they decode, last as long, and loop.
    write("music/quiet.mp3", music_test::make_silent_mp3(20, true));
    platform::HeadlessAudio sink;
    Lyra::StreamingMusicInterface music(&sink);
    ASSERT_TRUE(music.LoadMusic(1, "music/quiet.mp3"));
    music.PlayMusic(1, 0, true);
    render(sink, 10 * 1152);
    EXPECT_TRUE(music.IsPlaying(1));
    // Ten and eleven frames of 1152 samples make 21, one past the twenty in the file, so the
    // one-shot must have ended. Only IsPlaying can tell, as the sound is silence throughout.
    render(sink, 11 * 1152);
    EXPECT_FALSE(music.IsPlaying(1));
    music.PlayMusic(1, 0, false);
    // More than two passes of twenty frames, so the track has to loop twice.
    render(sink, 45 * 1152);
    EXPECT_TRUE(music.IsPlaying(1));
}

TEST(MusicKind, TheExtensionChoosesTheReader) {
    struct Case {
        const char* name;
        Lyra::MusicKind kind;
    };
    // Case is ignored, and a name without an extension falls to the module reader. In "dir.ogg/e"
    // the dot belongs to the folder, so it does not count as an extension.
    const Case cases[] = {{"a.wav", Lyra::MusicKind::kWave},      {"b.OGG", Lyra::MusicKind::kVorbis},
                          {"c.Mp3", Lyra::MusicKind::kMp3},       {"d.xm", Lyra::MusicKind::kModule},
                          {"noextension", Lyra::MusicKind::kModule}, {"dir.ogg/e", Lyra::MusicKind::kModule}};
    for (const Case& c : cases) EXPECT_EQ(Lyra::MusicKindOfName(c.name), c.kind) << c.name;
}

TEST(StreamingMusicWithoutDevice, IsSilentAndNeverFails) {
    // With no sink the load is refused, and the calls that follow for the unknown id must return
    // quietly without touching the null pointer.
    Lyra::StreamingMusicInterface music(nullptr);
    EXPECT_FALSE(music.LoadMusic(1, "music/theme.ogg"));
    music.PlayMusic(1, 0, false);
    music.FadeOutAll(true, 0.1);
    music.SetVolume(0.3);
    music.Update();
    music.UnloadAllMusic();
    EXPECT_FALSE(music.IsPlaying(1));
}

}  // namespace
