// The real game application on the SDL2 back end in a window on the virtual X display, over a copy
// of the data folder the build generated: the program's own loop is run pass by pass, input is
// injected as SDL events (the pointer warped too) that reach the game through the window's message
// pump, the shell's input queue and the screens' routing, and the window is read back for
// screenshots. The process's clock is the platform's fake clock, moved on by 40 ms every pass of the
// loop and whenever the loop would wait: the game's steps keep pace with that clock while the engine
// draws after each burst of catching-up updates, as on a slow machine, and a minute of play takes a
// few seconds here.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/sdl/engine_window_fixture.hpp"
#include "../../lyra/gui_sdl/window_test_files.hpp"
#include "../../platform/sdl/fast_forward_window_system.hpp"
#include "../../platform/sdl/sdl_window_fixture.hpp"
#include "gui/app/game_app.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/config_store.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "platform/clock.hpp"
#include "platform/display.hpp"
#include "platform/message_box.hpp"
#include "platform/paths.hpp"
#include "platform/sdl/mouse_translation.hpp"
#include "platform/sdl/sdl_window_system.hpp"
#include "test_support/temp_home.hpp"

namespace play_sdl_test {

namespace fs = std::filesystem;
using engine_sdl_test::Screenshot;

inline fs::path content_dir() { return ZARVOK_CONTENT_DIR; }

// The test output folder, fixed before the tests change folder.
inline fs::path output_dir() {
    static const fs::path dir = fs::absolute(window_test_files::OutputFolder());
    return dir;
}

// The game application, except that the ways out of the process throw and the working folder stays.
class WindowGameApp : public tolva::orx::GameApp {
public:
    ~WindowGameApp() override { Shutdown(); }
    void RestoreResolutionAndExit(int exitCode) override { throw engine_sdl_test::ExitRequested{exitCode}; }
    bool OverrideChangeDir(const std::string&) override { return true; }
};

using sdl_test::FastForwardWindows;

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) {
            GTEST_SKIP() << reason << ": the game's window tests need a virtual X display";
        }
        output_dir();
        ASSERT_TRUE(fs::exists(content_dir() / "play.url")) << "the build did not generate " << content_dir();
        // The program folder: a copy of the generated one, since the game writes its configuration there.
        // Every test is a first run on the machine: no per-user files from an earlier test.
        for (const std::string& own : {platform::user_data_folder(), platform::user_config_folder(), platform::cache_folder()}) {
            fs::remove_all(own);
        }
        folder_ = test_support::current_home().root() / "game";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const char* part : {"data", "config", "play.url"}) {
            fs::copy(content_dir() / part, folder_ / part, fs::copy_options::recursive);
        }
        // The shell reads the application's configuration beside the executable, which is this
        // test program: the shipped one goes there, as it lies beside the game's program.
        const fs::path beside = fs::path(platform::program_folder()) / "config";
        fs::remove_all(beside);
        fs::copy(content_dir() / "config", beside, fs::copy_options::recursive);
        saved_folder_ = fs::current_path();
        fs::current_path(folder_);
        tolva::lyra::app_config().clear();
        tolva::lyra::user_config().clear();

        std::unique_ptr<platform::sdl::SdlWindowSystem> windows;
        std::unique_ptr<platform::Display> display;
        engine_sdl_test::OpenSdlDesktop(boxes_, windows, display);
        if (HasFatalFailure()) return;
        sdl_ = windows.get();
        app = std::make_unique<WindowGameApp>();
        app->SetMessageBoxBackend(&boxes_);
        app->SetWindowSystem(std::make_unique<FastForwardWindows>(std::move(windows), clock_));
        app->SetDisplay(std::move(display));
        before_init();
        ASSERT_NO_THROW(app->Init()) << boxes_shown();
        ASSERT_NE(app->mMainWindow.load(), 0u) << boxes_shown();
        // What the application's Run does before its loop.
        engine_sdl_test::ShowInFront(*sdl_, app->mMainWindow);
        app->mRunning = true;
        if (app->mStartLoadingThread) app->StartLoadingThread();
    }

    void TearDown() override {
        if (app) app->mRunning = false;
        // As the program's run does: the skins' cached pictures go before the application that
        // registered them.
        if (app) {
            tolva::lyra::skin().clear_image_cache();
            tolva::lyra::common_skin().clear_image_cache();
        }
        app.reset();
        tolva::lyra::destroy_skins();
        tolva::lyra::reset_skin_settings();
        engine_sdl_test::CloseSdlDesktop();
        if (!saved_folder_.empty()) fs::current_path(saved_folder_);
    }

    tolva::orx::gui::ScreenSystem& screens() const { return *app->game_screen_system(); }
    tolva::orx::gui::SessionControllerBase& factory() const { return *screens().screen_factory(); }
    template <class Screen>
    Screen* top() const {
        return dynamic_cast<Screen*>(screens().top_screen());
    }

    // One pass of the program's main loop: input pumped and queued, engine updates, the shell's
    // fixed steps of the screens, a frame drawn and presented.
    void pass() {
        if (app->mShutdown) return;
        clock_.advance_ms(FastForwardWindows::kFrameMs);
        app->RunUntilUpdated();
        after_pass();
    }
    // What a test adds to the application before it starts (a sound device), and does after each
    // pass of the loop (hears what the pass played).
    virtual void before_init() {}
    virtual void after_pass() {}
    // Passes until `done` holds, for at most `game_seconds` of the program's clock.
    bool run_until(const std::function<bool()>& done, double game_seconds = 20) {
        const std::uint32_t start = clock_.now_ms();
        while (platform::ms_difference(clock_.now_ms(), start) < game_seconds * 1000.0) {
            if (done()) return true;
            if (app->mShutdown) return false;
            pass();
        }
        return done();
    }

    std::string boxes_shown() const { return engine_sdl_test::BoxesShown(boxes_); }

    SDL_Window* window() const { return sdl_->sdl_window(app->mMainWindow); }
    Uint32 window_id() const { return SDL_GetWindowID(window()); }

    // A playfield point in the window's pixels, wherever the frame is letterboxed.
    SDL_Point window_point(float x, float y) const {
        int width = 0, height = 0;
        SDL_GetWindowSize(window(), &width, &height);
        const platform::Rect shown = platform::sdl::presentation_rect({width, height}, platform::kLogicalClientSize);
        return {shown.left + static_cast<int>(x * shown.width() / platform::kLogicalClientSize.x),
                shown.top + static_cast<int>(y * shown.height() / platform::kLogicalClientSize.y)};
    }
    void move_pointer(float x, float y) {
        const SDL_Point at = window_point(x, y);
        engine_sdl_test::MovePointerTo(window(), at.x, at.y);
    }
    void click(float x, float y, Uint8 button = SDL_BUTTON_LEFT) {
        move_pointer(x, y);
        const SDL_Point at = window_point(x, y);
        push(sdl_test::mouse_button(window_id(), button, true, 1, at.x, at.y));
        push(sdl_test::mouse_button(window_id(), button, false, 1, at.x, at.y));
    }
    static void push(SDL_Event event) { engine_sdl_test::PushEvent(event); }

    Screenshot shot() const { return engine_sdl_test::ReadWindow(window()); }
    // The window read back once two more frames were drawn, kept as a PNG in the output folder.
    Screenshot keep_shot(const std::string& name) {
        const int drawn = app->mDrawCount.load();
        run_until([&] { return app->mDrawCount.load() >= drawn + 2; }, 5);
        Screenshot taken = shot();
        EXPECT_FALSE(taken.empty()) << "the window could not be read back";
        if (!taken.empty()) {
            EXPECT_TRUE(window_test_files::WriteScreenshot(taken, output_dir() / (name + ".png"))) << name;
        }
        return taken;
    }

    platform::FakeClock clock_{1000};
    platform::ScopedClock scoped_clock_{clock_};
    std::unique_ptr<WindowGameApp> app;

private:
    platform::HeadlessMessageBoxes boxes_;
    platform::sdl::SdlWindowSystem* sdl_ = nullptr;
    fs::path folder_;
    fs::path saved_folder_;
};

}  // namespace play_sdl_test
