// The files beside the program that the entry looks at: "play.url", whose presence says the
// installation is whole and whose address is opened after a normal run, and the launcher
// "fscommand/qamex", started after a normal run when one is installed; and the web address of a
// shortcut file, which the main menu's Website button opens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolva::orx {

extern const char* const kStartFileName;     // "play.url"
extern const char* const kLauncherFileName;  // "fscommand/qamex"

// Whether "play.url" exists in the folder (a folder path ending in "/" or not). Whatever stands
// under that name counts, a folder too: the check tells an installation from one that lost its
// files, and the address in it is read, or refused, only as the game ends.
bool start_file_present(const std::string& program_folder);

// The address on the shortcut's "URL=" line (name in any letter case, line ends and blanks around
// the value dropped), or "" when there is none or it is not an http or https address.
std::string web_address_of_shortcut(std::string_view text);

// The web address of the shortcut file, as web_address_of_shortcut finds it; "" when the file is
// missing or names none. Only a regular file of at most 16 KiB is read, without waiting: a folder,
// a pipe, a device or a larger file under that name names no address, and the log says why.
std::string shortcut_file_address(const std::string& shortcut_path);
// Opens the address of the folder's "play.url" through the platform's URL opener; false when the
// file names no http or https address or the opener could not start.
bool open_start_file_address(const std::string& program_folder);

// The launcher's path when it is a regular executable file inside the program folder (a link
// leading out of the folder does not count), "" otherwise.
std::string launcher_path(const std::string& program_folder);
// Starts the launcher without a shell and without waiting for it; false when there is none or it
// could not be started.
bool start_launcher(const std::string& program_folder);

}  // namespace tolva::orx
