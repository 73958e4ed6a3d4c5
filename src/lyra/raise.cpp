// Failures of this library go through one place, so that they reach the raise point's log.
#include "lyra/raise.hpp"

#include "base/errors/exception.hpp"
#include "base/logging/log.hpp"

namespace tolva::lyra {

void raise_domain_error_(const char* file, int line, const char* function, const char* message) {
    throw_domain_error(RaisePoint(file, line, function), message);
}

void raise_runtime_error_(const char* file, int line, const char* function, const char* message) {
    throw_runtime_error(RaisePoint(file, line, function), message);
}

void log_error_(const std::string& text) { tolva::log_error.write(text).apply(log_endl); }

}  // namespace tolva::lyra
