// The dialog after the last life is lost: restart the stage or quit it. Only its buttons answer;
// Escape and Enter do nothing, so a stray key cannot throw the stage away.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/flow/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

class MissionFailedScreen final : public ModalScreenWithText {
public:
    enum ButtonId { kRestart = 0, kQuit = 1 };

    explicit MissionFailedScreen(ScreenSystem* system);
    ~MissionFailedScreen() override;

    void set_result_callback(std::function<void(ButtonId)> callback) { result_ = std::move(callback); }
    lyra::ImageTextPushButton* restart_button() const { return restart_.get(); }
    lyra::ImageTextPushButton* quit_button() const { return quit_.get(); }

private:
    void report(ButtonId id) const;

    std::function<void(ButtonId)> result_;
    std::unique_ptr<lyra::ImageTextPushButton> restart_;
    std::unique_ptr<lyra::ImageTextPushButton> quit_;
};

extern const char* const kMissionFailedNode;  // "menu/mission-failed"

}  // namespace tolva::orx::gui
