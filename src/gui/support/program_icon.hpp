// The program's window icon: the picture painted with the rest of the game's content, read from
// the data folder and shown on the main window. Without it the game runs with the desktop's icon.
#pragma once

#include <string>

namespace Lyra {
class LyraAppBase;
}

namespace tolva::orx {

// The icon's name in the data folder.
extern const char* const kProgramIconFile;

// Reads the picture and makes it the main window's icon, also for windows made later. A missing or
// unreadable picture is one warning in the log and false; the game goes on without an icon.
bool set_program_icon(Lyra::LyraAppBase& app, const std::string& path);

}  // namespace tolva::orx
