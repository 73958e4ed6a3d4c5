// The real program on a desktop exactly the playfield's size, under a window manager that grants
// full screen, with a window chosen in the user settings: a window there would run off the screen
// with its frame, so every start runs full screen, the options show it so, and the stored choice
// of a window stays for a larger desktop. CTest runs these on an 800 x 600 screen of their own (program_small_desktop_tests).
#include <optional>
#include <string>

#include "platform/registry_store.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

// Starts enough to see a mode that comes from the last run's stored one, and one more.
constexpr int kStarts = 3;

class ProgramSmallDesktop : public StartedUnderAWindowManagerTest {
protected:
    void SetUp() override {
        StartedUnderAWindowManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (x.screen_size() != std::pair{kPlayfieldWidth, kPlayfieldHeight}) {
            GTEST_SKIP() << "needs a screen of 800 x 600 (CTest's program_small_desktop_tests gives one)";
        }
    }

    // The screen mode the engine stored for the next start: 1 full screen, 0 a window.
    static std::optional<std::uint32_t> StoredScreenMode() {
        const platform::RegistryStore registry(platform::default_registry_path());
        return registry.get_dword("SOFTWARE\\Tolvarin\\Zarvok", "ScreenMode");
    }
};

TEST_F(ProgramSmallDesktop, EveryStartRunsFullScreenAndTheChosenWindowIsKept) {
    WriteScreenSettings({.full_screen = false});
    for (int start = 1; start <= kStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal);
        // The mode is settled before the logos.
        ASSERT_TRUE(ComesUp({}, seconds(120)));
        const WindowPlace window = Window();
        EXPECT_TRUE(x.full_screen_state(window)) << "a window at " << window.left << "," << window.top;
        EXPECT_EQ(std::pair(window.left, window.top), std::pair(0, 0));
        EXPECT_EQ(std::pair(window.width, window.height), std::pair(kPlayfieldWidth, kPlayfieldHeight));
        End();
        if (HasFatalFailure()) return;
        EXPECT_EQ(StoredScreenMode(), 0u) << "the stored mode is the chosen window";
        EXPECT_EQ(StoredFullScreen(), false);
    }
}

// The options there show full screen as the game runs, ticked and greyed out, before and after a
// click on it; the window chosen stays stored.
TEST_F(ProgramSmallDesktop, TheOptionsShowFullScreenTickedAndGreyedOut) {
    WriteScreenSettings({.full_screen = false});
    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal);
    const ScreenLook main_menu{"main-menu", data_picture("menu/main/background"), 0, 0, true};
    const ScreenLook options = Modal("options", "options", data_picture("menu/options/background"));
    ToTheMainMenu(main_menu, "small");
    if (HasFatalFailure()) return;
    Press("main", "options");
    ASSERT_TRUE(WaitFor(options, seconds(60)));
    // The dialog takes clicks once it has come in (under a second).
    std::this_thread::sleep_for(seconds(1));
    const PlayfieldRect box = skin_control("options", "full-screen");
    ASSERT_GT(box.width, 0);
    const auto shown_look = [&](const std::string& name) {
        std::string likest;
        Picture shot;
        const auto end = std::chrono::steady_clock::now() + seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            shot = Playfield();
            double best = 0.0;
            for (const char* look : {"normal", "active", "selected", "disabled", "checked-normal", "checked-active",
                                     "checked-selected", "checked-disabled"}) {
                const double alike = likeness(shot, data_picture(std::string("menu/options/full-screen/") + look),
                                              box.left, box.top);
                if (alike > best) {
                    best = alike;
                    likest = look;
                }
            }
            if (likest == "checked-disabled") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Keep(shot, name);
        return likest;
    };
    EXPECT_EQ(shown_look("options-opened"), "checked-disabled");
    Press("options", "full-screen");
    EXPECT_EQ(shown_look("full-screen-clicked"), "checked-disabled");
    Press("options", "cancel");
    End();
    EXPECT_EQ(StoredFullScreen(), false);
}

}  // namespace
