// Whether this process may still write the player's files. One copy of the game owns them at a
// time: a copy that another one replaced while it was silent, and a copy that only runs beside the
// owner (the screensaver), write none of them, whichever road is about to write (a save, a
// destructor, an error's way out, a signal's). Every writer of those files asks here at the moment
// it writes: the atomic file replacement, deletions and moves.
#pragma once

#include <functional>

namespace platform {

// True until this process gave the files up, and while the look set below says so: it runs the look
// at each call, so that a replacement made this very moment is seen by the write that follows.
// Thread-safe.
bool owns_player_files();

// From now on, for the rest of the process's life, owns_player_files() is false.
void give_up_player_files();

// A look that owns_player_files() runs first: false while the files are not this copy's (a copy that
// runs beside the owner), and it may give them up for good when it finds that another copy owns
// them now. Empty (the default) looks at nothing. The look must stay valid until it is replaced or
// cleared.
void set_player_files_look(std::function<bool()> look);

}  // namespace platform
