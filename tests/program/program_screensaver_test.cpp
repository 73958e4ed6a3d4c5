// The real program as a screensaver ("-screensaver"): the first real input ends it at once, with
// no question asked and exit code 0, whether that input is the mouse moved on (three moves are
// forgiven, the fourth ends it), a key or a click.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "program_process.hpp"
#include "screen_watch.hpp"
#include "test_support/fake_window_manager.hpp"
#include "x_session.hpp"

namespace {

using namespace program_test;

struct SaverInput {
    std::string name;
    std::function<void(XSession&, const WindowPlace&)> give;
};

void PrintTo(const SaverInput& input, std::ostream* out) { *out << input.name; }

class ProgramScreensaver : public ::testing::TestWithParam<SaverInput> {
protected:
    void SetUp() override {
        RequireVirtualDisplay(x);
        if (IsSkipped() || HasFatalFailure()) return;
    }

    XSession x;
    fs::path mOutput = test_support::current_home().root() / "terminal.txt";
};

// Whether anything but black shows: the screensaver's loop is drawing.
bool ShowsSomething(const Picture& picture) {
    for (const std::uint32_t pixel : picture.rgb)
        if ((pixel & 0xFFFFFF) != 0) return true;
    return false;
}

// The program's window once it draws, at its width when one is given; nothing within a minute.
std::optional<WindowPlace> DrawingWindow(XSession& x, const ProgramProcess& program, int width = 0) {
    std::optional<WindowPlace> window;
    for (int i = 0; i < 600; ++i) {
        window = x.window_of(program.Pid());
        if (window && (width == 0 || window->width == width) && ShowsSomething(x.picture(*window))) return window;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

TEST_P(ProgramScreensaver, TheFirstRealInputEndsItWithoutAQuestion) {
    ProgramProcess program({}, mOutput, {"-screensaver"});
    const std::optional<WindowPlace> window = DrawingWindow(x, program);
    ASSERT_TRUE(window.has_value()) << "no window\n" << ReadIfThere(mOutput);
    GetParam().give(x, *window);
    const std::optional<int> status = program.WaitForEnd(60s);
    ASSERT_TRUE(status.has_value()) << "still running after the input\n" << ReadIfThere(mOutput);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << ReadIfThere(mOutput);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << ReadIfThere(mOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramScreensaver,
    ::testing::Values(
        SaverInput{"MouseMovedOn",
                   [](XSession& x, const WindowPlace& w) {
                       for (int step = 1; step <= 6; ++step) x.move_pointer(w, w.width * step / 8, w.height / 2);
                   }},
        // The pointer comes to the window first, so that the key goes to it.
        SaverInput{"Key",
                   [](XSession& x, const WindowPlace& w) {
                       x.move_pointer(w, w.width / 2, w.height / 2);
                       x.key("a");
                   }},
        SaverInput{"Click", [](XSession& x, const WindowPlace& w) { x.click(w, w.width / 2, w.height / 2); }}),
    [](const ::testing::TestParamInfo<SaverInput>& info) { return info.param.name; });

// Where the screensaver runs: full screen under a window manager that grants it, or in a window
// on a bare server, where full screen is refused. Either way its window comes up under the resting
// pointer, after a first window of the start.
struct SaverDesktop {
    std::string name;
    bool window_manager;
    int window_width;
};

void PrintTo(const SaverDesktop& desktop, std::ostream* out) { *out << desktop.name; }

class ProgramScreensaverMoves : public ::testing::TestWithParam<SaverDesktop> {
protected:
    void SetUp() override {
        RequireVirtualDisplay(x);
        if (IsSkipped() || HasFatalFailure()) return;
        if (GetParam().window_manager) {
            manager = std::make_unique<test_support::FakeWindowManager>(test_support::FakeWindowManager::Answer::grant);
        }
    }
    void TearDown() override { manager.reset(); }

    XSession x;
    std::unique_ptr<test_support::FakeWindowManager> manager;
    fs::path mOutput = test_support::current_home().root() / "terminal.txt";
};

TEST_P(ProgramScreensaverMoves, ThreeMovesLeaveItRunningAndTheFourthEndsIt) {
    ProgramProcess program({}, mOutput, {"-screensaver"});
    const std::optional<WindowPlace> window = DrawingWindow(x, program, GetParam().window_width);
    ASSERT_TRUE(window.has_value()) << "no window " << GetParam().window_width << " pixels wide\n" << ReadIfThere(mOutput);
    // To places the pointer has not been, far enough apart to be other points of the picture too.
    const auto move_to = [&](int move) { x.move_pointer(*window, window->width / 3 + 10 * move, window->height / 3); };
    for (int move = 1; move <= 3; ++move) move_to(move);
    // A count that took the window's coming for moves ends it at once: within this wait.
    const std::optional<int> early = program.WaitForEnd(5s);
    ASSERT_FALSE(early.has_value()) << "ended by three moves\n" << ReadIfThere(mOutput);
    move_to(4);
    const std::optional<int> status = program.WaitForEnd(60s);
    ASSERT_TRUE(status.has_value()) << "still running after the fourth move\n" << ReadIfThere(mOutput);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << ReadIfThere(mOutput);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << ReadIfThere(mOutput);
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramScreensaverMoves,
                         ::testing::Values(SaverDesktop{"FullScreenUnderAWindowManager", true, 1024},
                                           SaverDesktop{"AWindowOnABareServer", false, 800}),
                         [](const ::testing::TestParamInfo<SaverDesktop>& info) { return info.param.name; });

}  // namespace
