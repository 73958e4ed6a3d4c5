// Medals against the norms of a test skin, and the strip in which they land.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "gui/medals/medals.hpp"
#include "base/values/int_bounds.hpp"
#include "gui_skin_fixture.hpp"

namespace gui = tolva::orx::gui;

namespace {

// The tests address these medals by number: consume_red 0, chain 3, indirect 10, combo 11, jewels
// 12, play_time 16, quick_complete_sublevels 19. The last four of the norms' lists are there for
// their odd forms: spaces, too few parts, letters, NaN and infinity. The strip starts at 100,500
// with cells of 40 by 30, four to a row, so a row's cells lie at x 100, 140, 180 and 220.
constexpr const char* kSkin =
    "<menu>"
    "<trophy-room><medals>"
    "<chain><norm value=\"10;20;30\"/></chain>"
    "<consume_red><norm value=\"10; 20 ;30\"/></consume_red>"
    "<combo><norm value=\"4;5\"/></combo>"
    "<play_time><norm time=\"60;120;180\"/></play_time>"
    "<quick_complete_sublevels><norm time=\"60;120;180\"/></quick_complete_sublevels>"
    "<jewels><norm time=\"nan;nan;nan\" value=\"x;y;z\"/></jewels>"
    "<indirect><norm time=\"nan;inf;30\"/></indirect>"
    "</medals></trophy-room>"
    "<game><medals><game-screen position=\"100,500\" dimensions=\"40,30\" num_at_row=\"4\"/></medals></game>"
    "</menu>";

class Medals : public gui_test::WithSkin {
protected:
    // The base prepares the fixture before a skin is put in. Tests that need another layout call
    // Skin again, which replaces this one.
    void SetUp() override {
        WithSkin::SetUp();
        Skin(kSkin);
    }
};

}  // namespace

TEST_F(Medals, ValueNormsInExactAndRangeMode) {
    // In exact mode only a value equal to a norm gives a level; in range mode it is the highest
    // norm reached. With 10, 20 and 30, the value 25 gives -1 in exact mode, and in range mode any
    // value from 20 to 29 gives 1. -1 means no level, also for medal numbers outside the table.
    struct Case {
        int medal;
        unsigned value;
        bool range;
        int level;
    } cases[] = {
        {3, 20, false, 1}, {3, 25, false, -1}, {3, 10, false, 0}, {3, 30, false, 2},
        {0, 9, true, -1},  {0, 10, true, 0},   {0, 19, true, 0},  {0, 20, true, 1},
        {0, 29, true, 1},  {0, 30, true, 2},   {0, 4000, true, 2},
        {11, 4, false, -1},  // fewer than three parts: invalid, never reached
        {12, 0, false, 0},   // no numbers read as 0, as atoi does
        {5, 1, true, -1},    // no norm in the skin
        {24, 10, false, -1}, {-1, 10, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gui::medal_level_by_value(c.medal, c.value, c.range), c.level)
            << gui::medal_name(c.medal) << " " << c.value << " range " << c.range;
    }
}

TEST_F(Medals, TimeNormsAndCrossingsWithNaNNeverReached) {
    // A time earns the first norm it does not exceed. With 60, 120 and 180: 60 still counts for
    // level 0, 100 is too slow for it and gets 1, and 180.5 is past them all.
    EXPECT_EQ(gui::medal_level_by_time(19, 60.0f), 0);
    EXPECT_EQ(gui::medal_level_by_time(19, 100.0f), 1);
    EXPECT_EQ(gui::medal_level_by_time(19, 180.5f), -1);
    EXPECT_EQ(gui::medal_level_by_time(19, 0.0f / 0.0f), -1);
    // A crossing counts a norm that lies after the earlier time and no later than the new one.
    // Going from 119.99 to 120 reaches 120; going on from 120 to 121 does not reach it again, so
    // each norm is won in one update only.
    EXPECT_EQ(gui::medal_level_by_time_crossing(16, 119.99f, 120.0f), 1);
    EXPECT_EQ(gui::medal_level_by_time_crossing(16, 120.0f, 121.0f), -1);
    EXPECT_EQ(gui::medal_level_by_time_crossing(16, 59.0f, 61.0f), 0);
    // Thresholds of NaN or infinity (a norm computed by dividing by zero) are never reached.
    EXPECT_EQ(gui::medal_level_by_time(12, 1.0f), -1);
    // The norms are NaN, infinity and 30. The first two are passed over although 1 is less than
    // infinity, and 30 gives level 2.
    EXPECT_EQ(gui::medal_level_by_time(10, 1.0f), 2);
    EXPECT_EQ(gui::medal_level_by_time_crossing(10, 0.0f, 1.0e30f), 2);
    // The logic measures its medals through the same norms.
    gui::SkinMedalRule rule;
    EXPECT_EQ(rule.level(0, 25, true), 1);
}

TEST_F(Medals, StripFillsRowsAndCountsRepeatedWins) {
    gui_test::StripHost host;
    gui::MedalStrip strip(host);
    // These four fill the first row, at x 100, 140, 180 and 220 with y 500. Cells are given out in
    // the order in which medals are first added, not by medal number.
    for (int medal : {0, 3, 4, 5}) strip.add_medal(medal, 0);
    strip.add_medal(6, 2);  // the fifth cell starts a second row
    strip.add_medal(3, 0);  // placed once
    EXPECT_EQ(strip.used_cells(), 5);
    EXPECT_EQ(strip.cell(5, 0).x, 220);
    EXPECT_EQ(strip.cell(6, 2).x, 100);
    EXPECT_EQ(strip.cell(6, 2).y, 530);
    // Each of the six calls starts a flight, the repeated win too. That one flies to the cell the
    // medal already has, the second of the first row.
    ASSERT_EQ(host.flights.size(), 6u);
    EXPECT_EQ(host.flights[5], std::make_tuple(3, 0, 140.0f, 500.0f));
    // Both wins are on the player's record before any flight has arrived.
    EXPECT_EQ(host.player.medal_wins({3, 0}), 2u);
    // Two arrivals at one cell leave a single resting medal with a count of 2. The other medals
    // are still in flight, so nothing else rests.
    strip.medal_arrived(3, 0);
    strip.medal_arrived(3, 0);
    ASSERT_EQ(host.resting.size(), 1u);
    EXPECT_EQ(host.resting[0]->count, 2);
    EXPECT_EQ(host.sounds.front(), "medal_start_fly");
    EXPECT_EQ(host.sounds.back(), "medal_arrive");
}

TEST_F(Medals, ARowOfZeroOrLessMedalsIsReadAsOne) {
    for (const char* per_row : {"0", "-3"}) {
        Skin(std::string("<menu><game><medals><game-screen position=\"10,20\" dimensions=\"40,30\" num_at_row=\"") + per_row +
             "\"/></medals></game></menu>");
        gui_test::StripHost host;
        gui::MedalStrip strip(host);
        strip.add_medal(0, 0);
        // With one medal to a row the second goes straight below the first: x stays 10 and y
        // becomes 20 + 30 = 50.
        strip.add_medal(1, 1);
        EXPECT_EQ(strip.cell(1, 1).x, 10) << per_row;
        EXPECT_EQ(strip.cell(1, 1).y, 50) << per_row;
    }
}

TEST_F(Medals, AStripReadBackKeepsItsPlacesAndCounts) {
    gui_test::StripHost host;
    gui::MedalStrip strip(host);
    strip.add_medal(7, 1);
    strip.add_medal(7, 1);
    strip.add_medal(2, 0);
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    strip.write(out);
    // One byte, then the count of used cells in four, then 72 cells of 12 bytes: 869 in all. The
    // table is written whole, however few cells are used.
    EXPECT_EQ(buffer.str().size(), 1u + 4u + 72u * 12u);

    // A layout unlike the first one, so that the right positions after reading can only come from
    // the bytes and not from the skin.
    Skin("<menu><game><medals><game-screen position=\"0,0\" dimensions=\"1,1\" num_at_row=\"1\"/></medals></game></menu>");
    gui_test::StripHost other;
    gui::MedalStrip copy(other);
    std::stringbuf in_buffer(buffer.str());
    tolva::io::IStream in(&in_buffer);
    copy.read(in);
    EXPECT_EQ(copy.used_cells(), 2);
    EXPECT_EQ(copy.cell(7, 1).x, strip.cell(7, 1).x);
    EXPECT_EQ(copy.cell(2, 0).x, 140);
    ASSERT_EQ(other.resting.size(), 2u);
    EXPECT_EQ(other.resting[1]->count, 2);  // cell order: medal 2 first, then medal 7

    // Fifty bytes end inside the cell table. The stream's own exceptions are switched off, so it
    // is read that has to notice the shortage and throw.
    std::stringbuf short_buffer(buffer.str().substr(0, 50));
    tolva::io::IStream short_in(&short_buffer);
    short_in.exceptions(0);
    EXPECT_THROW(copy.read(short_in), std::runtime_error);
}

TEST_F(Medals, AStripOutOfBoundsIsRefusedWholeAndItsOwnPlacesStayWithinThem) {
    gui_test::StripHost host;
    gui::MedalStrip strip(host);
    strip.add_medal(7, 1);
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    strip.write(out);
    const std::string good = buffer.str();
    // The used count follows the single leading byte.
    constexpr std::size_t kUsed = 1;
    // The table starts at byte 5 and is ordered by medal, then level, with three levels to a
    // medal. Medal 7 level 1 is cell 22, so its bytes begin at 5 + 22 * 12 = 269, with x 4 bytes
    // further on and y 8.
    constexpr std::size_t kCell = 5 + (7 * 3 + 1) * 12;  // medal 7 level 1: times won, x, y
    constexpr int kReach = tolva::math::kCoordinateReach;
    const struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
        // Each row puts one number into otherwise good bytes. The pairs mark the limits: 72 used
        // cells load and 73 do not, a coordinate at the reach loads and one past it does not.
        bool refused;
    } cases[] = {
        {"no cells used", kUsed, 0, false},
        {"every cell used", kUsed, 72, false},
        {"a used count below zero", kUsed, -1, true},
        {"more cells used than the table has", kUsed, 73, true},
        {"the largest used count", kUsed, INT32_MAX, true},
        {"a million wins", kCell, 1'000'000, false},
        {"wins below zero", kCell, -1, true},
        {"the largest count of wins", kCell, INT32_MAX, true},
        {"a cell at the reach", kCell + 4, kReach, false},
        {"a cell past the reach", kCell + 4, kReach + 1, true},
        {"the largest x", kCell + 4, INT32_MAX, true},
        {"the smallest y", kCell + 8, INT32_MIN, true},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        // Writes the value lowest byte first. The cast to unsigned makes the shift plain for
        // negative values too: -1 becomes four bytes of 0xFF.
        for (int i = 0; i < 4; ++i) bytes[c.at + static_cast<std::size_t>(i)] = static_cast<char>(static_cast<std::uint32_t>(c.value) >> (8 * i));
        gui_test::StripHost other;
        gui::MedalStrip copy(other);
        // A medal of its own, added before reading, shows that a refused read leaves the strip as
        // it was. An empty strip could not tell that from one that had been cleared.
        copy.add_medal(2, 0);
        std::stringbuf in_buffer(bytes);
        tolva::io::IStream in(&in_buffer);
        if (c.refused) {
            EXPECT_THROW(copy.read(in), std::runtime_error) << c.what;
            EXPECT_TRUE(other.resting.empty()) << c.what;
            EXPECT_EQ(copy.used_cells(), 1) << c.what << ": the strip keeps what it had";
        } else {
            EXPECT_NO_THROW(copy.read(in)) << c.what;
        }
    }

    // A skin that places the strip beyond the reach cannot make a strip that does not load.
    Skin("<menu><game><medals><game-screen position=\"2147483647,2147483647\" dimensions=\"2147483647,2147483647\" "
         "num_at_row=\"1\"/></medals></game></menu>");
    gui::MedalStrip far(host);
    far.add_medal(0, 0);
    // With one medal to a row this cell lies one height further down, a sum that does not fit an
    // int. Both coordinates are expected to stop at the reach, the largest value that read
    // accepts.
    far.add_medal(1, 0);
    EXPECT_EQ(far.cell(1, 0).x, kReach);
    EXPECT_EQ(far.cell(1, 0).y, kReach);
    std::stringbuf far_buffer;
    tolva::io::OStream far_out(&far_buffer);
    far.write(far_out);
    gui::MedalStrip far_copy(host);
    std::stringbuf far_in_buffer(far_buffer.str());
    tolva::io::IStream far_in(&far_in_buffer);
    EXPECT_NO_THROW(far_copy.read(far_in));
    EXPECT_EQ(far_copy.cell(1, 0).y, kReach);
}

TEST_F(Medals, TooltipsFillThePlaceholdersOfTheirMedal) {
    // A text's node is the medal's name followed by the level. The attribute is "exist" for a
    // medal that is won and "not_exist" for one that is not.
    Write("data/en.xml",
          "<menu><trophy-room><medals>"
          "<play_time1 exist=\"best %time% now %curtime%\"/>"
          "<consume_red2 not_exist=\"eaten %count%\"/>"
          "<prize_place1 exist=\"second: %name%\"/>"
          "<prize_place2 exist=\"third: %name%\"/>"
          "<game_complete0 exist=\"done %count%\"/>"
          "</medals></trophy-room></menu>");
    Skin(kSkin);
    tolva::orx::core::CampaignPlayer p;
    p.raise_best_session_time(185.0f);
    p.raise_medal_best(0, 42);
    const std::vector<std::string> names{"ann", "bo"};
    // Times are shown in whole minutes, rounded down: 185 seconds give 3, and 61 give 1.
    EXPECT_EQ(gui::medal_tooltip_text(p, 61.0f, names, 16, 1, true), L"best 3 now 1");
    EXPECT_EQ(gui::medal_tooltip_text(p, 0.0f, names, 0, 2, false), L"eaten 42");
    // The level picks the name from the list: level 1 takes the second, "bo". There is no third
    // name for level 2, so its placeholder becomes empty text.
    EXPECT_EQ(gui::medal_tooltip_text(p, 0.0f, names, 23, 1, true), L"second: bo");
    EXPECT_EQ(gui::medal_tooltip_text(p, 0.0f, names, 23, 2, true), L"third: ");
    // Only placeholders that the medal knows are filled; for this one %count% stays in the text as
    // written.
    EXPECT_EQ(gui::medal_tooltip_text(p, 0.0f, names, 20, 0, true), L"done %count%");
}

// A count kept only from its first goal on names the highest goal it reaches; short of the first,
// the skin's text for before it stands where the skin has one, else the text with the count.
TEST_F(Medals, ACountShortOfEveryGoalReadsTheTextForBeforeItWhereTheSkinHasOne) {
    Write("data/en.xml",
          "<menu><trophy-room><medals>"
          "<consume_red0 not_exist=\"burst %count%, met %goal%\" not_exist_unmet=\"none met\" exist=\"won %goal%\" "
          "exist_unmet=\"won, none kept\"/>"
          "<chain0 not_exist=\"chain %count%, met %goal%\"/>"
          "</medals></trophy-room></menu>");
    Skin(kSkin);
    // The goal shown follows the kept count and not the level asked for, which is 0 in every row:
    // 25 shows 20, and 4000 shows 30. Medal 3 has no text for before the first goal, so its
    // ordinary text appears with goal 0.
    const struct {
        int medal;
        std::uint32_t kept;
        bool won;
        const wchar_t* text;
    } cases[] = {
        {0, 0, false, L"none met"},           {0, 9, false, L"none met"},          {0, 10, false, L"burst 10, met 10"},
        {0, 25, false, L"burst 25, met 20"},  {0, 4000, false, L"burst 4000, met 30"},
        {0, 0, true, L"won, none kept"},      {0, 19, true, L"won 10"},
        {3, 0, false, L"chain 0, met 0"},     {3, 9, false, L"chain 9, met 0"},    {3, 12, false, L"chain 12, met 10"},
    };
    const std::vector<std::string> names;
    for (const auto& c : cases) {
        // A new player for each row, so that no count from an earlier row is left on the record.
        tolva::orx::core::CampaignPlayer p;
        p.raise_medal_best(static_cast<unsigned>(c.medal), c.kept);
        EXPECT_EQ(gui::medal_tooltip_text(p, 0.0f, names, c.medal, 0, c.won), c.text) << gui::medal_name(c.medal) << " " << c.kept;
    }
}
