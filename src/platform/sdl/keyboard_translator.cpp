// Key messages and their lparam packing, and text split into UTF-16 units.
#include "platform/sdl/keyboard_translator.hpp"

#include <string>

#include "platform/codepage.hpp"
#include "platform/messages.hpp"
#include "platform/sdl/key_table.hpp"

namespace platform::sdl {
namespace {
constexpr int kVkF10 = vk::kF1 + 9;  // opens the menu bar on the classic system: a system key
}  // namespace

bool KeyboardTranslator::alt_makes_system_keys() const {
    return (modifiers_ & KMOD_ALT) != 0 && (modifiers_ & KMOD_CTRL) == 0;
}

void KeyboardTranslator::key(const SDL_KeyboardEvent& event, std::vector<MessageParts>& out) {
    const bool pressed = event.state == SDL_PRESSED;
    // SDL reports the modifiers as they are after this key changed them: Shift's own press
    // already counts Shift as held, its release no longer does.
    modifiers_ = event.keysym.mod;
    const KeyCode code = key_code_for(event.keysym.scancode, event.keysym.sym, modifiers_);
    if (code.vk == 0) return;

    bool system = alt_makes_system_keys() || code.vk == kVkF10;
    bool alt_flag = alt_makes_system_keys();
    if (code.vk == vk::kMenu) {
        if (pressed && !event.repeat) alt_pressed_alone_ = true;
        if (!pressed && alt_pressed_alone_) {
            system = true;
            alt_flag = true;
        }
    } else if (pressed) {
        alt_pressed_alone_ = false;
    }

    std::intptr_t lparam = 1 | (static_cast<std::intptr_t>(code.scan_code & 0xFF) << 16);
    if (code.extended) lparam |= kKeyExtended;
    if (alt_flag) lparam |= kKeyAltDown;
    if (event.repeat || !pressed) lparam |= kKeyWasDown;
    if (!pressed) lparam |= kKeyReleased;

    std::uint32_t msg;
    if (system) msg = pressed ? wm::kSysKeyDown : wm::kSysKeyUp;
    else msg = pressed ? wm::kKeyDown : wm::kKeyUp;
    out.push_back({msg, static_cast<std::uintptr_t>(code.vk), lparam});

    if (pressed) {
        last_press_lparam_ = lparam;
        if (const std::uint16_t character = control_character_for(code.vk, modifiers_)) {
            out.push_back({system ? wm::kSysChar : wm::kChar, character, lparam});
        }
    }
}

void KeyboardTranslator::text(const char* utf8, std::vector<MessageParts>& out) {
    const std::uint32_t msg = alt_makes_system_keys() ? wm::kSysChar : wm::kChar;
    // Invalid bytes arrive as U+FFFD, so a broken input method still types something visible.
    for (const wchar_t character : utf8_to_wide(utf8)) {
        const auto code_point = static_cast<std::uint32_t>(character);
        if (code_point == 0) continue;
        if (code_point > 0xFFFF) {
            const std::uint32_t offset = code_point - 0x10000;
            out.push_back({msg, 0xD800 + (offset >> 10), last_press_lparam_});
            out.push_back({msg, 0xDC00 + (offset & 0x3FF), last_press_lparam_});
        } else {
            out.push_back({msg, code_point, last_press_lparam_});
        }
    }
}

}  // namespace platform::sdl
