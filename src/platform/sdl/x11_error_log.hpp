// X errors through a handler of ours. Xlib's own handler, to which SDL hands every error on,
// prints the error and ends the process; an error about a window that has just gone must not end
// the game. Ours writes one line naming the error, the request and the resource to the window
// system's log (platform::set_window_system_log) and lets the program go on.
#pragma once

#include <string>

namespace platform::sdl {

// Makes ours the process's X error handler (one for every connection). Called before SDL's video
// starts, so that an error during the start meets it, and again after, since SDL puts its own in
// each time its video starts.
void install_x_error_log();

// Writes a line to the window system's log (platform::set_window_system_log).
void write_window_system_line(const std::string& line);

}  // namespace platform::sdl
