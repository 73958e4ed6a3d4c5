// A first start (full screen asked for) on a desktop exactly the playfield's size: a window there
// would not fit with its frame, so the application starts in full screen; where full screen is
// refused (no window manager offers it) the game must still show its frames, in a window as large
// as the screen. What counts is what the X server holds, not what SDL believes it drew.
#include "../../platform/sdl/sdl_x_window.hpp"
#include "../sdl/engine_window_fixture.hpp"
#include "test_support/fake_window_manager.hpp"
#include "test_support/x_window_picture.hpp"

namespace engine_sdl_test {
namespace {

constexpr std::uint32_t kBackdrop = 0x285A28, kRed = 0xFF0000, kBlue = 0x0000FF;

class SmallDesktop : public EngineWindowTest {
protected:
    // The window's pixels as the X server has them.
    Screenshot ServerShot() const {
        const test_support::Picture picture = test_support::x_window_picture(sdl_test::x_window_of(Window()));
        Screenshot shot;
        shot.width = picture.width;
        shot.height = picture.height;
        shot.pixels = picture.rgb;
        return shot;
    }

    // Runs the loop until the X server shows every expected pixel in a window as large as the screen.
    bool RunUntilTheServerShows(const std::vector<Expected>& expected) {
        int pass = 0;
        return RunUntil([&] {
            if (pass++ % 4 != 0) return false;
            lastShot = ServerShot();
            return lastShot.width == 800 && lastShot.height == 600 && Shows(lastShot, expected);
        });
    }

    void ExpectTheFrameOnTheServer() {
        red.Resize(100, 100, 100, 80);
        blue.Resize(600, 420, 160, 140);
        Add(&red);
        Add(&blue);
        const std::vector<Expected> frame = {
            {150, 140, kRed, "red patch"},   {101, 101, kRed, "red's top left"}, {198, 178, kRed, "red's bottom right"},
            {680, 490, kBlue, "blue patch"}, {400, 300, kBackdrop, "backdrop"},  {30, 560, kBackdrop, "backdrop"},
            {210, 140, kBackdrop, "beside red"},
        };
        EXPECT_TRUE(RunUntilTheServerShows(frame)) << Mismatches(frame) << BoxesShown();
    }

    Patch red{kRed, false};
    Patch blue{kBlue, false};
};

// The bare virtual display: nothing can make a window full screen.
using SmallDesktopWithoutAWindowManager = SmallDesktop;

TEST_F(SmallDesktopWithoutAWindowManager, TheRefusedFullScreenFallsBackToAWindowAsLargeAsTheScreen) {
    EXPECT_TRUE(app->mFullScreenTried);
    EXPECT_TRUE(app->mIsPhysWindowed) << "the display runs in a window";
    EXPECT_FALSE(sdl->is_full_screen(app->mMainWindow));
    ExpectTheFrameOnTheServer();
}

TEST_F(SmallDesktopWithoutAWindowManager, AskingForFullScreenAgainEndsInAWindowThatShowsTheFrame) {
    app->SetScreenMode(false);
    EXPECT_TRUE(app->mIsPhysWindowed);
    ExpectTheFrameOnTheServer();
}

// Under a window manager that grants full screen, as a player's desktop has one.
class SmallDesktopUnderAWindowManager : public SmallDesktop {
protected:
    void SetUp() override {
        if (std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY") == nullptr) {
            manager = std::make_unique<test_support::FakeWindowManager>(test_support::FakeWindowManager::Answer::grant);
        }
        SmallDesktop::SetUp();
    }
    void TearDown() override {
        SmallDesktop::TearDown();
        manager.reset();
    }
    std::unique_ptr<test_support::FakeWindowManager> manager;
};

TEST_F(SmallDesktopUnderAWindowManager, TheGameStartsInFullScreenAndShowsTheFrame) {
    EXPECT_FALSE(app->mIsPhysWindowed);
    EXPECT_TRUE(sdl->is_full_screen(app->mMainWindow));
    ExpectTheFrameOnTheServer();
}

}  // namespace
}  // namespace engine_sdl_test
