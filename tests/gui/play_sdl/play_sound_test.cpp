// The sound of play as a player hears it: the game in its window with a capture sink in place of
// the sound card, heard in step with the program's clock. A new player walks to the first
// sub-level and the aiming player wins it; what its play sounded like, the music with the effects
// and the rolling chains, is measured as a player's meter measures it (EBU R128). At the shipped
// volumes play is as loud as a player expects of a game, and the mixer's limiter turns it down
// only now and then, a little, for a small share of the time; with both sliders at full and
// sixteen copies of the loudest effect started in one frame every few seconds on top of it, no
// sample reaches full scale and the true peak stays at -1 dBTP or under.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/content/loudest_effect.hpp"
#include "gui/desktop/game_actions.hpp"
#include "gui/screens/stats_screen.hpp"
#include "gui/support/game_settings.hpp"
#include "lyra/sounds.hpp"
#include "platform/headless/headless_audio.hpp"
#include "play_window_fixture.hpp"
#include "test_support/loudness.hpp"

namespace play_sdl_test {
namespace {

using test_support::kFullScaleSample;
using test_support::kMostTruePeakDbtp;
constexpr int kRate = platform::kDefaultOutputRateHz;
// Where loudness guidance puts play: the shipped volumes land inside this window (LUFS).
constexpr double kPlayQuietestLufs = -23.0;
constexpr double kPlayLoudestLufs = -16.0;
// How much the limiter may touch ordinary play at the shipped volumes: how often it starts to
// turn the mix down, how deep it goes, and the share of the frames it turns down at all.
constexpr double kMostTurnDownsPerMinute = 6.0;
constexpr double kDeepestTurnDownDb = -3.0;
constexpr double kMostTurnedDownShare = 0.05;

// What the limiter did to a stretch of the capture, from the gain it played each frame at.
struct TurnDowns {
    int times = 0;          // how often the gain left 1
    double share = 0;       // of the frames, played at a gain under 1
    double deepest_db = 0;  // the least gain, in dB
};

TurnDowns turn_downs_of(const std::vector<float>& gains, std::size_t first, std::size_t end) {
    TurnDowns found;
    std::size_t down = 0;
    float least = 1.0f;
    for (std::size_t k = first; k < end; ++k) {
        if (gains[k] >= 1.0f) continue;
        if (k == first || gains[k - 1] >= 1.0f) ++found.times;
        ++down;
        least = std::min(least, gains[k]);
    }
    found.share = static_cast<double>(down) / static_cast<double>(end - first);
    found.deepest_db = 20.0 * std::log10(static_cast<double>(least));
    return found;
}

class PlaySound : public PlayWindow {
protected:
    void before_init() override {
        auto device = std::make_unique<platform::HeadlessAudio>(kRate);
        sink_ = device.get();
        app->SetAudioDevice(std::move(device));
        started_ms_ = clock_.now_ms();
    }
    // All the time the program's clock has moved on since the start, heard.
    void after_pass() override {
        const auto elapsed_ms = static_cast<std::size_t>(platform::ms_difference(clock_.now_ms(), started_ms_));
        const std::size_t due = elapsed_ms * kRate / 1000;
        if (due > heard_frames_) {
            sink_->render(due - heard_frames_);
            heard_frames_ = due;
        }
    }

    struct Played {
        std::size_t first_frame = 0;  // of the capture, where the sub-level's play starts
        std::size_t end_frame = 0;    // and where the statistics page comes
        float seconds = 0;
        int shots = 0;
        bool won = false;
    };
    // The first sub-level played to its win by the aiming player; `each_pass` sees every pass of
    // the game running.
    Played play_first_sub_level(const std::string& name, const std::function<void(const logic::Game&)>& each_pass) {
        Played played;
        gui::GameScreen* screen = walk_to_first_sub_level(name);
        if (screen == nullptr) return played;
        gui::GameDesktop& desktop = *screen->desktop();
        if (!run_until([&] { return desktop.is_game_running() && !desktop.is_paused(); }, 10)) return played;
        played.first_frame = heard_frames_;
        Aim aim;
        played.won = run_until([&] {
            if (top<gui::StatsScreen>() != nullptr) return true;
            if (top<gui::GameScreen>() != screen || desktop.is_paused()) return false;
            if (each_pass) each_pass(desktop.game());
            aim_and_shoot(desktop.game(), aim);
            return false;
        }, 600);
        played.end_frame = heard_frames_;
        played.seconds = desktop.game().time();
        played.shots = aim.shots;
        return played;
    }

    test_support::Loudness measured(const Played& played) const {
        std::vector<std::int16_t> play(sink_->captured().begin() + static_cast<std::ptrdiff_t>(2 * played.first_frame),
                                       sink_->captured().begin() + static_cast<std::ptrdiff_t>(2 * played.end_frame));
        return test_support::measure_loudness(play, kRate);
    }

    platform::HeadlessAudio* sink_ = nullptr;
    std::uint32_t started_ms_ = 0;
    std::size_t heard_frames_ = 0;
};

TEST_F(PlaySound, PlayAtTheShippedVolumesIsAsLoudAsAPlayerExpectsAndTheLimiterSeldomTurnsItDown) {
    EXPECT_EQ(tolva::orx::g_sound_volume.get(), tolva::orx::g_sound_volume.default_value);
    EXPECT_EQ(tolva::orx::g_music_volume.get(), tolva::orx::g_music_volume.default_value);
    const Played played = play_first_sub_level("Listener", {});
    ASSERT_TRUE(played.won) << "the first sub-level was not won";
    ASSERT_LE(played.end_frame * 2, sink_->captured().size());
    const test_support::Loudness heard = measured(played);
    const TurnDowns limited = turn_downs_of(sink_->captured_gains(), played.first_frame, played.end_frame);
    const double minutes = static_cast<double>(played.end_frame - played.first_frame) / kRate / 60.0;
    std::printf("%.0f s of play with %d shots at the shipped volumes: %.1f LUFS integrated, true peak %.2f dBTP; "
                "turned down %d times (%.1f a minute), %.2f %% of it, by %.2f dB at most\n",
                played.seconds, played.shots, heard.integrated_lufs, heard.true_peak_dbtp, limited.times,
                limited.times / minutes, 100.0 * limited.share, limited.deepest_db);
    EXPECT_GE(heard.integrated_lufs, kPlayQuietestLufs);
    EXPECT_LE(heard.integrated_lufs, kPlayLoudestLufs);
    EXPECT_LT(heard.sample_peak, kFullScaleSample);
    EXPECT_LE(heard.true_peak_dbtp, kMostTruePeakDbtp);
    EXPECT_LE(limited.times / minutes, kMostTurnDownsPerMinute);
    EXPECT_GE(limited.deepest_db, kDeepestTurnDownDb);
    EXPECT_LE(limited.share, kMostTurnedDownShare);
}

TEST_F(PlaySound, AtFullVolumesSixteenCopiesOfTheLoudestEffectAtOnceStayUnderTheTruePeakCeiling) {
    for (auto* volume : {&tolva::orx::g_sound_volume, &tolva::orx::g_music_volume}) volume->set(100);
    tolva::lyra::set_sound_volume(100);
    tolva::lyra::set_music_volume(100);
    const std::string loudest = content_test::loudest_game_effect();
    ASSERT_FALSE(loudest.empty());
    int moments = 0;
    float next_at = 2;
    const Played played = play_first_sub_level("Loud", [&](const logic::Game& game) {
        if (game.time() < next_at) return;
        for (int copy = 0; copy < test_support::kCopiesAtOnce; ++copy) tolva::orx::gui::play_game_sound(loudest);
        ++moments;
        next_at = game.time() + 7.3f;
    });
    ASSERT_TRUE(played.won) << "the first sub-level was not won";
    const test_support::Loudness heard = measured(played);
    std::printf("%.0f s of play at full volumes with sixteen \"%s\" at once %d times: %.1f LUFS, true peak %.2f dBTP, "
                "largest sample %d\n",
                played.seconds, loudest.c_str(), moments, heard.integrated_lufs, heard.true_peak_dbtp, heard.sample_peak);
    EXPECT_GT(moments, 5);
    EXPECT_LT(heard.sample_peak, kFullScaleSample);
    EXPECT_LE(heard.true_peak_dbtp, kMostTruePeakDbtp);
    // Loud, not muted: the moments reach close to the ceiling.
    EXPECT_GT(heard.sample_peak, kFullScaleSample / 2);
}

}  // namespace
}  // namespace play_sdl_test
