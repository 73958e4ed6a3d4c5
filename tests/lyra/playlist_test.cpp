// The playlist: reading its lines, cross-fading from one track to the next through the headless
// sink's music, the random order, and a damaged track passed over rather than retried forever.
#include "lyra/playlist.hpp"

#include <gtest/gtest.h>

#include "lyra/sounds.hpp"
#include "sound_fixture.hpp"

namespace {

using lyra_test::SoundApp;
using tolva::lyra::parse_playlist;
using tolva::lyra::Playlist;

using Names = std::vector<std::string>;

// A CR LF pair ends one line, and a lone CR or LF does so too. Blank lines vanish anywhere in the
// text, an empty text gives an empty list, and a space inside a name is kept.
TEST(PlaylistText, LinesEndInLfCrLfOrCrAndBlankLinesAreSkipped) {
    const struct {
        std::string text;
        Names names;
    } cases[] = {
        {"a.ogg\r\nb.ogg\r\n", {"a.ogg", "b.ogg"}},
        {"a.ogg\nb.ogg", {"a.ogg", "b.ogg"}},
        {"a.ogg\r\n\r\n\nb.ogg\r", {"a.ogg", "b.ogg"}},
        {"\r\n\n", {}},
        {"", {}},
        {"music/x y.ogg\rz.ogg", {"music/x y.ogg", "z.ogg"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_playlist(c.text), c.names) << c.text;
}

// Drives a playlist through the fixture's music, sink and clock without real time passing. The
// tests advance it only through step(), so each volume and track change falls on a known step.
class PlaylistTest : public SoundApp {
protected:
    // Runs one engine update's worth of music: the playlist, the fades, 10 ms of mixing.
    void step() {
        // The playlist goes first, so that a track it starts gets its first fade step in the same
        // call. With the order turned round, a new track would still be silent when step()
        // returns.
        playlist_.update();
        music().Update();
        // 441 samples are 10 ms at 44,100 a second, the same time by which the clock advances
        // below, so sound and clock stay together.
        sink_.render(441);
        clock_.advance_ms(10);
    }
    // Steps until the current track changes (at most `limit` steps); the new current id.
    int step_until_next_track(int limit) {
        // Reaching the limit is not reported: the old id comes back, so a caller that needs a
        // change must compare the two.
        const int before = playlist_.current_music_id();
        for (int i = 0; i < limit && playlist_.current_music_id() == before; ++i) step();
        return playlist_.current_music_id();
    }

    Playlist playlist_;
};

TEST_F(PlaylistTest, MissingFileLeavesTheListAsItWas) {
    EXPECT_FALSE(playlist_.load("music/none.txt"));
    EXPECT_TRUE(playlist_.tracks().empty());
    // Playing an empty list is allowed and leaves the current id at -1, the value for no music.
    playlist_.play();
    EXPECT_EQ(playlist_.current_music_id(), -1);
}

TEST_F(PlaylistTest, TracksCrossFadeInOrder) {
    // The first track is a tenth as long as the second, so the change comes early while the second
    // is still playing when its volume is read.
    write("music/a.wav", lyra_test::make_level_wave(4410, 8000));
    write("music/b.wav", lyra_test::make_level_wave(44100, 8000));
    write("music/list.txt", "music/a.wav\r\n\r\nmusic/b.wav\r\n");
    ASSERT_TRUE(playlist_.load("music/list.txt"));
    ASSERT_EQ(playlist_.tracks(), (Names{"music/a.wav", "music/b.wav"}));
    playlist_.play();
    const int a = playlist_.current_music_id();
    ASSERT_GE(a, 0);
    EXPECT_TRUE(tolva::lyra::is_music_playing(a));
    step();
    step();
    // Each step raises the volume by one fade step, so two steps after play() it stands at twice
    // the fade speed.
    EXPECT_NEAR(music().GetSongVolume(a), 2 * Playlist::kDefaultFadeSpeed, 1e-9) << "fading in";

    const int b = step_until_next_track(100);
    ASSERT_NE(b, a);
    EXPECT_EQ(playlist_.current_track(), 1);
    EXPECT_TRUE(tolva::lyra::is_music_playing(b));
    // The helper returns right after the step that started this track, so exactly one fade step
    // has been applied.
    EXPECT_NEAR(music().GetSongVolume(b), Playlist::kDefaultFadeSpeed, 1e-9) << "the next track fades in from silence";
    step();
    EXPECT_NEAR(music().GetSongVolume(b), 2 * Playlist::kDefaultFadeSpeed, 1e-9);
    EXPECT_DOUBLE_EQ(music().GetSongVolume(a), 0.0) << "the finished track was unloaded";
}

TEST_F(PlaylistTest, RandomOrderFollowsTheGenerator) {
    Names lines;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "music/t" + std::to_string(i) + ".wav";
        write(name, lyra_test::make_level_wave(441, 100));
        lines.push_back(name);
    }
    write("music/list.txt", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
    ASSERT_TRUE(playlist_.load("music/list.txt"));
    // Order and seed are set before play(), because play() already draws the first track.
    playlist_.set_random(1);
    playlist_.seed_random(7);
    // A second generator with the same seed predicts the order. The playlist must draw once for
    // each track and no more, or all later choices would shift.
    platform::CrtRandom oracle(7);

    std::vector<int> played;
    std::vector<int> expected;
    playlist_.play();
    for (int i = 0; i < 8; ++i) {
        // One draw for each track started, reduced by the three tracks in the list, gives the
        // expected index; the same track may come twice in a row.
        expected.push_back(oracle.next() % 3);
        played.push_back(playlist_.current_track());
        step_until_next_track(20);
    }
    EXPECT_EQ(played, expected);
}

TEST_F(PlaylistTest, DamagedTrackIsSkippedForTheRoundAndAllDamagedStops) {
    write("music/good.wav", lyra_test::make_level_wave(441, 100));
    write("music/bad.wav", "RIFF\x04\x00\x00\x00WAVEjunk");
    write("music/list.txt", "music/good.wav\nmusic/bad.wav\n");
    ASSERT_TRUE(playlist_.load("music/list.txt"));
    playlist_.play();
    // The index stays at 0 because the damaged second track is passed over and the list wraps
    // round to the first.
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        order.push_back(playlist_.current_track());
        step_until_next_track(20);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 0, 0, 0})) << "the good track plays on; the bad one is passed over";
    // Counted before the next playlist is played, since that one names bad.wav too.
    EXPECT_EQ(lyra_test::count_of(lyra_test::program_log_text(), "Music track cannot be loaded, skipped: music/bad.wav"), 1)
        << "said once, not at every round";

    Playlist broken;
    write("music/broken.txt", "music/bad.wav\nmusic/missing.ogg\n");
    ASSERT_TRUE(broken.load("music/broken.txt"));
    broken.play();
    EXPECT_EQ(broken.current_music_id(), -1);
    // Updated directly, because step() drives only the fixture's own playlist.
    for (int i = 0; i < 5; ++i) broken.update();
    EXPECT_EQ(broken.current_music_id(), -1) << "nothing is tried again on later updates";
    EXPECT_EQ(lyra_test::count_of(lyra_test::program_log_text(), "No track of the playlist can be played"), 1);
}

}  // namespace
