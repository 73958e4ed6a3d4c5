// Whether this process may write the player's files. The copy of the game that holds the
// single-instance lock owns them; a copy that only runs beside it (the screensaver) writes none of
// them, whichever road is about to write (a save, a destructor, an error's way out). Every writer of
// those files asks here at the moment it writes: the atomic file replacement, deletions and moves,
// and the damaged files set aside.
#pragma once

namespace platform {

// True unless set otherwise. Thread-safe.
bool owns_player_files();

void set_owns_player_files(bool owns);

}  // namespace platform
