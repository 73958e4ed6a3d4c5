// A second copy of the real program started while one runs: it ends with exit code 0, and the
// first one's window, minimised by the player under a window manager, shows again. A copy that
// was stopped while a later start ran in its place ends by itself when it is resumed, and the
// players' file stays as the copy in its place wrote it.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "core/profile.hpp"
#include "core/profiles.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

class ProgramSecondCopy : public StartedUnderAWindowManagerTest {
protected:
    void SetUp() override {
        StartedUnderAWindowManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        main_menu = {"main-menu", data_picture("menu/main/background"), 0, 0, true};
        loading = {"loading", data_picture("menu/loading/background"), 0, 0, true};
        full_screens = {&main_menu, &loading};
        new_player = Modal("new-player", "new-player", data_picture("menu/new-player/background"));
        select_player = Modal("select-player", "select-player", data_picture("menu/select-player/background"));
    }

    // Whether the program's window shows within the limit (or, asked the other way, stops showing).
    bool WindowShows(bool shows, seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (x.window_of(program->Pid()).has_value() == shows) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The name typed into the new-player dialog on top, and the main menu after it.
    void NameThePlayer(const std::string& name) {
        ASSERT_TRUE(WaitFor(new_player, seconds(60)));
        x.focus(Window());
        x.type(name);
        x.key("Return");
        ASSERT_TRUE(WaitFor(main_menu, seconds(60)));
    }

    // The players in the players' file, in name order.
    static std::vector<std::string> PlayersInTheFile() {
        tolva::orx::core::Profiles profiles;
        profiles.set_file((platform::user_data_folder() + "saves/profiles.dat").c_str());
        std::vector<std::string> names;
        for (unsigned i = 0; i < profiles.size(); ++i) names.push_back(profiles.at(i)->name());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScreenLook main_menu, loading, new_player, select_player;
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

// How the player brings back the copy that was stopped: it is resumed, or told to end (as
// `kill` does) while stopped and then resumed, so that the close and its look at the lock race.
enum class ComesBack { resumed, told_to_end_then_resumed };

class ProgramStoppedCopy : public ProgramSecondCopy, public ::testing::WithParamInterface<ComesBack> {};

// The player stops the first copy (as `kill -STOP` does); a later start hears nothing from it,
// runs in its place and adds a player. Back, the first copy ends with exit code 0, its own older
// players unsaved; a start after that hands over to the copy in its place.
TEST_P(ProgramStoppedCopy, EndsWhenItComesBackWithoutWritingOverTheCopyInItsPlace) {
    Start({.full_screen = false});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    NameThePlayer("alpha");
    if (HasFatalFailure()) return;
    ASSERT_EQ(PlayersInTheFile(), std::vector<std::string>{"alpha"});

    const std::unique_ptr<ProgramProcess> stopped = std::move(program);
    const fs::path stopped_terminal = terminal;
    ASSERT_EQ(kill(stopped->Pid(), SIGSTOP), 0);
    terminal = test_support::current_home().root() / "in-its-place-terminal.txt";
    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal);
    // The stopped copy keeps the last player to itself until it ends: this one asks who plays.
    ASSERT_NE(PassTheLogos(FirstLogo(), {&select_player}, seconds(120)), nullptr);
    Press("select-player", "new-player");
    NameThePlayer("bravo");
    if (HasFatalFailure()) return;
    ASSERT_EQ(PlayersInTheFile(), (std::vector<std::string>{"alpha", "bravo"}));

    if (GetParam() == ComesBack::told_to_end_then_resumed) {
        ASSERT_EQ(kill(stopped->Pid(), SIGTERM), 0);
    }
    ASSERT_EQ(kill(stopped->Pid(), SIGCONT), 0);
    std::optional<int> status = stopped->WaitForEnd(seconds(60));
    if (!status.has_value()) {
        ADD_FAILURE() << "the resumed copy runs beside the one in its place\n" << ReadIfThere(stopped_terminal);
        // Ended as a logout ends it, which writes whatever it holds.
        kill(stopped->Pid(), SIGTERM);
        status = stopped->WaitForEnd(seconds(60));
    }
    ASSERT_TRUE(status.has_value()) << ReadIfThere(stopped_terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(stopped_terminal);
    EXPECT_EQ(PlayersInTheFile(), (std::vector<std::string>{"alpha", "bravo"}))
        << "the copy that came back wrote its players over the file of the copy in its place";

    const fs::path third_terminal = test_support::current_home().root() / "third-terminal.txt";
    ProgramProcess third(std::vector<std::string>{}, third_terminal);
    status = third.WaitForEnd(seconds(120));
    ASSERT_TRUE(status.has_value()) << "the third copy runs beside the one in its place\n"
                                    << ReadIfThere(third_terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadIfThere(third_terminal);
    Keep(Playfield(), "in-its-place");
    End();
    EXPECT_EQ(PlayersInTheFile(), (std::vector<std::string>{"alpha", "bravo"}));
}

INSTANTIATE_TEST_SUITE_P(HowItComesBack, ProgramStoppedCopy,
                         ::testing::Values(ComesBack::resumed, ComesBack::told_to_end_then_resumed),
                         [](const ::testing::TestParamInfo<ComesBack>& info) {
                             return info.param == ComesBack::resumed ? "Resumed" : "ToldToEndThenResumed";
                         });

}  // namespace
