// Whether this process may still write the player's files. One copy of the game owns them at a
// time: a copy that another one replaced while it was silent, and a copy that only runs beside the
// owner (the screensaver), write none of them, whichever road is about to write (a save, a
// destructor, an error's way out, a signal's). Every writer of those files asks here at the moment
// it writes: the atomic file replacement, deletions and moves, the damaged files set aside, the
// log's opening with its previous generation, the retired demo's deletion, and a crash's log
// listing, dump and demo.
#pragma once

#include <functional>

namespace platform {

// True until this process gave the files up, and while the look set below says so: it runs the look
// at each call, so that a replacement made this very moment is seen by the write that follows.
// Thread-safe.
bool owns_player_files();

// From now on, for the rest of the process's life, owns_player_files() is false.
void give_up_player_files();

// Whether this process gave the files up for good: the one part of the answer a crash's signal
// handler may ask for, as it runs no look (the look takes a lock and reads the lock file). A
// replaced copy gives them up as soon as its listener or any write of its own learns it.
// Async-signal-safe.
bool has_given_up_player_files();

// A look that owns_player_files() runs first: false while the files are not this copy's (a copy that
// runs beside the owner), and it may give them up for good when it finds that another copy owns
// them now. Empty (the default) looks at nothing. The look must stay valid until it is replaced or
// cleared.
void set_player_files_look(std::function<bool()> look);

}  // namespace platform
