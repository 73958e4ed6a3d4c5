// A full-screen game minimised and restored under a window manager that frames windows (openbox,
// on a 1024 x 768 screen) comes back whole: at the main menu, where only small parts move, and in a
// paused stage, where nothing does, with 3D on and off; restored by the window manager and by a
// second start. What the X server shows of the window is read back after each restore: nothing
// that showed before is black.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "framing_window_manager.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

// The share of the playfield that may show black after a restore where it did not before: the
// menu's moving parts may pass over a dark spot, a lost picture leaves most of the screen black.
constexpr double kMostBlackened = 0.02;
constexpr int kRestores = 6;

class MinimisedFullScreen : public FirstStageTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override { program.reset(); }

    // How the window comes back.
    enum class Restorer { window_manager, second_start };

    // Minimises the window, waits until it has gone from the screen, restores it and expects the
    // picture it showed before back within a few seconds, and still a second later.
    void MinimiseAndRestore(const std::string& name, Restorer restorer) {
        const WindowPlace window = Window();
        ASSERT_NE(window.window, 0u);
        const Picture before = Playfield();
        ASSERT_FALSE(before.empty());
        x.minimise(window);
        ASSERT_TRUE(Gone(seconds(20))) << name << ": the window was not minimised\n" << ReadIfThere(terminal);
        if (restorer == Restorer::window_manager) {
            x.activate(window);
        } else {
            StartASecondCopy();
            if (HasFatalFailure()) return;
        }
        Picture after;
        double blackened = 1.0;
        const auto end = std::chrono::steady_clock::now() + seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            after = Shown();
            blackened = BlackenedShare(before, after);
            if (blackened <= kMostBlackened) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (blackened <= kMostBlackened) {
            // A picture drawn too early, into a window not yet on the screen, is lost a moment later.
            std::this_thread::sleep_for(seconds(1));
            after = Shown();
            blackened = BlackenedShare(before, after);
        }
        Keep(after, name);
        EXPECT_LE(blackened, kMostBlackened) << name << ": " << blackened * 100
                                             << " % of what showed before shows black after the restore";
    }

    // The playfield as shown now; empty while the window is not on the screen.
    Picture Shown() {
        const std::optional<WindowPlace> place = x.window_of(program->Pid());
        return place ? PlayfieldOf(x.picture(*place)) : Picture{};
    }
    bool Gone(seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!x.window_of(program->Pid())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

};

TEST_P(MinimisedFullScreen, ComesBackWholeAtTheMainMenuAndInAPausedStage) {
    const FramingWindowManager manager(x);
    ASSERT_TRUE(manager.failure().empty()) << manager.failure();
    Start({.full_screen = true, .acceleration_3d = GetParam()});
    ToTheMainMenu(road.main_menu, "restorer");
    if (HasFatalFailure()) return;
    ASSERT_EQ(Window().width, 1024) << "the game runs full screen";
    for (int restore = 1; restore <= kRestores; ++restore) {
        MinimiseAndRestore("main-menu-restored-" + std::to_string(restore), Restorer::window_manager);
        if (HasFatalFailure()) return;
    }

    IntoTheFirstStage(road);
    if (HasFatalFailure()) return;
    x.key("space");
    ASSERT_TRUE(WaitFor(pause, seconds(30)));
    for (int restore = 1; restore <= kRestores; ++restore) {
        // The last one as a second start restores it.
        const Restorer restorer = restore == kRestores ? Restorer::second_start : Restorer::window_manager;
        MinimiseAndRestore("paused-stage-restored-" + std::to_string(restore), restorer);
        if (HasFatalFailure()) return;
    }
    End();
}

INSTANTIATE_TEST_SUITE_P(Program, MinimisedFullScreen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "With3D" : "Without3D");
                         });

}  // namespace
