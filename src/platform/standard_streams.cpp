// The three standard descriptors held open, on /dev/null where the starter closed them.
#include "platform/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace platform {

bool open_closed_standard_streams() {
    bool all_open = true;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken, and the ones below this are open by now: the new
        // descriptor is this one. Not close-on-exec, as a standard descriptor never is.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened == fd) continue;
        if (opened >= 0) {
            if (dup2(opened, fd) != fd) all_open = false;
            close(opened);
        } else {
            all_open = false;
        }
    }
    return all_open;
}

}  // namespace platform
