// links: zarvok_base
// The log settings file, as the first log request reads it: tokens applied to a settings table.
#include <sstream>

#include "base/errors/exception.hpp"
#include "base/logging/log_settings.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(zarvok_fuzz::as_text(data, size));
    tolva::LogSettingsTable table;
    try {
        tolva::parse_log_settings(in, table);
    } catch (const tolva::Exception&) {
        // A sign before "=" stops the file with an exception; the program logs it and goes on.
    }
    return 0;
}
