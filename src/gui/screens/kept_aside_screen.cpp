// The notice of a file kept aside.
#include "gui/screens/kept_aside_screen.hpp"

#include <string>

#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace tolva::orx::gui {

// Shows a modal notice whose text and OK button both hang from one node, picked by the
// KeptAsideFile value. The factory method at the end builds and installs the screen but does not
// push it; the caller does, as the main menu does for the players' file.
const char* const kSavedGameKeptAsideNode = "menu/saved-game-kept-aside";
const char* const kPlayersKeptAsideNode = "menu/players-kept-aside";

namespace {

// Any value but saved_game gets the players' node, so a new enumerator needs its own branch here.
std::string node_of(KeptAsideFile file) {
    return file == KeptAsideFile::saved_game ? kSavedGameKeptAsideNode : kPlayersKeptAsideNode;
}

}  // namespace

KeptAsideScreen::KeptAsideScreen(ScreenSystem* system, KeptAsideFile file)
    : ModalScreenWithText(system, node_of(file)),
      ok_(std::make_unique<lyra::ImageTextPushButton>(control(), node_of(file) + "/ok")) {
    ok_->set_on_click([this] { on_enter(); });
}

KeptAsideScreen::~KeptAsideScreen() { ok_.reset(); }

void KeptAsideScreen::on_enter() { screen_system()->pop_screen(); }

KeptAsideScreen* SessionControllerBase::create_kept_aside_screen(KeptAsideFile file) {
    return install(ScreenKind::kept_aside, std::make_unique<KeptAsideScreen>(screen_system(), file));
}

}  // namespace tolva::orx::gui
