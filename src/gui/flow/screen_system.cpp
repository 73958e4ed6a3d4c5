// The game screen system: the current session controller, started at the first update.
#include "gui/flow/screen_system.hpp"

#include "gui/app/game_app.hpp"
#include "gui/flow/session_controller.hpp"

namespace tolva::orx::gui {

ScreenSystem::ScreenSystem(Lyra::WidgetManager* widget_manager, lyra::ResourceManager* resources,
                           core::Profiles& profiles, GameApp* app)
    : lyra::ScreenSystem(widget_manager, resources), app_(app) {
    set_controller(std::make_shared<SingleSessionController>(this, profiles));
}

ScreenSystem::~ScreenSystem() { controller_.reset(); }

void ScreenSystem::set_controller(std::shared_ptr<SessionControllerBase> controller) {
    controller_ = std::move(controller);
    start_pending_ = true;
}

std::uint64_t ScreenSystem::step_ms() const { return app_ != nullptr ? app_->step_ms() : 10; }

void ScreenSystem::on_update() {
    lyra::ScreenSystem::on_update();
    if (start_pending_ && controller_ != nullptr) {
        controller_->start();
        start_pending_ = false;
        started_ = true;
    }
    if (controller_ != nullptr) controller_->update();
}

}  // namespace tolva::orx::gui
