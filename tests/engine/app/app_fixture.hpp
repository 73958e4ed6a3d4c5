// What the application object's tests share: an application whose ways out of the process throw
// instead of ending it, a headless desktop whose waits move a fake clock (so simulated time passes
// only while the loop waits), scripted message boxes, and a widget that logs what reaches it.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/lyra_app_base.hpp"
#include "engine/widgets/widget.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"
#include "platform/headless/headless_window_system.hpp"
#include "platform/message_box.hpp"
#include "platform/termination_signals.hpp"

namespace app_test {

// A termination signal sent to the process, as `kill` sends one, and noted before the test goes on:
// while the application holds its lock, its listener, not the calling thread, takes it.
inline void SendTerminationSignal(int signal) {
    const unsigned before = platform::termination_requests_so_far();
    ASSERT_EQ(::kill(::getpid(), signal), 0);
    for (int i = 0; i < 20000 && platform::termination_requests_so_far() == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(platform::termination_requests_so_far(), before) << "the signal was never noted";
}

// Thrown where the application would end the process.
struct ExitRequested {
    int code = 0;
};

class TestApp : public Lyra::LyraAppBase {
public:
    TestApp() {
        mProductName = "ZarvokTest";
        mWidth = 800;
        mHeight = 600;
    }
    ~TestApp() override { Shutdown(); }

    void RestoreResolutionAndExit(int exitCode) override {
        exitCodes.push_back(exitCode);
        throw ExitRequested{exitCode};
    }
    // The tests never move the process's working folder.
    bool OverrideChangeDir(const std::string&) override { return true; }
    void OnLoadingDone() override { loadingDoneAtUpdate = mUpdateCount; }
    void UpdateFraction(float fraction) override {
        fractions.push_back(fraction);
        LyraAppBase::UpdateFraction(fraction);
    }
    bool Redraw() override {
        updatesAtRedraw.push_back(mUpdateCount);
        return LyraAppBase::Redraw();
    }
    void OnScreenModeChosen(bool windowed) override { chosenModes.push_back(windowed ? "window" : "full screen"); }
    void OnButtonDown(int id) override { buttonEvents.push_back("down " + std::to_string(id)); }
    void OnButtonUp(int id) override { buttonEvents.push_back("up " + std::to_string(id)); }
    using LyraAppBase::OnButtonDown;

    std::vector<int> exitCodes;
    int loadingDoneAtUpdate = -1;
    std::vector<float> fractions;
    std::vector<int> updatesAtRedraw;
    std::vector<std::string> buttonEvents;
    std::vector<std::string> chosenModes;
};

// The headless desktop, except that a wait with nothing queued lets the fake clock run to the end
// of the wait at once: the loop's idle time passes without a second thread.
class FakeTimeDesktop final : public platform::WindowSystem {
public:
    explicit FakeTimeDesktop(platform::FakeClock& clock) : clock_(clock) {}

    platform::HeadlessWindowSystem& desktop() { return desktop_; }
    int waits() const { return waits_; }
    std::uint64_t waitedMs() const { return waitedMs_; }

    void wait_for_message(std::uint32_t timeout_ms) override {
        ++waits_;
        if (desktop_.pending_messages() != 0) return;
        waitedMs_ += timeout_ms;
        clock_.advance_ms(timeout_ms);
    }

    platform::WindowId create_window(const platform::WindowSpec& spec) override { return desktop_.create_window(spec); }
    void destroy_window(platform::WindowId window) override { desktop_.destroy_window(window); }
    void show_window(platform::WindowId window, platform::ShowCommand command) override {
        desktop_.show_window(window, command);
    }
    platform::WindowState window_state(platform::WindowId window) const override { return desktop_.window_state(window); }
    void set_title(platform::WindowId window, const std::string& title) override { desktop_.set_title(window, title); }
    void set_icon(platform::WindowId window, const platform::ArgbPicture& icon) override { desktop_.set_icon(window, icon); }
    void move_window(platform::WindowId window, int x, int y) override { desktop_.move_window(window, x, y); }
    platform::Rect window_rect(platform::WindowId window) const override { return desktop_.window_rect(window); }
    platform::Rect client_rect_on_screen(platform::WindowId window) const override {
        return desktop_.client_rect_on_screen(window);
    }
    platform::Rect outer_rect_for_client(const platform::Rect& client, bool maximise_box) const override {
        return desktop_.outer_rect_for_client(client, maximise_box);
    }
    bool set_full_screen(platform::WindowId window, bool full_screen) override {
        return desktop_.set_full_screen(window, full_screen);
    }
    void set_enabled(platform::WindowId window, bool enabled) override { desktop_.set_enabled(window, enabled); }
    platform::Rect work_area() const override { return desktop_.work_area(); }
    platform::Point screen_size() const override { return desktop_.screen_size(); }
    platform::WindowId active_window() const override { return desktop_.active_window(); }
    void bring_to_front(platform::WindowId window) override { desktop_.bring_to_front(window); }
    void bring_to_front_for_start(platform::WindowId window, const platform::ActivationToken& token) override {
        desktop_.bring_to_front_for_start(window, token);
    }
    platform::ActivationToken start_activation_token() override { return desktop_.start_activation_token(); }
    platform::WindowId window_at(platform::Point screen) const override { return desktop_.window_at(screen); }
    platform::Point cursor_position() const override { return desktop_.cursor_position(); }
    platform::Point cursor_position_in(platform::WindowId window) const override {
        return desktop_.cursor_position_in(window);
    }
    bool peek_message(platform::Message& out) override { return desktop_.peek_message(out); }
    void post_message(const platform::Message& message) override { desktop_.post_message(message); }
    void wake() override { desktop_.wake(); }
    void default_window_proc(const platform::Message& message) override { desktop_.default_window_proc(message); }
    void set_timer(platform::WindowId window, std::uintptr_t id, std::uint32_t period_ms) override {
        desktop_.set_timer(window, id, period_ms);
    }
    void kill_timer(platform::WindowId window, std::uintptr_t id) override { desktop_.kill_timer(window, id); }
    std::uint32_t register_window_message(const std::string& name) override {
        return desktop_.register_window_message(name);
    }
    void set_capture(platform::WindowId window) override { desktop_.set_capture(window); }
    void release_capture() override { desktop_.release_capture(); }
    platform::WindowId capture() const override { return desktop_.capture(); }
    void show_cursor(bool shown) override { desktop_.show_cursor(shown); }
    platform::CursorId standard_cursor(platform::StandardCursor shape) override { return desktop_.standard_cursor(shape); }
    platform::CursorId create_cursor(const platform::ArgbPicture& picture, platform::Point hot_spot) override {
        return desktop_.create_cursor(picture, hot_spot);
    }
    void destroy_cursor(platform::CursorId cursor) override { desktop_.destroy_cursor(cursor); }
    void set_cursor(platform::CursorId cursor) override { desktop_.set_cursor(cursor); }
    void track_mouse(platform::WindowId window, std::uint32_t hover_ms) override { desktop_.track_mouse(window, hover_ms); }
    std::string clipboard_text() const override { return desktop_.clipboard_text(); }
    bool set_clipboard_text(const std::string& text) override { return desktop_.set_clipboard_text(text); }
    std::string last_error() const override { return desktop_.last_error(); }

private:
    platform::FakeClock& clock_;
    platform::HeadlessWindowSystem desktop_;
    int waits_ = 0;
    std::uint64_t waitedMs_ = 0;
};

// Logs every input handler call that reaches it, in order.
class RecordingWidget : public Lyra::Widget {
public:
    RecordingWidget() { mWantsFocus = true; }

    void MouseEnter() override { log.push_back("enter"); }
    void MouseLeave() override { log.push_back("leave"); }
    void MouseMove(int x, int y) override { log.push_back("move " + Point(x, y)); }
    void MouseDown(int x, int y, int button, int clicks) override {
        log.push_back("down " + Point(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
    }
    void MouseUp(int x, int y, int button, int clicks) override {
        log.push_back("up " + Point(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
    }
    void MouseDrag(int x, int y) override { log.push_back("drag " + Point(x, y)); }
    void MouseWheel(int steps) override { log.push_back("wheel " + std::to_string(steps)); }
    void KeyDown(int key) override { log.push_back("keydown " + std::to_string(key)); }
    void KeyUp(int key) override { log.push_back("keyup " + std::to_string(key)); }
    void CharInput(wchar_t character) override { log.push_back("char " + std::to_string(static_cast<long>(character))); }
    void GotFocus() override {
        Widget::GotFocus();
        log.push_back("gotfocus");
    }
    void LostFocus() override {
        Widget::LostFocus();
        log.push_back("lostfocus");
    }
    void Update() override {
        Widget::Update();
        ++updates;
        // Something changes every `changeEvery` updates (every update unless set otherwise), so
        // that by default every run of updates has something to draw.
        if (updates % changeEvery == 0) Invalidate();
    }
    void UpdateFraction(float) override { ++fractionalUpdates; }

    std::vector<std::string> log;
    int updates = 0;
    int fractionalUpdates = 0;
    int changeEvery = 1;

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

// Passes of the application's loop until everything queued was handed out or the loop stopped;
// false when it never got there.
inline bool DrainAppInput(Lyra::LyraAppBase& app, const platform::HeadlessWindowSystem& headless) {
    for (int pass = 0; pass < 1000; ++pass) {
        if (!app.ProcessOneStep(nullptr)) return true;
        if (app.mInputQueue.empty() && headless.pending_messages() == 0 &&
            app.mLoopState != Lyra::LyraAppBase::LOOP_MESSAGES) {
            return true;
        }
    }
    return false;
}

// An application with a headless desktop on a fake clock and scripted message boxes.
class AppTest : public ::testing::Test {
protected:
    AppTest() {
        // The boxes are read back from the backend; they need not be printed as well.
        boxes.set_sink([](const std::string&) {});
        platform::set_message_box_backend(&boxes);
        auto windows = std::make_unique<FakeTimeDesktop>(clock);
        desktop = windows.get();
        app = std::make_unique<TestApp>();
        app->SetWindowSystem(std::move(windows));
    }
    ~AppTest() override {
        TearDownWidget();
        app.reset();
        platform::set_message_box_backend(nullptr);
    }

    platform::HeadlessWindowSystem& headless() { return desktop->desktop(); }

    // Init, the main window shown and active, and a widget over the whole playfield that has the
    // focus.
    void StartWithWidget() {
        app->Init();
        headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
        DrainInput();
        widget.Resize(0, 0, app->mWidth, app->mHeight);
        app->mWidgetManager->AddWidget(&widget);
        app->mWidgetManager->SetFocus(&widget);
        widget.log.clear();
    }

    // Passes of the loop until everything queued was handed out (or the loop stopped).
    void DrainInput() {
        if (!DrainAppInput(*app, headless())) FAIL() << "the input was not handed out";
    }
    void TearDownWidget() {
        if (app && app->mWidgetManager) app->mWidgetManager->RemoveWidget(&widget);
    }

    // Passes of the loop until the fake clock reached `ms` more. Time moves only while the loop
    // waits, so a loop that spins instead would never get there: it is stopped and reported.
    int RunFor(std::uint32_t ms) {
        const std::uint32_t end = clock.now_ms() + ms;
        const int maxPasses = 100 * static_cast<int>(ms) + 1000;
        int passes = 0;
        while (platform::ms_difference(end, clock.now_ms()) > 0 && !app->mShutdown) {
            if (passes == maxPasses) {
                ADD_FAILURE() << "the loop spun without letting time pass";
                break;
            }
            app->ProcessOneStep(nullptr);
            ++passes;
        }
        return passes;
    }

    platform::FakeClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    platform::HeadlessMessageBoxes boxes;
    FakeTimeDesktop* desktop = nullptr;
    RecordingWidget widget;
    std::unique_ptr<TestApp> app;
};

}  // namespace app_test
