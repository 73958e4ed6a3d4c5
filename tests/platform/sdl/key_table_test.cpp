// The key table: virtual keys, classic scan codes and extended flags by key position and layout,
// Num Lock on the numpad, and the control characters of key presses.
#include "platform/sdl/key_table.hpp"

#include <gtest/gtest.h>

#include <set>

#include "platform/messages.hpp"

namespace {

using platform::sdl::control_character_for;
using platform::sdl::key_code_for;
namespace vk = platform::vk;

// Looks up single keys and compares all three parts of the result. The table mixes two rules:
// letters follow what the layout types, so the Q position typing A gives 'A' with scan code 0x10,
// while the digit row follows the position, so the key typing an ampersand is still '1'. Scan
// codes follow the position in both.
TEST(KeyTable, KeysGiveTheirVirtualKeyScanCodeAndExtendedFlag) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        // What the key types in the current layout, whereas the scancode names its place on the
        // keyboard. The AZERTY rows are those where the two disagree.
        SDL_Keycode keycode;
        // Num Lock decides between a digit and a navigation key on the numpad: numpad 7 is
        // kNumpad0 + 7 with KMOD_NUM and kHome without it, under the same scan code.
        Uint16 modifiers;
        // Zero in both means that the key has no classic counterpart, as for the volume key. Left
        // and right Shift share a virtual key and differ by scan code, 0x2A and 0x36.
        int vk, scan_code;
        // Tells apart keys that share a scan code. Home and numpad 7 are both 0x47, and Pause and
        // Num Lock both 0x45; the right Ctrl and the numpad's Enter differ from their twins by
        // this flag alone.
        bool extended;
    } cases[] = {
        {"A", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'A', 0x1E, false},
        {"Z", SDL_SCANCODE_Z, SDLK_z, KMOD_NONE, 'Z', 0x2C, false},
        {"1", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, '1', 0x02, false},
        {"0", SDL_SCANCODE_0, SDLK_0, KMOD_NONE, '0', 0x0B, false},
        {"Q on AZERTY types A", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'A', 0x10, false},
        {"AZERTY digit row by position", SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE, '1', 0x02, false},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, vk::kEscape, 0x01, false},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, vk::kReturn, 0x1C, false},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, vk::kBack, 0x0E, false},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, vk::kTab, 0x0F, false},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, vk::kSpace, 0x39, false},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, vk::kF1, 0x3B, false},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, vk::kF1 + 9, 0x44, false},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, vk::kF1 + 11, 0x58, false},
        {"F24", SDL_SCANCODE_F24, SDLK_F24, KMOD_NONE, vk::kF1 + 23, 0x76, false},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, vk::kLeft, 0x4B, true},
        {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, vk::kDown, 0x50, true},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, vk::kHome, 0x47, true},
        {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, vk::kInsert, 0x52, true},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, vk::kDelete, 0x53, true},
        {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, vk::kPrior, 0x49, true},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, vk::kNext, 0x51, true},
        {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE, vk::kSnapshot, 0x37, true},
        {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, vk::kPause, 0x45, false},
        {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, vk::kCapital, 0x3A, false},
        {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, vk::kNumLock, 0x45, true},
        {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, vk::kShift, 0x2A, false},
        {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, vk::kShift, 0x36, false},
        {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, vk::kControl, 0x1D, false},
        {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, vk::kControl, 0x1D, true},
        {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, vk::kMenu, 0x38, false},
        {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, vk::kMenu, 0x38, true},
        {"left Windows", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI, vk::kLeftWindows, 0x5B, true},
        {"menu key", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE, vk::kApps, 0x5D, true},
        {"numpad 7 with Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, vk::kNumpad0 + 7, 0x47, false},
        {"numpad 7 without Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, vk::kHome, 0x47, false},
        {"numpad 5 without Num Lock", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, vk::kClear, 0x4C, false},
        {"numpad 0 with Num Lock", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, vk::kNumpad0, 0x52, false},
        {"numpad point with Num Lock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, vk::kDecimal, 0x53, false},
        {"numpad point without Num Lock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, vk::kDelete, 0x53, false},
        {"numpad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, vk::kReturn, 0x1C, true},
        {"numpad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NONE, vk::kDivide, 0x35, true},
        {"numpad multiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NONE, vk::kMultiply, 0x37, false},
        {"numpad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, vk::kSubtract, 0x4A, false},
        {"numpad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, vk::kAdd, 0x4E, false},
        {"semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, vk::kOem1, 0x27, false},
        {"equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_NONE, vk::kOemPlus, 0x0D, false},
        {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_NONE, vk::kOemComma, 0x33, false},
        {"minus", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_NONE, vk::kOemMinus, 0x0C, false},
        {"period", SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_NONE, vk::kOemPeriod, 0x34, false},
        {"slash", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_NONE, vk::kOem2, 0x35, false},
        {"grave", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_NONE, vk::kOem3, 0x29, false},
        {"left bracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_NONE, vk::kOem4, 0x1A, false},
        {"backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_NONE, vk::kOem5, 0x2B, false},
        {"right bracket", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_NONE, vk::kOem6, 0x1B, false},
        {"apostrophe", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_NONE, vk::kOem7, 0x28, false},
        {"semicolon key typing M (AZERTY)", SDL_SCANCODE_SEMICOLON, SDLK_m, KMOD_NONE, 'M', 0x27, false},
        {"a layout cannot turn an arrow into a letter", SDL_SCANCODE_UP, SDLK_a, KMOD_NONE, vk::kUp, 0x48, true},
        {"volume key has no virtual key", SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, KMOD_NONE, 0, 0, false},
    };
    for (const Case& c : cases) {
        // The modifiers come from the row and not from the keyboard's state, so the result does
        // not depend on the machine that runs the test.
        const platform::sdl::KeyCode code = key_code_for(c.scancode, c.keycode, c.modifiers);
        EXPECT_EQ(code.vk, c.vk) << c.name;
        EXPECT_EQ(code.scan_code, c.scan_code) << c.name;
        EXPECT_EQ(code.extended, c.extended) << c.name;
    }
}

// Collects the codes of 60 keys in sets and compares the sizes. A set holds a value once, so a
// size of 60 proves both that no key lacks a code and that no two share one.
TEST(KeyTable, EveryLetterDigitAndFunctionKeyHasAVirtualKeyAndScanCodeOfItsOwn) {
    std::set<int> vks, scan_codes;
    int keys = 0;
    const auto add = [&](int scancode, SDL_Keycode keycode) {
        const platform::sdl::KeyCode code = key_code_for(static_cast<SDL_Scancode>(scancode), keycode, KMOD_NONE);
        ++keys;
        // Zero stands for no code. Left in, it would count as one more distinct value and could
        // hide a single missing key.
        if (code.vk != 0) vks.insert(code.vk);
        // The extended flag is not looked at, so these keys must differ by the scan code alone.
        if (code.scan_code != 0) scan_codes.insert(code.scan_code);
    };
    // Both SDL enumerations list the letters in alphabetical order without gaps, so one offset
    // serves for the position and for the key.
    for (int i = 0; i < 26; ++i) add(SDL_SCANCODE_A + i, SDLK_a + i);
    for (int i = 0; i < 9; ++i) add(SDL_SCANCODE_1 + i, SDLK_1 + i);
    // Zero is added by itself: its scancode follows that of 9, but its keycode lies before SDLK_1,
    // so the loop's common offset would not fit.
    add(SDL_SCANCODE_0, SDLK_0);
    // Function keys type no character, and SDL derives their keycodes from their scancodes, which
    // the macro does.
    for (int s = SDL_SCANCODE_F1; s <= SDL_SCANCODE_F12; ++s) add(s, SDL_SCANCODE_TO_KEYCODE(s));
    // A loop of its own, because SDL's scancodes for F13 to F24 do not follow on from F12; other
    // keys lie between.
    for (int s = SDL_SCANCODE_F13; s <= SDL_SCANCODE_F24; ++s) add(s, SDL_SCANCODE_TO_KEYCODE(s));
    // 26 letters, 9 digits, the zero and twice 12 function keys. This guards the number that the
    // two sizes below are compared with.
    EXPECT_EQ(keys, 60);
    EXPECT_EQ(vks.size(), 60u);
    EXPECT_EQ(scan_codes.size(), 60u);
}

// Ctrl with a letter gives the letter's place in the alphabet: C is 3 and V is 22. Ctrl also
// changes Backspace from 8 to 127 and Enter from 13 to 10. Either Ctrl key counts, and Shift
// leaves Escape at 27.
TEST(KeyTable, KeyPressesTypeTheClassicControlCharacters) {
    struct Case {
        int vk;
        Uint16 modifiers;
        // Zero means that the press types no control character. That holds for Space and a plain
        // A, whose characters are printable, for Ctrl with Tab, and for a letter with both Ctrl
        // and Alt.
        std::uint16_t character;
    } cases[] = {
        {vk::kBack, KMOD_NONE, 8},    {vk::kBack, KMOD_LCTRL, 127}, {vk::kTab, KMOD_NONE, 9},
        {vk::kTab, KMOD_LCTRL, 0},    {vk::kReturn, KMOD_NONE, 13}, {vk::kReturn, KMOD_RCTRL, 10},
        {vk::kEscape, KMOD_NONE, 27}, {vk::kEscape, KMOD_SHIFT, 27}, {'C', KMOD_LCTRL, 3},
        {'V', KMOD_RCTRL, 22},        {'A', KMOD_NONE, 0},          {'A', KMOD_LCTRL | KMOD_LALT, 0},
        {vk::kSpace, KMOD_NONE, 0},   {vk::kF1, KMOD_LCTRL, 0},
    };
    for (const Case& c : cases) {
        // These rows have no name, so a failure prints the virtual key and the modifiers to
        // identify the row.
        EXPECT_EQ(control_character_for(c.vk, c.modifiers), c.character) << c.vk << " mod " << c.modifiers;
    }
}

}  // namespace
