// links: zarvok_platform
// The settings registry file (registry.txt in the user configuration folder), as the engine reads it
// when it starts: loaded; when it loaded, saved and loaded again, which must give the same settings
// and the same bytes, or a setting would change across a restart.
#include <string>

#include "platform/registry_store.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_files.hpp"

using platform::RegistryStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("config/registry.txt", data, size);
    std::string log;
    const auto sink = [&log](const std::string& line) { log += line + "\n"; };

    RegistryStore first(path, sink);
    if (first.last_load() != RegistryStore::LoadResult::loaded) {
        if (first.text() != platform::format_registry({})) zarvok_fuzz::fail("a refused file left settings behind");
        return 0;
    }
    const std::string written = first.text();
    if (!first.save()) zarvok_fuzz::fail("settings read from a file could not be saved: " + first.last_error());
    if (zarvok_fuzz::saved_bytes(path) != written) zarvok_fuzz::fail("the saved file differs from the store's text");

    RegistryStore second(path, sink);
    if (second.last_load() != RegistryStore::LoadResult::loaded) {
        zarvok_fuzz::fail("a settings file the store wrote did not load back: " + log);
    }
    if (second.text() != written) zarvok_fuzz::fail("a settings file the store wrote loaded back to other settings");
    return 0;
}
