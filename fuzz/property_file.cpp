// links: zarvok_lyra
// An XML property file as the property managers read it: loaded into groups, saved (developer
// editing on) and loaded again, which must give the same groups and the same file.
#include <string>

#include "lyra/property_files.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tolva::lyra::LyraPropertyManager;
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("properties.xml", data, size);
    tolva::lyra::set_property_editing(true);
    std::string first_text;
    {
        LyraPropertyManager first;
        first.set_file(path);
        first_text = first.to_text();
        if (!first.save(path)) zarvok_fuzz::fail("groups read from a file could not be saved");
    }
    LyraPropertyManager second;
    second.set_file(path);
    if (second.to_text() != first_text) zarvok_fuzz::fail("a property file the program wrote loads as other groups");
    if (zarvok_fuzz::saved_bytes(tolva::lyra::edited_property_file(path)) != first_text)
        zarvok_fuzz::fail("the saved file is not what the manager says it writes");
    second.set_modified(false);
    return 0;
}
