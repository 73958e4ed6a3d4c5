// The game screen bases.
#include "gui/flow/screen_bases.hpp"

#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"

namespace tolva::orx::gui {

// Keeps the game's own screen system pointer, through which screens reach the current controller
// and its session.
BasicScreen::BasicScreen(ScreenSystem* system, const std::string& name)
    : lyra::BasicScreen(system, name), game_system_(system) {}

BasicScreen::~BasicScreen() = default;

SessionControllerBase* BasicScreen::screen_factory() const { return game_system_->screen_factory(); }

// Needs a current controller whose session is set; neither pointer is tested.
core::Session& BasicScreen::session() const { return *screen_factory()->session(); }

}  // namespace tolva::orx::gui
