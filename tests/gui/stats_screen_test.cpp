// The statistics page: rows in their order with both records' values, "-" for an unused record,
// times as mm:ss, the header line of each variant and the tooltip areas each variant gets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/statistics.hpp"
#include "gui/screens/stats_screen.hpp"
#include "ingame_menus_fixture.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/text_tooltip.hpp"

namespace {

using namespace game_test;
using tolva::orx::core::Stage;
using tolva::orx::core::Statistics;
using tolva::orx::gui::StatsScreen;

// A used record whose entries hold 1..11 in record order, reached at `stage` by `player`.
Statistics numbered_record(const std::string& player, const Stage& stage, float seconds) {
    // A default record counts as unused and its column shows dashes, so the used mark is what
    // makes the values below appear in a table.
    Statistics record;
    record.set_used(true);
    // Each entry gets its index plus one, so a shown value tells which entry it came from: index
    // 9, the score, holds 10. The time is not among these entries and is set on its own below.
    for (unsigned i = 0; i < Statistics::kCountEntries; ++i) record.entry(static_cast<Statistics::Index>(i)).value = i + 1;
    record.time_expend().value = seconds;
    record.set_stage(stage);
    record.set_player_name(player);
    return record;
}

// The cells lie in one flat list, three to a row: the row's name, the player's value, the best
// value. Starting at index and stepping by three picks one column, so index 2 reads cells 2, 5, 8
// and so on, and 36 cells give 12 texts. An index from 0 to 2 is expected.
std::vector<std::wstring> column(const StatsScreen& screen, int index) {
    std::vector<std::wstring> shown;
    for (std::size_t i = static_cast<std::size_t>(index); i < screen.row_cells().size(); i += 3)
        shown.push_back(screen.row_cells()[i]->text());
    return shown;
}

// The x of the areas over the first column (column1 300 - tooltip_width 200 / 2) and the second.
constexpr int kFirstAreaX = 200;
// The same sum for the second column: 460 - 200 / 2 = 360, with 460 being the centre the best
// values are checked against below.
constexpr int kSecondAreaX = 360;

// An area belongs to a column when its left edge matches exactly, so a change to the column
// positions or the tooltip width in the skin needs new constants above, or the count falls to 0.
int areas_at(const StatsScreen& screen, int x) {
    int count = 0;
    for (const auto& area : screen.tooltip_areas()) count += area->position().x == x ? 1 : 0;
    return count;
}

// The tooltip texts of the areas over one column, top row first.
std::vector<std::wstring> tooltips_at(const StatsScreen& screen, int x) {
    std::vector<std::wstring> texts;
    for (const auto& area : screen.tooltip_areas()) {
        if (area->position().x != x) continue;
        // The cast gives null for an area with no tooltip or one of another type. The placeholder
        // text then makes the comparison fail with a readable message instead of dereferencing
        // null.
        const auto tooltip = std::dynamic_pointer_cast<tolva::lyra::TextTooltip>(area->tooltip());
        texts.push_back(tooltip != nullptr ? tooltip->text() : L"<no text tooltip>");
    }
    return texts;
}

TEST(TimeSpent, ShownAsMinutesAndSeconds) {
    // Seconds are cut, not rounded, so 59.9 stays 00:59, and minutes may run past two digits.
    // Negative and NaN times show as zero. Infinity is held at the largest 32-bit unsigned count:
    // 4294967295 = 71582788 x 60 + 15.
    const std::vector<std::pair<float, std::wstring>> cases = {
        {59.9f, L"00:59"}, {600.0f, L"10:00"}, {6000.0f, L"100:00"}, {61.0f, L"01:01"}, {0.0f, L"00:00"},
        {-5.0f, L"00:00"}, {std::nanf(""), L"00:00"}, {std::numeric_limits<float>::infinity(), L"71582788:15"}};
    for (const auto& [seconds, shown] : cases) EXPECT_EQ(tolva::orx::gui::format_time_spent(seconds), shown) << seconds;
}

TEST_F(InGameMenus, SubLevelTableShowsRowsInOrderAndDashesForAnUnusedRecord) {
    open();
    StatsScreen* stats = factory().create_stats_screen();
    // The stage's two numbers appear as they are given, with nothing added: Stage(2, 3) reads 2-3.
    stats->set_stage(StatsScreen::kSubLevel, Stage(2, 3));
    EXPECT_EQ(stats->stage_line().text(), L"Stage 2-3 complete!");

    // Only the best record is used. The default Statistics passed for the player is unused, which
    // is why the whole second column, the time included, is expected to be dashes.
    const Statistics best = numbered_record("Ada", Stage(1, 2), 600.0f);
    stats->build_table(StatsScreen::kSubLevel, Statistics(), best);
    ASSERT_EQ(stats->title_cells().size(), 3u);
    EXPECT_EQ(stats->title_cells()[0]->text(), L"Type");
    EXPECT_EQ(stats->title_cells()[1]->text(), L"Yours");
    EXPECT_EQ(stats->title_cells()[2]->text(), L"Best");
    // Eleven entries and the time make 12 rows of three cells.
    ASSERT_EQ(stats->row_cells().size(), 36u);
    EXPECT_EQ(column(*stats, 0)[0], L"Score");
    EXPECT_EQ(column(*stats, 0)[11], L"Time");
    EXPECT_EQ(column(*stats, 1), std::vector<std::wstring>(12, L"-"));
    // Record order is chains, combos, indirect, sniper, coins, words, chain max, combo max,
    // indirect max, score, lives; the page starts with the score.
    EXPECT_EQ(column(*stats, 2), (std::vector<std::wstring>{L"10", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8",
                                                             L"9", L"11", L"10:00"}));
    // Rows step by the string height from the table's y; values centre on their columns.
    EXPECT_EQ(stats->row_cells()[0]->position().y, 200);
    // Cell 3 is the first cell of the second row: 200 + 22 = 222.
    EXPECT_EQ(stats->row_cells()[3]->position().y, 222);
    // The names start at the table's own x, unlike the values, which are centred.
    EXPECT_EQ(stats->row_cells()[0]->position().x, 130);
    const auto& best_score = *stats->row_cells()[2];
    EXPECT_EQ(best_score.position().x, 460 - best_score.text_size().width / 2);

    EXPECT_EQ(areas_at(*stats, kFirstAreaX), 0) << "variant 0 has no tooltips on the player's column";
    EXPECT_EQ(areas_at(*stats, kSecondAreaX), 12) << "the best player's name on every best cell";
}

TEST_F(InGameMenus, SubLevelTableGivesNoAreaForABestEntryWithoutAName) {
    open();
    StatsScreen* stats = factory().create_stats_screen();
    Statistics best = numbered_record("Ada", Stage(0, 0), 30.0f);
    // Each entry carries its own player name, so clearing the score's leaves the other names in
    // place and the areas drop from 12 to 11.
    best.score().player.clear();
    stats->build_table(StatsScreen::kSubLevel, numbered_record("Me", Stage(0, 0), 10.0f), best);
    EXPECT_EQ(areas_at(*stats, kSecondAreaX), 11);
    // Row 11 is the time, taken from the player's record: 10 seconds.
    EXPECT_EQ(column(*stats, 1)[11], L"00:10");
}

TEST_F(InGameMenus, GameTableHasTheStatisticsLineAndStageTooltips) {
    open();
    StatsScreen* stats = factory().create_stats_screen();
    stats->set_stage(StatsScreen::kGame, Stage(4, 4));
    EXPECT_EQ(stats->stage_line().text(), L"Statistics");

    stats->build_table(StatsScreen::kGame, Statistics(), numbered_record("Ada", Stage(1, 2), 5.0f));
    EXPECT_EQ(areas_at(*stats, kFirstAreaX), 0) << "an unused record gets no tooltips";
    EXPECT_EQ(areas_at(*stats, kSecondAreaX), 12);

    StatsScreen* again = factory().create_stats_screen();
    // The roles are swapped here: the player's record is used and the best one is not, so areas
    // and dashes change columns.
    again->build_table(StatsScreen::kGame, numbered_record("Me", Stage(3, 1), 5.0f), Statistics());
    EXPECT_EQ(areas_at(*again, kFirstAreaX), 12);
    EXPECT_EQ(areas_at(*again, kSecondAreaX), 0);
    EXPECT_EQ(column(*again, 2), std::vector<std::wstring>(12, L"-"));
}

TEST_F(InGameMenus, TooltipsNameTheStageAndThePlayerOfEachRecord) {
    open();
    StatsScreen* game = factory().create_stats_screen();
    // Both records are used and differ in stage and name, so a text taken from the wrong record
    // would show.
    game->build_table(StatsScreen::kGame, numbered_record("Me", Stage(3, 1), 5.0f),
                      numbered_record("Ada", Stage(1, 2), 9.0f));
    // In the game variant the player's own column names just the stage, while the best column adds
    // the name on a second line.
    EXPECT_EQ(tooltips_at(*game, kFirstAreaX), std::vector<std::wstring>(12, L"Stage 3-1"));
    EXPECT_EQ(tooltips_at(*game, kSecondAreaX), std::vector<std::wstring>(12, L"Stage 1-2\nAda"));

    StatsScreen* sub_level = factory().create_stats_screen();
    sub_level->build_table(StatsScreen::kSubLevel, numbered_record("Me", Stage(3, 1), 5.0f),
                           numbered_record("Ada", Stage(1, 2), 9.0f));
    // In the sub-level variant the best column leaves out the stage, although the record has one.
    EXPECT_EQ(tooltips_at(*sub_level, kSecondAreaX), std::vector<std::wstring>(12, L"Ada"));
}

TEST_F(InGameMenus, StatisticsAnswerOnlyThroughOk) {
    open();
    StatsScreen* stats = factory().create_stats_screen();
    std::vector<int> answers;
    // The callback only notes the id and pops nothing, so the page should still be on top at the
    // end.
    stats->set_result_callback([&](StatsScreen::ButtonId id) { answers.push_back(id); });
    stats->set_stage(StatsScreen::kSubLevel, Stage(1, 1));
    stats->build_table(StatsScreen::kSubLevel, Statistics(), Statistics());
    push_modal(stats);
    // Escape (27) and Enter (13) must bring no answer. They are sent before the click, so any id
    // they produced would be caught by the empty check.
    key(27);
    key(13);
    EXPECT_TRUE(answers.empty());
    click(stats->ok_button());
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_EQ(screens().top_screen(), stats) << "the opener pops it";
}

}  // namespace
