// SIGPIPE ignored for the whole process: every thread's writes, the libraries' among them (Xlib's
// and xcb's to the X server, which send without MSG_NOSIGNAL).
#include "platform/broken_pipes.hpp"

#include <csignal>

namespace platform {

bool ignore_broken_pipes() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGPIPE, &action, nullptr) == 0;
}

}  // namespace platform
