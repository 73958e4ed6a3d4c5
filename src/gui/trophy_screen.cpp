// The trophy room.
#include "gui/trophy_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Builds the trophy room on the plain screen base, not the modal one, and lets the session
// controller create it.
const char* const kTrophyNode = "menu/trophy-room";

TrophyScreen::TrophyScreen(ScreenSystem* system) : BasicScreen(system, kTrophyNode) {
}

TrophyScreen::~TrophyScreen() = default;

TrophyScreen* SessionControllerBase::create_trophy_screen() {
    // install receives sole ownership along with the kind.
    return install(ScreenKind::trophy_room, std::make_unique<TrophyScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
