// The question asked before a player profile is deleted: the dialog shows the player's name; ok
// (or Enter) pops it and then reports to the opener, cancel (or Escape) only pops it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/modal_screen_with_text.hpp"
#include "lyra/gui/string_spot.hpp"

namespace tolva::lyra {
class ImageTextPushButton;
}

namespace tolva::orx::gui {

class ConfirmRemovePlayerScreen final : public ModalScreenWithText {
public:
    ConfirmRemovePlayerScreen(ScreenSystem* system, const std::string& player_name);
    ~ConfirmRemovePlayerScreen() override;

    void set_result_callback(std::function<void()> callback) { result_ = std::move(callback); }
    void on_escape() override;
    void on_enter() override;
    void draw(Lyra::Graphics* graphics) override;

    const lyra::StringSpot& name_line() const { return name_; }
    lyra::ImageTextPushButton* ok_button() const { return ok_.get(); }
    lyra::ImageTextPushButton* cancel_button() const { return cancel_.get(); }

private:
    std::function<void()> result_;
    lyra::StringSpot name_;
    std::unique_ptr<lyra::ImageTextPushButton> ok_;
    std::unique_ptr<lyra::ImageTextPushButton> cancel_;
};

extern const char* const kConfirmRemovePlayerNode;  // "menu/confirm-remove-player"

}  // namespace tolva::orx::gui
