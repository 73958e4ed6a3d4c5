// Which virtual key, classic scan code and extended flag a key press stands for, from SDL's key
// position (scancode) and its meaning in the current layout (keycode), and the control character
// the classic system types for keys that SDL sends no text for.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::sdl {

struct KeyCode {
    int vk = 0;  // 0: the key has no virtual key of ours and sends no key message
    int scan_code = 0;
    bool extended = false;
};

// Letters, digits and punctuation follow the layout (as the classic virtual keys do: the key that
// types 'A' is 'A' wherever it sits); every other key goes by its position. Numpad keys depend on
// Num Lock, as they do on the classic system.
KeyCode key_code_for(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers);

// The character a key press types besides SDL's text input, 0 for none: Backspace, Tab, Enter,
// Escape, and Ctrl with a letter.
std::uint16_t control_character_for(int vk, Uint16 modifiers);

}  // namespace platform::sdl
