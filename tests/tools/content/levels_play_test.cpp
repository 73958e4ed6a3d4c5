// The generated campaign read through the game's own catalogue and played on the game logic: every
// sub-level builds into a playable game, a simple player that aims at the nearest matching ball
// wins it within a bounded time, and a player that never shoots loses a life.
#include <optional>
#include <set>

#include "campaign_play.hpp"
#include "lyra/key_value_file.hpp"

namespace content_test {
namespace {

class LevelsTest : public InContentFolder {};

TEST_F(LevelsTest, TheCatalogueHoldsThreeLevelsOfFourSubLevelsWithStableUniqueIds) {
    core::Levels levels("data/levels-xml");
    ASSERT_EQ(levels.size(), 3u);
    std::set<std::string> ids;
    unsigned previous_colors = 0;
    for (unsigned l = 0; l < levels.size(); ++l) {
        const core::LevelDescriptor& level = levels.get(l);
        EXPECT_TRUE(ids.insert(level.id()).second) << level.id();
        ASSERT_EQ(level.size(), 4u);
        for (unsigned s = 0; s < level.size(); ++s) {
            const core::SubLevelDescriptor& sub = level.get(s);
            EXPECT_FALSE(sub.id().empty());
            EXPECT_TRUE(ids.insert(sub.id()).second) << sub.id();
            const auto ways = read_way_file("data/" + sub.graphics().way_file(), true);
            EXPECT_EQ(ways.size(), sub.settings().ways_count()) << sub.id();
            EXPECT_TRUE(std::filesystem::exists("data/gui/backgrounds/" + sub.graphics().background_image()));
            // Difficulty never falls from one sub-level to the next.
            EXPECT_GE(sub.settings().colors().size(), previous_colors);
            previous_colors = static_cast<unsigned>(sub.settings().colors().size());
        }
    }
    // Later sub-levels bring two ways.
    EXPECT_EQ(levels.get(0).get(3).settings().ways_count(), 2u);
    EXPECT_EQ(levels.get(0).get(0).id(), "{7A3C0001-5E21-4B0D-9F6A-0000C0FFEE00}");
}

TEST_F(LevelsTest, EveryWayPassesTheGamesChecksAndKeepsItsMarksInOrder) {
    core::Levels levels("data/levels-xml");
    for (unsigned l = 0; l < levels.size(); ++l) {
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            logic::Game game(1);
            build_game(game, levels.get(l).get(s));
            EXPECT_NO_THROW(game.check_playable()) << l << "-" << s;
            for (const auto& way : game.ways()) {
                EXPECT_LE(way->distance(way->entry_mark()), way->distance(way->third_mark()));
                EXPECT_LE(way->distance(way->third_mark()), way->distance(way->end_mark()));
                for (const auto& p : way->points()) {
                    EXPECT_TRUE(p.x >= 14 && p.x <= 786 && p.y >= 10 && p.y <= 590) << p.x << "," << p.y;
                }
            }
        }
    }
}

TEST_F(LevelsTest, EverySubLevelIsWonByAnAimingPlayerAndLostByOneWhoNeverShoots) {
    const tolva::lyra::KeyValueFile records("data/records.xml");
    ASSERT_TRUE(records.loaded()) << records.last_error();
    const std::vector<Measure>& table = measured_campaign();
    ASSERT_EQ(table.size(), 12u);
    for (std::size_t n = 0; n < table.size(); ++n) {
        const Outcome& win = table[n].win;
        const Outcome& lose = table[n].idle;
        const std::string& stage = table[n].stage;
        const std::string record = "sub_level_" + std::to_string(n / 4) + "_" + std::to_string(n % 4) + "/@";
        ASSERT_NE(records.find(record + "score"), nullptr) << record;
        const int par_score = records.find(record + "score")->as_int();
        const float par_time = records.find(record + "time_expend")->as_float();
        EXPECT_TRUE(win.won) << "sub-level " << stage << " not won after " << win.time << " s"
                             << (win.life_lost ? " (a life was lost" : " (") << ", mission at " << win.progress << "%)";
        // The par is there to beat: the simple player already does.
        EXPECT_GE(win.score, par_score) << stage;
        EXPECT_LT(win.time, par_time) << stage;
        EXPECT_TRUE(lose.life_lost) << "sub-level " << stage << " not lost after " << lose.time << " s";
    }
}

// Difficulty rises evenly: no step between neighbouring sub-levels changes the aiming player's
// shots or time to win, or the idle player's time until the first life is lost, by more than half
// as much again. The table is printed for the
// record of each change to the level plans.
TEST_F(LevelsTest, DifficultyRisesEvenlyFromEachSubLevelToTheNext) {
    constexpr double kMostStep = 1.5;
    const std::vector<Measure>& table = measured_campaign();
    ASSERT_EQ(table.size(), 12u);
    std::printf("stage  shots  time to win (s)  idle: first life lost (s)\n");
    for (const Measure& m : table)
        std::printf("%-5s  %5d  %15.1f  %25.1f\n", m.stage.c_str(), m.win.shots, m.win.time, m.idle.time);
    for (std::size_t n = 1; n < table.size(); ++n) {
        const Measure& before = table[n - 1];
        const Measure& after = table[n];
        const std::string step = before.stage + " to " + after.stage;
        const std::pair<const char*, std::pair<double, double>> measures[] = {
            {"shots to win", {before.win.shots, after.win.shots}},
            {"time to win", {before.win.time, after.win.time}},
            {"time until an idle player loses a life", {before.idle.time, after.idle.time}}};
        for (const auto& [what, values] : measures) {
            const auto [a, b] = values;
            ASSERT_GT(a, 0) << what << " at " << before.stage;
            EXPECT_LE(std::max(a, b) / std::min(a, b), kMostStep) << step << ": " << what << " goes from " << a << " to " << b;
        }
    }
    // Along the whole campaign it gets harder: more shots to win, less time before a chain gets
    // home. (A quicker win on faster chains is no easier, so the time to win only keeps its steps.)
    EXPECT_GT(table.back().win.shots, table.front().win.shots);
    EXPECT_LT(table.back().idle.time, table.front().idle.time);
}

}  // namespace
}  // namespace content_test
