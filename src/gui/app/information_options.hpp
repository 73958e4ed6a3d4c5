// --help, -h and --version, answered on standard output before the program opens anything: no
// display, window, box, lock, log or file of the player's; and a word of the command line that no
// option spells, told before any of them too.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/message_box.hpp"

namespace tolva::orx {

// The usage --help prints: what the program is and every option of the command line.
std::string program_usage();
// What --version prints: the name and the version, one line.
std::string program_version_line();

// When the command line asks for help or the version: prints it to `out` and gives the exit code
// (0, or 1 when it could not be written). Nothing when the command line asks for neither.
std::optional<int> answer_information_option(int argc, const char* const* argv, std::FILE* out);

// A start refused on its command line: `line` on `err` after "zarvok: ", then `show_box` shows
// "Invalid command line parameter: " and `box_text` (not for a screensaver, whose errors go to the
// log alone: a box would stand over the screen it keeps). Gives the exit code, 1.
int refuse_command_line(int argc, const char* const* argv, std::FILE* err, const std::string& line,
                        const std::string& box_text,
                        const std::function<void(const platform::MessageBoxRequest&)>& show_box);

// When the command line holds a word that no option spells: says so on `err`, a line that names the
// word, then has `show_box` show the box about it (not for a screensaver, which shows none), and
// gives the exit code, 1. Nothing when every word names an option.
std::optional<int> refuse_unknown_word(
    int argc, const char* const* argv, std::FILE* err,
    const std::function<void(const platform::MessageBoxRequest&)>& show_box);

// When an option of the command line has a value it does not take ("-playnum=abc", an empty
// "-demofile=", a "-changedir" folder that is not there; a relative folder is looked for in
// `program_folder`): says so on `err`, a line that names the option, the value and what is wrong
// with it, then has `show_box` show it (not for a screensaver), and gives the exit code, 1.
// Nothing when every value is one its option takes.
std::optional<int> refuse_bad_value(
    int argc, const char* const* argv, const std::string& program_folder, std::FILE* err,
    const std::function<void(const platform::MessageBoxRequest&)>& show_box);

}  // namespace tolva::orx
