// The new player dialog: a name of at most 12 characters handed to the screen that opened it.
// Ok and Enter pass the name on only when it is usable (not blank, not taken); cancel and Escape
// pass an empty name, and only when the dialog may be cancelled. The dialog never pops itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/flow/screen_bases.hpp"

namespace tolva::lyra {
class EditBox;
class ImageTextPushButton;
}  // namespace tolva::lyra

namespace tolva::orx::core {
class Profiles;
class Session;
}  // namespace tolva::orx::core

namespace tolva::orx::gui {

class NewPlayerScreen final : public BasicModalScreen {
public:
    static constexpr int kMaxNameLength = 12;

    NewPlayerScreen(ScreenSystem* system, bool cancellable);
    ~NewPlayerScreen() override;

    // An empty name means the player cancelled.
    void set_result_callback(std::function<void(std::string)> callback) { result_ = std::move(callback); }
    void on_enter_top() override;
    void on_enter() override;
    void on_escape() override;

    bool cancellable() const { return cancellable_; }
    lyra::EditBox* name_field() const { return name_.get(); }
    lyra::ImageTextPushButton* ok_button() const { return ok_.get(); }
    lyra::ImageTextPushButton* cancel_button() const { return cancel_.get(); }

private:
    std::string entered_name() const;
    bool name_acceptable() const;
    void validate();

    std::unique_ptr<lyra::EditBox> name_;
    std::unique_ptr<lyra::ImageTextPushButton> ok_;
    std::unique_ptr<lyra::ImageTextPushButton> cancel_;
    std::function<void(std::string)> result_;
    bool cancellable_;
};

extern const char* const kNewPlayerNode;  // "menu/new-player"

// Whether the name holds anything but blanks.
bool is_usable_player_name(const std::string& name);
// Whether a new profile may take the name: usable and not in the store (compared as the store
// compares names).
bool is_acceptable_new_player_name(const core::Profiles& profiles, const std::string& name);
// Adds a profile of the name unless the store has one, then logs on the store's profile of that
// name and saves the store. A blank name changes nothing; false then.
bool add_and_log_on_player(core::Session& session, const std::string& name);

}  // namespace tolva::orx::gui
