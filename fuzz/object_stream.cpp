// links: zarvok_core zarvok_logic zarvok_base
// Object streams as the progress files read them (header or legacy stream, both factory-reference
// encodings, shared objects with their counters, strings, counts), holding the game's own stored
// classes; the form is in support/object_records.hpp. What was read is written again and must read
// back whole and write the same bytes: a stream the program wrote must always load.
#include <string>

#include "support/fuzz_support.hpp"
#include "support/object_records.hpp"

namespace records = zarvok_fuzz::records;

namespace {

std::string written(const records::Records& values, const char* what) {
    try {
        return records::write_records(values);
    } catch (const std::exception& e) {
        zarvok_fuzz::fail(std::string(what) + " could not be written: " + e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    records::Records first;
    std::string error;
    records::read_records(zarvok_fuzz::as_text(data, size), first, error);

    const std::string saved = written(first, "records read from a stream");
    records::Records second;
    if (!records::read_records(saved, second, error))
        zarvok_fuzz::fail("a stream the program wrote did not read back: " + error);
    if (second.size() != first.size()) zarvok_fuzz::fail("a stream the program wrote read back other records");
    if (written(second, "records read back") != saved)
        zarvok_fuzz::fail("a stream the program wrote read back to other values");
    return 0;
}
