// The application over a headless display: frames reach it, a refused full-screen mode falls back
// to a window (also on a desktop no larger than the playfield), switching between window and full screen re-creates the window and the display,
// a lost display is recovered through PresentFrame, and a software cursor moved on a still screen
// is presented within a frame.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/widgets/widget.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/headless/headless_display.hpp"

namespace app_test {
namespace {

using Lyra::DDInterface;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;

// Fills its rectangle with blue.
class BluePanel : public Lyra::Widget {
public:
    void Draw(Lyra::Graphics* graphics) override {
        graphics->SetColor(Lyra::Color(static_cast<int>(kBlue)));
        graphics->FillRect(0, 0, mWidth, mHeight);
    }
};

class AppDisplay : public AppTest {
protected:
    AppDisplay() {
        auto made = std::make_unique<platform::HeadlessDisplay>(app->GetWindowSystem());
        display = made.get();
        app->SetDisplay(std::move(made));
    }

    void FillFrame(std::uint32_t colour) {
        ASSERT_NE(app->mDDInterface->GetDrawSurface(), nullptr);
        app->mDDInterface->GetDrawSurface()->fill({0, 0, app->mWidth, app->mHeight}, colour);
    }
    std::uint32_t PresentedPixel(int x, int y) const {
        return display->last_presented_frame() == nullptr ? 0xDEADu
                                                           : display->last_presented_frame()->pixel(x, y) & 0xFFFFFF;
    }

    platform::HeadlessDisplay* display = nullptr;
};

TEST_F(AppDisplay, AFrameDrawnByTheApplicationIsPresented) {
    app->Init();
    ASSERT_TRUE(app->mDDInterface->mSurfacesReady);
    FillFrame(kRed);
    app->PresentFrame(nullptr);
    EXPECT_EQ(display->present_count(), 1);
    EXPECT_EQ(display->last_presented_window(), app->mMainWindow);
    EXPECT_EQ(PresentedPixel(0, 0), kRed);
    EXPECT_EQ(PresentedPixel(799, 599), kRed);
    EXPECT_FALSE(app->mDisplayLost);
}

// Only the part the widgets drew since the last present goes out: the rest of the window keeps
// what it showed, whatever else the frame holds there.
TEST_F(AppDisplay, AFrameGoesOutAsThePartTheWidgetsDrew) {
    app->Init();
    headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
    DrainInput();
    FillFrame(kRed);
    app->PresentFrame(nullptr);
    BluePanel panel;
    panel.Resize(Lyra::Rect(10, 20, 30, 40));
    app->mWidgetManager->AddWidget(&panel);
    FillFrame(kGreen);
    app->mWidgetManager->mDrawnArea = Lyra::Rect();
    app->mEarliestNextDrawTime = clock.now_ms();
    const int presents = display->present_count();
    EXPECT_TRUE(app->Redraw());
    EXPECT_EQ(display->present_count(), presents + 1);
    // Blue, to within the rounding of the fill's colour.
    EXPECT_EQ(PresentedPixel(15, 25) & 0xFFFF00u, 0u);
    EXPECT_GE(PresentedPixel(15, 25), kBlue - 2);
    EXPECT_EQ(PresentedPixel(100, 100), kRed) << "outside the panel the window keeps the frame before";
    EXPECT_EQ(app->mWidgetManager->mDrawnArea, Lyra::Rect()) << "presented, the part is forgotten";
    app->mWidgetManager->RemoveWidget(&panel);
}

TEST_F(AppDisplay, ARefusedFullScreenModeFallsBackToAWindow) {
    display->inject_faults({.refuse_mode_change = true});
    app->mIsWindowed = false;
    app->Init();
    EXPECT_TRUE(app->mFullScreenTried);
    EXPECT_TRUE(app->mIsWindowed);
    EXPECT_TRUE(app->mIsPhysWindowed);
    EXPECT_TRUE(app->mDDInterface->mWindowed);
    EXPECT_FALSE(display->is_full_screen());
    EXPECT_TRUE(app->exitCodes.empty());
    FillFrame(kRed);
    app->PresentFrame(nullptr);
    EXPECT_EQ(PresentedPixel(400, 300), kRed);
}

TEST_F(AppDisplay, ARefusedFullScreenOnADesktopOfThePlayfieldsSizeFallsBackToAWindowAtTheTopLeft) {
    // A window would not fit there with its frame, so the start goes to full screen; refused, a
    // window as large as the screen is all that is left.
    headless().set_screen_size(platform::Point{800, 600});
    display->set_desktop_mode({800, 600, 32, 60});
    display->inject_faults({.refuse_mode_change = true});
    app->Init();
    EXPECT_TRUE(app->mFullScreenTried);
    EXPECT_TRUE(app->mIsPhysWindowed);
    EXPECT_TRUE(app->mDDInterface->mWindowed);
    EXPECT_TRUE(app->exitCodes.empty());
    const auto window = headless().window(app->mMainWindow);
    ASSERT_TRUE(window.has_value());
    EXPECT_FALSE(window->spec.full_screen);
    EXPECT_EQ(window->spec.x, 0);
    EXPECT_EQ(window->spec.y, 0);
    ASSERT_TRUE(app->mDDInterface->mSurfacesReady);
    FillFrame(kRed);
    app->PresentFrame(nullptr);
    EXPECT_EQ(PresentedPixel(0, 0), kRed);
    EXPECT_EQ(PresentedPixel(799, 599), kRed);

    // That window loses its display like any other: it is set up again in the window, not
    // ended as if the desktop's depth were at fault.
    headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
    DrainInput();
    display->inject_faults({.lose_surfaces = true});
    app->PresentFrame(nullptr);
    display->inject_faults({});
    EXPECT_FALSE(app->mShutdown);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
    FillFrame(0x0000FF);
    app->PresentFrame(nullptr);
    EXPECT_FALSE(app->mDisplayLost);
    EXPECT_EQ(PresentedPixel(0, 0), 0x0000FFu);
}

TEST_F(AppDisplay, AnUnusableDesktopDepthEndsWithTheDepthMessage) {
    // 24 bits: a window cannot draw, so full screen is forced, which gets no primary either.
    display->set_desktop_mode({1024, 768, 24, 60});
    EXPECT_THROW(app->Init(), ExitRequested);
    EXPECT_TRUE(app->mForceFullScreen);
    EXPECT_EQ(app->exitCodes, std::vector<int>{1});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text.rfind("Failed to initialize DirectDraw: RESULT_SURFACE_FAIL CreateSurface", 0),
              0u)
        << boxes.shown()[0].text;
}

TEST_F(AppDisplay, ChangingTheScreenModeRecreatesTheWindowAndTheDisplay) {
    app->Init();
    const struct {
        bool windowed;
        bool fullScreenAfter;
    } steps[] = {{false, true}, {true, false}, {false, true}, {true, false}};
    int presents = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.windowed ? "to a window" : "to full screen");
        const platform::WindowId before = app->mMainWindow;
        app->SetScreenMode(step.windowed);
        EXPECT_NE(app->mMainWindow, before);
        EXPECT_EQ(app->mIsPhysWindowed, step.windowed);
        EXPECT_EQ(app->mDDInterface->mWindowed, step.windowed);
        EXPECT_EQ(app->mDDInterface->mWindow, app->mMainWindow);
        EXPECT_EQ(display->is_full_screen(), step.fullScreenAfter);
        EXPECT_EQ(headless().window(app->mMainWindow)->spec.full_screen, !step.windowed);
        FillFrame(step.windowed ? kRed : 0x00FF00);
        app->PresentFrame(nullptr);
        EXPECT_EQ(display->present_count(), ++presents);
        EXPECT_EQ(display->last_presented_window(), app->mMainWindow);
        EXPECT_EQ(PresentedPixel(10, 10), step.windowed ? kRed : 0x00FF00u);
    }
    // The same mode again changes nothing.
    const platform::WindowId kept = app->mMainWindow;
    app->SetScreenMode(true);
    EXPECT_EQ(app->mMainWindow, kept);
}

// The ending saves first and waits on nothing of the display; the desktop's mode comes back, and
// the window goes, as the application leaves the screen after the saving.
TEST_F(AppDisplay, ShutdownLeavesTheScreenAsItIsAndLeavingItPutsTheDesktopBack) {
    app->mIsWindowed = false;
    app->Init();
    headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
    ASSERT_TRUE(display->is_full_screen());
    app->Shutdown();
    EXPECT_TRUE(display->is_full_screen());
    EXPECT_NE(headless().window_state(app->mMainWindow), platform::WindowState::hidden);
    app->LeaveTheScreen();
    EXPECT_FALSE(display->is_full_screen());
    EXPECT_EQ(headless().window_state(app->mMainWindow), platform::WindowState::hidden);
}

TEST_F(AppDisplay, ALostDisplayIsRecoveredThroughPresentFrame) {
    app->Init();
    headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
    DrainInput();
    FillFrame(kRed);
    app->PresentFrame(nullptr);
    ASSERT_EQ(display->present_count(), 1);

    display->inject_faults({.lose_surfaces = true});
    app->PresentFrame(nullptr);
    EXPECT_TRUE(app->mDisplayLost);
    EXPECT_EQ(display->present_count(), 1);
    // The active application sets the display up again at once, with fresh surfaces.
    EXPECT_TRUE(app->mDDInterface->mSurfacesReady);
    EXPECT_FALSE(app->mDDInterface->GetPrimarySurface()->is_lost());

    display->inject_faults({});
    FillFrame(0x0000FF);
    app->PresentFrame(nullptr);
    EXPECT_FALSE(app->mDisplayLost);
    EXPECT_EQ(display->present_count(), 2);
    EXPECT_EQ(PresentedPixel(0, 0), 0x0000FFu);
    EXPECT_TRUE(app->exitCodes.empty());
}

TEST_F(AppDisplay, ASoftwareCursorMovedOnAStillScreenIsPresentedWithinOneFrame) {
    app->Init();
    headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
    DrainInput();
    Lyra::MemoryImage picture(nullptr);
    const std::vector<std::uint32_t> white(16, 0xFFFFFFFFu);
    picture.SetBits(white.data(), 4, 4, true);
    app->mMouseInWindow = true;
    app->EnableCustomCursors(true);
    app->SetCursorImage(0, &picture);
    Lyra::DDInterface& driver = *app->mDDInterface;
    RunFor(1100);
    FillFrame(kRed);

    // The thread's two moves: drawn on the primary at once, or left for a present that is due.
    const struct {
        const char* name;
        int x, y;
        bool drawnByTheThread;
    } moves[] = {{"drawn by the thread", 200, 150, true}, {"left for the present", 400, 300, false}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        // The screen is still and was just presented: the next forced present is a second away.
        app->mLastPresentTime = clock.now_ms();
        app->mEarliestNextDrawTime = clock.now_ms();
        const int presents = display->present_count();
        if (move.drawnByTheThread) {
            driver.SetCursorPos(move.x, move.y);
        } else {
            driver.mPendingCursorX = move.x;
            driver.mPendingCursorY = move.y;
        }
        RunFor(driver.mMsPerFrame);
        EXPECT_GT(display->present_count(), presents);
        EXPECT_EQ(PresentedPixel(move.x, move.y), 0xFFFFFFu);
        EXPECT_EQ(PresentedPixel(move.x + 40, move.y), kRed);
        // Nothing moved since: the screen stays still.
        const int after = display->present_count();
        RunFor(100);
        EXPECT_EQ(display->present_count(), after);
    }
    EXPECT_EQ(PresentedPixel(200, 150), kRed);
}

}  // namespace
}  // namespace app_test
