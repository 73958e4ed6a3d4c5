// Requests from outside to end the program (a logout's SIGHUP, a kill's SIGTERM, Ctrl+C's SIGINT).
// The handlers only note the request; the main loop takes it and ends the program as the window's
// close does, so that nothing is cut off halfway and the settings are written. A message box that
// stands meanwhile is ended, so that the request reaches the program behind it.
#pragma once

namespace platform {

// Installs the handlers for SIGTERM, SIGINT and SIGHUP; false when the system refused one.
bool install_termination_signals();

// A request made from inside the program, taken as the signal's would be: the display's loss asks
// as a logout's hang-up does. Async-signal-safe.
void request_termination(int signal_number);

// The signal of a request not yet taken, and forgets it; 0 when none came.
int take_termination_request();
// Whether a request came that is not yet taken; it stays for take_termination_request().
bool is_termination_requested();
// How many requests came in the process's life, taken or not: a request stays counted once the
// main loop has taken it, for a thread that must know whether the program is about to end.
unsigned termination_requests_so_far();

// Lets the termination signals be delivered to the calling thread, or keeps them from it (they then
// wait for a thread that lets them in); a thread started later inherits the choice. Returns whether
// they reached the thread before.
bool let_termination_signals_reach_this_thread(bool reach);

}  // namespace platform
