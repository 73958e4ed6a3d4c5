// The game screen system: the controller registry and the current session controller, started at
// the first update.
#include "gui/flow/screen_system.hpp"

#include "base/logging/log.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/shell/app.hpp"

namespace tolva::orx::gui {

namespace {

const LogChannel screen_system_log("Orbix.ScreenSystem", kLogInfoBit, 0);

}  // namespace

ScreenSystem::ScreenSystem(Lyra::WidgetManager* widget_manager, lyra::ResourceManager* resources,
                           core::Profiles& profiles, lyra::App* app)
    : lyra::ScreenSystem(widget_manager, resources), app_(app), profiles_(&profiles) {}

ScreenSystem::~ScreenSystem() {
    // The game screen goes first: its desktop autosaves a running game through the session,
    // which the controller still holds at that point.
    if (controller_ != nullptr) controller_->destroy_screen(ScreenKind::game);
    controller_.reset();
    controllers_.clear();
}

std::shared_ptr<SessionControllerBase> ScreenSystem::find_controller(const std::type_info& type) const {
    const auto found = controllers_.find(type);
    return found != controllers_.end() ? found->second : nullptr;
}

void ScreenSystem::set_controller(std::shared_ptr<SessionControllerBase> controller) {
    controller_ = std::move(controller);
    start_pending_ = true;
}

std::uint64_t ScreenSystem::step_ms() const {
    return app_ != nullptr ? app_->step_ms() : 10;
}

void ScreenSystem::on_update() {
    lyra::ScreenSystem::on_update();
    if (start_pending_ && controller_ != nullptr) {
        screen_system_log.write("Starting the session controller").apply(log_endl);
        controller_->start();
        start_pending_ = false;
        started_ = true;
    }
    if (controller_ != nullptr) controller_->update();
}

}  // namespace tolva::orx::gui
