// The shell's screen system over the framework's screen stack: the game's create_screen_system
// hands the shell one of these around its tolva::lyra::ScreenSystem.
#pragma once

#include "lyra/gui/screen_system.hpp"
#include "lyra/shell/shell_screen_system.hpp"

namespace tolva::lyra {

class ScreenSystemLink final : public ShellScreenSystem {
public:
    explicit ScreenSystemLink(ScreenSystem& system) : system_(system) {}

    void update() override { system_.update(); }
    void handle_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override {
        // The router reads the words as the window procedure's 32-bit parameters.
        system_.handle_input_message(message, static_cast<int>(wparam), static_cast<int>(lparam));
    }

    ScreenSystem& system() const { return system_; }

private:
    ScreenSystem& system_;
};

}  // namespace tolva::lyra
