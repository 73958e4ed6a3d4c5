// The game screen's reactions to the desktop: pausing while not on top or without the focus, the
// in-game menu, the pause screen, and the end of a sub-level won or lost.
#include "gui/screens/game_screen.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/errors/error_box.hpp"
#include "base/logging/log.hpp"
#include "core/campaign_player.hpp"
#include "core/levels.hpp"
#include "core/profile.hpp"
#include "core/session.hpp"
#include "core/statistics.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/best_results_screen.hpp"
#include "gui/screens/game_break_screen.hpp"
#include "gui/screens/game_pause_screen.hpp"
#include "gui/screens/mission_failed_screen.hpp"
#include "gui/screens/options_screen.hpp"
#include "gui/screens/stats_screen.hpp"
#include "gui/support/tuning.hpp"

namespace tolva::orx::gui {

const char* const kGameNode = "menu/game";

class GameScreen::Impl_ {
public:
    Impl_(GameScreen* owner, std::unique_ptr<PlayedGame> played)
        : screen(owner), session(owner->screen_factory()->session()), game(std::move(played)) {
        game->set_callbacks([this] { open_break_screen(); }, [this] { open_pause_screen(); },
                            [this] { on_mission_won(); }, [this] { on_mission_lost(); });
    }
    ~Impl_() {
        game->save_game_if_running();
        game.reset();
    }

    void update();
    void abandon(const std::exception& error);
    void open_break_screen();
    void on_break_result(GameBreakScreen::ButtonId id);
    void open_pause_screen();
    void on_mission_won();
    void on_stats_closed();
    void on_mission_lost();
    void on_mission_failed_result(MissionFailedScreen::ButtonId id);

    ScreenSystem& screens() const { return *screen->screen_system(); }
    SessionControllerBase& factory() const { return *screen->screen_factory(); }
    bool is_top() const { return screens().top_screen() == screen; }
    core::CampaignPlayer* player() const;
    // The catalogue's id of the sub-level at a 1-based stage, when the catalogue has it.
    std::optional<std::string> sub_level_id(const core::Stage& stage) const;
    bool is_last_sub_level(const core::Stage& stage) const;

    GameScreen* screen;
    core::Session* session;
    std::unique_ptr<PlayedGame> game;
    bool started = false;
    bool focused = true;
    // Set when the sub-level could not be built; the screen then only waits to be popped.
    bool abandoned = false;
    // The stage won and its game mode, kept for the statistics screen's close.
    core::Stage won_stage;
    std::uint32_t won_mode = 0;
};

core::CampaignPlayer* GameScreen::Impl_::player() const {
    if (session == nullptr || !session->has_current_profile()) return nullptr;
    return session->current_profile()->property<core::CampaignPlayer>().get();
}

std::optional<std::string> GameScreen::Impl_::sub_level_id(const core::Stage& stage) const {
    if (session == nullptr || stage.level() < 1 || stage.sub_level() < 1) return std::nullopt;
    if (stage.level() > session->levels().size()) return std::nullopt;
    const core::LevelDescriptor& level = session->level_descriptor(stage.level() - 1);
    if (stage.sub_level() > level.size()) return std::nullopt;
    return level.get(stage.sub_level() - 1).id();
}

bool GameScreen::Impl_::is_last_sub_level(const core::Stage& stage) const {
    if (session == nullptr || stage.level() < 1 || stage.level() != session->levels().size()) return false;
    return stage.sub_level() == session->level_descriptor(stage.level() - 1).size();
}

void GameScreen::Impl_::update() {
    if (abandoned) return;
    if (!started) {
        started = true;
        try {
            game->start_game();
        } catch (const std::exception& error) {
            abandon(error);
            return;
        }
    } else {
        const bool has_focus = screens().application_active();
        if (has_focus != focused) {
            focused = has_focus;
            if (!has_focus && is_top() && !tuning::auto_testing.get()) open_pause_screen();
        }
        if (!is_top() && !game->is_paused() && !tuning::auto_testing.get()) game->pause();
        // One step of the pause counter per update, so stacked pauses unwind one by one.
        if (is_top() && game->is_paused()) game->resume();
        game->update();
    }
    game->redraw();
}

void GameScreen::Impl_::abandon(const std::exception& error) {
    // A sub-level whose files are missing or damaged cannot be played; the player is told why and
    // goes back to the screen that started it with the profile untouched. A damaged autosave is not
    // kept: the creator removes the one it tried before it builds a fresh sub-level; one that the
    // game's data failed stays.
    const std::string message = std::string("The sub-level could not be started: ") + error.what();
    tolva::log_error.write(message).apply(tolva::log_endl);
    // The program log is closed unless its settings open it: the terminal hears of it too, which a
    // player who answered the box, or a packager, reads.
    std::fprintf(stderr, "zarvok: %s\n", message.c_str());
    report_error(message.c_str(), "Zarvok", 0);
    abandoned = true;
    game->clear_game();
    screens().pop_screen();
}

void GameScreen::Impl_::open_break_screen() {
    if (dynamic_cast<GameBreakScreen*>(screens().top_screen()) != nullptr) return;
    game->pause();
    GameBreakScreen* menu = factory().create_game_break_screen();
    menu->set_result_callback([this](GameBreakScreen::ButtonId id) { on_break_result(id); });
    screens().push_modal_screen(menu);
}

void GameScreen::Impl_::on_break_result(GameBreakScreen::ButtonId id) {
    screens().pop_screen();
    switch (id) {
    case GameBreakScreen::kExit:
        game->save_game_if_running();
        game->clear_game();
        screens().pop_screen();
        screens().pop_screen();
        break;
    case GameBreakScreen::kContinue:
        game->resume();
        break;
    case GameBreakScreen::kOptions: {
        OptionsScreen* options = factory().create_options_screen();
        options->set_result_callback([this](OptionsScreen::ButtonId) {
            screens().pop_screen();
            game->resume();
        });
        screens().push_modal_screen(options);
        break;
    }
    }
}

void GameScreen::Impl_::open_pause_screen() {
    if (game->is_paused()) return;
    game->pause();
    GamePauseScreen* pause = factory().create_game_pause_screen();
    pause->set_close_callback([this] { game->resume(); });
    screens().push_modal_screen(pause);
}

void GameScreen::Impl_::on_mission_won() {
    game->pause();
    won_stage = game->stage();
    core::CampaignPlayer* p = player();
    won_mode = p != nullptr ? p->mode : 0;

    core::Statistics played;
    core::Statistics* yours = &played;
    core::Statistics* best = &played;
    if (p != nullptr && won_mode < core::CampaignPlayer::kModes) {
        yours = &p->sub_level_statistics[won_mode];
        yours->set_player_name(session->current_profile()->name());
        yours->set_stage(won_stage);
        session->statistics().merge_best(*yours);
        p->best_statistics.merge_best(*yours);
        if (const std::optional<std::string> key = sub_level_id(won_stage)) {
            best = &session->player_statistics(*key);
            best->merge_best(*yours);
            p->statistics(*key).merge_best(*yours);
        }
    }

    StatsScreen* stats = factory().create_stats_screen();
    stats->set_result_callback([this](StatsScreen::ButtonId) { on_stats_closed(); });
    stats->set_stage(StatsScreen::kSubLevel, won_stage);
    stats->build_table(StatsScreen::kSubLevel, *yours, *best);
    screens().push_modal_screen(stats);
}

void GameScreen::Impl_::on_stats_closed() {
    game->clear_game();
    screens().pop_screen();
    screens().pop_screen();
    if (won_mode == 0 && is_last_sub_level(won_stage)) {
        screens().pop_screen();
        screens().push_screen(factory().create_best_results_screen());
    }
}

void GameScreen::Impl_::on_mission_lost() {
    game->pause();
    MissionFailedScreen* dialog = factory().create_mission_failed_screen();
    dialog->set_result_callback([this](MissionFailedScreen::ButtonId id) { on_mission_failed_result(id); });
    screens().push_modal_screen(dialog);
}

void GameScreen::Impl_::on_mission_failed_result(MissionFailedScreen::ButtonId id) {
    screens().pop_screen();
    game->clear_game();
    switch (id) {
    case MissionFailedScreen::kRestart:
        if (core::CampaignPlayer* p = player(); p != nullptr && p->mode < core::CampaignPlayer::kModes) {
            p->medal_counters[p->mode].clear_without_continue();
        }
        started = false;
        game->resume();
        break;
    case MissionFailedScreen::kQuit:
        screens().pop_screen();
        screens().pop_screen();
        break;
    }
}

GameScreen::GameScreen(ScreenSystem* system, const PlayedGameMaker& make_game)
    : BasicScreen(system, kGameNode),
      impl_(std::make_unique<Impl_>(this, make_game(control(), system, screen_factory()))) {}

GameScreen::~GameScreen() = default;

void GameScreen::update() {
    BasicScreen::update();
    impl_->update();
}

PlayedGame& GameScreen::played_game() const { return *impl_->game; }

GameDesktop* GameScreen::desktop() const { return impl_->game->desktop(); }

}  // namespace tolva::orx::gui
