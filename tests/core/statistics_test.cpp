// Statistics records: counting, time, merging of bests and the defaults of the records file.
#include <gtest/gtest.h>

#include "core/key_map.hpp"
#include "core/medal_counters.hpp"
#include "core/statistics.hpp"

namespace tolva::orx::core {
namespace {

// Drives Statistics and MedalCounters directly, without files or streams. played() makes a
// finished record in a fixed pattern: counts, one clock update, then a holder name and stage that
// go onto its entries. The merge tests pit such records against each other and use the name to see
// which side an entry came from. Whether the target has been used decides the path of a merge: an
// unused one is overwritten whole, a used one is compared entry by entry. read_defaults feeds the
// same merge from key map text.
Statistics played(std::uint32_t chains, std::uint32_t lives, float seconds, const char* who, Stage where) {
    Statistics s;
    for (std::uint32_t i = 0; i < chains; ++i) s.add_chain();
    for (std::uint32_t i = 0; i < lives; ++i) s.add_life_expended();
    // The clock starts at zero, so one update makes the elapsed time equal to seconds. It also
    // sets the used flag, without which merge_best would take the record for an empty one.
    s.update_time(seconds);
    s.set_player_name(who);
    s.set_stage(where);
    return s;
}

TEST(Statistics, CountsMaximaAndDifferences) {
    Statistics s;
    s.set_coins_at_start(7);
    s.set_score_at_start(100);
    s.add_chain();
    s.add_combo();
    s.add_combo();
    s.add_indirect();
    s.add_sniper();
    s.add_word();
    s.set_chain_max(5);
    // A maximum does not go down: 4 after 5 leaves 5.
    s.set_chain_max(4);
    s.set_combo_max(3);
    s.set_indirect_max(2);
    // Coins are kept as the gain since the start: 12 - 7 = 5.
    s.set_coins(12);
    s.set_score(90);  // below the start: wraps like every unsigned statistic
    EXPECT_EQ(s.chain_num().value, 1u);
    EXPECT_EQ(s.combo_num().value, 2u);
    EXPECT_EQ(s.indirect_num().value, 1u);
    EXPECT_EQ(s.sniper_num().value, 1u);
    EXPECT_EQ(s.words_num().value, 1u);
    EXPECT_EQ(s.chain_max().value, 5u);
    EXPECT_EQ(s.combo_max().value, 3u);
    EXPECT_EQ(s.indirect_max().value, 2u);
    EXPECT_EQ(s.coins_num().value, 5u);
    // 90 - 100 is -10, which in 32 unsigned bits is 4294967286, or 0xFFFFFFF6.
    EXPECT_EQ(s.score().value, 0xFFFFFFF6u);
    // Counting, maxima, coins and score leave the flag alone; in these tests it is update_time or
    // read_defaults that sets it.
    EXPECT_FALSE(s.used());
}

TEST(Statistics, UpdateTimeAddsTheClockDifference) {
    Statistics s;
    // The first update adds 3.5 - 2.0 = 1.5 and moves the clock to 3.5, the second adds 0.5. If
    // the clock stayed at 2.0 the sum would be 3.5 and not 2.0.
    s.set_last_time(2.0f);
    s.update_time(3.5f);
    s.update_time(4.0f);
    EXPECT_TRUE(s.used());
    EXPECT_FLOAT_EQ(s.time_expend().value, 2.0f);
    EXPECT_FLOAT_EQ(s.last_time(), 4.0f);
    s.reset();
    EXPECT_FALSE(s.used());
    EXPECT_EQ(s.time_expend().value, 0.0f);
}

TEST(Statistics, MergeKeepsHigherCountsAndLowerLossesWithTheirHolders) {
    Statistics best = played(3, 0, 10.0f, "ann", Stage(1, 1));
    best.merge_best(played(3, 2, 8.0f, "bob", Stage(2, 2)));
    EXPECT_EQ(best.chain_num().player, "ann");  // a tie keeps the holder we had
    // For lives and time the lower value is the better one, so 0 stays against 2, while 8 seconds
    // replace 10 and bring their own holder and stage along.
    EXPECT_EQ(best.lifes_expend().value, 0u);
    EXPECT_EQ(best.lifes_expend().player, "ann");
    EXPECT_FLOAT_EQ(best.time_expend().value, 8.0f);
    EXPECT_EQ(best.time_expend().player, "bob");
    EXPECT_EQ(best.time_expend().stage, Stage(2, 2));

    // The other direction: the merged record wins on chains (4 against 1) and lives (0 against 2)
    // but loses on time, so one record ends up with entries from two players.
    Statistics worse = played(1, 2, 10.0f, "cid", Stage(3, 3));
    worse.merge_best(played(4, 0, 20.0f, "dee", Stage(4, 4)));
    EXPECT_EQ(worse.chain_num().value, 4u);
    EXPECT_EQ(worse.chain_num().stage, Stage(4, 4));
    EXPECT_EQ(worse.lifes_expend().value, 0u);
    EXPECT_EQ(worse.lifes_expend().player, "dee");
    EXPECT_EQ(worse.time_expend().player, "cid");
}

TEST(Statistics, MergeIntoAnUnusedRecordCopiesEverythingIncludingTheFlag) {
    Statistics fresh;
    Statistics other = played(2, 1, 5.0f, "eve", Stage(1, 2));
    other.set_coins_at_start(9);
    fresh.merge_best(other);
    EXPECT_TRUE(fresh.used());
    EXPECT_EQ(fresh.coins_at_start(), 9u);
    EXPECT_EQ(fresh.chain_num().player, "eve");

    // The flag is copied with the rest, so a target merged with an unused record stays unused
    // although it now holds a count. The next merge into it would overwrite it again.
    Statistics a, b;
    b.add_chain();
    a.merge_best(b);
    EXPECT_FALSE(a.used());
    EXPECT_EQ(a.chain_num().value, 1u);
}

TEST(Statistics, ReadDefaultsUsesThePrefixOfTheStageAndOneBasedStages) {
    // Keys count stages from zero, so Stage(0, 2) reads sub_level_0_2 and stores its entries under
    // Stage(1, 3). The 99 under sub_level_0_1 is there to be picked up if the prefix is built
    // wrongly.
    KeyMap records({
        {"sub_level_0_2/@name", "hero"},
        {"sub_level_0_2/@chain_num", "4"},
        {"sub_level_0_2/@score", "12000"},
        {"sub_level_0_2/@lifes_expend", "1"},
        {"sub_level_0_2/@time_expend", "95.5"},
        {"sub_level_0_1/@chain_num", "99"},
    });
    Statistics s;
    s.set_coins_at_start(3);
    s.read_defaults(records, Stage(0, 2));
    EXPECT_TRUE(s.used());
    EXPECT_EQ(s.chain_num().value, 4u);
    // A key that is absent reads as zero and is no error.
    EXPECT_EQ(s.combo_num().value, 0u);
    EXPECT_EQ(s.score().value, 12000u);
    EXPECT_EQ(s.lifes_expend().value, 1u);
    EXPECT_FLOAT_EQ(s.time_expend().value, 95.5f);
    EXPECT_EQ(s.score().stage, Stage(1, 3));
    EXPECT_EQ(s.time_expend().stage, Stage(1, 3));
    // Without a skin the text of a key is the key itself.
    EXPECT_EQ(s.chain_num().player, "menu/best-results/default/hero");
    // read_defaults fills the statistics but keeps the coins at the start that were set before.
    EXPECT_EQ(s.coins_at_start(), 3u);
}

TEST(Statistics, MergingTheSameDefaultsTwiceChangesNothing) {
    KeyMap records({{"sub_level_1_0/@chain_num", "4"}, {"sub_level_1_0/@time_expend", "30"}});
    Statistics defaults;
    defaults.read_defaults(records, Stage(1, 0));
    Statistics best;
    // The first merge copies into an unused record, the second compares 4 with 4 and 30 with 30.
    // Adding where it should compare would give 8 and 60.
    best.merge_best(defaults);
    best.merge_best(defaults);
    EXPECT_EQ(best.chain_num().value, 4u);
    EXPECT_FLOAT_EQ(best.time_expend().value, 30.0f);
}

TEST(MedalCounters, QuickCompletionsGrowOnDemand) {
    MedalCounters m;
    m.quick_complete_sublevels = {1, 2, 3};
    // Index 5 lies beyond the three entries, and asking for it must give zero.
    EXPECT_EQ(m.quick_complete(5), 0u);
    m.quick_complete_sublevels.clear();
    EXPECT_EQ(m.add_quick_complete(5), 1u);
    // Counting at index 5 grows the list to 6 entries, the last of them being the one counted.
    EXPECT_EQ(m.quick_complete_sublevels.size(), 6u);
    EXPECT_EQ(m.add_quick_complete(5), 2u);
}

TEST(MedalCounters, ClearingRunsAndFlags) {
    MedalCounters m;
    m.add_catching_bonuses();
    m.add_completing_sublevels();
    m.add_quick_complete(0);
    // Ends a run: the two counters and the loose-life flag are cleared, while the continue flag
    // and the quick completions outlive it. clear_flags drops the continue flag, and reset raises
    // the loose-life flag again and empties the list.
    m.clear_run();
    EXPECT_EQ(m.catching_bonuses, 0u);
    EXPECT_EQ(m.completing_sublevels, 0u);
    EXPECT_FALSE(m.need_medal_without_loose_life);
    EXPECT_TRUE(m.need_medal_without_continue);
    EXPECT_EQ(m.quick_complete(0), 1u);
    m.clear_flags();
    EXPECT_FALSE(m.need_medal_without_continue);
    m.reset();
    EXPECT_TRUE(m.need_medal_without_loose_life);
    EXPECT_TRUE(m.quick_complete_sublevels.empty());
}

}  // namespace
}  // namespace tolva::orx::core
