// The session bus looked for, and a launch of one kept from happening, around SDL's video start.
#include "platform/sdl/session_bus.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::sdl {
namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// /dev/null is never a socket: connecting to it is refused at once, and nothing can come to
// listen there.
constexpr const char* kNoBusAddress = "unix:path=/dev/null";

}  // namespace

bool session_bus_exists() {
    const char* const address = std::getenv(kAddressVariable);
    // An empty address is no bus either: the library launches one for it too.
    if (address != nullptr && *address != '\0') return true;
    const char* const runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    // The library takes the socket only as the user's own.
    struct stat info;
    const std::string socket = std::string(runtime) + "/bus";
    return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid();
}

NoSessionBusLaunched::NoSessionBusLaunched() {
    if (session_bus_exists()) return;
    if (const char* const address = std::getenv(kAddressVariable)) before_ = address;
    is_replaced_ = setenv(kAddressVariable, kNoBusAddress, 1) == 0;
}

NoSessionBusLaunched::~NoSessionBusLaunched() {
    if (!is_replaced_) return;
    if (before_) {
        setenv(kAddressVariable, before_->c_str(), 1);
    } else {
        unsetenv(kAddressVariable);
    }
}

}  // namespace platform::sdl
