// What the desktop tells about its own screen saver: whether one is switched on and after how
// long, whether one runs now, and when the user last gave input. The engine pauses a windowed
// game while the desktop's saver would run. SDL2 can tell none of this (its screen-saver switch is
// about whether this program inhibits the saver, not whether a saver is set up or running), so the
// desktop monitor answers "switched off, not running"; tests and other desktops give their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

struct ScreenSaverSettings {
    bool active = false;      // a saver is switched on
    int timeout_seconds = 0;  // idle time before it starts
};

class ScreenSaverMonitor {
public:
    virtual ~ScreenSaverMonitor() = default;
    virtual ScreenSaverSettings settings() const = 0;
    virtual bool is_running() const = 0;
    // The clock() time of the user's last input anywhere on the desktop, when the desktop says.
    virtual std::optional<std::uint32_t> last_input_ms() const = 0;
};

// The monitor of the desktop the program runs on.
std::unique_ptr<ScreenSaverMonitor> make_desktop_screen_saver_monitor();

}  // namespace platform
