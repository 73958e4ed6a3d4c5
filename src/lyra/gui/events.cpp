// The input state's key table and the modifier questions of keyboard events.
#include "lyra/gui/events.hpp"

namespace tolva::lyra {

namespace {
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kAlt = 18;
constexpr int kLeftWindows = 91;
constexpr int kRightWindows = 92;
}  // namespace

// Codes outside the table are never down and cannot be set.
void Input::set_key_state(int key_code, bool down) {
    if (key_code < 0 || key_code >= static_cast<int>(keys_.size())) return;
    keys_[static_cast<std::size_t>(key_code)] = down ? 1 : 0;
}

bool Input::is_key_down(int key_code) const {
    if (key_code < 0 || key_code >= static_cast<int>(keys_.size())) return false;
    return keys_[static_cast<std::size_t>(key_code)] == 1;
}

bool KeyboardEvent::modifiers_down(const ModifierMask& mask) const {
    return (mask.shift && is_key_down(kShift)) || (mask.control && is_key_down(kControl)) ||
           (mask.alt && is_key_down(kAlt)) ||
           (mask.windows && (is_key_down(kLeftWindows) || is_key_down(kRightWindows)));
}

}  // namespace tolva::lyra
