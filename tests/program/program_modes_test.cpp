// The real program switched between full screen and a window under a window manager that grants
// full screen: again and again, by Alt+Enter and through the options, with the pointer moving and
// the image cursor on, it ends normally; the options and the stored setting follow the mode the
// player switched to, so the next start comes back in it.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

// The virtual screen's width, which a granted full screen covers.
constexpr int kScreenWidth = 1024;
// A run of the suite; ZARVOK_MODE_SWITCHES asks for a longer one.
constexpr int kDefaultSwitches = 24;

class ProgramModes : public StartedUnderAWindowManagerTest {
protected:
    void SetUp() override {
        StartedUnderAWindowManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        main_menu = {"main-menu", data_picture("menu/main/background"), 0, 0, true};
        options = Modal("options", "options", data_picture("menu/options/background"));
        ASSERT_FALSE(main_menu.picture.empty());
        ASSERT_FALSE(options.picture.empty());
        full_screens = {&main_menu};
    }
    void ToTheMainMenu() { StartedProgramTest::ToTheMainMenu(main_menu, "switcher"); }

    // A click on a control of the screen on top, wherever the window shows the playfield.
    void Press(const std::string& screen, const std::string& control) {
        const PlayfieldRect place = skin_control(screen, control);
        ASSERT_GT(place.width, 0) << screen << "/" << control << " is not in the skin";
        const WindowPlace window = Window();
        const auto [wx, wy] = InWindow(window, place.centre_x(), place.centre_y());
        x.click(window, wx, wy);
    }

    // Full screen ticked or unticked in the options, kept with OK.
    void FlipFullScreenInTheOptions() {
        Press("main", "options");
        ASSERT_TRUE(WaitFor(options, seconds(60)));
        // The dialog takes clicks once it has come in (under a second).
        std::this_thread::sleep_for(seconds(1));
        Press("options", "full-screen");
        Press("options", "ok");
    }

    // The program's window once it is as wide as the mode makes it: the screen in full screen, the
    // playfield in a window.
    WindowPlace WindowFor(bool full_screen) { return WindowOfWidth(full_screen ? kScreenWidth : kPlayfieldWidth); }

    // The pointer moved over the window as a player's hand moves it: round the playfield's corners.
    void MovePointerAbout(const WindowPlace& window) {
        for (const auto& [px, py] : {std::pair{60, 60}, std::pair{740, 80}, std::pair{720, 540}, std::pair{400, 300}}) {
            const auto [wx, wy] = InWindow(window, px, py);
            x.move_pointer(window, wx, wy);
        }
    }

    ScreenLook main_menu, options;
};

TEST_F(ProgramModes, ManySwitchesWithThePointerMovingAndTheImageCursorOnEndNormally) {
    int switches = kDefaultSwitches;
    if (const char* asked = std::getenv("ZARVOK_MODE_SWITCHES")) switches = std::max(1, std::atoi(asked));
    Start({.full_screen = true, .acceleration_3d = true, .custom_cursors = true});
    ToTheMainMenu();
    if (HasFatalFailure()) return;
    bool full_screen = true;
    for (int done = 0; done < switches; ++done) {
        SCOPED_TRACE("switch " + std::to_string(done + 1));
        // Every fifth through the options, the rest by Alt+Enter over the window.
        if (done % 5 == 4) {
            FlipFullScreenInTheOptions();
        } else {
            x.chord({"Alt_L", "Return"});
        }
        if (HasFatalFailure()) return;
        full_screen = !full_screen;
        const WindowPlace window = WindowFor(full_screen);
        ASSERT_FALSE(HasFailure());
        MovePointerAbout(window);
    }
    Keep(Playfield(), "after-the-switches");
    End();
    const std::string said = ReadIfThere(terminal);
    EXPECT_EQ(said.find("X error"), std::string::npos) << said;
    EXPECT_EQ(StoredFullScreen(), full_screen);
}

TEST_F(ProgramModes, AfterAltEnterTheOptionsAndTheStoredSettingFollowTheMode) {
    Start({.full_screen = true, .acceleration_3d = true, .custom_cursors = false});
    ToTheMainMenu();
    if (HasFatalFailure()) return;
    x.chord({"Alt_L", "Return"});
    ASSERT_FALSE(WindowFor(false).window == 0);
    // The options show full screen unticked now: ticking it goes back to full screen.
    FlipFullScreenInTheOptions();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(WindowFor(true).window == 0);
    x.chord({"Alt_L", "Return"});
    ASSERT_FALSE(WindowFor(false).window == 0);
    End();
    EXPECT_EQ(StoredFullScreen(), false);

    // The next start comes back in a window.
    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal);
    ASSERT_TRUE(ComesUp({&main_menu}, seconds(120)));
    EXPECT_EQ(Window().width, kPlayfieldWidth);
    End();
}

}  // namespace
