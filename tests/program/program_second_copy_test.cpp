// A second copy of the real program started while one runs: it ends with exit code 0, and the
// first one's window, minimised by the player under a window manager, shows again.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

class ProgramSecondCopy : public StartedUnderAWindowManagerTest {
protected:
    // Whether the program's window shows within the limit (or, asked the other way, stops showing).
    bool WindowShows(bool shows, seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (x.window_of(program->Pid()).has_value() == shows) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_F(ProgramSecondCopy, RestoresTheMinimisedFirstWindowAndEnds) {
    Start({.full_screen = false});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    x.minimise(Window());
    ASSERT_TRUE(WindowShows(false, seconds(30))) << "the window manager did not minimise the window";

    const fs::path second_terminal = test_support::current_home().root() / "second-terminal.txt";
    ProgramProcess second(std::vector<std::string>{}, second_terminal);
    const std::optional<int> status = second.WaitForEnd(seconds(120));
    ASSERT_TRUE(status.has_value()) << "the second copy still runs\n" << ReadIfThere(second_terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(second_terminal);

    EXPECT_TRUE(WindowShows(true, seconds(30))) << "the first window stays minimised\n" << ReadIfThere(terminal);
    Keep(Playfield(), "restored");
    End();
}

}  // namespace
