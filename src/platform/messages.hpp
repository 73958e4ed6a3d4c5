// The message records the engine's window procedure and input queue work on, with the classic
// window-message numbers, virtual-key codes and parameter packings the engine's input handling was
// written against. Every back end produces exactly these records, so nothing above the platform
// layer ever sees how a particular window system reports input.
#pragma once

#include <cstdint>

namespace platform {

// A window of the window system; 0 is "no window".
using WindowId = std::uint32_t;

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Message {
    WindowId window = 0;
    std::uint32_t msg = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    std::uint32_t time_ms = 0;  // platform::clock() when the back end produced it
    // Where the pointer was on the screen when the back end produced or took the message, as the
    // classic record keeps it: a mouse message made by a window that came or moved under a
    // resting pointer carries the same place as the one before.
    Point pointer{};
};

namespace wm {
inline constexpr std::uint32_t kNull = 0x0000;
inline constexpr std::uint32_t kCreate = 0x0001;
inline constexpr std::uint32_t kDestroy = 0x0002;
inline constexpr std::uint32_t kMove = 0x0003;            // lparam: client x | y << 16 (signed words)
inline constexpr std::uint32_t kSize = 0x0005;            // wparam: kSize*; lparam: width | height << 16
inline constexpr std::uint32_t kActivate = 0x0006;
inline constexpr std::uint32_t kSetFocus = 0x0007;
inline constexpr std::uint32_t kKillFocus = 0x0008;
inline constexpr std::uint32_t kEnable = 0x000A;          // wparam: 1 enabled, 0 disabled
inline constexpr std::uint32_t kPaint = 0x000F;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kQueryOpen = 0x0013;
inline constexpr std::uint32_t kEraseBackground = 0x0014;
inline constexpr std::uint32_t kSysColorChange = 0x0015;
inline constexpr std::uint32_t kEndSession = 0x0016;
inline constexpr std::uint32_t kActivateApp = 0x001C;     // wparam: 1 becoming active, 0 inactive
inline constexpr std::uint32_t kSetCursor = 0x0020;
inline constexpr std::uint32_t kDisplayChange = 0x007E;
inline constexpr std::uint32_t kNcMouseMove = 0x00A0;      // the mouse moved over the frame
inline constexpr std::uint32_t kNcLeftButtonDown = 0x00A1;
inline constexpr std::uint32_t kKeyDown = 0x0100;         // wparam: virtual key; lparam: key flags below
inline constexpr std::uint32_t kKeyUp = 0x0101;
inline constexpr std::uint32_t kChar = 0x0102;            // wparam: one UTF-16 unit
inline constexpr std::uint32_t kSysKeyDown = 0x0104;      // a key pressed while Alt is held, or F10
inline constexpr std::uint32_t kSysKeyUp = 0x0105;
inline constexpr std::uint32_t kSysChar = 0x0106;         // a character typed while Alt is held
inline constexpr std::uint32_t kSysCommand = 0x0112;      // wparam: kSc*
inline constexpr std::uint32_t kTimer = 0x0113;           // wparam: the timer's id
inline constexpr std::uint32_t kMouseMove = 0x0200;       // wparam: kMk* flags; lparam: x | y << 16
inline constexpr std::uint32_t kLeftButtonDown = 0x0201;
inline constexpr std::uint32_t kLeftButtonUp = 0x0202;
inline constexpr std::uint32_t kLeftButtonDoubleClick = 0x0203;
inline constexpr std::uint32_t kRightButtonDown = 0x0204;
inline constexpr std::uint32_t kRightButtonUp = 0x0205;
inline constexpr std::uint32_t kRightButtonDoubleClick = 0x0206;
inline constexpr std::uint32_t kMiddleButtonDown = 0x0207;
inline constexpr std::uint32_t kMiddleButtonUp = 0x0208;
inline constexpr std::uint32_t kMiddleButtonDoubleClick = 0x0209;
inline constexpr std::uint32_t kMouseWheel = 0x020A;      // wparam: kMk* | delta << 16 (±120 a notch)
inline constexpr std::uint32_t kMouseHover = 0x02A1;      // the mouse rested for the hover time
inline constexpr std::uint32_t kMouseLeave = 0x02A3;      // the mouse left the client area
// This desktop's own: the window manager took full screen away from the full-screen window (from
// its own menu or keys), which it now keeps as a window.
inline constexpr std::uint32_t kFullScreenTakenAway = 0x03F0;
inline constexpr std::uint32_t kUser = 0x0400;
// Messages registered by name (register_window_message) take ids from this range up.
inline constexpr std::uint32_t kFirstRegistered = 0xC000;
}  // namespace wm

// kSize's wparam.
inline constexpr std::uintptr_t kSizeRestored = 0;
inline constexpr std::uintptr_t kSizeMinimized = 1;
inline constexpr std::uintptr_t kSizeMaximized = 2;

// kSysCommand's wparam.
inline constexpr std::uintptr_t kScMinimize = 0xF020;
inline constexpr std::uintptr_t kScMaximize = 0xF030;
inline constexpr std::uintptr_t kScClose = 0xF060;
inline constexpr std::uintptr_t kScRestore = 0xF120;
inline constexpr std::uintptr_t kScScreenSave = 0xF140;
inline constexpr std::uintptr_t kScMonitorPower = 0xF170;

// Mouse-message wparam flags: the buttons and modifier keys held.
inline constexpr std::uintptr_t kMkLeftButton = 0x0001;
inline constexpr std::uintptr_t kMkRightButton = 0x0002;
inline constexpr std::uintptr_t kMkShift = 0x0004;
inline constexpr std::uintptr_t kMkControl = 0x0008;
inline constexpr std::uintptr_t kMkMiddleButton = 0x0010;

// One notch of the wheel.
inline constexpr int kWheelDelta = 120;

// Key-message lparam: repeat count in bits 0-15, scan code in 16-23, then these flags.
inline constexpr std::intptr_t kKeyExtended = 1 << 24;
inline constexpr std::intptr_t kKeyAltDown = 1 << 29;
inline constexpr std::intptr_t kKeyWasDown = 1 << 30;  // set on auto-repeat
inline constexpr std::intptr_t kKeyReleased = std::intptr_t(1) << 31;

namespace vk {
inline constexpr int kLeftButton = 0x01;
inline constexpr int kRightButton = 0x02;
inline constexpr int kMiddleButton = 0x04;
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kClear = 0x0C;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12;  // Alt
inline constexpr int kPause = 0x13;
inline constexpr int kCapital = 0x14;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPrior = 0x21;  // Page Up
inline constexpr int kNext = 0x22;   // Page Down
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kSnapshot = 0x2C;  // Print Screen
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int k0 = 0x30;  // '0' .. '9' are 0x30 .. 0x39
inline constexpr int kA = 0x41;  // 'A' .. 'Z' are 0x41 .. 0x5A
inline constexpr int kLeftWindows = 0x5B;
inline constexpr int kRightWindows = 0x5C;
inline constexpr int kApps = 0x5D;
inline constexpr int kNumpad0 = 0x60;  // .. kNumpad0 + 9
inline constexpr int kMultiply = 0x6A;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F;
inline constexpr int kF1 = 0x70;  // .. kF1 + 23 for F24
inline constexpr int kNumLock = 0x90;
inline constexpr int kScroll = 0x91;
inline constexpr int kLeftShift = 0xA0;
inline constexpr int kRightShift = 0xA1;
inline constexpr int kLeftControl = 0xA2;
inline constexpr int kRightControl = 0xA3;
inline constexpr int kLeftMenu = 0xA4;
inline constexpr int kRightMenu = 0xA5;
inline constexpr int kOem1 = 0xBA;       // ;:
inline constexpr int kOemPlus = 0xBB;    // =+
inline constexpr int kOemComma = 0xBC;   // ,<
inline constexpr int kOemMinus = 0xBD;   // -_
inline constexpr int kOemPeriod = 0xBE;  // .>
inline constexpr int kOem2 = 0xBF;       // /?
inline constexpr int kOem3 = 0xC0;       // `~
inline constexpr int kOem4 = 0xDB;       // [{
inline constexpr int kOem5 = 0xDC;       // \|
inline constexpr int kOem6 = 0xDD;       // ]}
inline constexpr int kOem7 = 0xDE;       // '"
}  // namespace vk

// Packing helpers for the mouse and size parameters: two signed 16-bit words.
inline std::intptr_t make_point_lparam(int x, int y) {
    return static_cast<std::intptr_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                                      (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}
inline int low_word_signed(std::intptr_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }
inline int high_word_signed(std::intptr_t value) { return static_cast<std::int16_t>((value >> 16) & 0xFFFF); }

}  // namespace platform
