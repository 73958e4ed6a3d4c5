// The session controller base's slots, and the create operation of the close confirmation, whose
// class lives with the screens' common bases.
#include "gui/flow/session_controller.hpp"

#include "base/logging/log.hpp"
#include "gui/flow/modal_screen_with_text.hpp"
#include "gui/flow/screen_system.hpp"

namespace tolva::orx::gui {

namespace {

const LogChannel session_controller_log("Orbix.SessionController", kLogInfoBit, 0);

}  // namespace

SessionControllerBase::~SessionControllerBase() {
    destroy_screens();
}

void SessionControllerBase::note_created(const BasicScreen& screen) {
    session_controller_log.write("Screen created: " + screen.name()).apply(log_endl);
}

void SessionControllerBase::destroy_screens() {
    for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) slot->reset();
}

void SessionControllerBase::destroy_screen(ScreenKind kind) {
    std::unique_ptr<BasicScreen> held = std::move(slots_[static_cast<std::size_t>(kind)]);
    held.reset();
}

ConfirmCloseGameScreen* SessionControllerBase::create_confirm_close_game_screen() {
    return install(ScreenKind::confirm_close_game, std::make_unique<ConfirmCloseGameScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
