// links: zarvok_core
// The best-results file (saves/results.bin in the all-users folder), as the session's results
// table loads it when it is made: loaded, saved, and the saved file loaded into a fresh table,
// which must read it whole and save the same bytes again.
#include <string>

#include "core/results_manager.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_files.hpp"

using tolva::orx::core::ResultsManager;

namespace {

// The session keeps ten entries per table.
constexpr unsigned kTableLength = 10;

std::string save(ResultsManager& results) {
    if (!results.save()) zarvok_fuzz::fail("the best results could not be saved");
    return zarvok_fuzz::saved_bytes(results.file_path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string input = zarvok_fuzz::write_scratch("saves/results.bin", data, size);
    ResultsManager results(input, kTableLength);
    zarvok_fuzz::check_damaged_copy(input, data, size);
    const std::string saved = save(results);

    const std::string copy = zarvok_fuzz::write_scratch("copy/results.bin",
                                                        reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
    ResultsManager again(copy, kTableLength);
    if (zarvok_fuzz::kept_as_damaged(copy) || !again.load())
        zarvok_fuzz::fail("a best-results file the game wrote did not load whole");
    if (save(again) != saved) zarvok_fuzz::fail("a best-results file the game wrote saved to other bytes after loading");
    return 0;
}
