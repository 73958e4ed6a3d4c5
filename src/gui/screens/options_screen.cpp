// The options dialog: its controls from "menu/options", the shown and opened-with values, ok's
// enabling, and the result handling.
#include "gui/screens/options_screen.hpp"

#include <memory>

#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/credits_screen.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/slide_bar.hpp"
#include "lyra/skin.hpp"
#include "lyra/sounds.hpp"

namespace tolva::orx::gui {

// Keeps two sets of values, those the dialog opened with and those it shows now. The controls'
// callbacks write the shown set and raise changed_; the next update compares the sets and enables
// or disables ok. The volumes go to options_ as the sliders move, while the three switches are
// copied there only in on_result, just before apply. on_activate fills the controls from options_
// and locks those the display does not let the player choose.
const char* const kOptionsNode = "menu/options";

namespace {

std::string node(const char* child) { return std::string(kOptionsNode) + child; }

// The order must match the fields of Values: sound comes before music, and as both are int a swap
// would still compile.
OptionsScreen::Values values_of(const UserOptions& options) {
    return {options.full_screen(), options.acceleration_3d(), options.custom_cursors(), options.sound_volume(),
            options.music_volume()};
}

}  // namespace

// opened_with_ is read from options_ and shown_ is copied from opened_with_, so the class must go
// on declaring them in that order.
OptionsScreen::OptionsScreen(ScreenSystem* system)
    : BasicModalScreen(system, kOptionsNode),
      options_(system),
      play_([](const std::string& path) { lyra::play_sound(path); }),
      ok_(std::make_unique<lyra::ImageTextPushButton>(control(), node("/ok"))),
      cancel_(std::make_unique<lyra::ImageTextPushButton>(control(), node("/cancel"))),
      credits_(std::make_unique<lyra::ImageTextPushButton>(control(), node("/credits"))),
      music_(std::make_unique<lyra::Slidebar>(control()->impl(), node("/music"))),
      sound_(std::make_unique<lyra::Slidebar>(control()->impl(), node("/sound"))),
      full_screen_(std::make_unique<lyra::ImageCheckButton>(control(), node("/full-screen"))),
      acceleration_(std::make_unique<lyra::ImageCheckButton>(control(), node("/acceleration"))),
      custom_cursors_(std::make_unique<lyra::ImageCheckButton>(control(), node("/custom-cursors"))),
      opened_with_(values_of(options_)),
      shown_(opened_with_) {
    ok_->set_on_click([this] { on_result(ok); });
    cancel_->set_on_click([this] { on_result(cancel); });
    credits_->set_on_click([this] { on_credits(); });
    full_screen_->set_on_change([this](bool on) {
        shown_.full_screen = on;
        mark_changed();
    });
    acceleration_->set_on_change([this](bool on) {
        shown_.acceleration_3d = on;
        mark_changed();
    });
    custom_cursors_->set_on_change([this](bool on) {
        shown_.custom_cursors = on;
        mark_changed();
    });
    music_->set_callback([this](int percent) { on_music(percent); });
    sound_->set_callback([this](int percent) { on_sound(percent); });
    // The two sets are equal at this point, so there is nothing to confirm yet.
    ok_->disable();
}

OptionsScreen::~OptionsScreen() {
    // The controls leave the root before the screen's own parts go.
    custom_cursors_.reset();
    acceleration_.reset();
    full_screen_.reset();
    sound_.reset();
    music_.reset();
    credits_.reset();
    cancel_.reset();
    ok_.reset();
}

void OptionsScreen::on_activate() {
    BasicModalScreen::on_activate();
    // In the held case both sets take true together; otherwise a stored false would count as a
    // difference and enable ok without the player touching anything.
    if (screen_system()->is_full_screen_held()) {
        // The switch shows the mode the game is in and cannot change it; the mode chosen stays
        // stored for a desktop large enough for a window.
        opened_with_.full_screen = shown_.full_screen = true;
        full_screen_->set_checked(true);
        full_screen_->disable();
    } else {
        full_screen_->set_checked(options_.full_screen());
    }
    custom_cursors_->set_checked(options_.custom_cursors());
    music_->set_value(options_.music_volume());
    sound_->set_value(options_.sound_volume());
    if (screen_system()->is_3d_available()) {
        acceleration_->set_checked(options_.acceleration_3d());
    } else {
        acceleration_->set_checked(false);
        acceleration_->disable();
    }
}

void OptionsScreen::update() {
    BasicModalScreen::update();
    if (!changed_) return;
    // Compares values, not clicks: music moved from 50 to 60 and back to 50 leaves ok disabled
    // again.
    ok_->set_enabled(!(shown_ == opened_with_));
    // Cleared so that later updates skip the comparison until a control changes something.
    changed_ = false;
}

void OptionsScreen::on_escape() {
    if (result_) result_(cancel);
}

void OptionsScreen::on_result(ButtonId button) {
    if (button == ok) {
        // A disabled switch shows a forced value, not a choice, so the stored mode is left alone.
        if (full_screen_->is_enabled()) options_.set_full_screen(full_screen_->is_checked());
        options_.set_acceleration_3d(acceleration_->is_checked());
        options_.set_custom_cursors(custom_cursors_->is_checked());
        options_.apply();
    }
    // Reported last because the opener pops the dialog in this callback; the options must be
    // applied by then.
    if (result_) result_(button);
}

void OptionsScreen::on_credits() {
    CreditsScreen* credits = screen_factory()->create_credits_screen();
    screen_system()->push_modal_screen(credits);
}

// opened_with_ is left as it was, which is what makes the move count as a change.
void OptionsScreen::on_music(int percent) {
    options_.set_music_volume(percent);
    shown_.music_volume = percent;
    mark_changed();
}

void OptionsScreen::on_sound(int percent) {
    options_.set_sound_volume(percent);
    // While the thumb is dragged the volume follows silently; the sample sounds once it is let go.
    if (!sound_->mDragging) play_(lyra::skin().get_path(node("/measuring-sound")));
    shown_.sound_volume = percent;
    mark_changed();
}

OptionsScreen* SessionControllerBase::create_options_screen() {
    return install(ScreenKind::options, std::make_unique<OptionsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
