// The player selection.
#include "gui/select_player_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Gives the player selection its node path on the modal base and has the session controller create
// it.
const char* const kSelectPlayerNode = "menu/select-player";

SelectPlayerScreen::SelectPlayerScreen(ScreenSystem* system) : BasicModalScreen(system, kSelectPlayerNode) {
}

SelectPlayerScreen::~SelectPlayerScreen() = default;

SelectPlayerScreen* SessionControllerBase::create_select_player_screen() {
    // The temporary unique_ptr hands ownership to install; callers get a plain pointer they must
    // not delete.
    return install(ScreenKind::select_player, std::make_unique<SelectPlayerScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
