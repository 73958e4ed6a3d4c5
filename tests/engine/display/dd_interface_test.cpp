// The display driver on the headless display it stands in when the application has none: Init
// takes the playfield, the result names, presenting, and the cursor moved under the display lock.
#include "engine/display/dd_interface.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "engine/app/lyra_app_base.hpp"

namespace {

using Lyra::DDInterface;

Lyra::Image* FakeImage() {
    static int picture = 0;
    return reinterpret_cast<Lyra::Image*>(&picture);
}

TEST(DisplayDriver, ResultNames) {
    const struct {
        int result;
        const char* name;
    } cases[] = {
        {0, "RESULT_OK"},
        {1, "RESULT_FAIL"},
        {2, "RESULT_DD_CREATE_FAIL"},
        {3, "RESULT_SURFACE_FAIL"},
        {4, "RESULT_EXCLUSIVE_FAIL"},
        {5, "RESULT_DISPCHANGE_FAIL"},
        {6, "RESULT_INVALID_COLORDEPTH"},
        {7, "RESULT_UNKNOWN"},
        {-1, "RESULT_UNKNOWN"},
    };
    for (const auto& c : cases) EXPECT_EQ(DDInterface::ResultToString(c.result), c.name) << c.result;
}

TEST(DisplayDriver, InitTakesThePlayfieldAndPresentsAfterwards) {
    Lyra::LyraAppBase app;
    app.mWidth = 800;
    app.mHeight = 600;
    DDInterface display(&app);
    EXPECT_FALSE(display.Redraw(nullptr));
    EXPECT_EQ(display.Init(7, false), DDInterface::RESULT_OK);
    EXPECT_EQ(display.mWidth, 800);
    EXPECT_EQ(display.mHeight, 600);
    EXPECT_EQ(display.mPresentRect, Lyra::Rect(0, 0, 800, 600));
    EXPECT_EQ(display.mAspect.mNumerator, 4);
    EXPECT_EQ(display.mAspect.mDenominator, 3);
    EXPECT_EQ(display.mWindow, 7u);
    EXPECT_FALSE(display.mWindowed);
    EXPECT_EQ(display.mMsPerFrame, 1000u / display.mRefreshRate);
    EXPECT_TRUE(display.Redraw(nullptr));
    display.ReleaseSurfaces();
    EXPECT_FALSE(display.Redraw(nullptr));
}

TEST(DisplayDriver, TheCursorPictureReportsChangesAndIsDrawnWhereAsked) {
    Lyra::LyraAppBase app;
    DDInterface display(&app);
    display.Init(1, true);
    EXPECT_FALSE(display.SetCursorImage(nullptr));
    // Without a picture a move is only remembered.
    display.SetCursorPos(5, 6);
    EXPECT_EQ(display.mPendingCursorX, 5);
    EXPECT_EQ(display.mDrawnCursorX, 0);
    EXPECT_TRUE(display.SetCursorImage(FakeImage()));
    EXPECT_FALSE(display.SetCursorImage(FakeImage()));
    display.SetCursorPos(10, 20);
    EXPECT_EQ(display.mDrawnCursorX, 10);
    EXPECT_EQ(display.mDrawnCursorY, 20);
    // A present draws the cursor at the position left for it.
    display.mPendingCursorX = 30;
    display.mPendingCursorY = 40;
    EXPECT_TRUE(display.Redraw(nullptr));
    EXPECT_EQ(display.mDrawnCursorX, 30);
    EXPECT_EQ(display.mDrawnCursorY, 40);
}

TEST(DisplayDriver, ACursorMoveWaitsForTheDisplayLock) {
    Lyra::LyraAppBase app;
    DDInterface display(&app);
    display.Init(1, true);
    display.SetCursorImage(FakeImage());
    std::thread mover;
    {
        Lyra::ScopedLock held(display.mSurfaceLock);
        mover = std::thread([&display] { display.SetCursorPos(70, 80); });
        // However long the mover runs, it cannot draw while the lock is held here.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(display.mDrawnCursorX, 0);
    }
    mover.join();
    EXPECT_EQ(display.mDrawnCursorX, 70);
    EXPECT_EQ(display.mDrawnCursorY, 80);
}

}  // namespace
