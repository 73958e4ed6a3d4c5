// The choice between the campaign and a single game, offered once the campaign has been won. It
// reports the pressed button to its opener, which pops it; Escape and Enter do nothing.
#pragma once

#include <functional>
#include <memory>

#include "gui/flow/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

class SelectGameModeScreen final : public ModalScreenWithText {
public:
    enum ButtonId { campaign = 0, single = 1, back = 2 };

    explicit SelectGameModeScreen(ScreenSystem* system);
    ~SelectGameModeScreen() override;

    void set_result_callback(std::function<void(ButtonId)> callback) { result_ = std::move(callback); }

    lyra::ImageTextPushButton* campaign_button() const { return campaign_.get(); }
    lyra::ImageTextPushButton* single_button() const { return single_.get(); }
    lyra::ImageTextPushButton* back_button() const { return back_.get(); }

private:
    void report(ButtonId button);

    std::function<void(ButtonId)> result_;
    std::unique_ptr<lyra::ImageTextPushButton> campaign_;
    std::unique_ptr<lyra::ImageTextPushButton> single_;
    std::unique_ptr<lyra::ImageTextPushButton> back_;
};

extern const char* const kSelectGameModeNode;  // "menu/select-gamemode"

}  // namespace tolva::orx::gui
