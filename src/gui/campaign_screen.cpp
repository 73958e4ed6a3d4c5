// The campaign map.
#include "gui/campaign_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

// Binds the campaign screen to its menu node and defines, beside it, the session controller's
// method that builds it and files it under its screen kind.
const char* const kCampaignNode = "menu/campaign";

CampaignScreen::CampaignScreen(ScreenSystem* system, bool start_at_once, bool continuation) : BasicScreen(system, kCampaignNode) {
    (void)start_at_once;
    (void)continuation;
}

CampaignScreen::~CampaignScreen() = default;

CampaignScreen* SessionControllerBase::create_campaign_screen(bool start_at_once, bool continuation) {
    // Ownership goes to install() with the unique_ptr; the returned pointer is for use, not for
    // deleting.
    return install(ScreenKind::campaign, std::make_unique<CampaignScreen>(screen_system(), start_at_once, continuation));
}

}  // namespace tolva::orx::gui
