// SDL's keyboard and text events as the classic key and character messages: key down and up with
// the virtual key and the packed key lparam, their system variants while Alt is held (and for F10),
// and typed text as UTF-16 units, a character outside the BMP as a surrogate pair.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::sdl {

// A message without its window and time, which the window system adds.
struct MessageParts {
    std::uint32_t msg = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    friend bool operator==(const MessageParts&, const MessageParts&) = default;
};

class KeyboardTranslator {
public:
    explicit KeyboardTranslator(Uint16 modifiers = KMOD_NONE) : modifiers_(modifiers) {}

    // Appends the messages of one key press or release: the key message, then for presses the
    // control character SDL sends no text for.
    void key(const SDL_KeyboardEvent& event, std::vector<MessageParts>& out);
    // Appends one character message per UTF-16 unit of the UTF-8 text.
    void text(const char* utf8, std::vector<MessageParts>& out);

    // The modifier keys held as of the last key event; mouse messages report Shift and Ctrl from it.
    Uint16 modifiers() const { return modifiers_; }

private:
    // Whether Alt makes system keys and characters now. Ctrl with Alt is how the classic system
    // sees AltGr, which types ordinary characters.
    bool alt_makes_system_keys() const;

    Uint16 modifiers_;
    // The classic system sends a lone Alt press and release as system keys, but Alt's release
    // after Alt+key as an ordinary key up.
    bool alt_pressed_alone_ = false;
    // Characters carry the lparam of the key press that typed them.
    std::intptr_t last_press_lparam_ = 1;
};

}  // namespace platform::sdl
