// What the game cannot play without, checked from its own data before any file of the player's is
// read, written or made: a damaged install is told for what it is, and costs the player nothing.
#pragma once

#include <optional>
#include <string>

namespace tolva::orx {

// The first file or folder of the game's own that fails, and how: "missing", "cannot be read:
// permission denied", "damaged: line 4: Unexpected '<'", ...
struct InstallationFault {
    std::string path;
    std::string problem;
};

// Checks, in this order: "play.url" beside the program; the application configuration, when it
// is there (the defaults stand in for a missing one); in the game folder (the program's, or the
// one the command line sends it to) the data folder and every folder in it; the skin, the common
// skin, the language file and the resource manifest, each read whole; every image and font the
// manifest names (opened; its sounds the game plays on without); the level catalogue's folder,
// and every sub-level file a readable level description names with the graphics settings and
// frame files each names, each read whole; the folders the skin, the manifest and the playlist
// name; last, every PNG and JPEG picture in the data folder or named by the manifest or a level,
// read whole and walked without decoding ("damaged: cut short", "damaged: not a PNG picture",
// ...). A level folder whose description is missing or broken is no level, which the catalogue
// says in the log; it fails nothing here. Paths in the answer are absolute.
std::optional<InstallationFault> check_installation(const std::string& program_folder, const std::string& game_folder);

// The folder the command line sends the game's data reads to ("-changedir=PATH", taken from the
// program's folder as the application takes it); the program's folder without one.
std::string game_folder_of_command_line(const std::string& program_folder, int argc, const char* const* argv);

// Where the fault lies in the folder "-changedir" sends the game to, not in the install, the
// command line is what is wrong: "-changedir: /tmp: the game's data there is missing or damaged: /tmp/data:
// missing",
// for the terminal and the box. None for a fault of the install itself.
std::optional<std::string> changed_folder_fault_text(const InstallationFault& fault, const std::string& program_folder,
                                                     int argc, const char* const* argv);

// For the terminal: "the game's data is damaged: <path>: <problem>; please reinstall the game".
std::string installation_fault_line(const InstallationFault& fault);
// For the box: the corruption notice with the path and the problem in it.
std::string installation_fault_box_text(const InstallationFault& fault);
// That text in a box under the game's name, with the error icon.
void show_installation_fault_box(const InstallationFault& fault);

}  // namespace tolva::orx
