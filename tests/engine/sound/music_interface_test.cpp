// The do-nothing music interface: it loads nothing and plays nothing, whatever it is asked.
#include <gtest/gtest.h>

#include "engine/sound/music_interface.hpp"

namespace {

TEST(DoNothingMusic, LoadsAndPlaysNothing) {
    Lyra::MusicInterface music;
    EXPECT_FALSE(music.LoadMusic(1, "theme.ogg"));
    music.PlayMusic(1, 0, false);
    music.FadeIn(1, 0, 0.01, true);
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1));
}

}  // namespace
