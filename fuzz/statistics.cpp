// links: zarvok_core
// The statistics file (saves/stats.dat in the all-users folder), as the session loads it, and the
// records file (data/records.xml) whose defaults seed the records: an input that starts like XML is
// the records file, any other the statistics file. Either way what the session then holds is saved,
// and the saved file must load whole into a fresh session and save to the same bytes.
#include <stdexcept>
#include <string>

#include "core/key_map.hpp"
#include "core/profiles.hpp"
#include "core/session.hpp"
#include "support/fuzz_support.hpp"
#include "support/game_folder.hpp"
#include "support/saved_files.hpp"

using namespace tolva::orx::core;

namespace {

// The sub-levels whose defaults are looked up: the first ones of the first levels, and one far out.
const Stage kDefaultStages[] = {{0, 0}, {0, 1}, {1, 0}, {2, 3}, {40000, 7}};

void read_records(Session& session, const std::string& path) {
    KeyMap records;
    if (!records.load(path)) return;
    for (const Stage& stage : kDefaultStages) {
        Statistics defaults;
        try {
            defaults.read_defaults(records, stage);
        } catch (const std::domain_error&) {
            // A number that is no number: the records file is faulty data, reported, not guessed at.
            continue;
        }
        session.player_statistics("sub-level " + stage_to_string(stage)).merge_best(defaults);
        session.statistics().merge_best(defaults);
    }
}

std::string save(const Session& session, const std::string& path) {
    if (!save_statistics_file(session, path)) zarvok_fuzz::fail("the statistics could not be saved");
    return zarvok_fuzz::saved_bytes(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The session reads its level catalogue from a relative folder: an empty home keeps it empty.
    const zarvok_fuzz::InGameFolder in_home(zarvok_fuzz::private_home());
    zarvok_fuzz::clear_scratch();
    const std::string saved_path = zarvok_fuzz::scratch_path("first/stats.dat");
    const std::string saved_again_path = zarvok_fuzz::scratch_path("second/stats.dat");

    Profiles profiles;
    std::string saved;
    {
        SingleSession session(profiles);
        if (size > 0 && data[0] == '<') {
            read_records(session, zarvok_fuzz::write_scratch("data/records.xml", data, size));
        } else {
            const std::string input = zarvok_fuzz::write_scratch("saves/stats.dat", data, size);
            load_statistics_file(session, input);
            zarvok_fuzz::check_damaged_copy(input, data, size);
        }
        saved = save(session, saved_path);
    }
    SingleSession again(profiles);
    if (!load_statistics_file(again, saved_path)) zarvok_fuzz::fail("a statistics file the game wrote did not load whole");
    if (save(again, saved_again_path) != saved)
        zarvok_fuzz::fail("a statistics file the game wrote saved to other bytes after loading");
    return 0;
}
