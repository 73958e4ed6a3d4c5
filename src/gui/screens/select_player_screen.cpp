// The player selection: choosing, adding and removing players.
#include "gui/screens/select_player_screen.hpp"

#include <memory>

#include "base/files/text_convert.hpp"
#include "core/session.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/confirm_remove_player_screen.hpp"
#include "gui/screens/new_player_screen.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/list_box.hpp"

namespace tolva::orx::gui {

// Shows the profile store as a list and turns a row into a log-on or a removal. A row number
// doubles as an index into the store, so refill_list must keep the store's order, and choose,
// ask_remove and remove_selected check the index again before using it. Enter, the ok button and
// the list's own callback all end in choose, while the two dialogs report back through
// on_new_player and remove_selected.
const char* const kSelectPlayerNode = "menu/select-player";

SelectPlayerScreen::SelectPlayerScreen(ScreenSystem* system)
    : BasicModalScreen(system, kSelectPlayerNode),
      ok_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kSelectPlayerNode) + "/ok")),
      new_player_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kSelectPlayerNode) + "/new-player")),
      remove_(std::make_unique<lyra::ImageTextPushButton>(control(), std::string(kSelectPlayerNode) + "/remove-player")),
      list_(std::make_unique<lyra::ListBox>(control()->impl(), std::string(kSelectPlayerNode) + "/list-box")) {
    ok_->set_on_click([this] { on_enter(); });
    new_player_->set_on_click([this] { open_new_player(); });
    remove_->set_on_click([this] { ask_remove(); });
    list_->set_callback([this](int index) { choose(index); });
}

SelectPlayerScreen::~SelectPlayerScreen() {
    list_.reset();
    remove_.reset();
    new_player_.reset();
    ok_.reset();
}

// Rebuilds all rows and then picks one. If the last player's name is no longer in the store, row 0
// is taken; with no profiles the selection is -1, which update turns into disabled ok and remove
// buttons.
void SelectPlayerScreen::refill_list() {
    const core::Profiles& profiles = screen_factory()->profiles();
    list_->clear();
    for (unsigned i = 0; i < profiles.size(); ++i) list_->add_line(tolva::widen(profiles.at(i)->name()));
    const std::string last = session().last_profile_name();
    if (profiles.exists(last)) {
        // The row of a profile is its place in the store.
        list_->set_selected_index(static_cast<int>(profiles.index_of(last)));
    } else {
        list_->set_selected_index(list_->line_count() > 0 ? 0 : -1);
    }
}

void SelectPlayerScreen::on_enter_top() {
    BasicModalScreen::on_enter_top();
    refill_list();
}

void SelectPlayerScreen::update() {
    BasicModalScreen::update();
    const bool selected = list_->selected_index() >= 0;
    ok_->set_enabled(selected);
    remove_->set_enabled(selected);
}

// Also serves the ok button. The check is needed because Enter does not go through the button, so
// disabling it does not cover an empty selection.
void SelectPlayerScreen::on_enter() {
    if (list_->selected_index() >= 0) choose(list_->selected_index());
}

void SelectPlayerScreen::on_escape() { screen_system()->pop_screen(); }

void SelectPlayerScreen::choose(int index) {
    core::Profiles& profiles = screen_factory()->profiles();
    // A bad index returns before the pop, so the screen stays open and the current player is kept.
    if (index < 0 || static_cast<unsigned>(index) >= profiles.size()) return;
    screen_system()->pop_screen();
    session().reset_current_profile();
    session().set_current_profile(profiles.at(static_cast<unsigned>(index)));
}

void SelectPlayerScreen::open_new_player() {
    NewPlayerScreen* dialog = screen_factory()->create_new_player_screen(true);
    dialog->set_result_callback([this](const std::string& name) { on_new_player(name); });
    screen_system()->push_modal_screen(dialog);
}

void SelectPlayerScreen::on_new_player(const std::string& name) {
    screen_system()->pop_screen();
    // The dialog is gone by now. If the helper returns false, the selection stays open; otherwise
    // the second pop closes it too, since the new player is already logged on.
    if (!add_and_log_on_player(session(), name)) return;
    screen_system()->pop_screen();
}

void SelectPlayerScreen::ask_remove() {
    const int index = list_->selected_index();
    const core::Profiles& profiles = screen_factory()->profiles();
    if (index < 0 || static_cast<unsigned>(index) >= profiles.size()) return;
    ConfirmRemovePlayerScreen* confirm =
        screen_factory()->create_confirm_remove_player_screen(profiles.at(static_cast<unsigned>(index))->name());
    confirm->set_result_callback([this] { remove_selected(); });
    screen_system()->push_modal_screen(confirm);
}

void SelectPlayerScreen::remove_selected() {
    core::Profiles& profiles = screen_factory()->profiles();
    // The selection is read anew, not carried over from ask_remove, so it needs its own range
    // check. The comparison with the current profile must come before the removal, because
    // afterwards the same index names another profile or none.
    const int index = list_->selected_index();
    if (index < 0 || static_cast<unsigned>(index) >= profiles.size()) return;
    // The player who goes cannot stay logged on: the main menu then asks who is playing.
    if (session().current_profile() == profiles.at(static_cast<unsigned>(index))) session().reset_current_profile();
    profiles.remove(static_cast<unsigned>(index));
    profiles.save();
}

SelectPlayerScreen* SessionControllerBase::create_select_player_screen() {
    return install(ScreenKind::select_player, std::make_unique<SelectPlayerScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
