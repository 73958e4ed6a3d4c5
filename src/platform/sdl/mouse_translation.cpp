// Button messages, mouse flags, wheel deltas and the window-to-logical mapping.
#include "platform/sdl/mouse_translation.hpp"

#include "platform/messages.hpp"

namespace platform::sdl {
namespace {

// Division rounding toward minus infinity, so points left of or above the area stay outside it.
int floor_divide(long long numerator, long long denominator) {
    long long quotient = numerator / denominator;
    // C++ division drops the fraction toward zero, so -800 / 1440 gives 0 with a remainder; the
    // signs differ, and the step down makes it -1. An exact quotient stays as it is.
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return static_cast<int>(quotient);
}

bool has_logical_size(Point window_size, Point logical_size) {
    return logical_size.x > 0 && logical_size.y > 0 && window_size.x > 0 && window_size.y > 0;
}

}  // namespace

std::uint32_t button_message(Uint8 button, bool pressed, int clicks) {
    // Clicks 2 and 4 of a run are double clicks, 1 and 3 plain presses; a release ignores the
    // count.
    const bool double_click = pressed && clicks >= 2 && clicks % 2 == 0;
    switch (button) {
        case SDL_BUTTON_LEFT:
            return !pressed ? wm::kLeftButtonUp : double_click ? wm::kLeftButtonDoubleClick : wm::kLeftButtonDown;
        case SDL_BUTTON_RIGHT:
            return !pressed ? wm::kRightButtonUp : double_click ? wm::kRightButtonDoubleClick : wm::kRightButtonDown;
        case SDL_BUTTON_MIDDLE:
            return !pressed ? wm::kMiddleButtonUp : double_click ? wm::kMiddleButtonDoubleClick : wm::kMiddleButtonDown;
        default: return 0;
    }
}

Uint32 button_mask(Uint8 button) {
    // SDL_BUTTON shifts by button - 1, so the range check also keeps button 0 from a negative
    // shift.
    return button >= SDL_BUTTON_LEFT && button <= SDL_BUTTON_X2 ? SDL_BUTTON(button) : 0;
}

std::uintptr_t mouse_key_flags(Uint32 buttons, Uint16 modifiers) {
    std::uintptr_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= kMkLeftButton;
    if (buttons & SDL_BUTTON_RMASK) flags |= kMkRightButton;
    if (buttons & SDL_BUTTON_MMASK) flags |= kMkMiddleButton;
    if (modifiers & KMOD_SHIFT) flags |= kMkShift;
    if (modifiers & KMOD_CTRL) flags |= kMkControl;
    return flags;
}

std::uintptr_t wheel_wparam(const SDL_MouseWheelEvent& event, std::uintptr_t key_flags) {
    int notches = event.y;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    // Narrowing to 16 bits before the shift keeps a negative delta's two's complement form within
    // the high word.
    const auto delta = static_cast<std::uint16_t>(notches * kWheelDelta);
    return (key_flags & 0xFFFF) | (static_cast<std::uintptr_t>(delta) << 16);
}

Rect presentation_rect(Point window_size, Point logical_size) {
    if (!has_logical_size(window_size, logical_size)) return {0, 0, window_size.x, window_size.y};
    const long long ww = window_size.x, wh = window_size.y, lw = logical_size.x, lh = logical_size.y;
    long long width, height;
    // Compares the two aspect ratios by cross-multiplying, which loses no fraction. For 800x600 in
    // 1000x1000, 600000 <= 800000, so the height is 600 * 1000 / 800 = 750 and top is 125.
    if (ww * lh <= wh * lw) {  // the width limits: bars above and below
        width = ww;
        height = lh * ww / lw;
    } else {
        height = wh;
        width = lw * wh / lh;
    }
    const int left = static_cast<int>((ww - width) / 2);
    const int top = static_cast<int>((wh - height) / 2);
    return {left, top, left + static_cast<int>(width), top + static_cast<int>(height)};
}

Point to_logical(Point window_point, Point window_size, Point logical_size) {
    if (!has_logical_size(window_size, logical_size)) return window_point;
    const Rect shown = presentation_rect(window_size, logical_size);
    // A very thin window can round a side to zero: 800x600 in a window 1 pixel wide gives height
    // 600 / 800 = 0, which must not become a divisor.
    if (shown.width() <= 0 || shown.height() <= 0) return window_point;
    // Multiplying before dividing keeps the precision. With 800x600 shown in 1920x1080, left is
    // 240 and the width 1440, so x = 960 maps to 720 * 800 / 1440 = 400 and x = 239 to -1.
    return {floor_divide(static_cast<long long>(window_point.x - shown.left) * logical_size.x, shown.width()),
            floor_divide(static_cast<long long>(window_point.y - shown.top) * logical_size.y, shown.height())};
}

}  // namespace platform::sdl
