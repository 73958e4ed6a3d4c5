// The one way the game data throws: every error passes the core library's raise point (which
// logs it with its source location) and leaves as std::runtime_error with the given message.
#pragma once

#include <string>

namespace tolva::orx::core {

[[noreturn]] void raise_error(const char* source_file, int line, const char* function,
                              const std::string& message);

}  // namespace tolva::orx::core
