// A shell application on the headless desktop and a fake clock (the engine's own test desktop,
// whose waits move the clock), with a screen system that records what the tick hands it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/app/app_fixture.hpp"
#include "lyra/shell/app.hpp"

namespace shell_test {

namespace wm = platform::wm;

class RecordingScreens final : public tolva::lyra::ShellScreenSystem {
public:
    void update() override {
        ++updates;
        log.push_back("update");
    }
    void handle_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t) override {
        log.push_back("input " + std::to_string(message) + ":" + std::to_string(wparam));
    }
    int updates = 0;
    std::vector<std::string> log;
};

class TestShell final : public tolva::lyra::App {
public:
    TestShell() {
        mProductName = "ZarvokShellTest";
        mWidth = 800;
        mHeight = 600;
        set_application_name("zarvok_shell_test");
    }
    ~TestShell() override { Shutdown(); }

    bool exit_requested() override { return exit_wanted; }
    tolva::lyra::ShellScreenSystem* create_screen_system() override { return &screens; }
    bool can_close() override { return closing_allowed; }
    void RestoreResolutionAndExit(int exitCode) override { throw app_test::ExitRequested{exitCode}; }
    bool OverrideChangeDir(const std::string&) override { return true; }

    RecordingScreens screens;
    bool exit_wanted = false;
    bool closing_allowed = true;
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        boxes.set_sink([](const std::string&) {});
        platform::set_message_box_backend(&boxes);
        auto windows = std::make_unique<app_test::FakeTimeDesktop>(clock);
        desktop = windows.get();
        app = std::make_unique<TestShell>();
        app->SetWindowSystem(std::move(windows));
    }
    ~ShellTest() override {
        app.reset();
        platform::set_message_box_backend(nullptr);
    }

    // Init, then one long stall's tick, so the shell's accounts start from zero.
    void start() {
        app->Init();
        clock.advance_ms(1000);
        app->tick();
        app->screens = RecordingScreens();
    }
    platform::HeadlessWindowSystem& headless() { return desktop->desktop(); }
    platform::Message at(std::uint32_t msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) const {
        return platform::Message{app->mMainWindow, msg, wparam, lparam, 0};
    }
    // Passes of the engine's loop until its own input queue is handed to the widgets.
    void drain() {
        if (!app_test::DrainAppInput(*app, headless())) FAIL() << "the input was not handed out";
    }

    platform::FakeClock clock{1000};
    platform::ScopedClock scoped_clock{clock};
    platform::HeadlessMessageBoxes boxes;
    app_test::FakeTimeDesktop* desktop = nullptr;
    std::unique_ptr<TestShell> app;
};

}  // namespace shell_test
