// The desktop's screen-saver monitor. Nothing reachable through SDL2 reports the saver's settings,
// its state or the desktop's idle time, so the answer is the safe one: no saver is switched on,
// none runs, and input times come from the program's own window.
#include "platform/screen_saver.hpp"

namespace platform {

namespace {

class UnknownScreenSaver final : public ScreenSaverMonitor {
public:
    ScreenSaverSettings settings() const override { return {}; }
    bool is_running() const override { return false; }
    std::optional<std::uint32_t> last_input_ms() const override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<ScreenSaverMonitor> make_desktop_screen_saver_monitor() { return std::make_unique<UnknownScreenSaver>(); }

}  // namespace platform
