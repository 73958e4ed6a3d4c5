// The real program as a screensaver ("-screensaver"): the first real input ends it at once, with
// no question asked and exit code 0, whether that input is the mouse moved on (a few small moves
// are forgiven), a key or a click.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "program_process.hpp"
#include "screen_watch.hpp"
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

TEST_P(ProgramScreensaver, TheFirstRealInputEndsItWithoutAQuestion) {
    ProgramProcess program({}, mOutput, {"-screensaver"});
    std::optional<WindowPlace> window;
    for (int i = 0; i < 600; ++i) {
        window = x.window_of(program.Pid());
        if (window && ShowsSomething(x.picture(*window))) break;
        std::this_thread::sleep_for(100ms);
    }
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

}  // namespace
