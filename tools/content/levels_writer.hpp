// The campaign's files: catalogue, sub-level rules, graphics settings, ways and records.
#pragma once

#include "output.hpp"

namespace zarvok_content {

void write_levels(Output& out);

}  // namespace zarvok_content
