// links: zarvok_base
// The layout editor's property file, as the manager loads it (a damaged file leaves no nodes),
// saved and loaded again by a fresh manager. A file the program wrote must load and give the same
// nodes with the same properties in the same order.
#include <string>
#include <utility>
#include <vector>

#include "base/objects/properties.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_files.hpp"

namespace {

using Listing = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

Listing listing(const tolva::properties::PropertyManager& manager) {
    Listing nodes;
    for (const auto& [name, node] : manager.nodes()) {
        nodes.emplace_back(name, std::vector<std::pair<std::string, std::string>>());
        for (const auto& property : node->properties()) nodes.back().second.emplace_back(property->name(), property->value());
    }
    return nodes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("properties.dat", data, size);
    const std::string saved_path = zarvok_fuzz::scratch_path("saved/properties.dat");
    tolva::properties::PropertyManager first;
    if (!first.load(path) && !first.nodes().empty()) zarvok_fuzz::fail("a failed load left nodes behind");
    if (!first.save(saved_path)) zarvok_fuzz::fail("properties read from a file could not be saved");

    tolva::properties::PropertyManager second;
    if (!second.load(saved_path)) zarvok_fuzz::fail("a property file the program wrote does not load");
    if (listing(second) != listing(first)) zarvok_fuzz::fail("a property file the program wrote loads other properties");
    return 0;
}
