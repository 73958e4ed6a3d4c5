// The game desktop's input: the mouse's x moves the shooter, a left press shoots, a right press
// takes the next ball; Escape opens the in-game menu, Space the pause screen, F2 and F3 save and
// load the autosave at once.
#include "gui/desktop/game_desktop_impl.hpp"

namespace tolva::orx::gui {

namespace {

constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kF2 = 113;
constexpr int kF3 = 114;

template <class... Events>
bool is_any_of(lyra::events::Event& event) {
    return ((dynamic_cast<Events*>(&event) != nullptr) || ...);
}

}  // namespace

lyra::EventFilterResult GameDesktop::Impl_::wants_event(lyra::events::Event& event) {
    return is_any_of<lyra::PositionEvent, lyra::SelectPressEvent, lyra::SelectReleaseEvent, lyra::ContextPressEvent,
                     lyra::ContextReleaseEvent, lyra::WheelEvent, lyra::MiddlePressEvent, lyra::MiddleReleaseEvent,
                     lyra::CharEvent, lyra::KeyPressEvent, lyra::KeyReleaseEvent>(event) &&
           !is_any_of<lyra::OpenEvent_, lyra::ContextOpenEvent>(event);
}

lyra::EventResult GameDesktop::Impl_::on_event(lyra::events::Event& event) {
    // A control before the desktop took it (the HUD's menu button): nothing more happens.
    if (event.handler() != nullptr) return false;
    if (auto* key = dynamic_cast<lyra::KeyPressEvent*>(&event)) {
        switch (key->key_code()) {
            case kEscape:
                if (!break_callback) return false;
                break_callback();
                return true;
            case kSpace:
                if (pause_callback) pause_callback();
                return false;
            case kF2:
                save_game();
                return false;
            case kF3:
                // The loaded game waits behind the pause screen: its values are shown at once.
                if (load_game()) update_hud();
                return false;
            default:
                return false;
        }
    }
    if (game_.is_paused()) return false;
    if (auto* moved = dynamic_cast<lyra::PositionEvent*>(&event)) {
        game_.move_platform(static_cast<float>(moved->position().x));
        return true;
    }
    if (dynamic_cast<lyra::SelectPressEvent*>(&event) != nullptr) {
        game_.shoot();
        return true;
    }
    if (dynamic_cast<lyra::ContextPressEvent*>(&event) != nullptr) {
        game_.take_next_ball();
        return true;
    }
    return false;
}

}  // namespace tolva::orx::gui
