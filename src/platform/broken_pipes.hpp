// A write to a peer that has gone (the X server's socket once the server has ended, a terminal's
// pipe whose reader has closed, as `zarvok 2>&1 | tee zarvok.txt` in a terminal that a logout
// closes, tee first) is an error of that write, never the end of the program: by default the
// kernel ends a process with SIGPIPE there, before anything is saved.
#pragma once

namespace platform {

// Makes every such write fail with EPIPE instead: the X connection's loss then takes the orderly
// end that a lost connection always takes, and output nobody reads is dropped. A program this
// process starts gets the default back (launch_detached), as an ignored signal survives exec.
// False when the system refused.
bool ignore_broken_pipes();

}  // namespace platform
