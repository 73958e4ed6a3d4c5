// The in-game menu: continue, options or exit to the menus. Escape answers continue; the opener
// pops the menu and does what was chosen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/flow/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

class GameBreakScreen final : public ModalScreenWithText {
public:
    enum ButtonId { kExit = 0, kContinue = 1, kOptions = 2 };

    explicit GameBreakScreen(ScreenSystem* system);
    ~GameBreakScreen() override;

    void set_result_callback(std::function<void(ButtonId)> callback) { result_ = std::move(callback); }
    void on_escape() override { report(kContinue); }
    lyra::ImageTextPushButton* continue_button() const { return continue_.get(); }
    lyra::ImageTextPushButton* options_button() const { return options_.get(); }
    lyra::ImageTextPushButton* exit_button() const { return exit_.get(); }

private:
    void report(ButtonId id) const;

    std::function<void(ButtonId)> result_;
    std::unique_ptr<lyra::ImageTextPushButton> continue_;
    std::unique_ptr<lyra::ImageTextPushButton> options_;
    std::unique_ptr<lyra::ImageTextPushButton> exit_;
};

extern const char* const kGameBreakNode;  // "menu/game-break"

}  // namespace tolva::orx::gui
