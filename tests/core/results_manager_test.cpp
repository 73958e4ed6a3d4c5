// Best-results tables and the results file: golden bytes, ranking and places, loading and saving.
#include <gtest/gtest.h>

#include <filesystem>

#include "bytes.hpp"
#include "core/results_manager.hpp"
#include "core/session.hpp"
#include "test_support/temp_home.hpp"

namespace tolva::orx::core {
namespace {

using namespace testing;

// Checks how best-results tables are ranked, cut to length and stored. A ResultsManager takes a
// path and the number of entries a table may hold; it reads the file when built, and add writes it
// at once, so a second manager on the same path sees the first one's entries without a call to
// save. add answers with the place counted from 1, or 0 when the entry did not stay. Two tests
// share kOneEntryFile as their expected bytes.
std::string results_path() { return (test_support::current_home().data() / "saves" / "results.bin").string(); }

ResultEntry entry(const std::string& name, int score, Stage stage = Stage()) {
    return ResultEntry(name, std::make_shared<ScoreLevelResult>(score, stage));
}

std::vector<int> scores(const std::vector<ResultEntry>& entries) {
    std::vector<int> out;
    for (const auto& e : entries) out.push_back(result_score(e.result().get()));
    return out;
}

// The result is identity 2 and its counter 3; the entry itself has none and is written in place.
// The body length 20 covers five words: 0, the score 1500 (0x05DC) and three for the stage. The
// counter comes after the body and is not part of that length.
const Bytes kOneEntryFile = cat({
    ascii("tolva::io::Stream"), {2, 0, 0, 0},
    {0, 0, 0, 0},                                                      // format word
    {1, 0, 0, 0},                                                      // one table
    {36, 0, 0, 0}, ascii("A7CCE641-3829-4cbb-B7FA-0FEA98260907"),
    {1, 0, 0, 0},                                                      // one entry
    {0, 0, 0, 0}, {3, 0, 0, 0}, ascii("Ann"),
    {2, 0, 0, 0}, {0, 0, 0, 0}, {40, 0, 0, 0}, ascii("class tolva::orx::core::ScoreLevelResult"), {20, 0, 0, 0},
    {0, 0, 0, 0}, {0xDC, 0x05, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0},
    {3, 0, 0, 0}, {0, 0, 0, 0}, {4, 0, 0, 0}, ascii("long"), {4, 0, 0, 0}, {0, 0, 0, 0},
});

TEST(ResultsManager, TheResultsFileWithItsOneTableIsWrittenByteForByte) {
    ResultsManager results(results_path(), 10);
    EXPECT_EQ(results.add(results_table_id, entry("Ann", 1500, Stage(0, 1))), 1);
    EXPECT_EQ(as_bytes(test_support::read_file(results_path())), kOneEntryFile);

    ResultsManager again(results_path(), 10);
    auto back = again.entries(results_table_id, 10);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].player_name(), "Ann");
    // The cast succeeds only if loading rebuilt a ScoreLevelResult from the class name in the
    // file.
    EXPECT_EQ(std::dynamic_pointer_cast<ScoreLevelResult>(back[0].result())->stage(), Stage(0, 1));
}

// A place is one more than the number of higher scores, while the entry itself goes in behind its
// equals. With room for three, the second 200 pushes out 100 and takes place 2; the next 200 would
// stand fourth, so it is cut and gets 0.
TEST(ResultsManager, PlacesCountFromTheFirstEqualScoreAndCutEntriesGetNone) {
    ResultsManager results(results_path(), 3);
    struct Step {
        int score;
        int place;
        std::vector<int> table;
    } steps[] = {
        {100, 1, {100}},
        {300, 1, {300, 100}},
        {200, 2, {300, 200, 100}},
        {200, 2, {300, 200, 200}},  // tied and kept: the place of the older 200
        {200, 0, {300, 200, 200}},  // tied with the last and cut away: no place
        {50, 0, {300, 200, 200}},
        {400, 1, {400, 300, 200}},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(results.add("T", entry("p", step.score)), step.place) << step.score;
        EXPECT_EQ(scores(results.entries("T", 10)), step.table) << step.score;
    }
    auto table = results.entries("T", 10);
    EXPECT_EQ(scores(results.entries("T", 0)), std::vector<int>{});
    EXPECT_EQ(scores(results.entries("T", 2)), (std::vector<int>{400, 300}));
    EXPECT_TRUE(results.entries("unknown", 10).empty());
}

TEST(ResultsManager, EqualScoresKeepTheirOrderOfArrival) {
    ResultsManager results(results_path(), 10);
    results.add("T", entry("first", 10));
    results.add("T", entry("second", 10));
    results.add("T", entry("third", 10));
    auto table = results.entries("T", 10);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].player_name(), "first");
    EXPECT_EQ(table[2].player_name(), "third");
}

// Loading does not shorten a table; add does, even when the new entry itself is cut. The score 5
// would stand thirteenth, so it gets 0, and the table drops to its best ten, 120 down to 30.
TEST(ResultsManager, ALongerStoredTableIsKeptUntilTheNextAddition) {
    {
        ResultsManager wide(results_path(), 12);
        for (int i = 1; i <= 12; ++i) wide.add("T", entry("p", i * 10));
    }
    ResultsManager results(results_path(), 10);
    EXPECT_EQ(results.entries("T", 20).size(), 12u);
    EXPECT_EQ(results.add("T", entry("p", 5)), 0);
    EXPECT_EQ(results.entries("T", 20).size(), 10u);
}

// The golden bytes hold a table count of 1, so A and B must leave the file altogether, not stay
// behind as empty tables.
TEST(ResultsManager, ClearLeavesOnlyWhatComesAfter) {
    ResultsManager results(results_path(), 10);
    results.add("A", entry("p", 1));
    results.add("B", entry("p", 2));
    EXPECT_TRUE(results.clear());
    EXPECT_EQ(results.add(results_table_id, entry("Ann", 1500, Stage(0, 1))), 1);
    EXPECT_EQ(as_bytes(test_support::read_file(results_path())), kOneEntryFile);
}

// A path that leads through a plain file cannot be created, whatever rights the test runs with.
// add still ranks the entry and gives its place; the failure shows in the answer of save.
TEST(ResultsManager, AnUnwritableFileStillRanksInMemory) {
    const auto blocker = test_support::current_home().data() / "blocker";
    test_support::write_file(blocker, "a file where a folder should be");
    ResultsManager results((blocker / "results.bin").string(), 10);
    EXPECT_EQ(results.add("T", entry("p", 7)), 1);
    EXPECT_FALSE(results.save());
    EXPECT_EQ(results.entries("T", 10).size(), 1u);
}

// Neither of two equal entries is less than the other, and an empty one is not less than itself,
// as ordered insertion needs. add refuses an entry without a result, even when the table has room.
TEST(ResultEntry, EntriesCompareByResultAndAnEmptyOneRanksLowest) {
    const ResultEntry empty;
    const ResultEntry low = entry("a", 5);
    const ResultEntry high = entry("b", 9);
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_FALSE(low < entry("c", 5));
    EXPECT_TRUE(empty < low);
    EXPECT_FALSE(low < empty);
    EXPECT_FALSE(empty < empty);
    ResultsManager results(results_path(), 10);
    EXPECT_EQ(results.add("T", empty), 0);
    EXPECT_TRUE(results.entries("T", 10).empty());
}

}  // namespace
}  // namespace tolva::orx::core
