// The real program on a desktop exactly the playfield's size, under a window manager that grants
// full screen, with a window chosen in the user settings: a window there would run off the screen
// with its frame, so every start runs full screen, and the stored choice of a window stays for a
// larger desktop. CTest runs these on an 800 x 600 screen of their own (program_small_desktop_tests).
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

}  // namespace
