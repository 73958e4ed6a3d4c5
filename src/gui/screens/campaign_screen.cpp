// The campaign map: building the buttons from the level catalogue, the three views of the map
// (choosing a level afresh, the progress of a running campaign, the single game's free choice),
// the sub-level tooltips with the player's and the best score, and starting the game.
#include "gui/screens/campaign_screen.hpp"

#include <memory>

#include "base/logging/log.hpp"
#include "core/campaign_player.hpp"
#include "core/session.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/campaign_buttons.hpp"
#include "gui/screens/game_screen.hpp"
#include "gui/screens/help_screen.hpp"
#include "gui/screens/stats_screen.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/text_tooltip.hpp"
#include "lyra/skin.hpp"
#include "platform/codepage.hpp"

namespace tolva::orx::gui {

// Builds a button for each level and sub-level of the session's catalogue and derives their states
// from the player's record. When the map reaches the top, refresh() picks one of three passes over
// the buttons; each sets selected_ and ends in update_shine(). Clicks move the selection, and the
// start button or a click on the selected sub-level leads to start_game(), which writes selected_
// into the player's record and pushes the game screen, preceded by help if the record asks for it.
// There continuation_ turns true, so a campaign map returned to later shows progress and takes no
// new choice of level.
const char* const kCampaignNode = "menu/campaign";

tolva::lyra::ConfigValueReadOnly<bool> open_all_levels("debug/@open_all_levels", false);

namespace {

// These values are compared with the player's mode, which is also handed to the buttons as
// game_mode and indexes medal_counters in start_game(), so they must stay in step with all three.
constexpr std::uint32_t kCampaignMode = 0;
constexpr std::uint32_t kSingleGameMode = 1;
// The time the developer switch books on every sub-level record, so that each counts as used.
constexpr float kOpenedRecordTime = 3600.0f;

std::wstring decimal(std::uint32_t value) {
    return std::to_wstring(value);
}

}  // namespace

std::string level_button_node(unsigned level) {
    return std::string(kCampaignNode) + "/level-button/stage" + std::to_string(level);
}

// Both indices count from zero and go into the name unchanged: level 1, sub-level 2 gives
// "menu/campaign/sublevel-button/stage1-2", so the skin must number its nodes the same way.
std::string sub_level_button_node(unsigned level, unsigned sub_level) {
    return std::string(kCampaignNode) + "/sublevel-button/stage" + std::to_string(level) + "-" + std::to_string(sub_level);
}

CampaignScreen::CampaignScreen(ScreenSystem* system, bool start_at_once, bool continuation)
    : BasicScreen(system, kCampaignNode), start_at_once_(start_at_once), continuation_(continuation) {
    const std::string node = kCampaignNode;
    start_button_ = std::make_unique<lyra::ImageTextPushButton>(control(), node + "/start");
    start_button_->set_on_click([this] { start_game(); });
    back_button_ = std::make_unique<lyra::ImageTextPushButton>(control(), node + "/back");
    back_button_->set_on_click([this] { on_escape(); });
    stats_button_ = std::make_unique<lyra::ImageTextPushButton>(control(), node + "/stats");
    stats_button_->set_on_click([this] { show_statistics(); });

    // The mode is read once, so the buttons keep the one the player had when the map was built.
    const int mode = static_cast<int>(player().mode);
    core::Levels& levels = session().levels();
    for (unsigned i = 0; i < levels.size(); ++i) {
        auto level_button = std::make_shared<LevelButton>(control(), level_button_node(i), mode);
        // The index is captured by value because the click comes long after the loop variable is
        // gone.
        level_button->set_on_click([this, i] { on_level_clicked(i); });
        level_buttons_.push_back(level_button);
        const core::LevelDescriptor& level = levels.get(i);
        std::vector<std::shared_ptr<SubLevelButton>> row;
        std::vector<std::string> ids;
        for (unsigned j = 0; j < level.size(); ++j) {
            auto button = std::make_shared<SubLevelButton>(control(), sub_level_button_node(i, j), mode);
            button->set_on_click([this, i, j] { on_sub_level_clicked(i, j); });
            row.push_back(button);
            ids.push_back(level.get(j).id());
        }
        // Both rows are pushed for each level, even one without sub-levels, so that
        // [level][sub_level] means the same sub-level in sub_level_buttons_ and sub_level_ids_.
        sub_level_buttons_.push_back(std::move(row));
        sub_level_ids_.push_back(std::move(ids));
    }
}

CampaignScreen::~CampaignScreen() = default;

// Returns a reference, not a copy, because start_game() and the developer switch write through it.
// The fallback is a single static object, so what is written to it lasts across calls and screens.
core::CampaignPlayer& CampaignScreen::player() const {
    // The map is opened for a logged-on player only; a profile that lost its progress record
    // is drawn as a new player rather than failing.
    static core::CampaignPlayer nobody;
    auto profile = session().current_profile();
    auto record = profile ? profile->property<core::CampaignPlayer>() : nullptr;
    return record ? *record : nobody;
}

std::string CampaignScreen::player_name() const {
    auto profile = session().current_profile();
    return profile ? profile->name() : std::string();
}

// Does no range check; the indices must come from the button rows built in the constructor.
const std::string& CampaignScreen::sub_level_id(unsigned level, unsigned sub_level) const {
    return sub_level_ids_[level][sub_level];
}

void CampaignScreen::on_enter_top() {
    BasicScreen::on_enter_top();
    if (start_at_once_) {
        // Cleared before the push, so that the map is refreshed, instead of starting the game
        // again, when it next reaches the top. This path skips start_game(), leaving the saved
        // game, current stage and medal counters as they are.
        start_at_once_ = false;
        push_game_screen();
        return;
    }
    refresh();
}

void CampaignScreen::update() {
    BasicScreen::update();
    // Milliseconds become seconds: a step of 20 gives 0.02.
    const float dt = static_cast<float>(screen_system()->step_ms()) / 1000.0f;
    for (const auto& button : level_buttons_) button->update_on_map(dt);
    for (const auto& row : sub_level_buttons_) {
        for (const auto& button : row) button->update_on_map(dt);
    }
}

void CampaignScreen::on_escape() {
    screen_system()->pop_screen();
}

// The base draws first, so the buttons lie over the background; sub-levels follow the levels and
// so cover them where pictures overlap.
void CampaignScreen::draw(Lyra::Graphics* graphics) {
    BasicScreen::draw(graphics);
    for (const auto& button : level_buttons_) button->draw_on_map(graphics);
    for (const auto& row : sub_level_buttons_) {
        for (const auto& button : row) button->draw_on_map(graphics);
    }
}

void CampaignScreen::refresh() {
    core::CampaignPlayer& p = player();
    // Without the check for an empty catalogue, size() - 1 would wrap round to a huge level
    // number. With ten levels the stage becomes 9-0. This block comes first because the views
    // below read the stage and records it changes.
    if (open_all_levels && !continuation_ && !level_buttons_.empty()) {
        p.set_current_stage(core::Stage(static_cast<std::uint32_t>(level_buttons_.size() - 1), 0));
        for (const auto& ids : sub_level_ids_) {
            for (const std::string& id : ids) {
                p.statistics(id).update_time(kOpenedRecordTime);
                session().player_statistics(id).update_time(kOpenedRecordTime);
            }
        }
    }
    // Tested before continuation_, so the single game keeps its free choice even after a game has
    // been started.
    if (p.mode == kSingleGameMode) {
        select_sub_level(p.current_stage().level(), p.current_stage().sub_level());
        return;
    }
    if (!continuation_) {
        select_level(p.highest_level());
        return;
    }
    // The progress of a running campaign: everything up to the current stage.
    const core::Stage at = p.current_stage();
    // With the player at 2-1, levels 0 to 2 are available, as are all sub-levels of levels 0 and
    // 1, then 2-0 and 2-1. Tooltips stop one sub-level earlier, at 2-0, because the current one is
    // still to be played.
    for (unsigned k = 0; k < level_buttons_.size(); ++k) {
        level_buttons_[k]->set_light_on(true);
        level_buttons_[k]->set_available(at.level() >= k);
        for (unsigned j = 0; j < sub_level_buttons_[k].size(); ++j) {
            const bool before_level = k < at.level();
            const bool at_level = k == at.level();
            sub_level_buttons_[k][j]->set_available(before_level || (at_level && j <= at.sub_level()));
            sub_level_buttons_[k][j]->set_record(is_record(k, j));
            set_sub_level_tooltip(k, j, before_level || (at_level && j < at.sub_level()));
        }
    }
    selected_ = at;
    update_shine();
}

// Starting a campaign at a level means starting at its first sub-level. With level 2 chosen and 3
// the highest, levels 0 to 3 are available, but only the sub-levels of levels 0 and 1 and 2-0 are;
// tooltips appear on levels 0 and 1 alone. Level 3 thus remains clickable.
void CampaignScreen::select_level(unsigned level) {
    selected_ = core::Stage(level, 0);
    const std::uint32_t highest = player().highest_level();
    for (unsigned k = 0; k < level_buttons_.size(); ++k) {
        level_buttons_[k]->set_light_on(false);
        level_buttons_[k]->set_available(highest >= k);
        for (unsigned j = 0; j < sub_level_buttons_[k].size(); ++j) {
            sub_level_buttons_[k][j]->set_available(k < level || (k == level && j == 0));
            sub_level_buttons_[k][j]->set_record(is_record(k, j));
            set_sub_level_tooltip(k, j, k < level);
        }
    }
    update_shine();
}

void CampaignScreen::select_sub_level(unsigned level, unsigned sub_level) {
    selected_ = core::Stage(level, sub_level);
    for (unsigned k = 0; k < level_buttons_.size(); ++k) {
        level_buttons_[k]->set_light_on(true);
        level_buttons_[k]->set_available(true);
        for (unsigned j = 0; j < sub_level_buttons_[k].size(); ++j) {
            sub_level_buttons_[k][j]->set_available(true);
            sub_level_buttons_[k][j]->set_record(is_record(k, j));
            set_sub_level_tooltip(k, j, true);
        }
    }
    update_shine();
}

// Relies on selected_ being set beforehand. It visits all buttons, so the former selection stops
// shining as the new one starts; a stage outside the catalogue leaves no sub-level shining.
void CampaignScreen::update_shine() {
    for (unsigned k = 0; k < level_buttons_.size(); ++k) {
        if (k == selected_.level()) {
            level_buttons_[k]->start_shine();
        } else {
            level_buttons_[k]->stop_shine();
        }
        for (unsigned j = 0; j < sub_level_buttons_[k].size(); ++j) {
            if (core::Stage(k, j) == selected_) {
                sub_level_buttons_[k][j]->start_shine();
            } else {
                sub_level_buttons_[k][j]->stop_shine();
            }
        }
    }
}

bool CampaignScreen::is_record(unsigned level, unsigned sub_level) const {
    const core::Statistics& best = session().player_statistics(sub_level_id(level, sub_level));
    // used() is asked first, so an untouched record is credited to nobody, whatever name it holds.
    // Ownership is then decided by comparing names.
    return best.used() && best.entry(core::Statistics::kScore).player == player_name();
}

void CampaignScreen::set_sub_level_tooltip(unsigned level, unsigned sub_level, bool shown) {
    SubLevelButton& button = *sub_level_buttons_[level][sub_level];
    if (!shown) {
        // A tooltip from an earlier selection has to be taken off, as when the player goes from
        // level 3 back to level 1.
        button.set_tooltip(nullptr);
        return;
    }
    const std::string& id = sub_level_id(level, sub_level);
    const core::StatisticsEntry& yours = player().statistics(id).score();
    const core::StatisticsEntry& best = session().player_statistics(id).score();
    const lyra::Skin& skin = lyra::skin();
    // The scores are copied into the text here, so a new score shows only after the next pass over
    // the buttons. Scores of 1200 and 3400 give the "your" text with 1200, then on a second line
    // the "best" text with 3400 and its holder in brackets.
    const std::wstring text = skin.text(std::string(kCampaignNode) + "/your") + L" " + decimal(yours.value) + L"\n" +
                              skin.text(std::string(kCampaignNode) + "/best") + L" " + decimal(best.value) + L" (" +
                              platform::utf8_to_wide(best.player) + L")";
    auto tooltip = std::make_shared<lyra::TextTooltip>(std::string(kCampaignNode) + "/sublevel-button/tooltip", std::wstring());
    tooltip->set_text(text);
    button.set_tooltip(tooltip);
}

void CampaignScreen::on_level_clicked(unsigned level) {
    const core::CampaignPlayer& p = player();
    // Levels can be chosen only in a campaign not yet begun, and no further than the highest level
    // reached.
    if (continuation_ || p.mode != kCampaignMode || p.highest_level() < level) return;
    select_level(level);
}

void CampaignScreen::on_sub_level_clicked(unsigned level, unsigned sub_level) {
    if (core::Stage(level, sub_level) == selected_) start_game();
    if (player().mode == kCampaignMode) {
        // In the campaign a sub-level click stands for its whole level: with 2-0 selected,
        // clicking 1-3 selects 1-0. Sub-levels of the selected level or later ones change nothing
        // here.
        if (level < selected_.level()) on_level_clicked(level);
    } else {
        select_sub_level(level, sub_level);
    }
}

void CampaignScreen::start_game() {
    // A profile can name a stage the catalogue no longer has (fewer levels than when it was
    // saved, or an empty catalogue); the game would fail to build it, so it is not started.
    if (!session().levels().contains(selected_)) {
        tolva::log_error.write("The campaign has no stage " + core::stage_to_string(selected_) + " to start")
            .apply(tolva::log_endl);
        return;
    }
    core::CampaignPlayer& p = player();
    // Done after the stage check, so a start that is refused leaves the saved game in place.
    if (session().has_current_profile() && session().saved_game_exists()) session().remove_saved_game();
    p.set_current_stage(selected_);
    // Only a fresh start resets the run; going on with a campaign keeps its medal counters and
    // carry. The test must precede the assignment to continuation_ below, or no start would count
    // as fresh.
    if (!continuation_) {
        if (p.mode == kCampaignMode) p.set_carry_valid(false);
        core::MedalCounters& run = p.medal_counters[p.mode];
        run.reset();
        // A game begun past its first sub-level cannot earn the whole-game medals.
        if (!(selected_ == core::Stage(0, 0))) run.clear_flags();
    }
    continuation_ = true;
    if (p.show_help()) {
        HelpScreen* help = screen_factory()->create_help_screen();
        // The game is pushed from the callback, after help has been popped, so it lies directly
        // over the map.
        help->set_result_callback([this] {
            screen_system()->pop_screen();
            push_game_screen();
        });
        screen_system()->push_modal_screen(help);
        return;
    }
    push_game_screen();
}

void CampaignScreen::push_game_screen() {
    screen_system()->push_screen(screen_factory()->create_game_screen());
}

void CampaignScreen::show_statistics() {
    StatsScreen* stats = screen_factory()->create_stats_screen();
    // Whichever button closes the table, the map just pops it.
    stats->set_result_callback([this](StatsScreen::ButtonId) { screen_system()->pop_screen(); });
    stats->set_stage(StatsScreen::kGame, core::Stage());
    stats->build_table(StatsScreen::kGame, player().best_statistics, session().statistics());
    screen_system()->push_modal_screen(stats);
}

CampaignScreen* SessionControllerBase::create_campaign_screen(bool start_at_once, bool continuation) {
    // install() takes over the unique_ptr; the returned pointer is for use, not for deletion.
    return install(ScreenKind::campaign, std::make_unique<CampaignScreen>(screen_system(), start_at_once, continuation));
}

}  // namespace tolva::orx::gui
