// A program started with its standard input, output or error closed (a launcher or a script that
// closes them, `zarvok >&- 2>&-`) would hand those numbers to the next files and sockets it opens:
// the X server's connection would then take descriptor 2, and the first line written to the error
// output would go into the X protocol stream, after which the connection hangs as it closes.
#pragma once

namespace platform {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (for reading for 0, for writing
// for 1 and 2), so that nothing else takes their numbers and a line to a closed output goes
// nowhere. Called first thing in main, before anything opens a descriptor. False when one of them
// is closed and could not be opened.
bool open_closed_standard_streams();

}  // namespace platform
