// The start-up logo pictures.
#pragma once

#include "canvas.hpp"

namespace zarvok_content {

void write_logos(Output& out);

}  // namespace zarvok_content
