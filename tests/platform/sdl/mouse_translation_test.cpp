// Mouse translation without a display: button messages and double clicks, kMk flags, wheel
// deltas, and window pixels mapped through the presentation rectangle to the logical client area.
#include "platform/sdl/mouse_translation.hpp"

#include <gtest/gtest.h>

#include "platform/messages.hpp"

namespace {

using namespace platform;
using namespace platform::sdl;

// The click count is the press's place in a run: odd presses are plain downs and even ones double
// clicks, so 3 is a down again and 4 a double click. A release gives the up message whatever its
// count, and an X button gives 0, no message.
TEST(MouseTranslation, EverySecondPressInARunIsADoubleClick) {
    struct Case {
        Uint8 button;
        bool pressed;
        int clicks;
        std::uint32_t msg;
    } cases[] = {
        {SDL_BUTTON_LEFT, true, 1, wm::kLeftButtonDown},
        {SDL_BUTTON_LEFT, false, 1, wm::kLeftButtonUp},
        {SDL_BUTTON_LEFT, true, 2, wm::kLeftButtonDoubleClick},
        {SDL_BUTTON_LEFT, false, 2, wm::kLeftButtonUp},
        {SDL_BUTTON_LEFT, true, 3, wm::kLeftButtonDown},
        {SDL_BUTTON_LEFT, true, 4, wm::kLeftButtonDoubleClick},
        {SDL_BUTTON_RIGHT, true, 1, wm::kRightButtonDown},
        {SDL_BUTTON_RIGHT, true, 2, wm::kRightButtonDoubleClick},
        {SDL_BUTTON_RIGHT, false, 2, wm::kRightButtonUp},
        {SDL_BUTTON_MIDDLE, true, 1, wm::kMiddleButtonDown},
        {SDL_BUTTON_MIDDLE, true, 2, wm::kMiddleButtonDoubleClick},
        {SDL_BUTTON_MIDDLE, false, 1, wm::kMiddleButtonUp},
        {SDL_BUTTON_X1, true, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(button_message(c.button, c.pressed, c.clicks), c.msg)
            << int(c.button) << (c.pressed ? " down " : " up ") << c.clicks;
    }
}

// Either Shift or either Ctrl key is enough to set its flag, shown here with the right Shift and
// the left Ctrl.
TEST(MouseTranslation, FlagsReportHeldButtonsShiftAndCtrl) {
    EXPECT_EQ(mouse_key_flags(0, KMOD_NONE), 0u);
    EXPECT_EQ(mouse_key_flags(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, KMOD_NONE), kMkLeftButton | kMkMiddleButton);
    EXPECT_EQ(mouse_key_flags(SDL_BUTTON_RMASK, KMOD_RSHIFT | KMOD_LCTRL), kMkRightButton | kMkShift | kMkControl);
    EXPECT_EQ(mouse_key_flags(SDL_BUTTON_X1MASK, KMOD_LALT), 0u) << "no flags for X buttons or Alt";
}

// A notch counts 120, and a flipped wheel reverses the sign, so -2 flipped gives 240.
TEST(MouseTranslation, WheelNotchesBecomeSignedDeltasInTheHighWord) {
    struct Case {
        Sint32 y;
        Uint32 direction;
        int delta;
    } cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, 120},  {-1, SDL_MOUSEWHEEL_NORMAL, -120}, {3, SDL_MOUSEWHEEL_NORMAL, 360},
        {1, SDL_MOUSEWHEEL_FLIPPED, -120}, {-2, SDL_MOUSEWHEEL_FLIPPED, 240},
    };
    for (const Case& c : cases) {
        SDL_MouseWheelEvent event{};
        event.y = c.y;
        event.direction = c.direction;
        const std::uintptr_t wparam = wheel_wparam(event, kMkShift);
        // The high word must be read as signed: -120 is held there as 0xFF88, which unsigned would
        // be 65416.
        EXPECT_EQ(high_word_signed(static_cast<std::intptr_t>(wparam)), c.delta) << c.y;
        // The low word holds the key flags, and a negative delta must not spill into it.
        EXPECT_EQ(wparam & 0xFFFF, kMkShift);
    }
}

// The smaller of the two window-to-logical ratios sets the scale. For 1920 x 1080 showing 800 x
// 600 that is 1.8, not 2.4, so the picture is 1440 wide and the 480 left over splits into bars of
// 240. Right and bottom are one past the last pixel.
TEST(MouseTranslation, ThePresentationRectangleKeepsTheLogicalProportionsCentred) {
    struct Case {
        Point window, logical;
        Rect shown;
    } cases[] = {
        {{800, 600}, {0, 0}, {0, 0, 800, 600}},       // no logical size: the whole window
        {{800, 600}, {800, 600}, {0, 0, 800, 600}},
        {{1600, 1200}, {800, 600}, {0, 0, 1600, 1200}},
        {{1920, 1080}, {800, 600}, {240, 0, 1680, 1080}},  // bars left and right
        {{800, 800}, {800, 600}, {0, 100, 800, 700}},     // bars above and below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(presentation_rect(c.window, c.logical), c.shown) << c.window.x << "x" << c.window.y;
    }
}

// A point loses the shown rectangle's origin, is scaled back, and is rounded down: 801 at scale 2
// is 400.5, so 400. Rounding is downwards for negatives too: 239 lies one pixel left of the
// picture, about -0.56, and must become -1, since 0 would count as inside. Nothing is clamped, so
// 1680 gives 800, one past the last column, and a point in the top bar gives -50.
TEST(MouseTranslation, WindowPointsMapIntoTheLogicalClientArea) {
    struct Case {
        Point window, logical, point, expected;
    } cases[] = {
        {{1024, 700}, {0, 0}, {1000, 650}, {1000, 650}},  // no logical size: unchanged
        {{1600, 1200}, {800, 600}, {0, 0}, {0, 0}},
        {{1600, 1200}, {800, 600}, {1599, 1199}, {799, 599}},
        {{1600, 1200}, {800, 600}, {801, 3}, {400, 1}},
        {{1920, 1080}, {800, 600}, {240, 0}, {0, 0}},
        {{1920, 1080}, {800, 600}, {960, 540}, {400, 300}},
        {{1920, 1080}, {800, 600}, {239, 540}, {-1, 300}},  // in the left bar: outside the area
        {{1920, 1080}, {800, 600}, {1680, 1079}, {800, 599}},
        {{800, 800}, {800, 600}, {10, 50}, {10, -50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_logical(c.point, c.window, c.logical), c.expected)
            << "(" << c.point.x << "," << c.point.y << ") in " << c.window.x << "x" << c.window.y;
    }
}

}  // namespace
