// The silent sound manager and the do-nothing music: consistent answers, nothing played.
#include <gtest/gtest.h>

#include "engine/sound/music_interface.hpp"
#include "engine/sound/silent_sound_manager.hpp"

namespace {

TEST(SilentSound, NamesTakeTheHighestFreeIdAndAreFoundAgain) {
    Lyra::SilentSoundManager sounds;
    EXPECT_FALSE(sounds.Initialized());
    EXPECT_EQ(sounds.LoadSoundByName("pop.ogg"), 255);
    EXPECT_EQ(sounds.LoadSoundByName("bang.ogg"), 254);
    EXPECT_EQ(sounds.LoadSoundByName("pop.ogg"), 255);
    sounds.ReleaseSound(255);
    // Releasing 255 makes it the highest free id again, so the new name gets it rather than 253.
    EXPECT_EQ(sounds.LoadSoundByName("boom.ogg"), 255);
    EXPECT_EQ(sounds.GetSoundInstance(255), nullptr);
    // Names hold ids, yet no sound counts as loaded and no instance is made.
    EXPECT_EQ(sounds.GetNumSounds(), 0);
}

TEST(SilentSound, IdsOutsideTheTableAreRefused) {
    Lyra::SilentSoundManager sounds;
    const struct {
        // Both edges of the table, 0 and 255, with the first id beyond each.
        int id;
        bool accepted;
    } cases[] = {{0, true}, {255, true}, {256, false}, {-1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(sounds.LoadSound(c.id, "x.wav"), c.accepted) << c.id;
        EXPECT_EQ(sounds.SetBaseVolume(c.id, 0.5), c.accepted) << c.id;
        EXPECT_EQ(sounds.SetBasePan(c.id, 100), c.accepted) << c.id;
    }
}

TEST(SilentSound, VolumesAreKept) {
    Lyra::SilentSoundManager sounds;
    sounds.SetVolume(0.25);
    sounds.SetMasterVolume(0.5);
    EXPECT_DOUBLE_EQ(sounds.GetVolume(), 0.25);
    EXPECT_DOUBLE_EQ(sounds.GetMasterVolume(), 0.5);
}

TEST(SilentSound, TheDoNothingMusicLoadsAndPlaysNothing) {
    Lyra::MusicInterface music;
    EXPECT_FALSE(music.LoadMusic(1, "theme.ogg"));
    music.PlayMusic(1, 0, false);
    music.FadeIn(1, 0, 0.01, true);
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1));
}

}  // namespace
