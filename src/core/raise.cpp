// Forwarding of the game data's errors to the raise point.
#include "core/raise.hpp"

#include <stdexcept>

namespace tolva::orx::core {

void raise_error(const char* source_file, int line, const char* function, const std::string& message) {
    (void)source_file;
    (void)line;
    (void)function;
    throw std::runtime_error(message);
}

}  // namespace tolva::orx::core
