// The program's window as the desktop sees it: it carries the game's own icon, the picture the
// content generator paints, from the first window on.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

#include "program_process.hpp"
#include "x_session.hpp"

namespace {

using namespace program_test;

TEST(ProgramWindow, CarriesTheGeneratedIcon) {
    if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) {
        GTEST_SKIP() << reason << ": the program needs a virtual X display";
    }
    XSession x;
    ASSERT_TRUE(x.unusable_reason().empty()) << x.unusable_reason();
    const fs::path terminal = test_support::current_home().root() / "terminal.txt";
    ProgramProcess program({"SDL_AUDIODRIVER"}, terminal);
    ASSERT_TRUE(program.WaitUntilRunning()) << ReadIfThere(terminal);
    // The icon comes once the start-up is over, so the window may show without it for a while.
    std::optional<WindowPlace> window;
    std::pair<int, int> icon{0, 0};
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (icon.first == 0 && std::chrono::steady_clock::now() < end) {
        window = x.window_of(program.Pid());
        if (window) icon = x.icon_size(*window);
        if (icon.first == 0) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(window.has_value()) << "the program shows no window\n" << ReadIfThere(terminal);
    EXPECT_EQ(icon, (std::pair<int, int>{48, 48})) << ReadIfThere(terminal);
    kill(program.Pid(), SIGTERM);
    EXPECT_TRUE(program.WaitForEnd(60s).has_value());
}

}  // namespace
