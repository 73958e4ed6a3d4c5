// The credits screen.
#include "gui/screens/credits_screen.hpp"

#include <memory>

#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/statics.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

// Lays out the credits page from skin entries and leaves it by popping the screen stack; a click
// on OK runs on_escape(), so the button and the key share one way out.
const char* const kCreditsNode = "menu/credits";

CreditsScreen::CreditsScreen(ScreenSystem* system)
    : BasicScreen(system, kCreditsNode),
      ok_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kCreditsNode) + "/ok")),
      publisher_(std::make_unique<lyra::StaticString>(control(), "menu/main/publisher_text")) {
    lyra::Skin& skin = lyra::skin();
    publisher_->set_font(skin.font_by_id("menu/main/welcome/font"));
    publisher_->set_color(skin.color("menu/main/publisher_text"));
    publisher_->set_text(skin.text("menu/main/@publisher_text"));
    // Comes after the font and the text, because the box takes its size from the text as set
    // above.
    publisher_->set_dimensions(publisher_->text_size());
    ok_->set_on_click([this] { on_escape(); });
}

CreditsScreen::~CreditsScreen() {
    // Releases the children in reverse order of construction, while the base's control they were
    // built on still exists.
    publisher_.reset();
    ok_.reset();
}

void CreditsScreen::on_escape() { screen_system()->pop_screen(); }

CreditsScreen* SessionControllerBase::create_credits_screen() {
    return install(ScreenKind::credits, std::make_unique<CreditsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
