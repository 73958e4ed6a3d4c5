// The confirmation before a player is removed.
#include "gui/confirm_remove_player_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Binds the modal screen that confirms a player's removal to its menu node, and defines the
// session controller's method that builds it for a given player name.
const char* const kConfirmRemovePlayerNode = "menu/confirm-remove-player";

ConfirmRemovePlayerScreen::ConfirmRemovePlayerScreen(ScreenSystem* system, const std::wstring& player_name) : BasicModalScreen(system, kConfirmRemovePlayerNode) {
    (void)player_name;
}

ConfirmRemovePlayerScreen::~ConfirmRemovePlayerScreen() = default;

ConfirmRemovePlayerScreen* SessionControllerBase::create_confirm_remove_player_screen(const std::wstring& player_name) {
    // install() takes the screen over through the unique_ptr, so the caller must not delete the
    // pointer it gets back.
    return install(ScreenKind::confirm_remove_player, std::make_unique<ConfirmRemovePlayerScreen>(screen_system(), player_name));
}

}  // namespace tolva::orx::gui
