// The dialog after a lost sub-level.
#include "gui/mission_failed_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Builds the modal dialog by handing the base class a fixed node path; the session controller's
// factory passes ownership of the new screen to install and returns what install gives back.
const char* const kMissionFailedNode = "menu/mission-failed";

MissionFailedScreen::MissionFailedScreen(ScreenSystem* system) : BasicModalScreen(system, kMissionFailedNode) {
}

MissionFailedScreen::~MissionFailedScreen() = default;

MissionFailedScreen* SessionControllerBase::create_mission_failed_screen() {
    return install(ScreenKind::mission_failed, std::make_unique<MissionFailedScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
