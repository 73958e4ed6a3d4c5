// links: zarvok_lyra
// An XML file flattened into keys, as the skin's and levels' descriptions are read: loaded from its
// path to the end or the first fault.
#include <string>

#include "lyra/key_value_file.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("description.xml", data, size);
    tolva::lyra::KeyValueFile file;
    const bool loaded = file.load_key_values(path);
    if (loaded != file.loaded() || loaded != file.last_error().empty())
        zarvok_fuzz::fail("a flattened file's result and its error disagree");
    return 0;
}
