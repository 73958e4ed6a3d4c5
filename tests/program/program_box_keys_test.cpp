// A box of the engine's own over the game's window takes the keys while it stands, on a bare X
// server as under a window manager that frames windows (openbox): the player's pointer rests on
// the box and nothing gives it the keyboard but the program. Return answers it, and what was typed
// at it never reaches the game behind it.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/profile.hpp"
#include "core/profiles.hpp"
#include "framing_window_manager.hpp"
#include "platform/paths.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

enum class Desktop { bare, openbox };

class ProgramBoxKeys : public StartedProgramTest, public ::testing::WithParamInterface<Desktop> {
protected:
    // Whether the box has gone within a few seconds.
    bool BoxGoes() {
        for (int look = 0; look < 50; ++look) {
            if (!x.window_titled("Video Stats")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

// The video statistics box comes over the new-player dialog, which holds "bob". With the pointer
// on the box, "xy" and Return are typed: Return answers the box. The player then types "z" into
// the dialog and Return: the player is "bobz", without the keys typed at the box.
TEST_P(ProgramBoxKeys, ABoxTakesTheKeysWhileItStandsAndNoneReachTheGameBehindIt) {
    std::unique_ptr<FramingWindowManager> manager;
    if (GetParam() == Desktop::openbox) {
        manager = std::make_unique<FramingWindowManager>(x);
        ASSERT_TRUE(manager->failure().empty()) << manager->failure();
    }
    const ScreenLook main_menu{"main-menu", data_picture("menu/main/background"), 0, 0, true};
    const ScreenLook loading{"loading", data_picture("menu/loading/background"), 0, 0, true};
    full_screens = {&main_menu, &loading};
    const ScreenLook new_player =
        Modal("new-player", "new-player", data_picture("menu/new-player/background"));
    Start({.full_screen = false});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    x.focus(Window());
    x.type("bob");

    const std::optional<WindowPlace> box = OpenTheVideoStatsBox();
    ASSERT_TRUE(box.has_value()) << "no box\n" << ReadIfThere(terminal);
    Keep(x.picture(*box), "box");
    x.move_pointer(*box, box->width / 2, box->height / 2);
    x.type("xy");
    // The box may take a moment after it shows to listen to keys: Return again until it goes.
    bool answered = false;
    for (int i = 0; i < 5 && !answered; ++i) {
        x.key("Return");
        answered = BoxGoes();
    }
    EXPECT_TRUE(answered) << "the box took no Return with the pointer on it";
    if (!answered) {
        // Given the keyboard, the box goes, so that what reached the game behind it shows.
        for (int i = 0; i < 12 && x.window_titled("Video Stats"); ++i) {
            x.focus(*box);
            x.key("Return");
            BoxGoes();
        }
    }

    // The dialog takes the player's keys again: the name ends with "z". The game's window has the
    // keyboard back once the program has seen its box go.
    const unsigned long game = Window().window;
    for (int i = 0; i < 100 && x.keyboard_focus() != game; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (WaitForAny({&new_player, &main_menu}, seconds(60)) == &new_player) {
        x.type("z");
        x.key("Return");
        EXPECT_TRUE(WaitFor(main_menu, seconds(60)));
    }
    End();
    EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"bobz"});
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramBoxKeys, ::testing::Values(Desktop::bare, Desktop::openbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return info.param == Desktop::bare ? "WithoutAWindowManager" : "UnderOpenbox";
                         });

}  // namespace
