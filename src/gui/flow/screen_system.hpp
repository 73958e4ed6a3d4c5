// The game's screen stack: the framework's screen system with a registry of session controllers
// keyed by their class, the current controller, started at the first update, the
// application-inactive flag and the accessors the screens use. The application that builds it
// names the controller and is the source of the step length, so the stack needs nothing of the
// rooms above it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "base/values/point2.hpp"
#include "lyra/gui/screen_system.hpp"
#include "lyra/shell/shell_screen_system.hpp"

namespace tolva::lyra {
class App;
}

namespace tolva::orx::core {
class Profiles;
}

namespace tolva::orx::gui {

class SessionControllerBase;

class ScreenSystem final : public lyra::ScreenSystem, public lyra::ShellScreenSystem {
public:
    // `app` gives the step length (none in tests: 10 ms).
    ScreenSystem(Lyra::WidgetManager* widget_manager, lyra::ResourceManager* resources,
                 core::Profiles& profiles, lyra::App* app);
    ~ScreenSystem() override;

    // ---- the controller registry: at most one controller per class ----
    // The stored controller of that class, or an empty pointer.
    template <class Controller>
    std::shared_ptr<Controller> get() const {
        return std::static_pointer_cast<Controller>(find_controller(typeid(Controller)));
    }
    // The stored controller of that class, made with this system and the profiles store when
    // there is none yet.
    template <class Controller>
    std::shared_ptr<Controller> get_or_create() {
        if (auto found = get<Controller>()) return found;
        auto made = std::make_shared<Controller>(this, *profiles_);
        controllers_[typeid(Controller)] = made;
        return made;
    }

    // The controller whose screens run from now on; it is started at the next update.
    void set_controller(std::shared_ptr<SessionControllerBase> controller);
    SessionControllerBase* screen_factory() const { return controller_.get(); }
    bool controller_started() const { return started_; }
    bool application_active() const { return !application_inactive_; }
    void set_application_inactive(bool inactive) { application_inactive_ = inactive; }
    std::uint64_t step_ms() const;
    lyra::App* app() const { return app_; }
    // The mouse in the window's client coordinates, as the last mouse message placed it.
    math::Point2<int> cursor_position() const { return input().position(); }

    // The shell's side.
    void update() override { lyra::ScreenSystem::update(); }
    void handle_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override {
        // The router reads the words as the window procedure's 32-bit parameters.
        lyra::ScreenSystem::handle_input_message(message, static_cast<int>(wparam), static_cast<int>(lparam));
    }
    void handle_playfield_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override {
        lyra::ScreenSystem::handle_playfield_input_message(message, static_cast<int>(wparam), static_cast<int>(lparam));
    }

protected:
    void on_update() override;

private:
    std::shared_ptr<SessionControllerBase> find_controller(const std::type_info& type) const;

    lyra::App* app_;
    core::Profiles* profiles_;
    std::map<std::type_index, std::shared_ptr<SessionControllerBase>> controllers_;
    std::shared_ptr<SessionControllerBase> controller_;
    bool start_pending_ = false;
    bool started_ = false;
    bool application_inactive_ = false;
};

}  // namespace tolva::orx::gui
