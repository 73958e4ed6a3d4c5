// Forwarding of the game data's errors to the raise point.
#include "core/raise.hpp"

#include "base/exception.hpp"

namespace tolva::orx::core {

void raise_error(const char* source_file, int line, const char* function, const std::string& message) {
    tolva::throw_runtime_error(tolva::RaisePoint(source_file, line, function), message);
}

}  // namespace tolva::orx::core
