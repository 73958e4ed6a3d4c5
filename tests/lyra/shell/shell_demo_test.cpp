// The shell's question before a close in demos: a recording keeps where the question came, so
// that a playback asks it at the same update and the recorded answer meets it there; a close of
// the player's during a playback ends it without a question.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/app/app_fixture.hpp"
#include "lyra/shell/app.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
namespace wm = platform::wm;
using Log = std::vector<std::string>;

// Runs a shell on fake time to record a demo, then plays the demo back and compares the two runs.
// A close message leads to can_close, which logs the update and refuses; a later 'Y' reaches
// AnsweringScreens, which sets answered, and exit_requested then lets the run end. The log lines
// carry mUpdateCount, so equal logs mean that question and answer fell on the same updates. The
// demo is written when the recording shell is destroyed, so that has to happen before the playback
// starts.
class DemoShell;

// Screens whose one control answers the close question: 'Y' pressed while it is open.
class AnsweringScreens final : public tolva::lyra::ShellScreenSystem {
public:
    // Only keeps the reference: the shell is still being constructed when it passes itself in, so
    // its members must not be touched here.
    explicit AnsweringScreens(DemoShell& app) : app_(app) {}
    void update() override {}
    void handle_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t) override;

private:
    DemoShell& app_;
};

class DemoShell final : public tolva::lyra::App {
public:
    explicit DemoShell(const std::string& command_line) : screens(*this) {
        mProductName = "ZarvokShellDemoTest";
        mProductVersion = "1.0";
        mWidth = 800;
        mHeight = 600;
        set_application_name("zarvok_shell_demo_test");
        SetCommandLine(command_line);
    }
    // Shut down here, while screens and this class's overrides still exist; by the time a base
    // destructor runs they are gone.
    ~DemoShell() override { Shutdown(); }

    bool exit_requested() override { return answered; }
    // Points to a member of the shell, so whoever receives it must not delete it.
    tolva::lyra::ShellScreenSystem* create_screen_system() override { return &screens; }
    // The question opens and the close waits for its answer.
    bool can_close() override {
        log.push_back("asked after update " + std::to_string(mUpdateCount));
        question_open = true;
        // Refusing leaves the shell running; a second close would be refused and logged again.
        return false;
    }
    // Throws in place of ending the process, so an exit shows up as a test failure and does not
    // stop the test program.
    void RestoreResolutionAndExit(int exit_code) override { throw app_test::ExitRequested{exit_code}; }
    bool OverrideChangeDir(const std::string&) override { return true; }

    AnsweringScreens screens;
    bool question_open = false;
    bool answered = false;
    Log log;
};

// The window procedure's key code is compared with the letter itself. Before the question is open
// the key is ignored and leaves no log line.
void AnsweringScreens::handle_input_message(std::uint32_t message, std::uintptr_t wparam, std::intptr_t) {
    if (message != wm::kKeyDown || wparam != 'Y' || !app_.question_open) return;
    app_.answered = true;
    app_.log.push_back("answered after update " + std::to_string(app_.mUpdateCount));
}

class ShellDemo : public ::testing::Test {
protected:
    ShellDemo() {
        boxes.set_sink([](const std::string&) {});
        // Installed before a shell exists and removed only after the last one is gone, so a box
        // shown during startup or shutdown still lands in boxes.
        platform::set_message_box_backend(&boxes);
        const fs::path folder = test_support::current_home().tmp();
        fs::create_directories(folder);
        demo_path = (folder / "shell.dmo").string();
    }
    ~ShellDemo() override {
        app.reset();
        platform::set_message_box_backend(nullptr);
    }

    void start(const std::string& options) {
        // The old shell goes first, so a recording is on disk before the next shell is given the
        // same demo path.
        app.reset();
        auto windows = std::make_unique<app_test::FakeTimeDesktop>(clock);
        // Taken before ownership moves to the shell; it is valid only as long as that shell keeps
        // its window system.
        desktop = windows.get();
        app = std::make_unique<DemoShell>("zarvok " + options + " -demofile=" + demo_path);
        app->SetWindowSystem(std::move(windows));
        app->Init();
        headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
    }
    platform::HeadlessWindowSystem& headless() { return desktop->desktop(); }
    platform::Message at(std::uint32_t msg, std::uintptr_t wparam = 0) const {
        return platform::Message{app->mMainWindow, msg, wparam, 0, 0};
    }
    // Steps the loop until the fake clock has moved by ms or the shell has shut down: from 1000,
    // run(200) ends at 1200. The times are compared by their difference, since end may wrap round
    // 32 bits, and the pass limit stops a loop whose clock stands still.
    void run(std::uint32_t ms) {
        const std::uint32_t end = clock.now_ms() + ms;
        for (int pass = 0;
             pass < 200000 && platform::ms_difference(end, clock.now_ms()) > 0 && !app->mShutdown; ++pass) {
            app->ProcessOneStep(nullptr);
        }
    }
    // Only queues the press and the release; a run has to follow to deliver them.
    void key(int code) {
        headless().script({at(wm::kKeyDown, static_cast<std::uintptr_t>(code)),
                           at(wm::kKeyUp, static_cast<std::uintptr_t>(code))});
    }

    // Declared before scoped_clock and app, and so destroyed after both.
    platform::FakeClock clock{1000};
    platform::ScopedClock scoped_clock{clock};
    platform::HeadlessMessageBoxes boxes;
    app_test::FakeTimeDesktop* desktop = nullptr;
    std::unique_ptr<DemoShell> app;
    std::string demo_path;
};

TEST_F(ShellDemo, ARecordedCloseAsksAgainInThePlaybackWhereItsAnswerEndsTheRun) {
    start("-record");
    run(200);
    // A key before the question is no answer: the question is not open yet.
    key('Y');
    run(100);
    headless().script({at(wm::kClose, 0)});
    run(300);
    key('Y');
    run(1000);
    ASSERT_TRUE(app->mShutdown) << "the answer ends the recorded run";
    const Log recorded = app->log;
    const int recorded_updates = app->mUpdateCount;
    // One line for the question and one for the answer; the early key has left none.
    ASSERT_EQ(recorded.size(), 2u);
    app.reset();  // writes the demo

    start("-play");
    // The recording took at most about 1600 ms (200 + 100 + 300 + 1000), so there is ample time
    // for the playback to end by itself. No input is scripted: the close and the answer can come
    // only from the demo.
    run(5000);
    EXPECT_TRUE(app->mShutdown) << "the recorded answer ends the playback";
    EXPECT_EQ(app->log, recorded);
    EXPECT_EQ(app->mUpdateCount, recorded_updates);
    EXPECT_FALSE(app->mDemoFailed);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ShellDemo, ThePlayersCloseEndsAPlaybackWithoutAQuestion) {
    start("-record");
    run(2000);
    app.reset();  // ended from outside: the demo holds no close

    start("-play");
    run(300);
    headless().script({at(wm::kClose, 0)});
    run(300);
    EXPECT_TRUE(app->mShutdown);
    EXPECT_TRUE(app->log.empty()) << "no question was asked";
    // The close comes 300 ms into a playback of a 2000 ms recording, so the count stays well short
    // of the whole demo.
    EXPECT_LT(app->mUpdateCount, 100) << "the playback ended at the close, not at the demo's end";
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
