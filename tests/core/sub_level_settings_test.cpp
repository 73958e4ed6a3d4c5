// Game settings of a sub-level over key maps: colour lists, bonus chances, speed triples, errors.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "core/name_tables.hpp"
#include "core/sub_level_settings.hpp"
#include "error_text.hpp"

namespace tolva::orx::core {
namespace {

using testing::message_of;

// Checks how text from a key map turns into game settings: names into numbers by fixed tables,
// lists and triples into parts, and plain values by conversion. The name tables come first because
// the colour list and the bonus chances are built on their numbers. Most tests load a small KeyMap
// into a SubLevelSettings and read it back through the getters; the error tests take the message
// of the exception through message_of. How strict the reading is differs by kind of value:
// integers, floats and colour names throw on bad text, speed triples read it as zero.
TEST(NameTables, ColoursAndBonusTypesMatchExactly) {
    EXPECT_EQ(string_to_color("empty"), 0);
    EXPECT_EQ(string_to_color("grey"), 6);
    EXPECT_EQ(string_to_color("wild"), 9);
    EXPECT_EQ(string_to_bonus_type("empty_type"), 0);
    EXPECT_EQ(string_to_bonus_type("jewel"), 11);
    EXPECT_EQ(string_to_bonus_type("sequence_acceleration"), 15);
    // Case matters, and the message quotes the word as it was given, which is what helps to find
    // it in a data file.
    EXPECT_EQ(message_of([] { string_to_color("Red"); }), "Invalid color 'Red'");
    EXPECT_EQ(message_of([] { string_to_bonus_type("Coin"); }), "Invalid bonus_type 'Coin'");
}

TEST(SubLevelSettings, ColourListsSplitOnBlanksAndPunctuation) {
    // A run of separators is one break, so ", " gives no empty name between red and green, and
    // leading blanks or a closing full stop add nothing. Repeats are kept: "red red" is two
    // entries, not one.
    struct Case {
        const char* text;
        std::vector<int> colors;
    } cases[] = {
        {"red, green;blue", {1, 2, 3}},
        {"red red", {1, 1}},
        {"", {}},
        {"  empty\twild.", {0, 9}},
    };
    for (const auto& c : cases) {
        SubLevelSettings settings;
        settings.load(KeyMap({{"sub-level/settings/sequence/@colors", c.text}}));
        EXPECT_EQ(settings.colors(), c.colors) << c.text;
    }
    // A missing key gives the same empty list as an empty text.
    SubLevelSettings absent;
    absent.load(KeyMap());
    EXPECT_TRUE(absent.colors().empty());
}

TEST(SubLevelSettings, UnknownColourFailsAndKeepsTheOldSettings) {
    SubLevelSettings settings;
    settings.load(KeyMap({{"sub-level/settings/@storage", "4"}}));
    // The first word is valid and the second is not, so the load fails midway through the list.
    // The storage of 4 from the earlier load must still be there, which means results may be taken
    // over only once everything has been read.
    EXPECT_EQ(message_of([&] { settings.load(KeyMap({{"sub-level/settings/sequence/@colors", "red Red"}})); }),
              "Invalid color 'Red'");
    EXPECT_EQ(settings.storage(), 4);
}

TEST(SubLevelSettings, BonusProbabilitiesKeepTableOrderAndOnlyPositiveOnes) {
    SubLevelSettings settings;
    settings.load(KeyMap({
        {"sub-level/settings/bonus-manager/probability/@letter", "0.5"},
        {"sub-level/settings/bonus-manager/probability/@bomb", "0.25"},
        {"sub-level/settings/bonus-manager/probability/@coin", "0"},
        {"sub-level/settings/bonus-manager/probability/@stop", "-1"},
        {"sub-level/settings/bonus-manager/probability/@wild_ball", "1"},
    }));
    // The pairs hold the bonus number and its chance, ordered by number: wild_ball 1, bomb 5,
    // letter 13, although letter comes first in the input. Coin with 0 and stop with -1 are left
    // out, as are the types with no key.
    std::vector<std::pair<int, float>> expected = {{1, 1.0f}, {5, 0.25f}, {13, 0.5f}};
    EXPECT_EQ(settings.bonus_probabilities(), expected);
}

TEST(SubLevelSettings, ScalarValuesAndConversionErrors) {
    SubLevelSettings settings;
    settings.load(KeyMap({
        {"sub-level/settings/@storage", "3"},
        {"sub-level/settings/@num_balls_for_bonus_min", "10"},
        {"sub-level/settings/@num_balls_for_bonus_max", "20.5"},
        {"sub-level/settings/@num_balls_for_coin_min", "5"},
        {"sub-level/settings/@num_balls_for_coin_max", "8"},
        {"sub-level/settings/@num_conis_for_life", "30"},
        {"sub-level/settings/@num_balls_for_complete_level", "150"},
        {"sub-level/settings/@time_block_shoot", "0.25"},
        {"sub-level/settings/contour_settings/@speed", "1;2;3"},
    }));
    EXPECT_EQ(settings.storage(), 3);
    // Two separate keys make up one pair, the minimum first. Its parts are floats, so 20.5 is a
    // valid bound.
    EXPECT_EQ(settings.num_balls_for_bonus(), std::make_pair(10.0f, 20.5f));
    EXPECT_EQ(settings.num_balls_for_coin(), std::make_pair(5.0f, 8.0f));
    EXPECT_EQ(settings.num_conis_for_life(), 30);
    EXPECT_EQ(settings.num_balls_for_complete_level(), 150);
    EXPECT_EQ(settings.time_block_shoot(), 0.25f);
    EXPECT_EQ(settings.contour_speed(), (tolva::math::Vector3<float>(1, 2, 3)));

    // A key that is present with empty text is an error for an integer, while an absent key is
    // not, as the other loads here show. The message names the type wanted and not the key.
    struct Bad {
        const char* key;
        const char* text;
        const char* message;
    } bad[] = {
        {"sub-level/settings/@storage", "abc", "Cannot convert value to Int"},
        {"sub-level/settings/@storage", "", "Cannot convert value to Int"},
        {"sub-level/settings/@time_block_shoot", "fast", "Cannot convert value to float"},
    };
    for (const auto& b : bad) {
        // A new object for each case, so that no case sees what another one left.
        SubLevelSettings s;
        EXPECT_EQ(message_of([&] { s.load(KeyMap({{b.key, b.text}})); }), b.message) << b.key << "=" << b.text;
    }
}

TEST(SpeedTriple, ReadsLikeAtofBetweenSemicolons) {
    // A part is read up to the first character that does not fit, so "1x" is 1 and "a" is 0.
    // Missing parts are 0 and a fourth is ignored. None of these raise an error, unlike the word
    // "fast" for time_block_shoot above.
    struct Case {
        const char* text;
        std::array<float, 3> value;
    } cases[] = {
        {"1;2;3", {1, 2, 3}},     {" 1 ; 2 ;  3 ", {1, 2, 3}}, {"1;2;3;4", {1, 2, 3}},
        {"1x;2;3", {1, 2, 3}},    {"1.5;-2;.25", {1.5f, -2, 0.25f}}, {"", {0, 0, 0}},
        {"7", {7, 0, 0}},         {"7;8", {7, 8, 0}},          {"a;b;c", {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_speed_triple(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tolva::orx::core

namespace tolva::orx::core {
namespace {

TEST(SubLevelSettings, WaysAreNumberedFromTheirOwnCount) {
    SubLevelSettings settings;
    // With a count of 2 the ways 0 and 1 are read. The text "x" under way5 would raise a
    // conversion error if it were touched, so a load that succeeds proves the loop stops at the
    // count.
    settings.load(KeyMap({
        {"sub-level/settings/@num_ways", "2"},
        {"sub-level/settings/way0_settings/@sequences_size", "40"},
        {"sub-level/settings/way0_settings/@sequences_uniformity", "3"},
        {"sub-level/settings/way0_settings/@sequences_dtime", "1.5"},
        {"sub-level/settings/way0_settings/@bonus_increment_for_seqs", "0.5"},
        {"sub-level/settings/way0_settings/@path_roll_out", "200"},
        {"sub-level/settings/way0_settings/@path_for_next_sequence", "50"},
        {"sub-level/settings/way0_settings/speeds_sequences/@roll_out_braking", "0.75"},
        {"sub-level/settings/way0_settings/speeds_sequences/@speed_roll_out", "1;2;3"},
        {"sub-level/settings/way0_settings/speeds_sequences/@speed_zarvok_region", "7;8;9"},
        {"sub-level/settings/way5_settings/@sequences_size", "x"},  // beyond the count: never read
    }));
    ASSERT_EQ(settings.ways_count(), 2u);
    const auto& way = settings.way(0);
    EXPECT_EQ(way.sequences_size, 40);
    EXPECT_EQ(way.sequences_uniformity, 3);
    EXPECT_EQ(way.sequences_dtime, 1.5f);
    EXPECT_EQ(way.bonus_increment_for_seqs, 0.5f);
    EXPECT_EQ(way.path_roll_out, 200.0f);
    EXPECT_EQ(way.path_for_next_sequence, 50.0f);
    EXPECT_EQ(way.roll_out_braking, 0.75f);
    EXPECT_EQ(way.speed_roll_out, (tolva::math::Vector3<float>(1, 2, 3)));
    EXPECT_EQ(way.speed_zarvok_region, (tolva::math::Vector3<float>(7, 8, 9)));
    // A triple whose key is missing is all zeros.
    EXPECT_EQ(way.speed_forward, (tolva::math::Vector3<float>(0, 0, 0)));
    // Way 1 is within the count but has no keys. It still exists, filled with zeros, so every
    // index below ways_count can be used.
    EXPECT_EQ(settings.way(1).sequences_size, 0);
    EXPECT_EQ(settings.way(1).path_roll_out, 0.0f);

    // Without num_ways there are no ways at all; the loader does not go looking for way0.
    SubLevelSettings none;
    none.load(KeyMap());
    EXPECT_EQ(none.ways_count(), 0u);
}

TEST(SubLevelSettings, AnAbsurdWayCountIsRefusedBeforeAnythingIsAllocated) {
    SubLevelSettings settings;
    // 4000000000 is above the largest signed 32-bit number, 2147483647, but fits an unsigned one.
    // The message has to show it as written, not as a negative number.
    EXPECT_EQ(message_of([&] { settings.load(KeyMap({{"sub-level/settings/@num_ways", "4000000000"}})); }),
              "Invalid num_ways 4000000000");
    // The refused load leaves the object with no ways, as it was before.
    EXPECT_EQ(settings.ways_count(), 0u);
}

}  // namespace
}  // namespace tolva::orx::core
