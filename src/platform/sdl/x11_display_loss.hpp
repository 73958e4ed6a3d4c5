// The X server's connection lost (the server ended, or a logout took it down): the program ends as
// a logout's signal ends it, with the settings and the game in progress saved and exit code 0, and
// makes no further call on the dead connection. A helper copy drawing a box ends at once.
#pragma once

// Xlib's connection, named without Xlib's header, whose macros would reach every includer.
struct _XDisplay;

namespace platform::sdl {

// Makes ours Xlib's handler of a broken connection, for every connection of the process. Xlib's
// own prints a line and ends the process through exit(), which saves nothing.
void install_x_display_loss_watch();

// Lets the program go on after the connection broke: Xlib's last step on a broken connection, which
// ends the process unless told otherwise for that connection, returns instead, and the connection's
// calls do nothing from then on.
void outlive_loss_of(_XDisplay* display);

// Takes the connection as lost without Xlib having met it: a look at it saw the server hang up.
void note_x_display_lost();

// Whether the connection to the X server was lost; nothing may be asked of it then.
bool x_display_lost();

}  // namespace platform::sdl
