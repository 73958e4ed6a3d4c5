// The confirmation before a player is removed: the name line and the two answers.
#include "gui/screens/confirm_remove_player_screen.hpp"

#include <memory>

#include "base/files/text_convert.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

// Adds the player's name to the confirmation dialog whose buttons and answers come from
// ConfirmationScreen. The constructor prepares the name line once from the skin and the given
// name, and draw() paints it over the base's picture.
const char* const kConfirmRemovePlayerNode = "menu/confirm-remove-player";

ConfirmRemovePlayerScreen::ConfirmRemovePlayerScreen(ScreenSystem* system, const std::string& player_name)
    : ConfirmationScreen(system, kConfirmRemovePlayerNode) {
    lyra::Skin& skin = lyra::skin();
    const std::string node = std::string(kConfirmRemovePlayerNode) + "/name";
    name_.set_font(skin.font_by_id(node + "/font"));
    name_.set_color(skin.color(node));
    name_.set_text(tolva::widen(player_name));
    // Measured only after font and text are set, since the width depends on both. A name 100 wide
    // in a dialog 400 wide starts at x = 150; only y comes from the skin.
    const math::Dimensions2<int> size = name_.text_size();
    name_.set_position({(control()->dimensions().width - size.width) / 2, skin.position(node).y});
    name_.set_dimensions(size);
}

void ConfirmRemovePlayerScreen::draw(Lyra::Graphics* graphics) {
    ConfirmationScreen::draw(graphics);
    name_.render(graphics);
}

ConfirmRemovePlayerScreen* SessionControllerBase::create_confirm_remove_player_screen(const std::string& player_name) {
    return install(ScreenKind::confirm_remove_player,
                   std::make_unique<ConfirmRemovePlayerScreen>(screen_system(), player_name));
}

}  // namespace tolva::orx::gui
