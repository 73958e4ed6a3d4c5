// The new player dialog, the checks on a new name and the adding of a player.
#include "gui/screens/new_player_screen.hpp"

#include <algorithm>
#include <cwctype>
#include <memory>

#include "base/files/text_convert.hpp"
#include "core/session.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/edit_box.hpp"
#include "lyra/gui/image_text_push_button.hpp"

namespace tolva::orx::gui {

// Takes a name from the edit box and passes it to the opener's callback. Each edit runs validate,
// which enables ok by the same test that on_enter repeats before it reports, so the button and the
// Enter key cannot disagree. The free functions hold the name rules and are used outside the
// dialog too: the main menu calls add_and_log_on_player with the name it receives.
const char* const kNewPlayerNode = "menu/new-player";

// One character that is not blank is enough: " a" passes, "   " does not. An empty name has an
// empty wide form as well, and any_of over nothing gives false.
bool is_usable_player_name(const std::string& name) {
    const std::wstring wide = tolva::widen(name);
    // A name that does not convert counts as its bytes; only blanks make a name unusable.
    if (wide.empty()) return std::any_of(name.begin(), name.end(), [](char c) { return c != ' ' && c != '\t'; });
    return std::any_of(wide.begin(), wide.end(), [](wchar_t c) { return !std::iswspace(static_cast<wint_t>(c)); });
}

bool is_acceptable_new_player_name(const core::Profiles& profiles, const std::string& name) {
    return is_usable_player_name(name) && !profiles.exists(name);
}

bool add_and_log_on_player(core::Session& session, const std::string& name) {
    if (!is_usable_player_name(name)) return false;
    core::Profiles& profiles = session.profiles();
    profiles.add(std::make_shared<core::Profile>(name));
    // The profile is looked up again because the store may already have held one of this name; the
    // session must share the store's object, not the one just made.
    session.set_current_profile(profiles.find(name));
    profiles.save();
    return true;
}

NewPlayerScreen::NewPlayerScreen(ScreenSystem* system, bool cancellable)
    : BasicModalScreen(system, kNewPlayerNode),
      name_(std::make_unique<lyra::EditBox>(control()->impl(), std::string(kNewPlayerNode) + "/edit")),
      ok_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kNewPlayerNode) + "/ok")),
      cancel_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kNewPlayerNode) + "/cancel")),
      cancellable_(cancellable) {
    ok_->set_on_click([this] { on_enter(); });
    cancel_->set_on_click([this] { on_escape(); });
    name_->set_callback([this] { validate(); });
    name_->set_max_chars(kMaxNameLength);
    // Without cancel, ok moves to the middle: a control 400 wide and a button 100 wide give x =
    // 150.
    if (!cancellable_) {
        cancel_->hide();
        ok_->set_position({(control()->dimensions().width - ok_->dimensions().width) / 2, ok_->position().y});
    }
    // validate runs only from the edit box's callback, so ok has to start disabled by hand.
    ok_->disable();
}

NewPlayerScreen::~NewPlayerScreen() {
    cancel_.reset();
    ok_.reset();
    name_.reset();
}

std::string NewPlayerScreen::entered_name() const { return tolva::narrow(name_->text()); }

bool NewPlayerScreen::name_acceptable() const {
    return is_acceptable_new_player_name(screen_factory()->profiles(), entered_name());
}

void NewPlayerScreen::validate() { ok_->set_enabled(name_acceptable()); }

void NewPlayerScreen::on_enter_top() {
    BasicModalScreen::on_enter_top();
    name_->set_focus();
}

// Enter meets the same condition as ok: a blank or taken name goes nowhere.
void NewPlayerScreen::on_enter() {
    if (!name_acceptable()) return;
    if (result_) result_(entered_name());
}

void NewPlayerScreen::on_escape() {
    // The empty string cannot be mistaken for a name, since on_enter never passes one.
    if (cancellable_ && result_) result_(std::string());
}

NewPlayerScreen* SessionControllerBase::create_new_player_screen(bool cancellable) {
    return install(ScreenKind::new_player, std::make_unique<NewPlayerScreen>(screen_system(), cancellable));
}

}  // namespace tolva::orx::gui
