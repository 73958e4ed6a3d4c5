// The credits: a full screen with an OK button and the publisher's line (the main menu's text);
// the button and Escape close it.
#pragma once

#include <memory>
#include <string>

#include "gui/flow/screen_bases.hpp"

namespace tolva::lyra {
class ImageTextPushButton;
class StaticString;
}  // namespace tolva::lyra

namespace tolva::orx::gui {

class CreditsScreen final : public BasicScreen {
public:
    explicit CreditsScreen(ScreenSystem* system);
    ~CreditsScreen() override;

    void on_escape() override;
    // A still picture, a line and a button that marks its own looks.
    bool draws_only_when_marked() const override { return true; }

    lyra::ImageTextPushButton* ok_button() const { return ok_.get(); }
    lyra::StaticString* publisher_line() const { return publisher_.get(); }

private:
    std::unique_ptr<lyra::ImageTextPushButton> ok_;
    std::unique_ptr<lyra::StaticString> publisher_;
};

extern const char* const kCreditsNode;  // "menu/credits"

}  // namespace tolva::orx::gui
