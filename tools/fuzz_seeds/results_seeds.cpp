// Seeds of the best-results file, saved by the game's results table: no tables, one table with
// equal scores and a negative one, and two tables.
#include <stdexcept>

#include "core/results_manager.hpp"
#include "core/session.hpp"
#include "seeds.hpp"

namespace {

using namespace tolva::orx::core;

// Each call makes its own result object, so no two entries share one.
ResultEntry entry(const std::string& player, int score, Stage stage) {
    return ResultEntry(player, std::make_shared<ScoreLevelResult>(score, stage));
}

}  // namespace

ZARVOK_SEEDS(results) {
    const auto path = [&](const char* name) { return (seeds.scratch() / name).string(); };
    {
        ResultsManager results(path("empty.bin"), 10);
        // With no entries added, clear is the call that has to save the file, so its answer is
        // checked before the file is read.
        if (!results.clear()) throw std::runtime_error("the results table did not save");
        seeds.add_file("empty.bin", results.file_path());
    }
    {
        // No save call stands between the adds and add_file, so the file must be on disk when the
        // last add returns. The two scores of 1500 differ in player and stage, which keeps them
        // apart in the file.
        ResultsManager results(path("one-table.bin"), 10);
        results.add(results_table_id, entry("Ann", 1500, Stage(1, 2)));
        results.add(results_table_id, entry("Bob", 1500, Stage(0, 1)));
        results.add(results_table_id, entry("Cid", -20, Stage(0, 0)));
        results.add(results_table_id, entry("", 90000, Stage(4, 3)));
        seeds.add_file("one-table.bin", results.file_path());
    }
    {
        ResultsManager results(path("two-tables.bin"), 3);
        // Four scores go in where the table was made with 3, and their order is neither rising nor
        // falling, so 20 and 30 arrive between scores already added. The names carry the score, as
        // in P40, which shows in the file which entries were kept.
        for (int score : {10, 40, 20, 30}) results.add(results_table_id, entry(std::string("P").append(std::to_string(score)), score, Stage()));
        results.add("another table", entry("Dee", 7, Stage(2, 0)));
        seeds.add_file("two-tables.bin", results.file_path());
    }
}
