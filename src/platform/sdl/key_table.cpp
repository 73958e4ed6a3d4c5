// The key table: SDL key positions to the classic virtual keys and set-1 scan codes of a PC
// keyboard, with the layout's letters, digits and punctuation taking precedence for the virtual key.
#include "platform/sdl/key_table.hpp"

#include <algorithm>
#include <iterator>

#include "platform/messages.hpp"

namespace platform::sdl {
namespace {

// The key left of Z on keyboards with 102 keys; it has no name among our virtual keys.
constexpr int kVkOem102 = 0xE2;

// One row per key with a single meaning; key_code_for scans the table for the first row with a
// matching scancode, so a second row for the same position would never be reached. Two positions
// may share a scan code: Enter and keypad Enter both carry 0x1C, and Pause and Num Lock both carry
// 0x45, with only `extended` telling each pair apart.
struct PositionKey {
    SDL_Scancode scancode;
    // Letters and digits use their ASCII codes, capitals for letters. For keys of the typing block
    // this is only the fallback, kept when the layout's character gives no virtual key.
    int vk;
    // Belongs to the position, so the layout never changes it. The keyboard translator keeps its
    // low byte and shifts it up 16 bits into lparam, so a value here has to fit in eight bits.
    int scan_code;
    // Becomes the kKeyExtended bit of the key message's lparam.
    bool extended;
};

// By position. Letters and digits carry their US meaning here, which the layout may override.
constexpr PositionKey kPositionKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false}, {SDL_SCANCODE_B, 'B', 0x30, false}, {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false}, {SDL_SCANCODE_E, 'E', 0x12, false}, {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false}, {SDL_SCANCODE_H, 'H', 0x23, false}, {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false}, {SDL_SCANCODE_K, 'K', 0x25, false}, {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false}, {SDL_SCANCODE_N, 'N', 0x31, false}, {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false}, {SDL_SCANCODE_Q, 'Q', 0x10, false}, {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false}, {SDL_SCANCODE_T, 'T', 0x14, false}, {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false}, {SDL_SCANCODE_W, 'W', 0x11, false}, {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0x2C, false},

    {SDL_SCANCODE_1, '1', 0x02, false}, {SDL_SCANCODE_2, '2', 0x03, false}, {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false}, {SDL_SCANCODE_5, '5', 0x06, false}, {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false}, {SDL_SCANCODE_8, '8', 0x09, false}, {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},

    {SDL_SCANCODE_RETURN, vk::kReturn, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, vk::kEscape, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, vk::kBack, 0x0E, false},
    {SDL_SCANCODE_TAB, vk::kTab, 0x0F, false},
    {SDL_SCANCODE_SPACE, vk::kSpace, 0x39, false},
    {SDL_SCANCODE_MINUS, vk::kOemMinus, 0x0C, false},
    {SDL_SCANCODE_EQUALS, vk::kOemPlus, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, vk::kOem4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, vk::kOem6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, vk::kOem5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, vk::kOem5, 0x2B, false},  // the same place on keyboards with 102 keys
    {SDL_SCANCODE_SEMICOLON, vk::kOem1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, vk::kOem7, 0x28, false},
    {SDL_SCANCODE_GRAVE, vk::kOem3, 0x29, false},
    {SDL_SCANCODE_COMMA, vk::kOemComma, 0x33, false},
    {SDL_SCANCODE_PERIOD, vk::kOemPeriod, 0x34, false},
    {SDL_SCANCODE_SLASH, vk::kOem2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, kVkOem102, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapital, 0x3A, false},

    {SDL_SCANCODE_F1, vk::kF1 + 0, 0x3B, false},   {SDL_SCANCODE_F2, vk::kF1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, vk::kF1 + 2, 0x3D, false},   {SDL_SCANCODE_F4, vk::kF1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, vk::kF1 + 4, 0x3F, false},   {SDL_SCANCODE_F6, vk::kF1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, vk::kF1 + 6, 0x41, false},   {SDL_SCANCODE_F8, vk::kF1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, vk::kF1 + 8, 0x43, false},   {SDL_SCANCODE_F10, vk::kF1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, vk::kF1 + 10, 0x57, false}, {SDL_SCANCODE_F12, vk::kF1 + 11, 0x58, false},
    {SDL_SCANCODE_F13, vk::kF1 + 12, 0x64, false}, {SDL_SCANCODE_F14, vk::kF1 + 13, 0x65, false},
    {SDL_SCANCODE_F15, vk::kF1 + 14, 0x66, false}, {SDL_SCANCODE_F16, vk::kF1 + 15, 0x67, false},
    {SDL_SCANCODE_F17, vk::kF1 + 16, 0x68, false}, {SDL_SCANCODE_F18, vk::kF1 + 17, 0x69, false},
    {SDL_SCANCODE_F19, vk::kF1 + 18, 0x6A, false}, {SDL_SCANCODE_F20, vk::kF1 + 19, 0x6B, false},
    {SDL_SCANCODE_F21, vk::kF1 + 20, 0x6C, false}, {SDL_SCANCODE_F22, vk::kF1 + 21, 0x6D, false},
    {SDL_SCANCODE_F23, vk::kF1 + 22, 0x6E, false}, {SDL_SCANCODE_F24, vk::kF1 + 23, 0x76, false},

    {SDL_SCANCODE_PRINTSCREEN, vk::kSnapshot, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, vk::kScroll, 0x46, false},
    {SDL_SCANCODE_PAUSE, vk::kPause, 0x45, false},
    {SDL_SCANCODE_INSERT, vk::kInsert, 0x52, true},
    {SDL_SCANCODE_HOME, vk::kHome, 0x47, true},
    {SDL_SCANCODE_PAGEUP, vk::kPrior, 0x49, true},
    {SDL_SCANCODE_DELETE, vk::kDelete, 0x53, true},
    {SDL_SCANCODE_END, vk::kEnd, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, vk::kNext, 0x51, true},
    {SDL_SCANCODE_RIGHT, vk::kRight, 0x4D, true},
    {SDL_SCANCODE_LEFT, vk::kLeft, 0x4B, true},
    {SDL_SCANCODE_DOWN, vk::kDown, 0x50, true},
    {SDL_SCANCODE_UP, vk::kUp, 0x48, true},

    {SDL_SCANCODE_NUMLOCKCLEAR, vk::kNumLock, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, vk::kDivide, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, vk::kMultiply, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, vk::kSubtract, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, vk::kAdd, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, vk::kReturn, 0x1C, true},

    {SDL_SCANCODE_LCTRL, vk::kControl, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, vk::kShift, 0x2A, false},
    {SDL_SCANCODE_LALT, vk::kMenu, 0x38, false},
    {SDL_SCANCODE_LGUI, vk::kLeftWindows, 0x5B, true},
    {SDL_SCANCODE_RCTRL, vk::kControl, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, vk::kShift, 0x36, false},
    {SDL_SCANCODE_RALT, vk::kMenu, 0x38, true},
    {SDL_SCANCODE_RGUI, vk::kRightWindows, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, vk::kApps, 0x5D, true},
    {SDL_SCANCODE_MENU, vk::kApps, 0x5D, true},
};

// Numpad keys that type digits with Num Lock on and move the caret with it off.
struct NumpadKey {
    SDL_Scancode scancode;
    // Chosen when KMOD_NUM is set in the modifiers passed with the key press.
    int vk_num_lock_on;
    int vk_num_lock_off;
    // The same in both Num Lock states, since it names the position and not the meaning.
    int scan_code;
};

// These positions have no row in the position table. The keypad's operators and Enter are listed
// there instead, because Num Lock does not change what they mean.
constexpr NumpadKey kNumpadKeys[] = {
    {SDL_SCANCODE_KP_7, vk::kNumpad0 + 7, vk::kHome, 0x47},   {SDL_SCANCODE_KP_8, vk::kNumpad0 + 8, vk::kUp, 0x48},
    {SDL_SCANCODE_KP_9, vk::kNumpad0 + 9, vk::kPrior, 0x49},  {SDL_SCANCODE_KP_4, vk::kNumpad0 + 4, vk::kLeft, 0x4B},
    {SDL_SCANCODE_KP_5, vk::kNumpad0 + 5, vk::kClear, 0x4C},  {SDL_SCANCODE_KP_6, vk::kNumpad0 + 6, vk::kRight, 0x4D},
    {SDL_SCANCODE_KP_1, vk::kNumpad0 + 1, vk::kEnd, 0x4F},    {SDL_SCANCODE_KP_2, vk::kNumpad0 + 2, vk::kDown, 0x50},
    {SDL_SCANCODE_KP_3, vk::kNumpad0 + 3, vk::kNext, 0x51},   {SDL_SCANCODE_KP_0, vk::kNumpad0 + 0, vk::kInsert, 0x52},
    {SDL_SCANCODE_KP_PERIOD, vk::kDecimal, vk::kDelete, 0x53},
};

// The virtual key of a character the layout puts on a key; 0 when it is not one with a key of its own.
int vk_for_layout_character(SDL_Keycode keycode) {
    // SDL gives letter keys as lower-case keycodes whatever Shift does, while the virtual key is
    // the capital: 'q' becomes 'Q'. A letter outside a to z, such as an accented one, falls
    // through to 0.
    if (keycode >= 'a' && keycode <= 'z') return static_cast<int>(keycode - 'a' + 'A');
    // A digit's virtual key equals its character code, so no conversion is needed.
    if (keycode >= '0' && keycode <= '9') return static_cast<int>(keycode);
    // Matched by the unshifted character of the key, which is why '=' and not '+' leads to
    // kOemPlus.
    switch (keycode) {
        case ';': return vk::kOem1;
        case '=': return vk::kOemPlus;
        case ',': return vk::kOemComma;
        case '-': return vk::kOemMinus;
        case '.': return vk::kOemPeriod;
        case '/': return vk::kOem2;
        case '`': return vk::kOem3;
        case '[': return vk::kOem4;
        case '\\': return vk::kOem5;
        case ']': return vk::kOem6;
        case '\'': return vk::kOem7;
        // Tells key_code_for to keep the virtual key found by position.
        default: return 0;
    }
}

}  // namespace

// Tries the numpad table first, then the position table, and last lets the layout replace the
// virtual key. Only the virtual key can be replaced; the scan code and the extended flag stay
// those of the position.
KeyCode key_code_for(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers) {
    const auto numpad = std::find_if(std::begin(kNumpadKeys), std::end(kNumpadKeys),
                                     [&](const NumpadKey& key) { return key.scancode == scancode; });
    if (numpad != std::end(kNumpadKeys)) {
        const bool num_lock = (modifiers & KMOD_NUM) != 0;
        // Never extended, which separates the numpad from the caret keys: with Num Lock off,
        // keypad 7 gives kHome, 0x47, false, while the Home key gives kHome, 0x47, true.
        return {num_lock ? numpad->vk_num_lock_on : numpad->vk_num_lock_off, numpad->scan_code, false};
    }
    const auto position = std::find_if(std::begin(kPositionKeys), std::end(kPositionKeys),
                                       [&](const PositionKey& key) { return key.scancode == scancode; });
    // Starts with vk 0 and stays so for a position in neither table. Such a key counts as part of
    // the typing block below, so the layout can still give it a virtual key, with scan code 0.
    KeyCode code;
    if (position != std::end(kPositionKeys)) code = {position->vk, position->scan_code, position->extended};
    // Only keys of the typing block take their meaning from the layout; a layout may not turn an
    // arrow or a function key into a letter.
    const bool typing_block = code.vk == 0 || (code.vk >= '0' && code.vk <= '9') || (code.vk >= 'A' && code.vk <= 'Z') ||
                              (code.vk >= vk::kOem1 && code.vk <= vk::kOem7) || code.vk == kVkOem102;
    if (typing_block) {
        // On a German layout the US Y position has keycode 'z', so the result is 'Z' with scan
        // code 0x15. On a French one the 1 position has '&', which maps to 0, so '1' remains.
        if (const int layout_vk = vk_for_layout_character(keycode)) code.vk = layout_vk;
    }
    return code;
}

// Expects the virtual key after the layout has been applied, so Ctrl with a letter follows the
// letter typed and not its position. The keyboard translator sends no character message when the
// result is 0.
std::uint16_t control_character_for(int vk, Uint16 modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    // These four keys ignore Alt here; the translator decides separately whether the character
    // goes out as a system one. Keypad Enter arrives as kReturn too and types the same character.
    switch (vk) {
        case vk::kBack: return ctrl ? 0x7F : 0x08;
        case vk::kTab: return ctrl ? 0 : 0x09;
        case vk::kReturn: return ctrl ? 0x0A : 0x0D;
        case vk::kEscape: return 0x1B;
        default: break;
    }
    // Maps A to Z onto 1 to 26: Ctrl+C gives 'C' - 'A' + 1 = 3. With Alt held as well there is no
    // control character, which matters because AltGr can be reported as Ctrl and Alt together.
    if (ctrl && !alt && vk >= 'A' && vk <= 'Z') return static_cast<std::uint16_t>(vk - 'A' + 1);
    return 0;
}

}  // namespace platform::sdl
