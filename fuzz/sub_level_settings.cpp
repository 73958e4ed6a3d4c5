// links: zarvok_core
// A sub-level file's game settings, as the level catalogue reads them: the file flattened into a
// key map, then the settings taken from it. A file the reader refuses must leave the settings read
// before as they were.
#include <stdexcept>
#include <string>

#include "core/key_map.hpp"
#include "core/sub_level_settings.hpp"
#include "support/fuzz_support.hpp"

using namespace tolva::orx::core;

namespace {

// Settings read before the input's.
SubLevelSettings known_settings() {
    SubLevelSettings settings;
    settings.load(KeyMap({{"sub-level/settings/@storage", "4"},
                          {"sub-level/settings/@num_ways", "1"},
                          {"sub-level/settings/sequence/@colors", "red"},
                          {"sub-level/settings/bonus-manager/probability/@coin", "0.5"}}));
    return settings;
}

void check_unchanged(const SubLevelSettings& settings) {
    if (settings.storage() != 4 || settings.ways_count() != 1 || settings.colors().size() != 1 ||
        settings.bonus_probabilities().size() != 1)
        zarvok_fuzz::fail("a refused sub-level file changed the settings read before");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    KeyMap keys;
    if (!keys.load(zarvok_fuzz::write_scratch("data/levels-xml/alpha/s0.xml", data, size))) return 0;
    SubLevelSettings settings = known_settings();
    try {
        settings.load(keys);
    } catch (const std::runtime_error&) {
        // An unknown colour or bonus name, or too many ways: the catalogue stops with the message.
        check_unchanged(settings);
        return 0;
    } catch (const std::domain_error&) {
        // A number that does not convert, likewise.
        check_unchanged(settings);
        return 0;
    }
    for (unsigned w = 0; w < settings.ways_count(); ++w) (void)settings.way(w).speed_zarvok_region;
    return 0;
}
