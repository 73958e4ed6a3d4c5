// The application object on the SDL2 back end in a real window on the virtual X display: the SDL
// window system and SDL display given to it as the program's entry does, a few widgets of the
// engine's toolkit drawn in a box font of known shapes, real pointer moves and SDL events pushed
// into SDL's queue, the application's own loop run for a bounded number of passes, and the
// window's pixels read back from its buffer.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/sdl/sdl_window_fixture.hpp"
#include "../widgets/widget_support.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/widgets/button_widget.hpp"
#include "engine/widgets/edit_widget.hpp"
#include "engine/widgets/widget.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/display.hpp"
#include "platform/message_box.hpp"
#include "platform/sdl/mouse_translation.hpp"
#include "platform/sdl/sdl_window_system.hpp"

namespace engine_sdl_test {

struct ExitRequested {
    int code = 0;
};

// The application, except that the ways out of the process throw and the working folder stays.
class SdlApp : public Lyra::LyraAppBase {
public:
    SdlApp() {
        mProductName = "ZarvokSdlTest";
        mWidth = 800;
        mHeight = 600;
    }
    ~SdlApp() override { Shutdown(); }
    void RestoreResolutionAndExit(int exitCode) override { throw ExitRequested{exitCode}; }
    bool OverrideChangeDir(const std::string&) override { return true; }
};

class RecordingListener : public Lyra::ButtonListener {
public:
    using Lyra::ButtonListener::OnButtonDown;
    void OnButtonDown(int id) override { events.push_back("down " + std::to_string(id)); }
    void OnButtonUp(int id) override { events.push_back("up " + std::to_string(id)); }
    std::vector<std::string> events;
};

class RecordingEditListener : public Lyra::EditListener {
public:
    void EditTextEntered(int id, const std::wstring& text) override { entered.push_back({id, text}); }
    std::vector<std::pair<int, std::wstring>> entered;
};

// A plain coloured area; when `ticking`, it asks to be drawn every update, so the loop presents
// a frame every update instead of once a second.
class Patch : public Lyra::Widget {
public:
    Patch(std::uint32_t rgb, bool ticking) : mRgb(rgb), mTicking(ticking) {}
    void Draw(Lyra::Graphics* graphics) override {
        graphics->SetColor(Lyra::Color(static_cast<int>(mRgb >> 16), static_cast<int>((mRgb >> 8) & 0xFF),
                                       static_cast<int>(mRgb & 0xFF)));
        graphics->FillRect(0, 0, mWidth, mHeight);
    }
    void Update() override {
        Widget::Update();
        if (mTicking) Invalidate();
    }

private:
    std::uint32_t mRgb;
    bool mTicking;
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
    bool empty() const { return pixels.empty(); }
    std::uint32_t rgb(int x, int y) const { return pixels.at(static_cast<std::size_t>(y) * width + x) & 0xFFFFFF; }
    // The pixel that shows the logical (playfield) point, wherever the frame is letterboxed.
    std::uint32_t logical_rgb(int x, int y) const {
        const platform::Rect shown = platform::sdl::presentation_rect({width, height}, platform::kLogicalClientSize);
        return rgb(shown.left + x * shown.width() / platform::kLogicalClientSize.x,
                   shown.top + y * shown.height() / platform::kLogicalClientSize.y);
    }
};

inline bool close_to(std::uint32_t got, std::uint32_t wanted) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) > 8) {
            return false;
        }
    }
    return true;
}

// A logical point and the colour it should show.
struct Expected {
    int x, y;
    std::uint32_t rgb;
    const char* what;
};

// The SDL desktop as the program's entry opens it, with the message boxes answered quietly by
// `boxes`.
inline void OpenSdlDesktop(platform::HeadlessMessageBoxes& boxes, std::unique_ptr<platform::sdl::SdlWindowSystem>& windows,
                           std::unique_ptr<platform::Display>& display) {
    boxes.set_sink([](const std::string&) {});
    platform::set_message_box_backend(&boxes);
    std::string error;
    windows = platform::sdl::SdlWindowSystem::open(&error);
    ASSERT_TRUE(windows) << error;
    display = platform::make_sdl_display(*windows, &error);
    ASSERT_TRUE(display) << error;
}
inline void CloseSdlDesktop() {
    platform::set_message_box_backend(nullptr);
}

// The main window shown and in front, as the application's run shows it, with the real pointer
// parked outside it.
inline void ShowInFront(platform::WindowSystem& windows, platform::WindowId window) {
    windows.show_window(window, platform::ShowCommand::show);
    windows.bring_to_front(window);
    SDL_WarpMouseGlobal(sdl_test::kParkedPointerX, sdl_test::kParkedPointerY);
}

inline std::string BoxesShown(const platform::HeadlessMessageBoxes& boxes) {
    std::string text;
    for (const auto& box : boxes.shown()) text += "[box: " + box.text + "] ";
    return text;
}

// What the window shows, read back from its buffer; empty when it cannot be read.
inline Screenshot ReadWindow(SDL_Window* window) {
    Screenshot shot;
    // The window's buffer, which the X server is handed whole with each present.
    SDL_Surface* buffer = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (buffer == nullptr) return shot;
    shot.width = buffer->w;
    shot.height = buffer->h;
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
    if (SDL_ConvertPixels(shot.width, shot.height, buffer->format->format, buffer->pixels, buffer->pitch,
                          SDL_PIXELFORMAT_ARGB8888, shot.pixels.data(), shot.width * 4) != 0) {
        shot.pixels.clear();
    }
    return shot;
}

inline void PushEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// The real pointer goes to a point of the window (the application also asks the desktop where it
// is) and the motion SDL reports is pushed as well, so it arrives however the server reports the warp.
inline void MovePointerTo(SDL_Window* window, int x, int y) {
    SDL_WarpMouseInWindow(window, x, y);
    PushEvent(sdl_test::mouse_motion(SDL_GetWindowID(window), x, y));
}

class EngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) {
            GTEST_SKIP() << reason << ": the engine's window tests need a virtual X display";
        }
        std::unique_ptr<platform::sdl::SdlWindowSystem> windows;
        std::unique_ptr<platform::Display> display;
        OpenSdlDesktop(boxes, windows, display);
        if (HasFatalFailure()) return;
        sdl = windows.get();
        app = std::make_unique<SdlApp>();
        app->SetMessageBoxBackend(&boxes);
        app->SetWindowSystem(WrapWindows(std::move(windows)));
        app->SetDisplay(std::move(display));
        ASSERT_NO_THROW(app->Init()) << BoxesShown();
        ASSERT_NE(app->mMainWindow.load(), 0u) << BoxesShown();
        ShowInFront(*sdl, app->mMainWindow);

        // As in a real run, the (empty) loader goes first: until its end is handled the loop runs
        // late updates back to back without drawing, which on a busy machine would mean no frame.
        app->StartLoadingThread();
        ASSERT_TRUE(RunUntil([this] { return app->mLoadingHandled; })) << "the loading never finished";

        backdrop.Resize(0, 0, 800, 600);
        ticker.Resize(770, 570, 30, 30);
        app->mWidgetManager->AddWidget(&backdrop);
        app->mWidgetManager->AddWidget(&ticker);
    }

    // The window system the application gets; a test may put its own in front of SDL's.
    virtual std::unique_ptr<platform::WindowSystem> WrapWindows(std::unique_ptr<platform::WindowSystem> windows) {
        return windows;
    }

    void TearDown() override {
        if (app && app->mWidgetManager) {
            for (Lyra::Widget* widget : added) app->mWidgetManager->RemoveWidget(widget);
            app->mWidgetManager->RemoveWidget(&ticker);
            app->mWidgetManager->RemoveWidget(&backdrop);
        }
        app.reset();
        CloseSdlDesktop();
    }

    void Add(Lyra::Widget* widget) {
        app->mWidgetManager->AddWidget(widget);
        added.push_back(widget);
    }

    std::string BoxesShown() const { return engine_sdl_test::BoxesShown(boxes); }

    SDL_Window* Window() const { return sdl->sdl_window(app->mMainWindow); }
    Uint32 WindowId() const { return SDL_GetWindowID(Window()); }

    Screenshot Shot() const { return ReadWindow(Window()); }

    static bool Shows(const Screenshot& shot, const std::vector<Expected>& expected) {
        if (shot.empty()) return false;
        for (const Expected& e : expected) {
            if (!close_to(shot.logical_rgb(e.x, e.y), e.rgb)) return false;
        }
        return true;
    }

    // Passes of the application's own loop until `done` holds, at most `maxPasses`. Counted in
    // passes, not in seconds: a loaded machine runs them slower but gets as far. A pass with
    // nothing to do waits for input at most one update period, so the limit also gives anything
    // timed (a hover, a blink) half a minute.
    bool RunUntil(const std::function<bool()>& done, int maxPasses = 3000) {
        for (int pass = 0; pass < maxPasses; ++pass) {
            if (done()) return true;
            app->ProcessOneStep(nullptr);
        }
        return done();
    }

    // Runs the loop until the window shows every expected pixel; the last screenshot is kept.
    // With a width, the window must also be that wide.
    bool RunUntilShown(const std::vector<Expected>& expected, int width = 0) {
        int pass = 0;
        return RunUntil([&] {
            // Reading the window back costs more than a pass; every few passes is soon enough.
            if (pass++ % 4 != 0) return false;
            lastShot = Shot();
            return (width == 0 || lastShot.width == width) && Shows(lastShot, expected);
        });
    }

    // Every expected pixel that the last screenshot does not show, for the failure message.
    std::string Mismatches(const std::vector<Expected>& expected) const {
        if (lastShot.empty()) return "no screenshot could be read from the window";
        std::string text = std::to_string(lastShot.width) + " x " + std::to_string(lastShot.height) + ":";
        char line[128];
        for (const Expected& e : expected) {
            const std::uint32_t got = lastShot.logical_rgb(e.x, e.y);
            if (close_to(got, e.rgb)) continue;
            std::snprintf(line, sizeof line, " %s at %d,%d is %06X, not %06X;", e.what, e.x, e.y, got, e.rgb);
            text += line;
        }
        return text;
    }

    void MovePointer(int x, int y) { MovePointerTo(Window(), x, y); }
    static void Push(SDL_Event event) { PushEvent(event); }
    void Click(int x, int y) {
        MovePointer(x, y);
        Push(sdl_test::mouse_button(WindowId(), SDL_BUTTON_LEFT, true, 1, x, y));
        Push(sdl_test::mouse_button(WindowId(), SDL_BUTTON_LEFT, false, 1, x, y));
    }

    platform::HeadlessMessageBoxes boxes;
    platform::sdl::SdlWindowSystem* sdl = nullptr;
    std::unique_ptr<SdlApp> app;
    Patch backdrop{0x285A28, false};
    Patch ticker{0x102030, true};
    std::vector<Lyra::Widget*> added;
    Screenshot lastShot;
};

}  // namespace engine_sdl_test
