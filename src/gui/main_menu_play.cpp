// The main menu's road to the game: the game-mode choice once the campaign has been won, then
// the offer to continue (a saved game, or the stage the campaign has reached), then the map.
#include <memory>

#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "gui/campaign_screen.hpp"
#include "gui/continue_saved_game_screen.hpp"
#include "gui/main_menu_screen.hpp"
#include "gui/screen_system.hpp"
#include "gui/select_game_mode_screen.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

namespace {

// Turns the menu's button presses into the next screen to push. play and on_game_mode settle the
// campaign's mode and then share continue_decision, which goes straight to the campaign screen or
// first pushes an offer whose button number on_continue handles. Each step fetches the campaign
// afresh from the session's current profile and does nothing further when there is none, so no
// campaign pointer is kept between button presses.
std::shared_ptr<core::CampaignPlayer> campaign_of(core::Session& session) {
    const std::shared_ptr<core::Profile> player = session.current_profile();
    return player ? player->property<core::CampaignPlayer>() : nullptr;
}

constexpr int kModeCampaign = 0;
constexpr int kModeSingle = 1;
constexpr int kContinue = 1;
constexpr int kNewGame = 2;

}  // namespace

void MainMenuScreen::play() {
    const std::shared_ptr<core::CampaignPlayer> campaign = campaign_of(session());
    if (!campaign) return;
    if (campaign->campaign_finished) {
        SelectGameModeScreen* choice = screen_factory()->create_select_game_mode_screen();
        screen_system()->push_modal_screen(choice);
        return;
    }
    // Must be set before continue_decision, which reads the mode back from the campaign.
    campaign->mode = kModeCampaign;
    continue_decision();
}

void MainMenuScreen::on_game_mode(bool pop_first, int button) {
    if (pop_first) screen_system()->pop_screen();
    const std::shared_ptr<core::CampaignPlayer> campaign = campaign_of(session());
    if (!campaign) return;
    // A button other than 0 or 1 leaves the mode as it was and opens nothing, though the pop above
    // has already happened.
    if (button == kModeCampaign) campaign->mode = kModeCampaign;
    else if (button == kModeSingle) campaign->mode = kModeSingle;
    else return;
    continue_decision();
}

void MainMenuScreen::continue_decision() {
    const std::shared_ptr<core::CampaignPlayer> campaign = campaign_of(session());
    if (!campaign) return;
    const unsigned mode = campaign->mode;
    const bool saved = session().saved_game_exists();
    // Without a saved game there is something to continue only in campaign mode past Stage(0, 0);
    // single mode goes straight to the campaign screen.
    if (!saved && (mode != kModeCampaign || campaign->current_stage() == core::Stage(0, 0))) {
        screen_system()->push_screen(screen_factory()->create_campaign_screen(false, false));
        return;
    }
    ContinueSavedGameScreen* offer = screen_factory()->create_continue_saved_game_screen();
    screen_system()->push_modal_screen(offer);
}

void MainMenuScreen::on_continue(int button) {
    screen_system()->pop_screen();
    const std::shared_ptr<core::CampaignPlayer> campaign = campaign_of(session());
    if (!campaign) return;
    const bool saved = session().saved_game_exists();
    if (button == kContinue) {
        if (saved) {
            const core::Stage& stage = campaign->saved_stage[campaign->mode < core::CampaignPlayer::kModes ? campaign->mode : 0];
            // Saved stages count from 1 and the current stage from 0: a saved (3, 2) becomes (2,
            // 1). Raising 0 to 1 first keeps the unsigned subtraction from wrapping round.
            const unsigned level = stage.level() < 1 ? 1 : stage.level();
            const unsigned sub_level = stage.sub_level() < 1 ? 1 : stage.sub_level();
            campaign->set_current_stage(core::Stage(level - 1, sub_level - 1));
        }
        screen_system()->push_screen(screen_factory()->create_campaign_screen(saved, true));
    } else if (button == kNewGame) {
        screen_system()->push_screen(screen_factory()->create_campaign_screen(false, false));
    }
}

}  // namespace tolva::orx::gui
