// The mission-failed dialog.
#include "gui/screens/mission_failed_screen.hpp"

#include <memory>

#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace tolva::orx::gui {

// Offers restart and quit, and sends the id of the clicked button through report to the callback.
// Neither click pops the dialog here, so taking it off the stack is left to that callback.
const char* const kMissionFailedNode = "menu/mission-failed";

MissionFailedScreen::MissionFailedScreen(ScreenSystem* system)
    : ModalScreenWithText(system, kMissionFailedNode),
      restart_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kMissionFailedNode) + "/restart")),
      quit_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kMissionFailedNode) + "/quit")) {
    restart_->set_on_click([this] { report(kRestart); });
    quit_->set_on_click([this] { report(kQuit); });
}

// The buttons' handlers reach result_ through this, so the buttons go first.
MissionFailedScreen::~MissionFailedScreen() {
    restart_.reset();
    quit_.reset();
    result_ = nullptr;
}

// Without a callback a click has no effect and the dialog stays up.
void MissionFailedScreen::report(ButtonId id) const {
    if (result_) result_(id);
}

MissionFailedScreen* SessionControllerBase::create_mission_failed_screen() {
    return install(ScreenKind::mission_failed, std::make_unique<MissionFailedScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
