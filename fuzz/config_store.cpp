// links: zarvok_lyra
// A configuration file as the stores load it at start-up (a damaged one keeps what was read before
// the fault) and as text handed over, saved as the user store saves it, and loaded again. A file
// the program wrote must load without fault and give every value that was found before: the first
// entry of each name in each section that has a name.
#include <map>
#include <string>

#include "lyra/config_store.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_files.hpp"

namespace {

using Values = std::map<std::string, std::map<std::string, std::string>>;

// What lookups find: a section's first entry of each attribute name.
Values found_values(const tolva::lyra::ConfigStore& store) {
    Values values;
    for (const auto& [section, entries] : store.sections()) {
        if (section.find_first_not_of('/') == std::string::npos) continue;  // no element can hold it
        for (const auto& [name, value] : entries) values[section].emplace(name, value.text());
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("config.xml", data, size);
    const std::string saved_path = zarvok_fuzz::scratch_path("config-saved.xml");
    tolva::lyra::ConfigStore first;
    if (!first.load(path)) zarvok_fuzz::fail("the scratch file does not open: " + first.last_error());
    if (!first.save(saved_path)) zarvok_fuzz::fail("a configuration could not be saved: " + first.last_error());
    // The same bytes handed over as text, as a played demo hands over the recorded user settings.
    tolva::lyra::ConfigStore from_text;
    from_text.load_text(zarvok_fuzz::as_text(data, size), zarvok_fuzz::scratch_path("config-text.xml"));
    if (found_values(from_text) != found_values(first))
        zarvok_fuzz::fail("the text loads other values than the file");

    tolva::lyra::ConfigStore second;
    if (!second.load(saved_path) || !second.last_error().empty())
        zarvok_fuzz::fail("a configuration the program wrote does not load: " + second.last_error());
    // Only the values count: a section met twice writes its entries in the order they came, and
    // the file read back lists each element's attributes by name.
    if (found_values(second) != found_values(first))
        zarvok_fuzz::fail("a configuration the program wrote loads other values");
    return 0;
}
