// How the configuration and XML code reports a failure: through the core library's raise point,
// which logs the location and message before the exception leaves.
#pragma once

#include <string>

namespace tolva::lyra {

[[noreturn]] void raise_domain_error_(const char* file, int line, const char* function, const char* message);
[[noreturn]] void raise_runtime_error_(const char* file, int line, const char* function, const char* message);

// A fault that the program survives (a damaged file, a value it cannot write), for the log.
void log_error_(const std::string& text);

}  // namespace tolva::lyra
