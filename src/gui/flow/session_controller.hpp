// The base of the session controllers, which is also the screen factory: one owning slot per
// screen kind and one create operation per kind. It holds the session through which the screens
// reach the game data; a concrete controller owns its session (the program's one is the
// single-player controller of the application).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "core/session.hpp"
#include "gui/flow/screen_bases.hpp"

namespace tolva::orx::gui {

class ScreenSystem;
class GameScreen;
class LoadingScreen;
class MainMenuScreen;
class NewPlayerScreen;
class SelectPlayerScreen;
class OptionsScreen;
class ConfirmRemovePlayerScreen;
class GameBreakScreen;
class GamePauseScreen;
class StatsScreen;
class MissionFailedScreen;
class LoseLifeScreen;
class HelpScreen;
class BestResultsScreen;
class CampaignScreen;
class ContinueSavedGameScreen;
class ConfirmRemoveResultsScreen;
class ConfirmCloseGameScreen;
class CreditsScreen;
class SelectGameModeScreen;
class TrophyScreen;
class KeptAsideScreen;
enum class KeptAsideFile;

// The screen kinds in slot order; the slots are destroyed in the reverse of it.
enum class ScreenKind : std::size_t {
    game,
    loading,
    main_menu,
    new_player,
    select_player,
    options,
    confirm_remove_player,
    game_break,
    game_pause,
    stats,
    mission_failed,
    lose_life,
    help,
    best_results,
    campaign,
    continue_saved_game,
    confirm_remove_results,
    confirm_close_game,
    credits,
    select_game_mode,
    trophy_room,
    kept_aside,
    count
};

class SessionControllerBase {
public:
    SessionControllerBase(ScreenSystem* system, core::Profiles& profiles)
        : system_(system), profiles_(&profiles) {}
    virtual ~SessionControllerBase();
    SessionControllerBase(const SessionControllerBase&) = delete;
    SessionControllerBase& operator=(const SessionControllerBase&) = delete;

    virtual void start() = 0;
    virtual void update() = 0;

    ScreenSystem* screen_system() const { return system_; }
    core::Profiles& profiles() const { return *profiles_; }
    core::Session* session() const { return session_; }

    // Each create operation builds the new screen first, then destroys the one of its kind made
    // before; the caller must have taken that one off the stack. Each is defined beside its
    // screen's class.
    GameScreen* create_game_screen();
    LoadingScreen* create_loading_screen(const std::string& name, int flag);
    MainMenuScreen* create_main_menu_screen();
    NewPlayerScreen* create_new_player_screen(bool cancellable);
    SelectPlayerScreen* create_select_player_screen();
    OptionsScreen* create_options_screen();
    ConfirmRemovePlayerScreen* create_confirm_remove_player_screen(const std::string& player_name);
    GameBreakScreen* create_game_break_screen();
    GamePauseScreen* create_game_pause_screen();
    StatsScreen* create_stats_screen();
    MissionFailedScreen* create_mission_failed_screen();
    LoseLifeScreen* create_lose_life_screen();
    HelpScreen* create_help_screen();
    BestResultsScreen* create_best_results_screen();
    CampaignScreen* create_campaign_screen(bool start_at_once, bool continuation);
    ContinueSavedGameScreen* create_continue_saved_game_screen();
    ConfirmRemoveResultsScreen* create_confirm_remove_results_screen();
    ConfirmCloseGameScreen* create_confirm_close_game_screen();
    CreditsScreen* create_credits_screen();
    SelectGameModeScreen* create_select_game_mode_screen();
    TrophyScreen* create_trophy_screen();
    KeptAsideScreen* create_kept_aside_screen(KeptAsideFile file);

    // The screen a slot holds now, or null.
    BasicScreen* screen_in_slot(ScreenKind kind) const {
        return slots_[static_cast<std::size_t>(kind)].get();
    }
    // Empties the slot first, then destroys the screen it held, so that nothing reaches a screen
    // half torn down through its slot.
    void destroy_screen(ScreenKind kind);

protected:
    void set_session(core::Session* session) { session_ = session; }
    // Destroys the held screens in the reverse of the slot order; concrete controllers call it
    // before their session goes.
    void destroy_screens();

    // Stores a freshly built screen in its kind's slot, destroying the one held before.
    template <class Screen>
    Screen* install(ScreenKind kind, std::unique_ptr<Screen> made) {
        Screen* raw = made.get();
        note_created(*raw);
        std::unique_ptr<BasicScreen> previous = std::move(slots_[static_cast<std::size_t>(kind)]);
        slots_[static_cast<std::size_t>(kind)] = std::move(made);
        previous.reset();
        return raw;
    }

private:
    // The controller's log channel notes every screen made.
    static void note_created(const BasicScreen& screen);

    ScreenSystem* system_;
    core::Profiles* profiles_;
    core::Session* session_ = nullptr;
    std::array<std::unique_ptr<BasicScreen>, static_cast<std::size_t>(ScreenKind::count)> slots_;
};

}  // namespace tolva::orx::gui
