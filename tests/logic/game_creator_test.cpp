// Building a game through the creator: the order of a new build, and a bad sub-level refused.
#include <gtest/gtest.h>

#include "logic/game_creator.hpp"
#include "logic/platform.hpp"

namespace logic = tolva::orx::logic;
using logic::Point;

namespace {

// Fills a small 800 by 600 level through GameAccess. The public fields are what a test may vary,
// and they have to be changed before create(), because build() reads them while the game is being
// set up.
class SmallCreator : public logic::GameCreator {
public:
    std::vector<int> colors{1, 2};
    int coins_per_life = 4;
    std::vector<logic::BonusProbability> probabilities{{logic::bonus_kind::coin, 1}};

protected:
    void build(logic::GameAccess& a) override {
        a.set_action_callback([](const std::shared_ptr<logic::GameAction>&) {});
        logic::GameLevelSettings s;
        s.storage = 5;
        s.num_coins_for_life = coins_per_life;
        s.desktop_lx = 800;
        s.desktop_ly = 600;
        a.set_level_settings(s);
        a.fill_colors(colors);
        logic::WaySettings w;
        w.sequences_size = 5;
        w.sequences_uniformity = 2;
        a.set_way_settings(0, w);
        a.set_contour_speed(logic::Motion(0, 60, 200));
        a.set_mission(std::make_shared<logic::Mission>(40));
        a.set_platform_limits(560, 50, 750);
        a.set_bonus_probabilities(probabilities);
        a.add_way(logic::Way::straight(Point(0, 100), Point(800, 100)));
        a.set_contour(logic::Way::straight(Point(100, 500), Point(700, 500)));
        // Lives 3, coins 2 and score 150 are the carried stats. Two coins stay below the four of
        // coins_per_life.
        a.set_stats(logic::GameStats{3, 2, 150, {}});
    }
};

}  // namespace

TEST(GameCreator, BuildsAPlayableGameThatStartsWithTheCarriedStats) {
    logic::Game game(5);
    game.clear();
    SmallCreator creator;
    logic::GameAccess access(game);
    creator.create(access, game);
    game.start();
    EXPECT_EQ(access.coins(), 2);
    EXPECT_EQ(access.score(), 150);
    EXPECT_EQ(access.time(), 0.0f);
    // The platform starts midway between its limits, (50 + 750) / 2 = 400, at the height 560 given
    // in build().
    EXPECT_EQ(game.platform()->position(), Point(400, 560));
    EXPECT_EQ(game.supply_way()->points().front().point(), Point(400, 875));
    EXPECT_EQ(game.bonuses().kind_table().size(), 1u);
    // No update() has run yet, so the first chain must be on the way as soon as start() returns.
    EXPECT_NE(game.first_sequence_on_way(game.ways()[0].get()), nullptr);
}

TEST(GameCreator, ABadSubLevelIsRefusedBeforePlay) {
    logic::Game game(5);
    SmallCreator creator;
    // With the list emptied, fill_colors() gets no colours. start() is not called here, so the
    // refusal has to come out of create().
    creator.colors.clear();
    logic::GameAccess access(game);
    EXPECT_THROW(creator.create(access, game), std::runtime_error);
}
