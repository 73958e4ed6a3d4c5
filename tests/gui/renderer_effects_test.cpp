// Spot renderers and the effect renderers over the test skin: lifetimes under a fixed time step,
// timelines, stars that follow or outlive their object, and a burst released where its leader ended.
#include <gtest/gtest.h>

#include "gui/render/renderer_effects.hpp"
#include "logic/obj.hpp"
#include "lyra/skin.hpp"
#include "renderer_fixture.hpp"

namespace gui_test {
namespace {

using tolva::orx::gui::EffectRendererShining;
using tolva::orx::gui::EffectRendererSimple;
using tolva::orx::gui::EffectRendererTail;
using tolva::orx::gui::ExplosiveSpotRenderer;
using tolva::orx::gui::PointF;
using tolva::orx::gui::SpotRenderer;
using tolva::orx::logic::Obj;

class EffectsTest : public RendererTest {
protected:
    // The strip has four cels, so one frame lasts a quarter of play_time. without_3d defaults to
    // true because the fixture's desktop reports no 3D, and a star without that flag would then
    // draw nothing.
    std::shared_ptr<SpotRenderer> star(PointF centre, float play_time, float start_time = 0.0f,
                                       bool loop = false, bool without_3d = true, PointF velocity = {}) {
        return std::make_shared<SpotRenderer>(&desktop, tolva::lyra::skin().image("burst"), centre, 0.0f,
                                              velocity, PointF{}, start_time, play_time, true, 5000, loop,
                                              without_3d);
    }
};

TEST_F(EffectsTest, AStartTimeShortensTheLifeButTheAnimationBeginsAtItsFirstFrame) {
    auto spot = star({20, 20}, 0.5f, 0.2f);
    // The start time is cut from the end of the life: 0.5 - 0.2 leaves 0.3 s. Had it skipped into
    // the animation instead, 0.2 / 0.125 would open on frame 1.
    EXPECT_EQ(spot->spot().current_frame(), 0);
    spot->update(0.25f);
    EXPECT_FALSE(spot->is_finished());
    EXPECT_EQ(spot->spot().current_frame(), 2);  // 0.25 s of 0.125 s frames
    spot->update(0.0625f);
    EXPECT_TRUE(spot->is_finished());  // 0.3125 s > 0.3 s
    auto looped = star({20, 20}, 0.5f, 0.0f, true);
    // Ten seconds is twenty times the play time, so a looping star is not ended by its age.
    for (int i = 0; i < 100; ++i) looped->update(0.1f);
    EXPECT_FALSE(looped->is_finished());
}

TEST_F(EffectsTest, ASpotMovesWithItsNewVelocityAndWithout3DOnlyFlaggedSpotsShow) {
    auto spot =
        std::make_shared<SpotRenderer>(&desktop, tolva::lyra::skin().image("burst"), PointF{10, 10}, 0.0f,
                                       PointF{10, 0}, PointF{0, 20}, 0.0f, 1.0f, false, 5000, false, false);
    spot->update(0.5f);
    // Acceleration is applied before the move. Moving with the old velocity (10, 0) would leave y
    // at 10 instead of 15.
    EXPECT_EQ(spot->centre(), (PointF{15, 15}));  // velocity (10, 10) after the step, times 0.5
    Canvas canvas(32, 32);
    Lyra::Graphics graphics(&canvas.image);
    spot->draw(&graphics);
    EXPECT_EQ(canvas.hash(), Canvas(32, 32).hash());  // no 3D and not drawn without it
    desktop.accelerated = true;
    // The same canvas serves again, since the hash check has just shown that the first draw left
    // it blank.
    spot->draw(&graphics);
    EXPECT_TRUE(canvas.near(13, 13, 0xA00000u));  // top-left (15 - 2, 15 - 2), third cel at 0.5 s
    EXPECT_EQ(canvas.rgb(12, 13), 0u);
}

TEST_F(EffectsTest, ATimelineDrawsAnEntryOnlyFromItsStartDelayAndEndsWithItsLastChild) {
    EXPECT_TRUE(EffectRendererSimple(&desktop, {}, 5000).is_finished());
    EffectRendererSimple effect(&desktop, {{0.0f, star({4, 4}, 0.25f)}, {1.0f, star({12, 4}, 0.5f)}}, 5000);
    Canvas canvas(16, 8);
    Lyra::Graphics graphics(&canvas.image);
    int steps = 0;
    // Steps of 0.0625 s add up exactly in binary, so the start at 1.0 falls on step 16 with no
    // rounding. The limit of 1000 keeps an effect that never ends from hanging the test.
    while (!effect.is_finished() && steps < 1000) {
        effect.update(0.0625f);
        ++steps;
        // Without clearing, pixels from earlier steps would remain and the second star would still
        // seem shown after its end.
        canvas.image.Clear();
        effect.draw(&graphics);
        // The second star covers x 10 to 13 and the first x 2 to 5, so only the second can colour
        // this pixel.
        const bool second_shown = canvas.rgb(12, 4) != 0;
        EXPECT_EQ(second_shown, steps * 0.0625f >= 1.0f && !effect.is_finished()) << steps;
    }
    // The child is already updated in the step it starts, so its eight steps are 16 to 23.
    EXPECT_EQ(steps, 23);  // the second child starts at 1.0 and lives 0.5 s
}

TEST_F(EffectsTest, ATailMakesOneStarPerUpdateAndOutlivesItsObjectUntilItsStarsEnd) {
    auto ball = std::make_shared<Obj>(PointF{30, 30}, 0);
    EffectRendererTail tail(&desktop, ball, 4.0f, 2.0f);
    // Even a ten-second step yields a single star; missed intervals are not made up.
    tail.update(10.0f);
    EXPECT_EQ(tail.star_count(), 1u);
    tail.update(0.01f);
    EXPECT_EQ(tail.star_count(), 1u);  // the timer waits 0.03 s
    tail.update(0.05f);
    EXPECT_EQ(tail.star_count(), 2u);
    EXPECT_EQ(tail.object().lock(), ball);
    // This was the only owner, as the tail holds the object weakly, so the object dies here.
    ball.reset();
    EXPECT_FALSE(tail.is_finished());
    int steps = 0;
    while (!tail.is_finished() && steps < 100) {
        tail.update(0.125f);
        ++steps;
    }
    EXPECT_EQ(tail.star_count(), 0u);
    EXPECT_EQ(steps, 5);  // 0.5 s of star life, dropped in the update after it ends
}

TEST_F(EffectsTest, ShiningStarsTravelWithTheirObjectAndVanishWithIt) {
    auto bonus = std::make_shared<Obj>(PointF{50, 40}, 0);
    EffectRendererShining shining(&desktop, bonus, 3.0f, 2);
    // Same seed as the desktop's generator, so it repeats the effect's draws. This holds only
    // while nothing draws from desktop.random before the first star; a draw of 0 maps to -3 and
    // 32767 to 3.
    platform::CrtRandom oracle(1);
    const float dy = -3.0f + oracle.next() / 32767.0f * 6.0f;  // the vertical value is drawn first
    const float dx = -3.0f + oracle.next() / 32767.0f * 6.0f;
    shining.update(0.01f);
    ASSERT_EQ(shining.stars().size(), 1u);
    EXPECT_EQ(shining.stars().front()->centre(), (PointF{50 + dx, 40 + dy}));
    bonus->set_position({55, 38});
    shining.update(0.01f);
    // The offset drawn at creation is kept as the object moves; the comparison allows for float
    // rounding.
    EXPECT_FLOAT_EQ(shining.stars().front()->centre().x, 55 + dx);
    EXPECT_FLOAT_EQ(shining.stars().front()->centre().y, 38 + dy);
    for (int i = 0; i < 10; ++i) shining.update(0.01f);
    EXPECT_EQ(shining.stars().size(), 2u);  // one every 0.1 s up to the maximum
    EXPECT_FALSE(shining.is_finished());
    bonus.reset();
    // Finished at once, without another update and with two stars still listed, unlike the tail.
    EXPECT_TRUE(shining.is_finished());
}

TEST_F(EffectsTest, ABurstIsReleasedAtTheLeadersLastCentreAndRunsToItsEnd) {
    auto leader = star({10, 10}, 0.125f, 0.0f, false, true, {100, 0});
    auto first = star({0, 0}, 0.25f);
    auto second = star({0, 0}, 0.25f);
    ExplosiveSpotRenderer burst(&desktop, leader, {{0.0f, first}, {0.125f, second}});
    burst.update(0.0625f);
    burst.update(0.0625f);
    EXPECT_TRUE(leader->is_finished());
    // The leader ended within this update, but the release waits for the next one.
    EXPECT_FALSE(burst.is_released());
    burst.update(0.0625f);
    EXPECT_TRUE(burst.is_released());
    // Two steps at 100 px/s carry the leader 12.5 px from x 10. The children were built at (0, 0),
    // so their own centres are replaced, including that of the one still waiting for its delay.
    EXPECT_EQ(first->centre(), (PointF{22.5f, 10}));
    EXPECT_EQ(second->centre(), (PointF{22.5f, 10}));
    // Counts the three updates above; the release update already advances the children's timeline,
    // so the 0.125 s delay is reached in step 4.
    int steps = 3;
    while (!burst.is_finished() && steps < 100) {
        burst.update(0.0625f);
        ++steps;
    }
    EXPECT_EQ(steps, 7);  // the second child starts one step later and lives four
}

}  // namespace
}  // namespace gui_test
