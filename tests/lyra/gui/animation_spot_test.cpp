// The frame animation spot over a strip of ten coloured cels: frame timing in whole milliseconds,
// looping, stopping at the end of a pass, backward play, and drawing with mirror, scale, alpha
// and (without 3D acceleration) an ignored rotation.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/values/int_bounds.hpp"
#include "lyra/gui/animation_spot.hpp"
#include "skinned_fixture.hpp"

namespace gui_test {
namespace {

using tolva::lyra::AnimationSpot;
using tolva::math::Dimensions2;

// Ten cels of 10 x 10 in one row; cel i is blue i * 20 with a red left column.
void make_strip(Lyra::MemoryImage& strip) {
    strip.Create(100, 10);
    std::uint32_t* bits = strip.GetBits();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 100; ++x) {
            const std::uint32_t blue = static_cast<std::uint32_t>((x / 10) * 20);
            bits[y * 100 + x] = x % 10 == 0 ? 0xFFFF0000u : 0xFF000000u | blue;
        }
    }
    strip.mCelCols = 10;
    strip.OnPixelsChanged();
}

class AnimationSpotTest : public SkinnedTest {
protected:
    void SetUp() override {
        SkinnedTest::SetUp();
        install("");
        make_strip(strip);
        spot.set_animation(&strip);
        spot.set_play_time(1.0f);
    }
    Lyra::MemoryImage strip;
    AnimationSpot spot;
};

TEST_F(AnimationSpotTest, FramesLastATenthOfThePlayTimeAndTheLastFrameHoldsAtTheEnd) {
    EXPECT_EQ(spot.frame_count(), 10);
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>(10, 10)));
    spot.set_current_time(0.95f);
    EXPECT_EQ(spot.current_frame(), 9);
    spot.set_current_time(1.0f);
    EXPECT_EQ(spot.current_frame(), 9);
    spot.set_current_time(0.35f);
    EXPECT_EQ(spot.current_frame(), 3);
    EXPECT_EQ(spot.source_rect(), Lyra::Rect(30, 0, 10, 10));
    AnimationSpot quick;
    quick.set_animation(&strip);
    quick.set_play_time(0.004f);  // 4 ms among 10 frames rounds to 0: frames last 100 ms
    quick.set_current_time(0.25f);
    EXPECT_EQ(quick.current_frame(), 2);
    AnimationSpot empty;
    empty.set_play_time(1.0f);  // no frames: nothing to divide by
    EXPECT_EQ(empty.current_frame(), 0);
}

TEST_F(AnimationSpotTest, APassEndsStoppedAtTimeZeroOrLoopsWithoutTheOvershoot) {
    spot.play();
    EXPECT_TRUE(spot.is_playing());
    EXPECT_FALSE(spot.advance(0.05f));  // still frame 0
    EXPECT_TRUE(spot.advance(0.1f));    // frame 1
    EXPECT_TRUE(spot.advance(2.0f));    // past the end: the pass is over
    EXPECT_FALSE(spot.is_playing());
    EXPECT_EQ(spot.current_time(), 0.0f);
    Canvas canvas(20, 20);
    Lyra::Graphics graphics(&canvas.image);
    spot.render(&graphics);
    EXPECT_EQ(canvas.argb(5, 5), 0u);  // hidden once stopped

    spot.set_loop(true);
    spot.play();
    spot.set_current_time(0.99f);
    spot.advance(0.05f);
    EXPECT_EQ(spot.current_time(), 0.0f);
    EXPECT_TRUE(spot.is_playing());

    AnimationSpot backward;
    backward.set_animation(&strip);
    backward.set_play_time(1.0f);
    backward.set_direction(1);
    backward.play();
    backward.set_current_time(0.3f);
    backward.advance(0.1f);
    EXPECT_EQ(backward.current_frame(), 2);
    EXPECT_TRUE(backward.advance(0.5f));
    EXPECT_FALSE(backward.is_playing());
    backward.set_direction(7);
    backward.play();
    EXPECT_THROW(backward.advance(0.1f), std::exception);
}

TEST_F(AnimationSpotTest, DrawsTheCurrentFrameMirroredScaledAndFaded) {
    spot.set_position({2, 2});
    spot.play();
    spot.set_current_time(0.5f);  // frame 5: blue 100
    Canvas plain(30, 30);
    Lyra::Graphics plain_graphics(&plain.image);
    spot.render(&plain_graphics);
    EXPECT_TRUE(plain.near(2, 5, 0xFF0000u));  // the red column on the left
    EXPECT_TRUE(plain.near(8, 5, 100u));
    EXPECT_EQ(plain.argb(12, 5), 0u);

    spot.set_mirrored(true);
    Canvas mirrored(30, 30);
    Lyra::Graphics mirrored_graphics(&mirrored.image);
    spot.render(&mirrored_graphics);
    EXPECT_TRUE(mirrored.near(11, 5, 0xFF0000u));  // the red column on the right
    EXPECT_TRUE(mirrored.near(2, 5, 100u));
    spot.set_mirrored(false);

    spot.set_scale(2.0f);  // about the frame's centre: 20 x 20 from (-2, -2), the red column cut off
    Canvas scaled(30, 30);
    Lyra::Graphics scaled_graphics(&scaled.image);
    spot.render(&scaled_graphics);
    EXPECT_TRUE(scaled.near(0, 5, 100u));
    EXPECT_EQ(scaled.row(17, 0, 20), "##################..");
    EXPECT_TRUE(scaled.near(16, 16, 100u));
    EXPECT_EQ(scaled.argb(18, 18), 0u);
    spot.set_scale(1.0f);

    spot.set_rotation(1.0f);  // no 3D acceleration here: drawn unturned
    spot.set_alpha(0.5f);
    EXPECT_NEAR(spot.alpha(), 128.0f / 255.0f, 1e-6);
    Canvas faded(30, 30);
    fill_image(faded.image, 30, 30, 0xFF000000u);
    Lyra::Graphics faded_graphics(&faded.image);
    spot.render(&faded_graphics);
    EXPECT_NEAR(static_cast<int>(faded.rgb(2, 5) >> 16), 128, 2);
    EXPECT_NEAR(static_cast<int>(faded.rgb(8, 5)), 50, 2);
}

TEST_F(AnimationSpotTest, ACloneKeepsTheSettingsButNotTheTimeOrMirror) {
    spot.set_loop(true);
    spot.set_additive();
    spot.set_mirrored(true);
    spot.set_scale(1.5f);
    spot.set_position_float({3.25f, 4.5f});
    spot.play();
    spot.set_current_time(0.4f);
    std::unique_ptr<AnimationSpot> copy = spot.clone();
    EXPECT_TRUE(copy->is_looped());
    EXPECT_TRUE(copy->is_additive());
    EXPECT_FALSE(copy->is_mirrored());
    EXPECT_EQ(copy->scale(), 1.5f);
    EXPECT_EQ(copy->play_time(), 1.0f);
    EXPECT_EQ(copy->current_time(), 0.0f);
    EXPECT_EQ(copy->position_float().x, 3.25f);
    spot.set_position({1, 1});  // a whole position drops the fractions
    EXPECT_EQ(spot.position_float().x, 1.0f);
}

TEST_F(AnimationSpotTest, APlayTimeBeyondWholeMillisecondsPlaysForEverOnItsFirstFrame) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The largest float, infinity, a skin's 1e30 and just past what whole milliseconds count.
    for (const float seconds : {std::numeric_limits<float>::max(), kInfinity, 1e30f, 2.2e6f}) {
        SCOPED_TRACE(seconds);
        AnimationSpot endless;
        endless.set_animation(&strip);
        endless.set_play_time(seconds);
        endless.play();
        EXPECT_TRUE(endless.is_endless());
        EXPECT_EQ(endless.play_time(), kInfinity);
        endless.set_current_time(seconds);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(endless.advance(1e30f));
        EXPECT_TRUE(endless.is_playing());
        EXPECT_EQ(endless.current_frame(), 0);
        EXPECT_TRUE(endless.clone()->is_endless());
    }
    spot.set_endless();
    spot.set_play_time(2.0f);  // a play time of its own ends the endless state
    EXPECT_FALSE(spot.is_endless());
    EXPECT_EQ(spot.play_time(), 2.0f);
}

TEST_F(AnimationSpotTest, TimesAndAlphasOutOfRangeAreHeldAtTheEdgesAndPositionsWithinReach) {
    constexpr float kHuge = 1e30f;
    spot.play();
    EXPECT_TRUE(spot.advance(kHuge));  // a pass of one second is long over
    EXPECT_FALSE(spot.is_playing());
    spot.set_loop(true);
    spot.play();
    spot.set_current_time(0.5f);
    spot.advance(kHuge);
    EXPECT_EQ(spot.current_time(), 0.0f);
    spot.set_current_time(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(spot.current_time(), 0.0f);
    spot.set_alpha(kHuge);
    EXPECT_EQ(spot.alpha(), 1.0f);
    spot.set_alpha(-kHuge);
    EXPECT_EQ(spot.alpha(), 0.0f);
    spot.set_position_float({kHuge, -std::numeric_limits<float>::infinity()});
    EXPECT_EQ(spot.position(), (tolva::math::Point2<int>(tolva::math::kCoordinateReach, -tolva::math::kCoordinateReach)));
    EXPECT_EQ(spot.position_float().y, static_cast<float>(-tolva::math::kCoordinateReach));
}

}  // namespace
}  // namespace gui_test
