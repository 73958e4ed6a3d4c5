// The best-results table: the skin's defaults fill an empty table, at most ten lines are shown, and
// the table is cleared only after the confirmation says OK.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/level_result.hpp"
#include "core/results_manager.hpp"
#include "core/session.hpp"
#include "gui/screens/best_results_screen.hpp"
#include "gui/screens/confirm_remove_results_screen.hpp"
#include "ingame_menus_fixture.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "platform/paths.hpp"

namespace {

using namespace game_test;
using tolva::orx::core::ResultEntry;
using tolva::orx::core::ScoreLevelResult;
using tolva::orx::core::Stage;
using tolva::orx::gui::BestResultsScreen;
using tolva::orx::gui::ConfirmRemoveResultsScreen;

// These helpers go through the fixture's own session, factory and screen stack, so a result added
// before show() is already in the session when the table is created.
class BestResults : public InGameMenus {
protected:
    // The factory's session is dereferenced without a check, so it must exist by now; the tests
    // here call open() before anything else.
    tolva::orx::core::Session& session() { return *factory().session(); }
    // Every result gets the same stage, so entries differ only by name and score.
    void add(const std::string& name, int score) {
        session().add_result(ResultEntry(name, std::make_shared<ScoreLevelResult>(score, Stage(0, 0))));
    }
    // The pushed screen is expected on top only after step(). The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    BestResultsScreen* show() {
        BestResultsScreen* table = factory().create_best_results_screen();
        screens().push_screen(table);
        step();
        EXPECT_EQ(screens().top_screen(), table);
        return table;
    }
    // The cells form one flat list, name then score for each row: row r has its name at 2r and its
    // score at 2r + 1.
    static std::vector<std::wstring> shown(const BestResultsScreen& table) {
        std::vector<std::wstring> texts;
        for (const auto& cell : table.lines()) texts.push_back(cell->text());
        return texts;
    }
    // The cast gives null when something other than the confirmation is on top, and the check
    // reports it.
    ConfirmRemoveResultsScreen* ask_to_clear(BestResultsScreen* table) {
        click(table->clear_button());
        auto* confirm = dynamic_cast<ConfirmRemoveResultsScreen*>(screens().top_screen());
        EXPECT_NE(confirm, nullptr);
        return confirm;
    }
};

TEST_F(BestResults, EmptyTableShowsTheDefaultsAndKeepsThem) {
    open();
    BestResultsScreen* table = show();
    EXPECT_EQ(shown(*table), (std::vector<std::wstring>{L"Ada", L"900", L"Milo", L"700"}));
    EXPECT_EQ(session().best_results(10).size(), 2u) << "the defaults join the session's table";
    EXPECT_TRUE(table->clear_button()->is_enabled());
    // Each column steps by its offset from its position.
    EXPECT_EQ(table->lines()[0]->position(), (tolva::math::Point2<int>(100, 100)));
    // Index 2 is the second row's name: x stays 100 and y becomes 100 + 30 = 130. Index 3 is the
    // same row's score, in the column at x 500.
    EXPECT_EQ(table->lines()[2]->position(), (tolva::math::Point2<int>(100, 130)));
    EXPECT_EQ(table->lines()[3]->position(), (tolva::math::Point2<int>(500, 130)));
}

TEST_F(BestResults, ShowsOnlyTheFirstTen) {
    open();
    // Scores rise from 1000 to 1011 as they are added, so the best comes last and the table has to
    // show it first. The tenth line is then P2 with 1002, and P0 and P1 fall off the end.
    for (int i = 0; i < 12; ++i) add("P" + std::to_string(i), 1000 + i);
    BestResultsScreen* table = show();
    const std::vector<std::wstring> texts = shown(*table);
    // Ten rows of two cells. The test stops here on a mismatch, since index 19 is read below.
    ASSERT_EQ(texts.size(), 20u);
    EXPECT_EQ(texts[0], L"P11");
    EXPECT_EQ(texts[1], L"1011");
    EXPECT_EQ(texts[19], L"1002");
}

TEST_F(BestResults, CancelKeepsTheTableAndOkClearsItBackToTheDefaults) {
    open();
    add("Zed", 5000);
    BestResultsScreen* table = show();
    EXPECT_EQ(shown(*table), (std::vector<std::wstring>{L"Zed", L"5000"}));

    ConfirmRemoveResultsScreen* confirm = ask_to_clear(table);
    click(confirm->cancel_button());
    EXPECT_EQ(screens().top_screen(), table);
    EXPECT_EQ(shown(*table), (std::vector<std::wstring>{L"Zed", L"5000"}));
    EXPECT_EQ(session().best_results(10).size(), 1u);

    confirm = ask_to_clear(table);
    key(27);
    EXPECT_EQ(screens().top_screen(), table) << "Escape cancels too";
    EXPECT_EQ(session().best_results(10).size(), 1u);

    confirm = ask_to_clear(table);
    // Key 13 is Enter, which the confirmation takes as its OK.
    key(13);
    EXPECT_EQ(screens().top_screen(), table);
    // The same screen object is read again without another show(), so the table must rebuild its
    // own lines once the confirmation closes.
    EXPECT_EQ(shown(*table), (std::vector<std::wstring>{L"Ada", L"900", L"Milo", L"700"}))
        << "cleared, then filled again with the defaults";
    EXPECT_TRUE(table->clear_button()->is_enabled());

    // The file was rewritten without the cleared line.
    const tolva::orx::core::ResultsManager reread(platform::all_users_folder() + "saves/results.bin", 10);
    // A second manager reads the file, so this checks what was saved and not what the session
    // holds in memory. Two entries are the two defaults; a surviving Zed would make three.
    const auto entries = reread.entries(tolva::orx::core::results_table_id, 10);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].player_name(), "Ada");
}

TEST_F(BestResults, EscapeAndCancelLeaveTheTable) {
    open();
    BestResultsScreen* table = show();
    key(27);
    EXPECT_EQ(screens().top_screen(), opener.get());
    // The first table has left the stack, so a new one is created to try the other way out.
    table = show();
    click(table->cancel_button());
    EXPECT_EQ(screens().top_screen(), opener.get());
}

class BestResultsWithoutDefaults : public BestResults {
protected:
    // The skin is rewritten in the constructor, so the changed file is in place before the test
    // body calls open().
    BestResultsWithoutDefaults() {
        std::string skin = kInGameSkin;
        const std::size_t from = skin.find("<default>");
        // The 10 is the length of the closing tag, so the tag goes too: with the opening tag at 50
        // and the closing one at 80, 80 + 10 - 50 = 40 characters are erased.
        skin.erase(from, skin.find("</default>") + 10 - from);
        test_support::write_file(folder / "data" / "Skin.xml", skin);
    }
};

// A score column whose node says align="right" has its x at the cells' right edge.
class BestResultsFlushRight : public BestResults {
protected:
    BestResultsFlushRight() {
        std::string skin = kInGameSkin;
        // The attribute is inserted straight after this text, which must match the skin letter for
        // letter to be found.
        const std::string score = "<score position=\"500,100\" offset=\"0,30\"";
        skin.insert(skin.find(score) + score.size(), " align=\"right\"");
        test_support::write_file(folder / "data" / "Skin.xml", skin);
    }
};

TEST_F(BestResultsFlushRight, ScoresOfEveryLengthEndAtTheColumnsXAndNamesStillStartAtTheirs) {
    open();
    add("Zed", 123456);
    add("Bo", 9500);
    add("Al", 7);
    BestResultsScreen* table = show();
    ASSERT_EQ(shown(*table), (std::vector<std::wstring>{L"Zed", L"123456", L"Bo", L"9500", L"Al", L"7"}));
    for (std::size_t row = 0; row < 3; ++row) {
        const auto& name = *table->lines()[2 * row];
        const auto& score = *table->lines()[2 * row + 1];
        // Rows are 30 apart, so the tops are 100, 130 and 160.
        const int top = 100 + 30 * static_cast<int>(row);
        EXPECT_EQ(name.position(), (tolva::math::Point2<int>(100, top))) << row;
        // The right edge is fixed and the left one moves: a score 60 wide would start at 440.
        EXPECT_EQ(score.position().x + score.dimensions().width, 500) << row;
        EXPECT_EQ(score.position().y, top) << row;
        // The cell must be exactly as large as its text; with spare width, the cell could end at
        // 500 while the digits did not.
        EXPECT_EQ(score.dimensions(), score.text_size()) << row;
    }
}

// With neither results nor defaults there is nothing to clear, so the button is disabled.
TEST_F(BestResultsWithoutDefaults, EmptyTableDisablesClear) {
    open();
    BestResultsScreen* table = show();
    EXPECT_TRUE(table->lines().empty());
    EXPECT_FALSE(table->clear_button()->is_enabled());
}

}  // namespace
