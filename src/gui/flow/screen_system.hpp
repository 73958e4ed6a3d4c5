// The game's screen stack: the framework's screen system with the current session controller,
// started at the first update, the application-inactive flag and the accessors the screens use.
#pragma once

#include <cstdint>
#include <memory>

#include "lyra/gui/screen_system.hpp"
#include "lyra/shell/shell_screen_system.hpp"

namespace tolva::orx {
class GameApp;
namespace core {
class Profiles;
}
}  // namespace tolva::orx

namespace tolva::orx::gui {

class SessionControllerBase;

class ScreenSystem final : public lyra::ScreenSystem, public lyra::ShellScreenSystem {
public:
    ScreenSystem(Lyra::WidgetManager* widget_manager, lyra::ResourceManager* resources, core::Profiles& profiles,
                 GameApp* app);
    ~ScreenSystem() override;

    void set_controller(std::shared_ptr<SessionControllerBase> controller);
    SessionControllerBase* screen_factory() const { return controller_.get(); }
    bool controller_started() const { return started_; }
    bool application_active() const { return !application_inactive_; }
    void set_application_inactive(bool inactive) { application_inactive_ = inactive; }
    std::uint64_t step_ms() const;
    GameApp* app() const { return app_; }

    // The shell's side.
    void update() override { lyra::ScreenSystem::update(); }
    void handle_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override {
        // The router reads the words as the window procedure's 32-bit parameters.
        lyra::ScreenSystem::handle_input_message(message, static_cast<int>(wparam), static_cast<int>(lparam));
    }

protected:
    void on_update() override;

private:
    GameApp* app_;
    std::shared_ptr<SessionControllerBase> controller_;
    bool start_pending_ = false;
    bool started_ = false;
    bool application_inactive_ = false;
};

}  // namespace tolva::orx::gui
