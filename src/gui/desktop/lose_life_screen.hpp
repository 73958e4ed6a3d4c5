// The notice after a lost life: one continue button; Escape and Enter answer like it. The opener's
// callback pops the notice and lets the game go on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/flow/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

class LoseLifeScreen final : public ModalScreenWithText {
public:
    explicit LoseLifeScreen(ScreenSystem* system);
    ~LoseLifeScreen() override;

    void set_result_callback(std::function<void()> callback) { result_ = std::move(callback); }
    void on_escape() override { report(); }
    void on_enter() override { report(); }
    lyra::ImageTextPushButton* continue_button() const { return continue_.get(); }

private:
    void report() const;

    std::function<void()> result_;
    std::unique_ptr<lyra::ImageTextPushButton> continue_;
};

extern const char* const kLoseLifeNode;  // "menu/lose-life"

}  // namespace tolva::orx::gui
