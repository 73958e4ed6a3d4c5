// Failures of this library go through one place, so that they reach the raise point's log.
#include "lyra/raise.hpp"

#include <stdexcept>

namespace tolva::lyra {

void raise_domain_error_(const char*, int, const char*, const char* message) {
    throw std::domain_error(message);
}

void raise_runtime_error_(const char*, int, const char*, const char* message) {
    throw std::runtime_error(message);
}

}  // namespace tolva::lyra
