// The screen on which a sub-level is played. It holds the game desktop and turns the desktop's
// events into screens: the in-game menu (Escape), the pause screen (Space, focus loss), the options,
// the statistics after a won sub-level, the mission-failed dialog after a lost one and the best
// results after the campaign's last sub-level. It pauses the game while it is not on top.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/stage.hpp"
#include "gui/flow/screen_bases.hpp"

namespace tolva::lyra {
class Control;
}

namespace tolva::orx::gui {

class GameDesktop;

// What the game screen asks of the desktop it holds: the real game desktop in the game, a
// stand-in in the screen's tests.
class PlayedGame {
public:
    using Callback = std::function<void()>;

    virtual ~PlayedGame() = default;
    virtual void start_game() = 0;
    virtual void update() = 0;
    virtual void clear_game() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool is_paused() const = 0;
    virtual void save_game_if_running() = 0;
    // Level and sub-level counted from 1.
    virtual core::Stage stage() const = 0;
    virtual void set_callbacks(Callback on_break, Callback on_pause, Callback on_won, Callback on_lost) = 0;
    virtual void redraw() = 0;
    // The real desktop behind it, if any.
    virtual GameDesktop* desktop() const { return nullptr; }
};

// Makes the played game as a child of the screen's root control.
using PlayedGameMaker =
    std::function<std::unique_ptr<PlayedGame>(lyra::Control* root, ScreenSystem* system, SessionControllerBase* factory)>;

class GameScreen final : public BasicScreen {
public:
    // On the real game desktop.
    explicit GameScreen(ScreenSystem* system);
    GameScreen(ScreenSystem* system, const PlayedGameMaker& make_game);
    // Autosaves a game still running, then lets the desktop go.
    ~GameScreen() override;

    void update() override;
    // The desktop marks itself at every update of a game in play, and its controls mark theirs, so
    // a paused game under a dialog is not drawn again for nothing.
    bool draws_only_when_marked() const override { return true; }

    PlayedGame& played_game() const;
    // The real desktop, or null when the game is a stand-in.
    GameDesktop* desktop() const;

    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

extern const char* const kGameNode;  // "menu/game"

}  // namespace tolva::orx::gui
