// The options dialog: music and sound volume sliders (heard while they move), and full screen,
// 3D acceleration and image cursor switches that take effect, with everything stored in the user
// configuration, only when the player confirms with ok, which is enabled only while something
// differs from what the dialog opened with.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/flow/screen_bases.hpp"
#include "gui/screens/user_options.hpp"

namespace tolva::lyra {
class ImageCheckButton;
class ImageTextPushButton;
class Slidebar;
}  // namespace tolva::lyra

namespace tolva::orx::gui {

class OptionsScreen final : public BasicModalScreen {
public:
    enum ButtonId { ok = 0, cancel = 1 };

    // The five values the dialog shows or opened with.
    struct Values {
        bool full_screen = false;
        bool acceleration_3d = false;
        bool custom_cursors = false;
        int sound_volume = 0;
        int music_volume = 0;
        friend bool operator==(const Values&, const Values&) = default;
    };

    explicit OptionsScreen(ScreenSystem* system);
    ~OptionsScreen() override;

    // The opener pops the dialog in it.
    void set_result_callback(std::function<void(ButtonId)> callback) { result_ = std::move(callback); }
    // Plays the measuring sound by its path; lyra::play_sound unless replaced.
    void set_sound_player(std::function<void(const std::string&)> player) { play_ = std::move(player); }

    void on_activate() override;
    void update() override;
    void on_escape() override;
    // Buttons, check boxes and sliders mark what they change; the rest is still.
    bool draws_only_when_marked() const override { return true; }

    UserOptions& user_options() { return options_; }
    const Values& shown() const { return shown_; }
    const Values& opened_with() const { return opened_with_; }
    lyra::ImageTextPushButton* ok_button() const { return ok_.get(); }
    lyra::ImageTextPushButton* cancel_button() const { return cancel_.get(); }
    lyra::ImageTextPushButton* credits_button() const { return credits_.get(); }
    lyra::Slidebar* music_slider() const { return music_.get(); }
    lyra::Slidebar* sound_slider() const { return sound_.get(); }
    lyra::ImageCheckButton* full_screen_check() const { return full_screen_.get(); }
    lyra::ImageCheckButton* acceleration_check() const { return acceleration_.get(); }
    lyra::ImageCheckButton* custom_cursors_check() const { return custom_cursors_.get(); }

private:
    void on_result(ButtonId button);
    void on_credits();
    void on_music(int percent);
    void on_sound(int percent);
    void mark_changed() { changed_ = true; }

    UserOptions options_;
    std::function<void(ButtonId)> result_;
    std::function<void(const std::string&)> play_;
    std::unique_ptr<lyra::ImageTextPushButton> ok_;
    std::unique_ptr<lyra::ImageTextPushButton> cancel_;
    std::unique_ptr<lyra::ImageTextPushButton> credits_;
    std::unique_ptr<lyra::Slidebar> music_;
    std::unique_ptr<lyra::Slidebar> sound_;
    std::unique_ptr<lyra::ImageCheckButton> full_screen_;
    std::unique_ptr<lyra::ImageCheckButton> acceleration_;
    std::unique_ptr<lyra::ImageCheckButton> custom_cursors_;
    Values opened_with_;
    Values shown_;
    bool changed_ = false;
};

extern const char* const kOptionsNode;  // "menu/options"

}  // namespace tolva::orx::gui
