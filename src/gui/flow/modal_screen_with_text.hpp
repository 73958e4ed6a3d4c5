// The small dialogs: the dialog node names its words ("@title", "@text") and a dialog type; the
// background, fonts and colours come from "menu/dialogs/" followed by that type. The yes-or-no
// questions, the close confirmation among them, are the simplest of them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/flow/screen_bases.hpp"
#include "lyra/gui/string_spot.hpp"
#include "lyra/gui/text_spot.hpp"

namespace tolva::lyra {
class ImageTextPushButton;
}

namespace tolva::orx::gui {

class ModalScreenWithText : public BasicModalScreen {
public:
    ModalScreenWithText(ScreenSystem* system, const std::string& name);
    ~ModalScreenWithText() override;

    void draw(Lyra::Graphics* graphics) override;
    // Words and buttons: the buttons mark their own looks, and the words stand still.
    bool draws_only_when_marked() const override { return true; }
    const lyra::StringSpot& title() const { return title_; }
    const lyra::TextSpot& text() const { return text_; }

private:
    lyra::StringSpot title_;
    lyra::TextSpot text_;
};

// A yes-or-no question on the dialog node `name`, with its "ok" and "cancel" buttons: ok and Enter
// pop the dialog and then report to the opener; cancel and Escape only pop it.
class ConfirmationScreen : public ModalScreenWithText {
public:
    ConfirmationScreen(ScreenSystem* system, const std::string& name);
    ~ConfirmationScreen() override;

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

class ConfirmCloseGameScreen final : public ConfirmationScreen {
public:
    explicit ConfirmCloseGameScreen(ScreenSystem* system);
};

extern const char* const kConfirmCloseGameNode;  // "menu/confirm-close-game"

}  // namespace tolva::orx::gui
