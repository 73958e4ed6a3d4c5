// Campaign progress: the rules of change, the saved-game name, and the readers of every stored
// version of its body (0 to 13) over literal byte tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "base/streams/object_stream.hpp"
#include "bytes.hpp"
#include "core/campaign_player.hpp"
#include "core/shared_io.hpp"

namespace tolva::orx::core {
namespace {

using namespace testing;

// Twelve bytes: a zero word, the level and the sub-level, each a little-endian 32-bit word.
// stage(1, 2) is read back as Stage(1, 2).
Bytes stage(std::uint8_t level, std::uint8_t sub_level) {
    return cat({{0, 0, 0, 0}, {level, 0, 0, 0}, {sub_level, 0, 0, 0}});
}
// A used statistics record whose chain count is `chains`, every other entry zero.
Bytes statistics_with_chains(std::uint8_t chains) {
    // The record is 2 + 5 + 16 + 231 + 12 = 266 bytes long, the same size as the run of zeros in
    // kMode1Block. The chain count sits in the word after the third byte.
    return cat({{0, 1}, {0, chains, 0, 0, 0}, zeros(16), zeros(21 * 11), zeros(12)});
}

// One result under the name "S1". The class name has 40 characters, and the 20 after it matches
// the bytes of the object's own data: a zero word, the score 0x05DC = 1500 and a twelve-byte
// stage.
const Bytes kResults = cat({
    {1, 0, 0, 0}, {2, 0, 0, 0}, ascii("S1"),
    {2, 0, 0, 0}, {0, 0, 0, 0}, {40, 0, 0, 0}, ascii("class tolva::orx::core::ScoreLevelResult"), {20, 0, 0, 0},
    {0, 0, 0, 0}, {0xDC, 0x05, 0, 0}, stage(0, 1),
    {3, 0, 0, 0}, {0, 0, 0, 0}, {4, 0, 0, 0}, ascii("long"), {4, 0, 0, 0}, {0, 0, 0, 0},
});
// A counted string that no expectation looks at. It must still be read past in versions 0 to 8,
// and version 8 holds it twice.
const Bytes kDropped = cat({{3, 0, 0, 0}, ascii("old")});
const Bytes kHelp = {0};
const Bytes kGuid = cat({{4, 0, 0, 0}, ascii("ABCD")});
// The score 0x02BC is 700, followed by the stage saved with it.
const Bytes kSaved0 = cat({{0xBC, 0x02, 0, 0}, stage(1, 2)});
// The word 3 comes back as the carried lives, and the last word, 1, counts the single letter byte
// after it.
const Bytes kCarry = cat({{1}, {0}, {3, 0, 0, 0}, {9, 0, 0, 0}, {0xDC, 0x05, 0, 0}, {1, 0, 0, 0}, {7}});
const Bytes kSubStats0 = statistics_with_chains(4);
const Bytes kBest = statistics_with_chains(6);
const Bytes kCurrent0 = stage(2, 1);
const Bytes kHighest = {2, 0, 0, 0};
const Bytes kMode1Block = cat({{5, 0, 0, 0}, stage(0, 1), zeros(266), stage(1, 1)});
const Bytes kSubLevelBests = cat({{1, 0, 0, 0}, {2, 0, 0, 0}, ascii("S1"), statistics_with_chains(8)});
const Bytes kModeAndFinished = cat({{1, 0, 0, 0}, {1}});
// There are 72 four-byte counts, 288 bytes in all. The 20 zero bytes are five counts, so the 1 is
// the sixth: medal 1, grade 2, at index 1 * 3 + 2 = 5.
const Bytes kMedalWins = cat({zeros(20), {1, 0, 0, 0}, zeros(264)});
const Bytes kCounters = cat({{0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {0, 1}, {1, 0, 0, 0}, {6, 0, 0, 0},
                             {0}, zeros(12), {1, 1}, {0, 0, 0, 0}});
// The 92 zero bytes are 23 words, which puts the 9 at medal_best(23). The 4 is quick_best(0), and
// the body ends with zero words.
const Bytes kLastBests = cat({zeros(92), {9, 0, 0, 0}, {0, 0, 0x20, 0x40}, {4, 0, 0, 0}, zeros(8)});

// Builds the whole body for one version, starting with the version as a little-endian word. Up to
// version 8 each version only adds pieces; version 9 drops the unused string and adds the campaign
// stage and highest level; version 10 also changes the order, moving the carry behind the second
// mode's block. From 11 on, pieces are again added at the end.
Bytes body_of_version(std::uint8_t v) {
    Bytes b = {v, 0, 0, 0};
    auto add = [&](const Bytes& piece) { b.insert(b.end(), piece.begin(), piece.end()); };
    if (v <= 8) {
        if (v >= 2) add(kResults);
        add(kDropped);
        if (v >= 1) add(kHelp);
        if (v >= 3) add(kGuid);
        if (v >= 4) add(kSaved0);
        if (v >= 5) add(kCarry);
        if (v >= 6) add(kSubStats0);
        if (v >= 7) add(kBest);
        if (v >= 8) add(kDropped);
    } else if (v == 9) {
        for (const Bytes* piece : {&kResults, &kHelp, &kGuid, &kSaved0, &kCarry, &kSubStats0, &kBest, &kCurrent0, &kHighest})
            add(*piece);
    } else {
        for (const Bytes* piece : {&kResults, &kHelp, &kGuid, &kSaved0, &kSubStats0, &kCurrent0, &kMode1Block, &kCarry,
                                   &kBest, &kHighest, &kSubLevelBests, &kModeAndFinished})
            add(*piece);
        if (v >= 11) add(kMedalWins);
        if (v >= 12) add(kCounters);
        if (v >= 13) add(kLastBests);
    }
    return b;
}

TEST(CampaignPlayer, EveryStoredVersionReadsItsOwnFieldsAndNothingMore) {
    // The stored result names its class, so the factories have to be registered before a body of
    // version 2 or later can be read.
    register_core_factories();
    for (std::uint8_t v = 0; v <= 13; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        const Bytes body = body_of_version(v);
        std::stringbuf buffer(as_string(body), std::ios::in | std::ios::binary);
        tolva::io::IStream in(&buffer);
        CampaignPlayer c;
        // A leftover from before the read. It must become 0 for versions up to 9, which store no
        // score for the second mode, and 5 from version 10 on.
        c.saved_score[1] = 77;
        c.read(in);
        EXPECT_TRUE(in.ok());
        // Together with ok() this pins the length: a reader that takes too much fails, and one
        // that takes too little leaves bytes behind.
        EXPECT_EQ(in.bytes_left(), 0);

        const bool modern = v >= 10;
        EXPECT_EQ(c.show_help(), v == 0);  // the default is true; every body from 1 on stores false
        EXPECT_EQ(c.results().size(), v >= 2 ? 1u : 0u);
        if (v >= 2) {
            EXPECT_EQ(result_score(c.results().at("S1").get()), 1500);
        }
        EXPECT_EQ(c.guid(), v >= 3 ? "ABCD" : "");
        EXPECT_EQ(c.saved_score[0], v >= 4 ? 700u : 0u);
        EXPECT_EQ(c.saved_stage[0], v >= 4 ? Stage(1, 2) : Stage());
        EXPECT_EQ(c.saved_score[1], modern ? 5u : 0u);  // reset before reading, whatever the version
        EXPECT_EQ(c.carry().lives, v >= 5 ? 3 : 0);
        EXPECT_EQ(c.carry().letters.size(), v >= 5 ? 1u : 0u);
        EXPECT_EQ(c.sub_level_statistics[0].chain_num().value, v >= 6 ? 4u : 0u);
        EXPECT_EQ(c.best_statistics.chain_num().value, v >= 7 ? 6u : 0u);
        EXPECT_EQ(c.highest_level(), v >= 9 ? 2u : 0u);
        EXPECT_EQ(c.mode, modern ? 1u : 0u);
        EXPECT_EQ(c.campaign_finished, modern);
        EXPECT_EQ(c.sub_level_bests().size(), modern ? 1u : 0u);
        EXPECT_EQ(c.medal_wins({1, 2}), v >= 11 ? 1u : 0u);
        EXPECT_EQ(c.medal_counters[0].catching_bonuses, v >= 12 ? 1u : 0u);
        // The default is true, and version 12 is the first to store a value, which is false here.
        EXPECT_EQ(c.medal_counters[0].need_medal_without_loose_life, v < 12);
        EXPECT_EQ(c.medal_counters[0].quick_complete(0), v >= 12 ? 6u : 0u);
        EXPECT_EQ(c.medal_best(23), v >= 13 ? 9u : 0u);
        EXPECT_EQ(c.quick_best(0), v >= 13 ? 4u : 0u);
        c.mode = 1;
        // The mode selects which of two stored stages is answered: kMode1Block ends with stage 1,
        // 1 for mode 1, while kCurrent0 holds 2, 1 for mode 0.
        EXPECT_EQ(c.current_stage(), modern ? Stage(1, 1) : Stage());
        c.mode = 0;
        EXPECT_EQ(c.current_stage(), v >= 9 ? Stage(2, 1) : Stage());
    }
}

TEST(CampaignPlayer, ANewerVersionReadsNothingAfterTheVersion) {
    const Bytes body = cat({{14, 0, 0, 0}, kResults});
    std::stringbuf buffer(as_string(body), std::ios::in | std::ios::binary);
    tolva::io::IStream in(&buffer);
    CampaignPlayer c;
    c.read(in);
    EXPECT_TRUE(c.results().empty());
    // Only the version word has been taken: the piece after it is valid data, yet all of it is
    // still waiting in the stream.
    EXPECT_EQ(in.bytes_left(), static_cast<std::int64_t>(kResults.size()));
}

TEST(CampaignPlayer, AStoredModeBeyondTheTwoModesReadsAsTheCampaign) {
    register_core_factories();
    for (std::uint8_t stored : {0, 1, 2, 255}) {
        Bytes body = body_of_version(13);
        // The mode word follows the sub-level bests and precedes the campaign-finished byte.
        const Bytes marker = cat({kSubLevelBests, kModeAndFinished});
        // The place is found by its neighbouring bytes rather than a fixed offset, so the test
        // keeps working when an earlier piece changes its length.
        auto at = std::search(body.begin(), body.end(), marker.begin(), marker.end());
        ASSERT_NE(at, body.end());
        // Only the low byte of the mode word is replaced and the other three stay zero, so the
        // stored word equals the loop value, up to 255.
        at[static_cast<long>(kSubLevelBests.size())] = stored;
        std::stringbuf buffer(as_string(body), std::ios::in | std::ios::binary);
        tolva::io::IStream in(&buffer);
        CampaignPlayer c;
        c.read(in);
        EXPECT_TRUE(in.ok());
        EXPECT_EQ(c.mode, stored <= 1 ? stored : 0u) << int(stored);
        EXPECT_EQ(c.current_stage(), stored == 1 ? Stage(1, 1) : Stage(2, 1)) << int(stored);
        EXPECT_EQ(c.medal_best(23), 9u);  // the rest of the body is still read
    }
}

// A grade's wins stop at the most the trophy room has room for, whether won one by one or read
// from a file that holds more.
TEST(CampaignPlayer, AGradesWinsStopAtTheMostTheTrophyRoomShows) {
    register_core_factories();
    constexpr std::uint32_t most = CampaignPlayer::kMostMedalWins;
    // The values lie on both sides of the limit, and the largest 32-bit number shows that a win
    // added to it cannot wrap round to 0.
    for (const std::uint32_t stored : {1u, most - 1, most, most + 1, 0xFFFFFFFFu}) {
        Bytes body = body_of_version(13);
        const Bytes marker = cat({kModeAndFinished, kMedalWins});
        auto at = std::search(body.begin(), body.end(), marker.begin(), marker.end());
        ASSERT_NE(at, body.end());
        // Grade 2 of medal 1 is the sixth count.
        at += static_cast<long>(kModeAndFinished.size()) + 20;
        // Writes the count lowest byte first, as the file stores it.
        for (int byte = 0; byte < 4; ++byte) at[byte] = static_cast<std::uint8_t>(stored >> (8 * byte));
        std::stringbuf buffer(as_string(body), std::ios::in | std::ios::binary);
        tolva::io::IStream in(&buffer);
        CampaignPlayer c;
        c.read(in);
        EXPECT_TRUE(in.ok());
        EXPECT_EQ(c.medal_wins({1, 2}), std::min(stored, most)) << stored;
        c.add_medal_win({1, 2});
        // Taking the minimum with most - 1 before adding keeps the sum within the limit and clear
        // of overflow: 1 gives 2, while most - 1, most and anything larger all give most.
        EXPECT_EQ(c.medal_wins({1, 2}), std::min(stored, most - 1) + 1) << stored;
    }
}

TEST(CampaignPlayer, ATruncatedBodyStopsWithoutInventingValues) {
    register_core_factories();
    const Bytes full = body_of_version(13);
    const struct {
        // A cut at 3 ends inside the version word, and 50 inside the results. Leaving off just the
        // last byte damages only the final word, so medal_best(23), read before it, still has its
        // 9.
        std::size_t cut;
        std::uint32_t medal_best;
    } cases[] = {{3, 0}, {50, 0}, {full.size() / 2, 0}, {full.size() - 1, 9}};
    for (const auto [cut, medal_best] : cases) {
        std::stringbuf buffer(as_string(Bytes(full.begin(), full.begin() + static_cast<long>(cut))),
                              std::ios::in | std::ios::binary);
        tolva::io::IStream in(&buffer);
        // A short read then shows through ok() instead of throwing out of read, and the fields can
        // be looked at afterwards.
        in.exceptions(0);
        CampaignPlayer c;
        c.read(in);
        EXPECT_FALSE(in.ok()) << cut;
        EXPECT_EQ(c.medal_best(23), medal_best) << cut;
        EXPECT_EQ(c.quick_best(2), 0u) << cut;
    }
}

TEST(CampaignPlayer, StageCarryAndResultRules) {
    CampaignPlayer c;
    c.set_current_stage(Stage(3, 0));
    c.set_current_stage(Stage(5, 0));
    // Going back to level 1 changes the current stage but not the highest level, which stays at 5.
    c.set_current_stage(Stage(1, 0));
    EXPECT_EQ(c.highest_level(), 5u);
    c.mode = 1;
    // The second mode keeps a current stage of its own, and its level 9 does not raise the
    // campaign's highest level.
    c.set_current_stage(Stage(9, 0));
    EXPECT_EQ(c.highest_level(), 5u);
    EXPECT_EQ(c.current_stage(), Stage(9, 0));
    // In the second mode both carry calls have no effect: validity stays false and the 4 lives are
    // not taken. Going back to mode 0 afterwards shows that nothing was stored there either.
    c.set_carry_valid(true);
    c.set_carry(tolva::orx::logic::GameStats{4, 4, 4, {}});
    EXPECT_FALSE(c.carry_valid());
    EXPECT_EQ(c.carry().lives, 0);
    c.mode = 0;
    EXPECT_FALSE(c.carry_valid());
    EXPECT_EQ(c.current_stage(), Stage(1, 0));

    struct Case {
        int score;
        int kept;
    } cases[] = {{100, 100}, {90, 100}, {100, 100}, {120, 120}};
    for (const auto& step : cases) {
        // Each step uses the same name, so it competes with the result already kept: 90 loses to
        // 100, and 120 replaces it.
        c.set_result("S", std::make_shared<ScoreLevelResult>(step.score, Stage()));
        EXPECT_EQ(result_score(c.results().at("S").get()), step.kept) << step.score;
    }
}

TEST(CampaignPlayer, SavedGameNameIsMadeOnceFromTheDigitTable) {
    CampaignPlayer c;
    const std::string name = c.saved_game_name();
    ASSERT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("1234567890ABCDEF"), std::string::npos);
    EXPECT_EQ(c.saved_game_name(), name);
    c.mode = 1;
    // The name stays the same in both modes; the second mode only appends an S to it.
    EXPECT_EQ(c.saved_game_name(), name + "S");
    CampaignPlayer other;
    EXPECT_NE(other.saved_game_name(), name);

    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = 0x00;
    bytes[1] = 0x9A;
    bytes[15] = 0xF1;
    // Each half-byte picks a character from "1234567890ABCDEF", the low half first. So 0x00 gives
    // "11", 0x9A gives "A0" and 0xF1 gives "2F", and the 13 zero bytes between them give 26 ones.
    EXPECT_EQ(guid_text_from_bytes(bytes), "11A0" + std::string(26, '1') + "2F");
}

}  // namespace
}  // namespace tolva::orx::core
