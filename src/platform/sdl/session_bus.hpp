// The session bus SDL's video looks for as it starts (for the screensaver's inhibition and input
// methods): used where one exists, and none started where none does. Left to itself, the bus
// library answers a missing address by launching a bus daemon for the X display, which outlives
// the game.
#pragma once

#include <optional>
#include <string>

namespace platform::sdl {

// Whether the environment names a session bus to connect to: DBUS_SESSION_BUS_ADDRESS, or else the
// user's bus socket in XDG_RUNTIME_DIR, the two places the bus library looks before it launches one.
bool session_bus_exists();

// For its life, where no session bus exists, the bus address names a place no bus can listen at,
// so that a connection attempt fails rather than launch a bus; the variable is as it was again
// afterwards, for the programs the game starts later. SDL tries its connection once, when its
// video starts, and not again after a failure.
class NoSessionBusLaunched {
public:
    NoSessionBusLaunched();
    ~NoSessionBusLaunched();
    NoSessionBusLaunched(const NoSessionBusLaunched&) = delete;
    NoSessionBusLaunched& operator=(const NoSessionBusLaunched&) = delete;

private:
    bool is_replaced_ = false;
    std::optional<std::string> before_;
};

}  // namespace platform::sdl
