// Sounds by name through the mixer's headless sink: handles, sweeping, volumes, and a missing
// sound that stays silent, is logged once and leaves the data folder alone.
#include "lyra/sounds.hpp"

#include <gtest/gtest.h>

#include "sound_fixture.hpp"

namespace {

using lyra_test::SoundApp;
using namespace tolva::lyra;

// The match is exact, so callers must pick levels whose mixed sum is known.
bool any_sample_is(const std::vector<std::int16_t>& samples, std::int16_t value) {
    for (std::int16_t s : samples) {
        if (s == value) return true;
    }
    return false;
}

// Each sound lasts 100 frames. After 50 both still play, and their levels add up to 1000 + 1000 =
// 2000. The next 200 frames take both past their end.
TEST_F(SoundApp, SoundsPlayByNameUnderDistinctHandles) {
    write("sounds/beep.wav", lyra_test::make_level_wave(100, 1000));
    const int first = play_sound("sounds/beep.ogg");  // the extension is the manager's to choose
    // A backslash and a missing extension must lead to the same file as the name above.
    const int second = play_sound("sounds\\beep");
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
    sink_.render(50);
    EXPECT_TRUE(any_sample_is(sink_.captured(), 2000)) << "both instances mix into the sink";

    sink_.render(200);  // both have finished
    const int third = play_sound("sounds/beep");
    EXPECT_NE(third, 0);
    EXPECT_FALSE(stop_sound(first)) << "finished sounds are swept before a new one starts";
    EXPECT_TRUE(stop_sound(third));
    EXPECT_FALSE(stop_sound(third));
}

TEST_F(SoundApp, InstanceAndEffectVolumesScaleTheSound) {
    write("sounds/loop.wav", lyra_test::make_level_wave(100, 10000));
    // The sound loops, because the renders below would otherwise run past its 100 frames and read
    // silence.
    const int handle = play_sound("sounds/loop", true);
    ASSERT_NE(handle, 0);
    sink_.render(10);
    const std::int16_t full = sink_.captured().back();
    set_sound_instance_volume(handle, 50);
    // The captured samples are dropped so that the last one is sure to come from the render after
    // the volume change.
    sink_.clear_captured();
    sink_.render(10);
    const std::int16_t half = sink_.captured().back();
    EXPECT_LT(half, full);
    EXPECT_GT(half, 0);
    set_sound_volume(0);
    EXPECT_DOUBLE_EQ(app_.mSfxVolume, 0.0);
    sink_.clear_captured();
    sink_.render(10);
    EXPECT_EQ(sink_.captured().back(), 0);
    set_music_volume(40);
    // Volumes are passed in percent and kept by the application as a fraction: 40 becomes 0.4.
    EXPECT_DOUBLE_EQ(app_.mMusicVolume, 0.4);
    set_sound_instance_volume(12345, 0.5);  // unknown handles are ignored
}

TEST_F(SoundApp, MissingSoundIsSilentLoggedOnceAndWritesNoFile) {
    // The log is searched for exactly this name, so it must be one that no other test plays.
    const std::string name = "sounds/never_made_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    EXPECT_EQ(play_sound(name + ".wav"), 0);
    EXPECT_EQ(play_sound(name + ".wav"), 0);
    // The name without its extension counts as the same missing sound and adds no second log
    // entry.
    EXPECT_EQ(play_sound(name), 0);
    EXPECT_FALSE(std::filesystem::exists(folder_ / (name + ".wav")));
    EXPECT_TRUE(std::filesystem::is_empty(folder_ / "sounds"));
    EXPECT_EQ(lyra_test::count_of(lyra_test::program_log_text(), name), 1);
}

// This test does not use the fixture, so no application object is made. Each call must then give
// its failure value: 0 for a sound, -1 for music, false for playing.
TEST(SoundsWithoutApplication, DoNothing) {
    EXPECT_EQ(play_sound("sounds/any"), 0);
    EXPECT_EQ(load_music("music/any.ogg"), -1);
    EXPECT_FALSE(is_music_playing(0));
}

}  // namespace
