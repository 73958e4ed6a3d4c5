// Seeds of the statistics file, saved by the game's session (a fresh session, and one with played
// records), and of the records file of defaults, which no program writes: written here with the
// framework's XML writer in the form the game's data holds.
#include <filesystem>
#include <stdexcept>

#include "core/profiles.hpp"
#include "core/session.hpp"
#include "level_xml.hpp"
#include "progress_samples.hpp"
#include "seeds.hpp"

namespace {

using namespace tolva::orx::core;

// The session reads the level catalogue from a relative folder: made inside the empty scratch
// folder, it finds none.
template <class Use>
void with_session(const std::filesystem::path& folder, Use use) {
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    try {
        Profiles profiles;
        SingleSession session(profiles);
        use(session);
    } catch (...) {
        std::filesystem::current_path(old);
        throw;
    }
    std::filesystem::current_path(old);
}

}  // namespace

ZARVOK_SEEDS(statistics) {
    const auto saved = [&](const char* name) {
        return [&seeds, name](Session& session) {
            if (!save_statistics_file(session, (seeds.scratch() / name).string()))
                throw std::runtime_error("the session did not save its statistics");
        };
    };
    with_session(seeds.scratch(), saved("fresh.dat"));
    seeds.add_file("fresh.dat", seeds.scratch() / "fresh.dat");
    with_session(seeds.scratch(), [&](Session& session) {
        session.statistics() = zarvok_seeds::played_statistics("Ann", 5);
        session.player_statistics("S-alpha-0") = zarvok_seeds::played_statistics("Bob", 2);
        session.player_statistics("S-beta-0") = zarvok_seeds::played_statistics("", 9);
        saved("played.dat")(session);
    });
    seeds.add_file("played.dat", seeds.scratch() / "played.dat");

    zarvok_seeds::XmlAttributes records;
    for (const char* stage : {"sub_level_0_0", "sub_level_0_1", "sub_level_1_0"}) {
        const std::string node = std::string("records/") + stage;
        records.emplace_back(node, "name", "player1");
        std::uint32_t value = 1;
        for (std::size_t i = 0; i + 1 < Statistics::kEntryNames.size(); ++i, value *= 3)
            records.emplace_back(node, Statistics::kEntryNames[i], std::to_string(value));
        records.emplace_back(node, "time_expend", "95.5");
    }
    seeds.add("records.xml", zarvok_seeds::level_xml(records));
}
