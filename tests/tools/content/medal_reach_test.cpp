// Every grade of every medal asks for no more than the campaign can give, held against what the
// game measures for that medal: the size of one burst, a count that starts again with each stage
// (or each zarvok), a series over the stages of one game, a time, a place. What the campaign gives
// is read from its levels (stages, colours, chain lengths, the balls each stage asks) and from the
// aiming player's play of every stage, with the game's own medal measures.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <set>

#include "campaign_play.hpp"
#include "gui/medals/medals.hpp"
#include "skin_fixture.hpp"

namespace content_test {
namespace {

namespace gui = tolva::orx::gui;

constexpr int kRed = 1, kGrey = 6, kWhite = 8;

// What the campaign offers.
struct Offer {
    unsigned stages = 0;
    std::set<int> colours;            // in some stage
    unsigned longest_chain = 0;       // balls a way sends in one chain
    unsigned bursts_in_stage = 0;     // scored bursts one stage can hold at most
    unsigned chains_in_stage = 0;     // whole chains one stage can clear at most
    unsigned chains_in_game = 0;      // the same over every stage
    unsigned bonuses_in_stage = 0;    // bonuses that fell in one stage the aiming player won
    unsigned bonuses_in_game = 0;     // the same over every stage
    unsigned most_shots = 0;          // shots the aiming player fired in its longest stage
    std::vector<unsigned> bursts;     // sizes of the bursts the game measured for the burst medals
    std::vector<float> win_times;     // the aiming player's time to win each stage
    unsigned best_result_places = 0;  // places the best results hold before any game
};

Offer campaign_offer(tolva::lyra::Skin& skin) {
    Offer offer;
    core::Levels levels("data/levels-xml");
    for (unsigned l = 0; l < levels.size(); ++l) {
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            const core::SubLevelSettings& settings = levels.get(l).get(s).settings();
            ++offer.stages;
            offer.colours.insert(settings.colors().begin(), settings.colors().end());
            unsigned shortest = UINT_MAX;
            for (unsigned w = 0; w < settings.ways_count(); ++w) {
                const auto size = static_cast<unsigned>(settings.way(w).sequences_size);
                offer.longest_chain = std::max(offer.longest_chain, size);
                shortest = std::min(shortest, size);
            }
            // Every destroyed ball counts toward the stage, which ends once the balls it asks are
            // gone: before the last burst fewer than that were, and each burst takes three or more,
            // each whole chain at least the balls it came with.
            const auto asked = static_cast<unsigned>(settings.num_balls_for_complete_level());
            offer.bursts_in_stage = std::max(offer.bursts_in_stage, (asked - 1) / 3 + 1);
            const unsigned chains = (asked - 1) / std::max(shortest, 1u) + 1;
            offer.chains_in_stage = std::max(offer.chains_in_stage, chains);
            offer.chains_in_game += chains;
        }
    }
    for (const Measure& m : measured_campaign()) {
        const auto bonuses = static_cast<unsigned>(m.win.bonuses);
        offer.bonuses_in_stage = std::max(offer.bonuses_in_stage, bonuses);
        offer.bonuses_in_game += bonuses;
        offer.most_shots = std::max(offer.most_shots, static_cast<unsigned>(m.win.shots));
        offer.win_times.push_back(m.win.time);
        for (const int medal :
             {logic::medal::consume_red, logic::medal::consume_grey, logic::medal::consume_white}) {
            const auto& sizes = m.win.medal_values[static_cast<std::size_t>(medal)];
            offer.bursts.insert(offer.bursts.end(), sizes.begin(), sizes.end());
        }
    }
    std::string score;
    while (skin.try_get_string(
        "menu/best-results/default/player" + std::to_string(offer.best_result_places + 1), "score", score))
        ++offer.best_result_places;
    return offer;
}

// How the game measures a medal, and so what of the campaign bounds its goals.
enum class Measured {
    kOneBurst,           // balls in one scored burst of the colour
    kOneShot,            // bursts one shot sets off
    kBurstsInStage,      // scored bursts of a kind in one stage
    kKnocksOnOneZarvok,  // shots that knock one zarvok's head, counted per zarvok
    kJewelsInStage,      // a jewel for every whole zarvok and every sniper shot in one stage
    kZarvoksInStage,     // whole zarvoks destroyed in one stage
    kBackHomeInStage,    // zarvoks rolled back past their entry in one stage
    kZarvoksInGame,      // a series of whole zarvoks over the stages of one game
    kStagesInGame,       // a series of won stages in one game
    kBonusesInGame,      // a series of caught bonuses over the stages of one game
    kQuickStages,        // stages of one game won within the grade's time
    kPlayTime,           // minutes of one session
    kWholeGame,          // the campaign's end, one grade
    kPrizePlace,         // a place of the best results
};

struct Row {
    Measured measured;
    int colour;  // the colour the medal asks, or 0
};

const std::map<std::string, Row> kMeasures = {
    {"consume_red", {Measured::kOneBurst, kRed}},
    {"consume_grey", {Measured::kOneBurst, kGrey}},
    {"consume_white", {Measured::kOneBurst, kWhite}},
    {"chain", {Measured::kOneShot, 0}},
    {"knock_zarvok_red", {Measured::kKnocksOnOneZarvok, kRed}},
    {"knock_zarvok_grey", {Measured::kKnocksOnOneZarvok, kGrey}},
    {"knock_zarvok_white", {Measured::kKnocksOnOneZarvok, kWhite}},
    {"sniper_shot_grey", {Measured::kBurstsInStage, kGrey}},
    {"sniper_shot_red", {Measured::kBurstsInStage, kRed}},
    {"sniper_shot_white", {Measured::kBurstsInStage, kWhite}},
    {"indirect", {Measured::kBurstsInStage, 0}},
    {"combo", {Measured::kBurstsInStage, 0}},
    {"jewels", {Measured::kJewelsInStage, 0}},
    {"zarvoks_destroying_sublevel", {Measured::kZarvoksInStage, 0}},
    {"zarvoks_destroying_global", {Measured::kZarvoksInGame, 0}},
    {"zarvoks_back_home", {Measured::kBackHomeInStage, 0}},
    {"play_time", {Measured::kPlayTime, 0}},
    {"completing_sublevels", {Measured::kStagesInGame, 0}},
    {"catching_bonuses", {Measured::kBonusesInGame, 0}},
    {"quick_complete_sublevels", {Measured::kQuickStages, 0}},
    {"game_complete", {Measured::kWholeGame, 0}},
    {"game_complete_without_continues", {Measured::kWholeGame, 0}},
    {"game_complete_without_lost_life", {Measured::kWholeGame, 0}},
    {"prize_place", {Measured::kPrizePlace, 0}},
};

// The most a grade of the medal may ask, and why; `time` is the grade's time where it has one.
std::pair<unsigned, std::string> most_asked(const Offer& o, Measured measured, float time) {
    switch (measured) {
        case Measured::kOneBurst: {
            const unsigned biggest =
                o.bursts.empty() ? 0 : *std::max_element(o.bursts.begin(), o.bursts.end());
            const std::string why =
                "the lesser of the biggest burst the game measured for these medals as the "
                "aiming player won every stage (" +
                std::to_string(biggest) + ") and the longest chain (" + std::to_string(o.longest_chain) + ")";
            return {std::min(biggest, o.longest_chain), why};
        }
        case Measured::kOneShot:
        case Measured::kBurstsInStage:
            return {o.bursts_in_stage, "the bursts one stage can hold"};
        case Measured::kKnocksOnOneZarvok:
            return {o.most_shots, "the shots the aiming player fired in its longest stage"};
        case Measured::kJewelsInStage:
            return {o.chains_in_stage + o.bursts_in_stage, "the whole chains and the bursts of one stage"};
        case Measured::kZarvoksInStage:
            return {o.chains_in_stage, "the whole chains one stage can clear"};
        case Measured::kBackHomeInStage:
            // A zarvok goes back only as its chain rolls back, after a burst or a bonus.
            return {o.bursts_in_stage + o.bonuses_in_stage, "the bursts and the bonuses of one stage"};
        case Measured::kZarvoksInGame:
            return {o.chains_in_game, "the whole chains of all stages"};
        case Measured::kStagesInGame:
            return {o.stages, "the stages of the campaign"};
        case Measured::kBonusesInGame:
            return {o.bonuses_in_game, "the bonuses that fell as the aiming player won every stage"};
        case Measured::kQuickStages: {
            const auto quick = static_cast<unsigned>(
                std::count_if(o.win_times.begin(), o.win_times.end(), [time](float t) { return t <= time; }));
            return {quick, "the stages the aiming player won within " +
                               std::to_string(static_cast<int>(time)) + " s"};
        }
        case Measured::kPlayTime:
            // A session lasts as long as the player plays.
            return {UINT_MAX, "no end"};
        case Measured::kWholeGame:
            return {o.stages > 0 ? 1u : 0u, "the one grade a campaign's end gives"};
        case Measured::kPrizePlace:
            return {o.best_result_places, "the places of the best results"};
    }
    return {0, "a measure of no kind"};
}

class MedalReachTest : public InGeneratedSkin {};

TEST_F(MedalReachTest, NoGradeOfAnyMedalAsksMoreThanTheCampaignCanGive) {
    const Offer offer = campaign_offer(*skin);
    ASSERT_EQ(offer.win_times.size(), offer.stages);
    ASSERT_FALSE(offer.bursts.empty()) << "the aiming player made no burst the burst medals measure";
    // For the record of each change to the goals or the levels.
    std::map<unsigned, int> sizes;
    for (const unsigned n : offer.bursts) ++sizes[n];
    std::printf("bursts the burst medals measured, by size:");
    for (const auto& [n, count] : sizes) std::printf(" %u: %d", n, count);
    std::printf("\nlongest chain %u; at most %u bursts and %u whole chains in a stage, %u in all stages\n",
                offer.longest_chain, offer.bursts_in_stage, offer.chains_in_stage, offer.chains_in_game);
    std::printf("bonuses fell %u (most %u in a stage); most shots in a stage %u\nwin times (s):",
                offer.bonuses_in_game, offer.bonuses_in_stage, offer.most_shots);
    for (const float t : offer.win_times) std::printf(" %.0f", t);
    std::printf("\n");
    for (int medal = 0; medal < gui::kMedalCount; ++medal) {
        const std::string name = gui::medal_name(medal);
        const auto row = kMeasures.find(name);
        ASSERT_NE(row, kMeasures.end()) << name << " has no measure";
        const std::string norm = "menu/trophy-room/medals/" + name + "/norm";
        const auto values = gui::parse_value_norm(skin->get_string(norm, "value"));
        const auto times = gui::parse_time_norm(skin->get_string(norm, "time"));
        ASSERT_TRUE(values && times) << name;
        if (row->second.colour != 0) {
            EXPECT_TRUE(offer.colours.count(row->second.colour)) << name << ": no stage has its colour";
        }
        const int grades = row->second.measured == Measured::kWholeGame ? 1 : gui::kMedalLevels;
        for (int grade = 0; grade < grades; ++grade) {
            const auto g = static_cast<std::size_t>(grade);
            // The places count from the first; every other medal asks its norm's number.
            const unsigned asked = row->second.measured == Measured::kPrizePlace  ? g + 1
                                   : row->second.measured == Measured::kWholeGame ? 1u
                                   : row->second.measured == Measured::kPlayTime  ? 0u
                                                                                  : (*values)[g];
            const auto [most, why] = most_asked(offer, row->second.measured, (*times)[g]);
            EXPECT_LE(asked, most) << name << " grade " << grade << " asks " << asked << ", more than " << why
                                   << ": " << most;
        }
    }
}

// The first grade of a burst medal is an ordinary good shot: more than the least burst, and one
// burst in ten the aiming player made reaches it.
TEST_F(MedalReachTest, TheFirstGradeOfABurstMedalIsAnOrdinaryGoodShot) {
    const Offer offer = campaign_offer(*skin);
    ASSERT_FALSE(offer.bursts.empty()) << "the aiming player made no burst the burst medals measure";
    for (const char* name : {"consume_red", "consume_grey", "consume_white"}) {
        const auto values = gui::parse_value_norm(
            skin->get_string(std::string("menu/trophy-room/medals/") + name + "/norm", "value"));
        ASSERT_TRUE(values) << name;
        EXPECT_GT((*values)[0], *std::min_element(offer.bursts.begin(), offer.bursts.end()))
            << name << ": every burst earns it";
        const auto reaching = std::count_if(offer.bursts.begin(), offer.bursts.end(),
                                            [&](unsigned n) { return n >= (*values)[0]; });
        EXPECT_GE(reaching * 10, static_cast<long>(offer.bursts.size()))
            << name << ": " << reaching << " of " << offer.bursts.size() << " bursts reach its first goal, "
            << (*values)[0];
    }
}

}  // namespace
}  // namespace content_test
