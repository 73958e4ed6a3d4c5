// Screensaver mode and the desktop's screen saver: the command line's mode, the forgiven mouse
// moves and the input that ends the run, the swallowed system commands, the error file in the
// per-user folder, and the pause of a windowed game while the desktop's saver would run.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.hpp"
#include "platform/paths.hpp"
#include "platform/screen_saver.hpp"
#include "test_support/temp_home.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
namespace wm = platform::wm;
using platform::make_point_lparam;

class ScriptedSaver final : public platform::ScreenSaverMonitor {
public:
    platform::ScreenSaverSettings settings() const override { return mSettings; }
    bool is_running() const override { return mRunning; }
    std::optional<std::uint32_t> last_input_ms() const override { return std::nullopt; }
    platform::ScreenSaverSettings mSettings{true, 2};
    bool mRunning = false;
};

class ScreenSaver : public AppTest {
protected:
    platform::Message At(std::uint32_t msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) const {
        return platform::Message{app->mMainWindow, msg, wparam, lparam, 0};
    }
    void StartSaver() {
        app->SetCommandLine("zarvok -screensaver");
        app->Init();
        headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
        DrainInput();
    }
};

TEST_F(ScreenSaver, TheCommandLineModeHidesTheCursorAndAllowsManyCopies) {
    StartSaver();
    EXPECT_TRUE(app->IsScreenSaver());
    EXPECT_FALSE(app->mSingleInstance);
    EXPECT_EQ(app->GetCursorKind(), 11);
    EXPECT_FALSE(app->mShutdown);
}

TEST_F(ScreenSaver, ThreeSmallMovesAreForgivenTheFourthPlaceEndsTheRun) {
    StartSaver();
    headless().script({At(wm::kMouseMove, 0, make_point_lparam(5, 5)), At(wm::kMouseMove, 0, make_point_lparam(5, 5)),
                       At(wm::kMouseMove, 0, make_point_lparam(6, 5)), At(wm::kMouseMove, 0, make_point_lparam(7, 5))});
    DrainInput();
    EXPECT_FALSE(app->mShutdown);
    headless().script({At(wm::kMouseMove, 0, make_point_lparam(8, 5))});
    DrainInput();
    DrainInput();
    EXPECT_TRUE(app->mShutdown);
}

// Only the user's moves of the pointer count. The window system reports others as moves too: the
// place posted after a new window comes up, and the pointer's new place in a window moved under it.
TEST_F(ScreenSaver, MovesWithThePointerRestingAreNotCounted) {
    const platform::Point resting{500, 400};
    headless().set_cursor_position(resting);
    StartSaver();
    const auto moveAtRestInWindow = [&] {
        const platform::Rect client = headless().client_rect_on_screen(app->mMainWindow);
        headless().script({At(wm::kMouseMove, 0, make_point_lparam(resting.x - client.left, resting.y - client.top))});
        DrainInput();
    };
    for (int step = 1; step <= 4; ++step) {
        const platform::Rect outer = headless().window_rect(app->mMainWindow);
        headless().move_window(app->mMainWindow, outer.left + 7 * step, outer.top + 5 * step);
        moveAtRestInWindow();
    }
    app->SetScreenMode(false);
    DrainInput();
    app->SetScreenMode(true);
    DrainInput();
    moveAtRestInWindow();
    ASSERT_FALSE(app->mShutdown) << "ended by moves the user did not make";

    const platform::Rect client = headless().client_rect_on_screen(app->mMainWindow);
    for (int move = 1; move <= 4; ++move) {
        EXPECT_FALSE(app->mShutdown) << "before move " << move;
        headless().script({At(wm::kMouseMove, 0, make_point_lparam(resting.x - client.left + move, resting.y - client.top))});
        DrainInput();
        DrainInput();
    }
    EXPECT_TRUE(app->mShutdown) << "the fourth move ends the run";
}

TEST_F(ScreenSaver, AMoveRightAfterTheMonitorWokeDoesNotEndTheRunButAKeyDoes) {
    StartSaver();
    headless().script({At(wm::kSysCommand, platform::kScMonitorPower)});
    for (int x = 10; x < 15; ++x) headless().script({At(wm::kMouseMove, 0, make_point_lparam(x, 5))});
    DrainInput();
    EXPECT_FALSE(app->mShutdown) << "moves within a second of the monitor's wake";
    // The saver's own system commands are swallowed.
    headless().script({At(wm::kSysCommand, platform::kScClose), At(wm::kSysCommand, platform::kScScreenSave)});
    DrainInput();
    EXPECT_FALSE(app->mShutdown);
    clock.advance_ms(1500);
    headless().script({At(wm::kKeyDown, 'A')});
    DrainInput();
    DrainInput();
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(ScreenSaver, ErrorsGoIntoTheErrorFileInThePerUserFolder) {
    StartSaver();
    app->ShowErrorNarrow("first trouble");
    app->MessageBoxNarrow("second trouble", "Title", Lyra::MB_OK);
    EXPECT_TRUE(boxes.shown().empty());
    const std::string log = test_support::read_file(fs::path(platform::user_data_folder()) / "ScrError.txt");
    EXPECT_EQ(log.rfind("first trouble ", 0), 0u) << log;
    EXPECT_NE(log.find("\nsecond trouble "), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(fs::current_path() / "ScrError.txt"));

    // A new run starts the file afresh.
    app->mSaverErrorFirstWrite = true;
    app->LogScreenSaverError("third");
    EXPECT_EQ(test_support::read_file(fs::path(platform::user_data_folder()) / "ScrError.txt").find("first"),
              std::string::npos);
}

TEST_F(ScreenSaver, AWindowedGamePausesWhileTheDesktopsSaverWouldRun) {
    auto saver = std::make_unique<ScriptedSaver>();
    ScriptedSaver* desktopSaver = saver.get();
    app->SetScreenSaverMonitor(std::move(saver));
    StartWithWidget();
    // As Run does: the timer keeps the input times, idleness counts from now.
    app->mRunning = true;
    app->mLoadingHandled = true;
    app->mLastTimerTick = clock.now_ms();
    app->mLastInputTime = clock.now_ms();
    // A timeout of 2 s is anticipated to 1 s of idleness.
    RunFor(900);
    EXPECT_FALSE(app->mSystemScreenSaverRunning);
    RunFor(1500);
    ASSERT_TRUE(app->mSystemScreenSaverRunning);
    const int updates = widget.updates;
    RunFor(500);
    EXPECT_EQ(widget.updates, updates) << "no updates while the saver runs";
    // Input while the desktop's saver still runs changes nothing; once it stopped, the game goes on.
    desktopSaver->mRunning = true;
    headless().script({platform::Message{app->mMainWindow, wm::kKeyDown, 'A', 0, 0}});
    RunFor(1200);
    EXPECT_TRUE(app->mSystemScreenSaverRunning);
    desktopSaver->mRunning = false;
    for (int press = 0; press < 4; ++press) {
        headless().script({platform::Message{app->mMainWindow, wm::kKeyDown, 'B', 0, 0}});
        RunFor(400);
    }
    EXPECT_FALSE(app->mSystemScreenSaverRunning);
    EXPECT_GT(widget.updates, updates);
}

TEST_F(ScreenSaver, TheDesktopMonitorReportsNoSaverSoTheGameNeverPauses) {
    const auto monitor = platform::make_desktop_screen_saver_monitor();
    EXPECT_FALSE(monitor->settings().active);
    EXPECT_FALSE(monitor->is_running());
    StartWithWidget();
    RunFor(5000);
    EXPECT_FALSE(app->mSystemScreenSaverRunning);
}

}  // namespace
}  // namespace app_test
