// The fixture of the tests that open windows: the SDL window system on the virtual display, an
// 800 x 600 main window with the mouse parked outside it, SDL events to inject as the system
// would produce them, and the messages they become written out as text for readable failures.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/messages.hpp"
#include "platform/sdl/sdl_window_system.hpp"

namespace sdl_test {

using platform::Message;
using platform::WindowId;

// Xvfb's screen is 1024 x 768 (see run_on_virtual_display.sh); the window covers 800 x 600 at
// the top left, so real pointer events never reach it unless a test moves the pointer there.
constexpr int kParkedPointerX = 1020;
constexpr int kParkedPointerY = 760;
constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

inline std::string describe(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    char text[96];
    std::snprintf(text, sizeof text, "msg 0x%04X w 0x%08llX l 0x%08llX", msg, static_cast<unsigned long long>(wparam),
                  static_cast<unsigned long long>(lparam));
    return text;
}

inline std::string describe(const Message& message) { return describe(message.msg, message.wparam, message.lparam); }

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) {
            GTEST_SKIP() << reason << ": the SDL window tests need a virtual X display";
        }
        std::string error;
        windows = platform::sdl::SdlWindowSystem::open(&error);
        ASSERT_TRUE(windows) << error << " (the tests run on a virtual display: xvfb-run -a, as CTest does)";
        SDL_WarpMouseGlobal(kParkedPointerX, kParkedPointerY);
    }
    void TearDown() override { windows.reset(); }

    WindowId open_main_window(bool full_screen = false, bool maximise_box = false) {
        platform::WindowSpec spec;
        spec.title = "Zarvok test";
        spec.width = 800;
        spec.height = 600;
        spec.full_screen = full_screen;
        spec.maximise_box = maximise_box;
        const WindowId window = windows->create_window(spec);
        EXPECT_NE(window, 0u) << windows->last_error();
        settle();
        return window;
    }

    // Takes every message there is now.
    std::vector<Message> take_all() {
        std::vector<Message> messages;
        Message message;
        while (windows->peek_message(message)) messages.push_back(message);
        return messages;
    }

    // Takes messages until the display has had nothing to say for a few short waits in a row, so
    // what the window's mapping and exposure produce is out of the way before a test injects.
    std::vector<Message> settle() {
        std::vector<Message> messages;
        for (int quiet = 0, round = 0; quiet < 3 && round < 100; ++round) {
            windows->wait_for_message(20);
            const std::vector<Message> taken = take_all();
            quiet = taken.empty() ? quiet + 1 : 0;
            messages.insert(messages.end(), taken.begin(), taken.end());
        }
        return messages;
    }

    void inject(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    Uint32 sdl_id(WindowId window) const { return SDL_GetWindowID(windows->sdl_window(window)); }

    std::unique_ptr<platform::sdl::SdlWindowSystem> windows;
};

// The lines the window system logs while one lives (X errors among them), kept for the test.
class LoggedLines {
public:
    LoggedLines() {
        kept().clear();
        platform::set_window_system_log([](const std::string& line) {
            std::lock_guard lock(mutex());
            kept().push_back(line);
        });
    }
    ~LoggedLines() { platform::set_window_system_log(nullptr); }
    LoggedLines(const LoggedLines&) = delete;
    LoggedLines& operator=(const LoggedLines&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex());
        return kept();
    }

private:
    static std::vector<std::string>& kept() {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& mutex() {
        static std::mutex guard;
        return guard;
    }
};

// SDL's events as the system would produce them for the window with SDL id `window`.
inline SDL_Event mouse_motion(Uint32 window, int x, int y, Uint32 buttons = 0) {
    SDL_Event event{};
    event.motion = {SDL_MOUSEMOTION, 0, window, 0, buttons, x, y, 0, 0};
    return event;
}

inline SDL_Event mouse_button(Uint32 window, Uint8 button, bool pressed, Uint8 clicks, int x, int y) {
    SDL_Event event{};
    event.button = {pressed ? Uint32{SDL_MOUSEBUTTONDOWN} : Uint32{SDL_MOUSEBUTTONUP},
                    0,
                    window,
                    0,
                    button,
                    Uint8(pressed ? SDL_PRESSED : SDL_RELEASED),
                    clicks,
                    0,
                    x,
                    y};
    return event;
}

inline SDL_Event mouse_wheel(Uint32 window, int notches, int x, int y) {
    SDL_Event event{};
    event.wheel.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = window;
    event.wheel.y = notches;
    event.wheel.preciseY = static_cast<float>(notches);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    return event;
}

inline SDL_Event key(Uint32 window, SDL_Scancode scancode, SDL_Keycode keycode, bool pressed, Uint16 modifiers = KMOD_NONE,
                     bool repeat = false) {
    SDL_Event event{};
    event.key.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    return event;
}

inline SDL_Event text_input(Uint32 window, const char* utf8) {
    SDL_Event event{};
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = window;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    return event;
}

inline SDL_Event window_event(Uint32 window, SDL_WindowEventID what, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = static_cast<Uint8>(what);
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

}  // namespace sdl_test
