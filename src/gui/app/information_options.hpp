// --help, -h and --version, answered on standard output before the program opens anything: no
// display, window, box, lock, log or file of the player's.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace tolva::orx {

// The usage --help prints: what the program is and every option of the command line.
std::string program_usage();
// What --version prints: the name and the version, one line.
std::string program_version_line();

// When the command line asks for help or the version: prints it to `out` and gives the exit code
// (0, or 1 when it could not be written). Nothing when the command line asks for neither.
std::optional<int> answer_information_option(int argc, const char* const* argv, std::FILE* out);

}  // namespace tolva::orx
