// The pause screen: a dialog over the paused game that closes once on a left click or Space. It
// pops itself at its next update and then calls the close callback, with which the game screen
// resumes the game.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/flow/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

class DummyAnyKeyScreenControl;

class GamePauseScreen final : public ModalScreenWithText {
public:
    explicit GamePauseScreen(ScreenSystem* system);
    ~GamePauseScreen() override;

    void set_close_callback(std::function<void()> callback) { close_ = std::move(callback); }
    void update() override;

    DummyAnyKeyScreenControl* any_key_control() const { return any_key_.get(); }

private:
    void on_any_key();

    std::unique_ptr<DummyAnyKeyScreenControl> any_key_;
    std::function<void()> close_;
    bool close_pending_ = false;
    bool closed_ = false;
};

extern const char* const kGamePauseNode;  // "menu/game-pause"

}  // namespace tolva::orx::gui
