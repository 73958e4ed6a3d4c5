// The game's name and version as the program gives them (window, crash reports, demos, --version).
// The version is the project's, from its build description.
#pragma once

namespace tolva::orx {

extern const char* const kProductName;
extern const char* const kProductVersion;

}  // namespace tolva::orx
