// What the application shell asks of the screen system: one update per tick step, and the window
// input handed over as it arrived. ScreenSystemLink (screen_system_link.hpp) is the one over the
// framework's screen stack; the shell's tick needs nothing more of it.
#pragma once

#include <cstdint>

namespace tolva::lyra {

class ShellScreenSystem {
public:
    // Runs the queued stack commands, then every active screen's update.
    virtual void update() = 0;
    // Turns one window message into an input event for the controls of the screens.
    virtual void handle_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    // The same for a message whose mouse position is in playfield coordinates already (a demo's).
    virtual void handle_playfield_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        handle_input_message(message, wparam, lparam);
    }

protected:
    ~ShellScreenSystem() = default;
};

}  // namespace tolva::lyra
