// The in-game menu.
#include "gui/game_break_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Gives the in-game menu its node name and its create operation; the rest of its behaviour comes
// from the base.
const char* const kGameBreakNode = "menu/game-break";

GameBreakScreen::GameBreakScreen(ScreenSystem* system) : BasicModalScreen(system, kGameBreakNode) {
}

GameBreakScreen::~GameBreakScreen() = default;

GameBreakScreen* SessionControllerBase::create_game_break_screen() {
    // The pointer stays good until the slot is refilled or emptied.
    return install(ScreenKind::game_break, std::make_unique<GameBreakScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
