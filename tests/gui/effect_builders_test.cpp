// The event effects over a test skin of small generated stars: star counts with the default and
// changed settings, pictures by colour, directions of the catch burst, and every effect running to
// its end under a fixed time step.
#include <gtest/gtest.h>

#include "gui/render/effect_builders.hpp"
#include "lyra/config_store.hpp"
#include "lyra/skin.hpp"
#include "renderer_fixture.hpp"

namespace gui_test {
namespace {

using namespace tolva::orx::gui;

// Gives the effect builders small pictures under the names they look up, then inspects what they
// build without drawing it. The tests read an effect's timeline, either straight after building or
// after fixed steps of 1/64 s, a fraction that floats hold exactly. Changed settings have to be in
// place before a builder is called, because the stars are already there when it returns.
class BuildersTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        for (const char* name :
             {"consuming_red", "consuming_white", "catch_bonus_star_small", "catch_bonus_star_big",
              "lightning_effect", "lightning_intensive_effect", "explosion_center_star", "explosion_star0",
              "explosion_star1", "intensify_effect", "roll_in_center_star", "roll_in_star0", "roll_in_star1",
              "effect_level_complete", "effect_level_complete_explosion_star0",
              "effect_level_complete_explosion_star1", "effect_head_and_tail_destroing_star0",
              "effect_head_and_tail_destroing_star1", "effect_medal"}) {
            // The height of 6 matters to the lightning test, whose expected centre is 80 - 6 / 2 =
            // 77.
            resources.add_picture(name, 4, 6, 0xFF204060u);
        }
    }
    // A burst counts as its own star plus the entries of its child timeline, one level deep; any
    // other renderer counts as one.
    static std::size_t stars(const EffectRendererSimple& effect) {
        std::size_t count = 0;
        for (const auto& entry : effect.timeline()) {
            const auto* burst = dynamic_cast<const ExplosiveSpotRenderer*>(entry.renderer.get());
            count += burst != nullptr ? 1 + burst->children().timeline().size() : 1;
        }
        return count;
    }
    // Steps of 1/64 s until the renderer ends; -1 when it runs past a minute.
    static int steps_to_end(BasicRenderer& renderer) {
        for (int step = 1; step <= 64 * 60; ++step) {
            // The update comes before the check, so the result is the number of updates made and
            // is at least 1.
            renderer.update(1.0f / 64.0f);
            if (renderer.is_finished()) return step;
        }
        return -1;
    }
};

TEST_F(BuildersTest, DefaultStarCountsAndEveryEffectEndsOnItsOwn) {
    struct Case {
        const char* name;
        std::shared_ptr<EffectRendererSimple> effect;
        std::size_t stars;
        // For example, 32 steps mean that the last star ends after more than 31/64 s and by 32/64
        // = 0.5 s.
        int steps;  // the longest star's play time in 1/64 s steps, rounded up
    };
    const PointF at{100, 100};
    const Case cases[] = {
        {"explosion", make_explosion_effect(&desktop, at, false), 53, 45},
        {"intensive explosion", make_explosion_effect(&desktop, at, true), 78, 45},
        {"roll-in", make_roll_in_effect(&desktop, at), 43, 85},
        {"level complete",
         std::dynamic_pointer_cast<EffectRendererSimple>(
             make_level_complete_effect(&desktop, 7000, at, true)),
         52, 45},
        {"head and tail", make_head_and_tail_effect(&desktop, at), 15, 30},
        {"medal", make_medal_effect(&desktop, at, {10, 0}), 11, 64},
        {"catch bonus", make_catch_bonus_effect(&desktop, at), 13, 128},
        {"intensify", make_intensify_effect(&desktop, at), 1, 32},
        {"lightning", make_lightning_effect(&desktop, at, true), 1, 32},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.effect, nullptr) << c.name;
        // Stars are counted before the run, while no update has touched the timeline yet.
        EXPECT_EQ(stars(*c.effect), c.stars) << c.name;
        EXPECT_EQ(steps_to_end(*c.effect), c.steps) << c.name;
    }
    // Index 3 is the level complete row, the one built with layer 7000, so reordering the table
    // means changing this index.
    EXPECT_EQ(cases[3].effect->layer(), 7000);
}

TEST_F(BuildersTest, ConsumingPicksThePictureByColourAndNoneForColourZero) {
    EXPECT_EQ(make_consuming_effect(&desktop, {0, 0}, 0), nullptr);
    // Colours 8 and 10 share the white picture, so the colour number alone does not name the
    // image.
    for (const auto& [color, image] :
         {std::pair{1, "consuming_red"}, {8, "consuming_white"}, {10, "consuming_white"}}) {
        const auto effect = make_consuming_effect(&desktop, {0, 0}, color);
        ASSERT_EQ(effect->timeline().size(), 1u);
        const auto* star = dynamic_cast<const SpotRenderer*>(effect->timeline().front().renderer.get());
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->spot().animation(), tolva::lyra::skin().image(image)) << color;
        // Its life is its play time (0.52 .. 0.78) less its start time (at most a fifth of it).
        EXPECT_GE(star->remaining(), 0.52f * 0.8f);
        // The life varies within a range, so only its bounds are checked: 0.52 * 0.8 = 0.416 s at
        // the least and 0.78 s at the most.
        EXPECT_LE(star->remaining(), 0.78f);
    }
}

TEST_F(BuildersTest, ARingCountOfZeroStillHasOneStarAndMinusOneHasNone) {
    // Both rings are set so that the total of 1 is the zero ring's single star, with nothing added
    // by the other ring.
    tune("level_complete_effect/@num_stars0", 0);
    tune("level_complete_effect/@num_stars1", -1);
    auto burst = std::dynamic_pointer_cast<EffectRendererSimple>(
        make_level_complete_effect(&desktop, 7000, {0, 0}, true));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(stars(*burst), 1u);
    // With the last argument false the builder returns a lone spot instead of a timeline of stars,
    // hence the different cast. No update has run, so the remaining time is still its whole life.
    auto still =
        std::dynamic_pointer_cast<SpotRenderer>(make_level_complete_effect(&desktop, 7000, {0, 0}, false));
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->remaining(), 0.5f);
}

TEST_F(BuildersTest, TheCatchBurstRisesWithBigStarsLeavingLeftAndRight) {
    auto effect = make_catch_bonus_effect(&desktop, {100, 100});
    // One step is enough to show each star's direction.
    effect->update(1.0f / 64.0f);
    std::vector<PointF> moved;
    for (const auto& entry : effect->timeline())
        moved.push_back(static_cast<SpotRenderer&>(*entry.renderer).centre());
    // The size must hold before the fixed indices below are used: 0 to 10 are the small stars, 11
    // and 12 the big ones.
    ASSERT_EQ(moved.size(), 13u);
    // The slack is about 0.07 px, the distance that an acceleration of 300 px/s² adds within one
    // step of 1/64 s.
    for (std::size_t i = 0; i < 11; ++i) EXPECT_LE(moved[i].y, 100.0f + 300.0f / 64 / 64) << i;
    // At 400 px/s one step covers 400 / 64 = 6.25 px, just past the 6 px asked for.
    EXPECT_LT(moved[11].x, 100.0f - 6.0f);  // 400 px/s to the left, a little upwards
    EXPECT_LE(moved[11].y, 100.0f);
    EXPECT_GT(moved[12].x, 100.0f + 6.0f);
    EXPECT_LE(moved[12].y, 100.0f);
}

TEST_F(BuildersTest, ALightningFlashStandsOnItsPoint) {
    auto effect = make_lightning_effect(&desktop, {50, 80}, false);
    const auto& star = static_cast<SpotRenderer&>(*effect->timeline().front().renderer);
    EXPECT_EQ(star.centre(), (PointF{50, 77}));  // half the 6-pixel cel above the point
}

}  // namespace
}  // namespace gui_test
