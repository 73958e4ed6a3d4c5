// The X error handler and the window system's log it writes to.
#include "platform/sdl/x11_error_log.hpp"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/window_system.hpp"

namespace platform {
namespace {

void write_to_standard_error(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

std::atomic<WindowSystemLog> g_log{write_to_standard_error};

}  // namespace

void set_window_system_log(WindowSystemLog log) { g_log = log != nullptr ? log : write_to_standard_error; }

}  // namespace platform

namespace platform::sdl {
namespace {

// Xlib calls this with no lock of the connection held, on whichever thread read the error.
int log_x_error(::Display* display, XErrorEvent* error) {
    char name[160] = "";
    XGetErrorText(display, error->error_code, name, sizeof name);
    // Core requests are named in Xlib's error database by their number; an extension's are not.
    char request[96] = "";
    const std::string number = std::to_string(static_cast<unsigned>(error->request_code));
    XGetErrorDatabaseText(display, "XRequest", number.c_str(), "", request, sizeof request);
    char line[400];
    std::snprintf(line, sizeof line, "X error %s from request %s (%u.%u), resource 0x%lx, serial %lu", name,
                  request[0] != '\0' ? request : "of an extension", static_cast<unsigned>(error->request_code),
                  static_cast<unsigned>(error->minor_code), error->resourceid, error->serial);
    write_window_system_line(line);
    return 0;  // the value is ignored; returning at all is what keeps the program running
}

}  // namespace

void install_x_error_log() { XSetErrorHandler(log_x_error); }

void write_window_system_line(const std::string& line) { g_log.load()(line); }

}  // namespace platform::sdl
