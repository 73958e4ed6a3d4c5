// The play road's decisions on the logged-on player's campaign record and saved game.
#include "gui/screens/play_flow.hpp"

#include <algorithm>
#include <memory>

#include "base/errors/error_box.hpp"
#include "base/logging/log.hpp"
#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "gui/desktop/autosave.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/campaign_screen.hpp"
#include "gui/screens/kept_aside_screen.hpp"

namespace tolva::orx::gui {

namespace {

core::CampaignPlayer& player_of(SessionControllerBase& factory) {
    return *factory.session()->current_profile()->property<core::CampaignPlayer>();
}

void open_campaign(SessionControllerBase& factory, bool start_at_once, bool continuation) {
    CampaignScreen* campaign = factory.create_campaign_screen(start_at_once, continuation);
    factory.screen_system()->push_screen(campaign);
}

// Opens the campaign map at once, or the continue screen with the score and stage to go on with;
// `saved` says whether there is a saved game that reads.
void offer_or_open(SessionControllerBase& factory, bool saved);

}  // namespace

void start_play(SessionControllerBase& factory) {
    core::CampaignPlayer& player = player_of(factory);
    if (player.campaign_finished) {
        SelectGameModeScreen* modes = factory.create_select_game_mode_screen();
        modes->set_result_callback(
            [&factory](SelectGameModeScreen::ButtonId button) { on_game_mode(factory, true, button); });
        factory.screen_system()->push_modal_screen(modes);
        return;
    }
    player.mode = 0;
    continue_decision(factory);
}

void on_game_mode(SessionControllerBase& factory, bool pop_first, SelectGameModeScreen::ButtonId button) {
    if (pop_first) factory.screen_system()->pop_screen();
    core::CampaignPlayer& player = player_of(factory);
    switch (button) {
    case SelectGameModeScreen::campaign: player.mode = 0; break;
    case SelectGameModeScreen::single: player.mode = 1; break;
    default: return;
    }
    continue_decision(factory);
}

void continue_decision(SessionControllerBase& factory) {
    // A saved game that would not continue is never offered, even where it cannot be set aside:
    // it goes aside, and the player hears of it once, over whatever the road opens without it.
    core::Session& session = *factory.session();
    const bool exists = session.saved_game_exists();
    std::string why;
    const SavedGameRead read = exists ? read_saved_game(session, &why) : SavedGameRead::damaged;
    if (read == SavedGameRead::data_failed) {
        // Not the saved game's fault: it stays where it is, and nothing that could replace it opens.
        tolva::log_error.write(why).apply(tolva::log_endl);
        tolva::report_error((why + ". Please reinstall the game.").c_str(), "Zarvok", 0);
        return;
    }
    const bool reads = read == SavedGameRead::reads;
    const bool kept_aside = exists && !reads && session.keep_saved_game_aside();
    offer_or_open(factory, reads);
    if (kept_aside) factory.screen_system()->push_modal_screen(factory.create_kept_aside_screen(KeptAsideFile::saved_game));
}

namespace {

void offer_or_open(SessionControllerBase& factory, bool saved) {
    core::CampaignPlayer& player = player_of(factory);
    const unsigned mode = player.mode;
    if (!saved && (mode != 0 || player.current_stage() == core::Stage(0, 0))) {
        open_campaign(factory, false, false);
        return;
    }
    std::int32_t score = 0;
    core::Stage stage;
    if (saved) {
        score = static_cast<std::int32_t>(player.saved_score[mode]);
        stage = player.saved_stage[mode];
    } else {
        // The carried values are kept after a lost sub-level, but the game takes them only while the
        // carry holds; without it the stage starts at score 0, and the offer shows that.
        score = player.carry_valid() ? player.carry().score : 0;
        stage = core::Stage(player.current_stage().level() + 1, player.current_stage().sub_level() + 1);
    }
    ContinueSavedGameScreen* offer = factory.create_continue_saved_game_screen();
    offer->set_result_callback(
        [&factory, saved](ContinueSavedGameScreen::ButtonId button) { on_continue(factory, button, saved); });
    offer->set_score(score);
    offer->set_stage(stage);
    factory.screen_system()->push_modal_screen(offer);
}

}  // namespace

void on_continue(SessionControllerBase& factory, ContinueSavedGameScreen::ButtonId button, bool saved) {
    factory.screen_system()->pop_screen();
    switch (button) {
    case ContinueSavedGameScreen::load_saved_game: {
        if (saved) {
            core::CampaignPlayer& player = player_of(factory);
            const core::Stage kept = player.saved_stage[player.mode];
            player.set_current_stage(
                core::Stage(std::max(kept.level(), 1u) - 1, std::max(kept.sub_level(), 1u) - 1));
        }
        open_campaign(factory, saved, true);
        break;
    }
    case ContinueSavedGameScreen::start_new_game: open_campaign(factory, false, false); break;
    default: break;
    }
}

}  // namespace tolva::orx::gui
