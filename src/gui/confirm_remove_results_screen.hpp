// The confirmation before the best results are cleared: OK and Enter pop it and then report,
// cancel and Escape only pop it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

class ConfirmRemoveResultsScreen final : public ModalScreenWithText {
public:
    explicit ConfirmRemoveResultsScreen(ScreenSystem* system);
    ~ConfirmRemoveResultsScreen() override;

    void set_result_callback(std::function<void()> callback) { result_ = std::move(callback); }
    void on_enter() override;
    void on_escape() override;
    lyra::ImageTextPushButton* ok_button() const { return ok_.get(); }
    lyra::ImageTextPushButton* cancel_button() const { return cancel_.get(); }

private:
    std::function<void()> result_;
    std::unique_ptr<lyra::ImageTextPushButton> ok_;
    std::unique_ptr<lyra::ImageTextPushButton> cancel_;
};

extern const char* const kConfirmRemoveResultsNode;  // "menu/confirm-remove-results"

}  // namespace tolva::orx::gui
