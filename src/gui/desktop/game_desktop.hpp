// The game desktop: the control that fills the game screen while a sub-level is played. It owns the
// running logic game, the renderers that draw it over the level background, the HUD, the medal
// strip and the in-game sounds; it steps the logic once per application step, books the end of the
// mission into the player's progress and turns mouse and keys into the shooter's moves.
#pragma once

#include <cstdint>

#include <functional>
#include <memory>
#include <vector>

#include "base/values/point2.hpp"
#include "core/stage.hpp"
#include "lyra/gui/control.hpp"

namespace Lyra {
class Graphics;
class Image;
}  // namespace Lyra

namespace tolva::orx::core {
class Session;
}

namespace tolva::orx::logic {
class Game;
}

namespace tolva::orx::gui {

class BasicRenderer;
class GameActionHost;
class ImageRenderer;
class Interface;
class MedalStrip;
class PortalRenderManager;
class ScreenSystem;
class SessionControllerBase;

class GameDesktop : public tolva::lyra::Control {
public:
    using Callback = std::function<void()>;

    // `parent` is the game screen's root control; the screen places the desktop at (0, 0) with the
    // root's size. The session comes from `factory` (the current session controller); `system`
    // gives the step length, the cursor and the top screen.
    GameDesktop(tolva::lyra::Control* parent, ScreenSystem* system, SessionControllerBase* factory);
    ~GameDesktop() override;

    // A control's own update over time stays what it is; the desktop's step below is another call.
    using tolva::lyra::Control::update;
    // One application step: the logic advances by the step length unless paused, the HUD follows,
    // play time is booked and a finished mission is booked and reported (won or lost callback).
    void update();
    // Starts the sub-level of the current player's stage (or continues the player's autosave).
    void start_game();
    // Ends the game: the logic is emptied and its sounds fall silent.
    void clear_game();
    // The logic's pause counter; paused while it is above 0.
    void pause();
    void resume();
    bool is_paused() const;
    // What the desktop's picture depends on besides the controls over it: while it stays the same
    // and the game is paused, the desktop shows what it showed.
    struct Look {
        bool paused = false;
        std::uint64_t changes = 0;
        float game_time = 0.0f;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    // Autosaves when a game is running and its mission has not ended.
    void save_game_if_running();
    // Continues the player's autosave; false when there is none or it did not load.
    bool load_game();

    // Escape and the HUD's menu button.
    void set_break_callback(Callback callback);
    // Space.
    void set_pause_callback(Callback callback);
    // Called once the finished mission is booked; the game screen pauses the desktop in them.
    void set_won_callback(Callback callback);
    void set_lost_callback(Callback callback);

    // The stage being played, level and sub-level counted from 1.
    const tolva::orx::core::Stage& stage() const;
    tolva::orx::core::Session* session() const;
    ScreenSystem* screen_system() const;
    // Seconds of game time since the sub-level began.
    float elapsed_time() const;
    // The running game, to read (tests aim from it; the HUD and overlays print it).
    const tolva::orx::logic::Game& game() const;
    tolva::orx::logic::Game& game();
    Interface& hud();
    MedalStrip& medal_strip();
    // The face the reactions to game events work on (tests post events through it).
    GameActionHost& action_host();
    bool is_game_running() const;

    void add_renderer(std::shared_ptr<BasicRenderer> renderer);
    // The level background, drawn first at (14, 10), outside the renderer list.
    void set_background(std::shared_ptr<Lyra::Image> image);
    const std::shared_ptr<ImageRenderer>& background() const;
    void set_portals(std::vector<std::shared_ptr<PortalRenderManager>> portals);
    // The mouse in the window's client coordinates.
    tolva::math::Point2<int> cursor_position() const;

    // Control.
    tolva::lyra::EventFilterResult wants_event(tolva::lyra::events::Event& event) override;
    tolva::lyra::EventResult on_event(tolva::lyra::events::Event& event) override;
    void draw(Lyra::Graphics* graphics) override;

    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

}  // namespace tolva::orx::gui
