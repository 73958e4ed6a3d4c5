// The generated sounds and music mixed as play mixes them, through the game's own mixer (its output
// limiter included) and volume curves, and measured as a player's meter measures them. Each track
// alone at the shipped music volume sounds as loud as a player expects of a game's menu. A burst's
// effects, all started in one frame, and sixteen copies of the loudest effect started at once, over
// the loudest second of each track, at the shipped volumes and with both sliders at full: no sample
// reaches full scale and the true peak stays at -1 dBTP or under, while the mix stays loud, so that
// the levels cannot pass by being muted.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "base/files/text_convert.hpp"
#include "content_fixture.hpp"
#include "engine/sound/dsound_manager.hpp"
#include "engine/sound/music_streams.hpp"
#include "engine/sound/sound_files.hpp"
#include "gui/support/game_settings.hpp"
#include "loudest_effect.hpp"
#include "lyra/xml_document.hpp"
#include "platform/audio_stream.hpp"
#include "platform/headless/headless_audio.hpp"
#include "test_support/loudness.hpp"

namespace content_test {
namespace {

using test_support::kCopiesAtOnce;
using test_support::kMostTruePeakDbtp;
constexpr int kRate = platform::kDefaultOutputRateHz;
constexpr int kFullScale = test_support::kFullScaleSample;
// How loud a track alone is at the shipped music volume, the menu's sound (LUFS, integrated).
constexpr double kMenuQuietestLufs = -27.0;
constexpr double kMenuLoudestLufs = -20.0;

// The game sounds play starts in one frame around a burst, as the campaign's aimed play shows them:
// the shot's knock on the chain with its burst (the shot's own sound still ringing, a medal taking
// off), a burst whose closing gap bursts again, the aiming ball bursting three runs at once, a
// bomb's two bursts, and the stage's end. The rolling loop is at full while the chains pull back.
// The same sound started twice in a frame is the same wave twice, so it adds at twice the level.
struct EffectStart {
    const char* sound;
    bool loops = false;
};

struct Burst {
    const char* name;
    std::vector<EffectStart> effects;
};

const Burst kBursts[] = {
    {"a shot's burst that earns a medal",
     {{"shoot"}, {"ballfree_hit"}, {"ball_consuming"}, {"medal_start_fly"}, {"sequence_roll", true}}},
    {"a burst whose closing gap bursts again",
     {{"ballfree_hit"}, {"ball_consuming"}, {"ball_consuming"}, {"sequences_connection"}, {"sequence_roll", true}}},
    {"the aiming ball's hit",
     {{"aiming_hit_intensive"}, {"ball_consuming"}, {"ball_consuming"}, {"ball_consuming"}, {"sequences_connection"},
      {"ballfree_hit"}, {"sequence_roll", true}}},
    {"a bomb's burst", {{"bomb_intensive"}, {"ball_consuming"}, {"ball_consuming"}, {"sequence_roll", true}}},
    {"the stage's end", {{"complete_effect_start"}, {"complete_effect"}, {"ball_consuming"}, {"ballfree_hit"}}},
};

struct Volumes {
    const char* name;
    int sound_percent;
    int music_percent;
};

std::shared_ptr<const platform::PcmBuffer> decoded_sound(const std::string& path) {
    const std::string bytes = file_bytes(path);
    Lyra::SoundDecodeResult result = Lyra::DecodeWaveFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(result.ok) << path << ": " << result.error;
    return std::make_shared<const platform::PcmBuffer>(std::move(result.sound.mPcm));
}

// A track decoded whole, as the game's streams give it to the mixer: stereo at the output rate.
struct Track {
    std::string path;
    std::shared_ptr<const platform::PcmBuffer> pcm;
    std::size_t loudest_frame = 0;  // where its largest sample is
    int loudest = 0;
};

Track decoded_track(const std::string& path) {
    Track track{path, nullptr, 0, 0};
    Lyra::MusicStreamResult opened = Lyra::OpenMusicStream(Lyra::MusicKindOfName(path), file_bytes(path), kRate);
    EXPECT_NE(opened.stream, nullptr) << path << ": " << opened.error;
    if (opened.stream == nullptr) return track;
    std::unique_ptr<platform::PcmStream> output = platform::make_output_stream(std::move(opened.stream), kRate);
    auto pcm = std::make_shared<platform::PcmBuffer>();
    std::string error;
    EXPECT_TRUE(Lyra::DecodeWholeStream(*output, *pcm, &error)) << path << ": " << error;
    const auto* samples = reinterpret_cast<const std::int16_t*>(pcm->bytes.data());
    const std::size_t count = pcm->bytes.size() / 2;
    const auto loudest = std::max_element(samples, samples + count, [](std::int16_t a, std::int16_t b) {
        return std::abs(static_cast<int>(a)) < std::abs(static_cast<int>(b));
    });
    track.loudest_frame = count > 0 ? static_cast<std::size_t>(loudest - samples) / 2 : 0;
    track.loudest = count > 0 ? std::abs(static_cast<int>(*loudest)) : 0;
    track.pcm = std::move(pcm);
    return track;
}

class MixLevel : public InContentFolder {
protected:
    void SetUp() override {
        InContentFolder::SetUp();
        skin.load("data/skin.xml");
        std::istringstream playlist(file_bytes("data/music/playlist.txt"));
        for (std::string line; std::getline(playlist, line);) tracks.push_back(decoded_track(line));
        ASSERT_GE(tracks.size(), 2u);
    }

    std::shared_ptr<const platform::PcmBuffer> game_sound(const std::string& name) {
        auto& known = sounds[name];
        if (known == nullptr) {
            std::wstring path;
            EXPECT_TRUE(tolva::lyra::xml::get_attribute(skin, "menu/game/sounds/" + name, "path", path)) << name;
            known = decoded_sound("data/" + tolva::narrow(path) + ".wav");
        }
        return known;
    }

    // The loudest second of the track with the burst starting `delay` frames into it, the effects at
    // the sound volume and the track at the music volume as the game's volume curves turn them into
    // attenuations; the effects play out whole.
    test_support::Loudness mix(const Track& track, const Burst& burst, const Volumes& volumes, std::size_t delay) {
        platform::HeadlessAudio device(kRate);
        platform::AudioMixer& mixer = device.mixer();
        const platform::VoiceId music = mixer.create_stream_voice(platform::PcmBufferStream::make(track.pcm));
        mixer.set_volume(music, Lyra::MusicVolumeToHundredthsDb(volumes.music_percent / 100.0));
        mixer.set_position(music, track.loudest_frame > kRate / 2 ? track.loudest_frame - kRate / 2 : 0);
        mixer.play(music, true);
        device.render(delay);
        std::size_t longest = 0;
        for (const EffectStart& effect : burst.effects) {
            const auto pcm = game_sound(effect.sound);
            const platform::VoiceId voice = mixer.create_voice(pcm);
            mixer.set_volume(voice, Lyra::DSoundManager::VolumeToDB(volumes.sound_percent / 100.0));
            mixer.play(voice, effect.loops);
            longest = std::max(longest, pcm->frames() * kRate / static_cast<std::size_t>(pcm->format.sample_rate));
        }
        device.render(std::max<std::size_t>(longest, kRate - delay));
        return test_support::measure_loudness(device.captured(), kRate);
    }

    // Runs a burst at every 25th of a second around each track's loudest sample, at both the
    // shipped volumes and full; `check` sees each track's loudest mix of it.
    void at_every_moment(const Burst& burst, const std::function<void(const Volumes&, const Track&, const test_support::Loudness&)>& check) {
        const Volumes shipped{"the shipped volumes", tolva::orx::g_sound_volume.default_value,
                              tolva::orx::g_music_volume.default_value};
        const Volumes full{"both volumes at full", 100, 100};
        for (const Volumes& volumes : {shipped, full}) {
            for (const Track& track : tracks) {
                ASSERT_NE(track.pcm, nullptr) << track.path;
                test_support::Loudness loudest;
                loudest.true_peak_dbtp = -HUGE_VAL;
                for (std::size_t delay = 0; delay < kRate; delay += kRate / 25) {
                    const test_support::Loudness heard = mix(track, burst, volumes, delay);
                    loudest.sample_peak = std::max(loudest.sample_peak, heard.sample_peak);
                    loudest.true_peak_dbtp = std::max(loudest.true_peak_dbtp, heard.true_peak_dbtp);
                }
                SCOPED_TRACE(std::string(volumes.name) + ", " + track.path + ", " + burst.name);
                check(volumes, track, loudest);
            }
        }
    }

    tolva::lyra::xml::Document skin;
    std::vector<Track> tracks;
    std::map<std::string, std::shared_ptr<const platform::PcmBuffer>> sounds;
};

TEST_F(MixLevel, EachTrackAloneAtTheShippedMusicVolumeIsAsLoudAsAMenuShouldBe) {
    const int volume = Lyra::MusicVolumeToHundredthsDb(tolva::orx::g_music_volume.default_value / 100.0);
    for (const Track& track : tracks) {
        ASSERT_NE(track.pcm, nullptr) << track.path;
        platform::HeadlessAudio device(kRate);
        platform::AudioMixer& mixer = device.mixer();
        const platform::VoiceId music = mixer.create_stream_voice(platform::PcmBufferStream::make(track.pcm));
        mixer.set_volume(music, volume);
        mixer.play(music, false);
        device.render(track.pcm->frames());
        const test_support::Loudness heard = test_support::measure_loudness(device.captured(), kRate);
        std::printf("%s alone at the shipped music volume: %.1f LUFS, true peak %.1f dBTP\n", track.path.c_str(),
                    heard.integrated_lufs, heard.true_peak_dbtp);
        EXPECT_GE(heard.integrated_lufs, kMenuQuietestLufs) << track.path;
        EXPECT_LE(heard.integrated_lufs, kMenuLoudestLufs) << track.path;
        // Alone, the music needs no limiting.
        const auto& gains = device.captured_gains();
        EXPECT_TRUE(std::all_of(gains.begin(), gains.end(), [](float g) { return g == 1.0f; })) << track.path;
    }
}

TEST_F(MixLevel, ABurstOverTheLoudestMusicStaysUnderTheTruePeakCeiling) {
    for (const Burst& burst : kBursts) {
        at_every_moment(burst, [](const Volumes& volumes, const Track&, const test_support::Loudness& loudest) {
            EXPECT_LT(loudest.sample_peak, kFullScale);
            EXPECT_LE(loudest.true_peak_dbtp, kMostTruePeakDbtp);
            // Still the game's sound, not a whisper: at full volumes a burst comes within 12 dB of
            // full scale.
            if (volumes.sound_percent == 100) {
                EXPECT_GT(loudest.sample_peak, kFullScale / 4);
            }
        });
    }
}

TEST_F(MixLevel, SixteenCopiesOfTheLoudestEffectAtOnceStayUnderTheTruePeakCeiling) {
    const std::string loudest = loudest_game_effect();
    ASSERT_FALSE(loudest.empty());
    Burst copies{"sixteen copies of the loudest effect", {}};
    const std::string name = loudest;
    copies.effects.assign(kCopiesAtOnce, EffectStart{name.c_str()});
    at_every_moment(copies, [&](const Volumes& volumes, const Track& track, const test_support::Loudness& heard) {
        std::printf("sixteen %s at once over %s at %s: largest sample %d, true peak %.2f dBTP\n", loudest.c_str(),
                    track.path.c_str(), volumes.name, heard.sample_peak, heard.true_peak_dbtp);
        SCOPED_TRACE(loudest);
        EXPECT_LT(heard.sample_peak, kFullScale);
        EXPECT_LE(heard.true_peak_dbtp, kMostTruePeakDbtp);
        EXPECT_GT(heard.sample_peak, kFullScale / 4);
    });
}

}  // namespace
}  // namespace content_test
