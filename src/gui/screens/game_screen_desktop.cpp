// The game screen on the real game desktop: the desktop fills the screen's root control and
// answers the screen's requests. Kept apart from the screen's reactions so that those can be
// exercised with a stand-in desktop.
#include <memory>
#include <optional>

#include "gui/desktop/game_desktop.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/game_screen.hpp"

namespace tolva::orx::gui {
namespace {

class DesktopGame final : public PlayedGame {
public:
    DesktopGame(lyra::Control* root, ScreenSystem* system, SessionControllerBase* factory)
        : desktop_(root, system, factory) {
        desktop_.set_position({0, 0});
        desktop_.set_dimensions(root->dimensions());
    }

    void start_game() override { desktop_.start_game(); }
    void update() override { desktop_.update(); }
    void clear_game() override { desktop_.clear_game(); }
    void pause() override { desktop_.pause(); }
    void resume() override { desktop_.resume(); }
    bool is_paused() const override { return desktop_.is_paused(); }
    void save_game_if_running() override { desktop_.save_game_if_running(); }
    core::Stage stage() const override { return desktop_.stage(); }
    void set_callbacks(Callback on_break, Callback on_pause, Callback on_won, Callback on_lost) override {
        desktop_.set_break_callback(std::move(on_break));
        desktop_.set_pause_callback(std::move(on_pause));
        desktop_.set_won_callback(std::move(on_won));
        desktop_.set_lost_callback(std::move(on_lost));
    }
    void redraw() override {
        // A paused game stands still: once drawn paused, the desktop is drawn again only when
        // something is added to it or replaced (a bonus name shown late, a game loaded behind the
        // pause screen), or where a control over it is.
        const GameDesktop::Look look = desktop_.look();
        if (drawn_ && look.paused && look == *drawn_) return;
        drawn_ = look;
        desktop_.mark_dirty();
    }
    GameDesktop* desktop() const override { return &desktop_; }

private:
    mutable GameDesktop desktop_;
    std::optional<GameDesktop::Look> drawn_;
};

std::unique_ptr<PlayedGame> make_desktop_game(lyra::Control* root, ScreenSystem* system,
                                              SessionControllerBase* factory) {
    return std::make_unique<DesktopGame>(root, system, factory);
}

}  // namespace

GameScreen::GameScreen(ScreenSystem* system) : GameScreen(system, make_desktop_game) {}

GameScreen* SessionControllerBase::create_game_screen() {
    return install(ScreenKind::game, std::make_unique<GameScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
