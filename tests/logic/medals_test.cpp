// Medal counters of a sub-level: knocks counted per creature and colour against the view's
// thresholds, entries dropped with their regions, and the record's byte form (grey before red).
#include <gtest/gtest.h>

#include <sstream>

#include "base/streams/object_stream.hpp"
#include "logic/medals.hpp"
#include "logic/zarvok_region.hpp"
#include "logic_fixture.hpp"

namespace logic = tolva::orx::logic;
using logic_test::FakeMedalRule;

namespace {

// Checks that knocks are counted under the creature they hit and that the counters survive being
// stored. The helpers build a creature as a pair of regions, and MedalsStats keeps one entry for
// each pair it has seen. In the first test the knocks run in a fixed order on one record, so each
// expected count rests on the rows before it. The others remove regions from a filled record, and
// write a record to bytes that are compared and then read back.
std::shared_ptr<logic::ZarvokRegion> region(int kind) {
    auto r = std::make_shared<logic::ZarvokRegion>();
    r->assign_loaded(kind, -1, {}, logic::Motion());
    return r;
}

// The default initialisers run for each instance, so two creatures never share a region. An entry
// reaches its regions through lock(), so a Creature must outlive the checks on its entries.
struct Creature {
    std::shared_ptr<logic::ZarvokRegion> head = region(logic::ZarvokRegion::kHead);
    std::shared_ptr<logic::ZarvokRegion> tail = region(logic::ZarvokRegion::kTail);
};

}  // namespace

TEST(Medals, KnocksCountPerCreatureAndColourAgainstExactThresholds) {
    FakeMedalRule rule;
    // Each list holds the exact counts that give levels 0, 1 and 2. With red at {1, 3, 5}, the
    // first knock gives level 0, the second nothing and the third level 1.
    rule.thresholds[logic::medal::knock_zarvok_red] = {1, 3, 5};
    rule.thresholds[logic::medal::knock_zarvok_grey] = {2, 4, 6};
    rule.thresholds[logic::medal::knock_zarvok_white] = {1, 2, 3};
    Creature a, b;
    const struct {
        Creature* creature;
        int color;
        int medal, level, count;  // count -1: left as it was
    } knocks[] = {
        {&a, 2, -1, 0, -1},  // no medal colour: nothing counted, no entry made
        {&a, 1, logic::medal::knock_zarvok_red, 0, 1},
        {&a, 1, -1, 0, -1},
        {&a, 1, logic::medal::knock_zarvok_red, 1, 3},
        {&a, 6, -1, 0, -1},
        {&a, 6, logic::medal::knock_zarvok_grey, 0, 2},
        {&a, 8, logic::medal::knock_zarvok_white, 0, 1},
        {&b, 1, logic::medal::knock_zarvok_red, 0, 1},  // another creature starts its own count
    };
    logic::MedalsStats stats;
    int step = 0;
    // Rows cannot be reordered. The second red row reports no medal, yet it raises the count to 2,
    // and only so does the next row reach 3.
    for (const auto& k : knocks) {
        // Reset in each round, so that a knock without a medal shows that it left the caller's
        // count untouched.
        int count = -1;
        const auto [medal, level] = stats.knock(k.creature->head, k.creature->tail, k.color, count, &rule);
        EXPECT_EQ(medal, k.medal) << step;
        EXPECT_EQ(level, k.level) << step;
        EXPECT_EQ(count, k.count) << step;
        if (step == 0) {
            EXPECT_TRUE(stats.knocks.empty());
        }
        ++step;
    }
    // Entries stand in the order of each creature's first knock, and their totals include the
    // knocks that earned nothing.
    ASSERT_EQ(stats.knocks.size(), 2u);
    EXPECT_EQ(stats.knocks[0].head.lock(), a.head);
    EXPECT_EQ(stats.knocks[0].red, 3);
    EXPECT_EQ(stats.knocks[0].grey, 2);
    EXPECT_EQ(stats.knocks[0].white, 1);
    EXPECT_EQ(stats.knocks[1].head.lock(), b.head);
    EXPECT_EQ(stats.knocks[1].red, 1);
}

TEST(Medals, ARegionLeavingDropsOnlyItsCreaturesEntry) {
    Creature a, b, c;
    logic::MedalsStats stats;
    int count = 0;
    // Without a rule there is no threshold to meet, but the knocks still make their entries.
    for (Creature* x : {&a, &b, &c}) stats.knock(x->head, x->tail, 1, count, nullptr);
    ASSERT_EQ(stats.knocks.size(), 3u);
    stats.remove_region(*b.tail);  // a tail is looked for among the tails
    // The remaining entries close up and keep their order, a before c.
    ASSERT_EQ(stats.knocks.size(), 2u);
    EXPECT_EQ(stats.knocks[0].head.lock(), a.head);
    EXPECT_EQ(stats.knocks[1].head.lock(), c.head);
    stats.remove_region(*c.head);  // a head among the heads
    ASSERT_EQ(stats.knocks.size(), 1u);
    EXPECT_EQ(stats.knocks[0].head.lock(), a.head);
    stats.remove_region(*region(logic::ZarvokRegion::kHead));  // a creature never knocked
    EXPECT_EQ(stats.knocks.size(), 1u);
    stats.remove_region(*a.head);
    EXPECT_TRUE(stats.knocks.empty());
}

TEST(Medals, TheRecordStoresGreyBeforeRedAndReadsBackIntoItsFields) {
    logic::MedalsStats stats;
    // Every field gets a different value, so two fields swapped in the byte form cannot go
    // unnoticed.
    stats.sniper_red = 1;
    stats.sniper_white = 2;
    stats.sniper_grey = 3;
    stats.indirect = 4;
    stats.jewels = 5;
    stats.knocks.push_back(logic::KnockEntry{{}, {}, 11, 12, 13});  // red, grey, white
    stats.knocks.push_back(logic::KnockEntry{{}, {}, 21, 22, 23});
    stats.zarvoks_destroyed = 6;
    stats.zarvoks_back_home = 7;
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    stats.save(out);
    const std::string bytes = buffer.str();
    // Six little-endian ints: the sniper counts as red, white, grey, then indirect hits, jewels
    // and the number of knock entries, here 2.
    const unsigned char head[] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0};
    // The file's last 20 bytes are cut out below by subtracting from the size, which would wrap
    // round on a shorter string.
    ASSERT_GE(bytes.size(), sizeof head + 20);
    EXPECT_EQ(bytes.substr(0, sizeof head), std::string(reinterpret_cast<const char*>(head), sizeof head));
    // The last entry's counts (grey, red, white), then the two creature counters.
    const unsigned char tail[] = {22, 0, 0, 0, 21, 0, 0, 0, 23, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(bytes.substr(bytes.size() - sizeof tail), std::string(reinterpret_cast<const char*>(tail), sizeof tail));

    logic::MedalsStats read;
    std::stringbuf in_buffer(bytes);
    tolva::io::IStream in(&in_buffer);
    read.load(in);
    EXPECT_EQ(read.sniper_red, 1);
    EXPECT_EQ(read.sniper_white, 2);
    EXPECT_EQ(read.sniper_grey, 3);
    EXPECT_EQ(read.indirect, 4);
    EXPECT_EQ(read.jewels, 5);
    ASSERT_EQ(read.knocks.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.knocks[i].red, stats.knocks[i].red);
        EXPECT_EQ(read.knocks[i].grey, stats.knocks[i].grey);
        EXPECT_EQ(read.knocks[i].white, stats.knocks[i].white);
    }
    EXPECT_EQ(read.zarvoks_destroyed, 6);
    EXPECT_EQ(read.zarvoks_back_home, 7);
}
