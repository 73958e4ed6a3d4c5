// Presenting frames over a headless display: the drawn frame reaches the display (past the
// primary, unless it is letterboxed), the software cursor is composed into each presented frame
// at its position and never stays in the draw surface, the cursor thread's moves, and a lost
// display.
#include <gtest/gtest.h>

#include "display_test_support.hpp"

namespace {

using display_test::DisplayRig;
using display_test::Picture;
using display_test::SquarePainter;
using Lyra::DDInterface;

constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct Probe {
    int x, y;
    std::uint32_t pixel;
};

void ExpectPixels(const platform::Surface& surface, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
        EXPECT_EQ(surface.pixel(p.x, p.y) & 0xFFFFFF, p.pixel) << "at " << p.x << "," << p.y;
    }
}

// A window on a 32-bit desktop, the frame filled blue, a 16-pixel white square as cursor picture.
class DisplayPresent : public ::testing::Test {
protected:
    DisplayPresent() {
        EXPECT_EQ(rig.driver.Init(1, true), DDInterface::RESULT_OK);
        rig.driver.SetCursorPainter(&painter);
        rig.driver.GetDrawSurface()->fill({0, 0, 800, 600}, kBlue);
    }
    const platform::Surface& Presented() { return *rig.display->last_presented_frame(); }

    DisplayRig rig;
    SquarePainter painter{16};
};

TEST_F(DisplayPresent, TheDrawnFrameReachesTheDisplay) {
    rig.driver.GetDrawSurface()->fill({10, 20, 11, 21}, 0x123456);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    EXPECT_EQ(rig.display->present_count(), 1);
    EXPECT_EQ(rig.display->last_presented_window(), 1u);
    ExpectPixels(Presented(), {{0, 0, kBlue}, {799, 599, kBlue}, {10, 20, 0x123456}, {11, 20, kBlue}});
}

// The frame goes out from the draw surface as it stands, a cursor drawn into it for the present
// only: a copy of the whole frame onto the primary for every present would cost more than the
// cursor itself.
TEST_F(DisplayPresent, TheFrameSkipsThePrimaryWithOrWithoutACursor) {
    for (const bool cursor : {false, true}) {
        SCOPED_TRACE(cursor ? "with a cursor" : "without a cursor");
        rig.driver.SetCursorImage(cursor ? Picture() : nullptr);
        rig.driver.SetCursorPos(100, 100);
        ASSERT_TRUE(rig.driver.Redraw(nullptr));
        ExpectPixels(Presented(), {{0, 0, kBlue}, {799, 599, kBlue}, {100, 100, cursor ? kWhite : kBlue}});
        ExpectPixels(*rig.driver.GetPrimarySurface(), {{0, 0, 0}, {799, 599, 0}, {100, 100, 0}});
        ExpectPixels(*rig.driver.GetDrawSurface(), {{100, 100, kBlue}});
    }
}

TEST_F(DisplayPresent, APartialFrameAfterTheCursorWasTakenAwayLeavesNoTraceOfIt) {
    rig.driver.SetCursorImage(Picture());
    rig.driver.SetCursorPos(100, 100);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    ASSERT_TRUE(rig.driver.SetCursorImage(nullptr));
    const Lyra::Rect part(400, 300, 20, 10);
    ASSERT_TRUE(rig.driver.Redraw(&part));
    ExpectPixels(Presented(), {{100, 100, kBlue}, {92, 92, kBlue}, {400, 300, kBlue}});
}

TEST_F(DisplayPresent, APartialFrameUpdatesOnlyItsRectangle) {
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    rig.driver.GetDrawSurface()->fill({0, 0, 800, 600}, kWhite);
    const Lyra::Rect part(100, 50, 20, 10);
    ASSERT_TRUE(rig.driver.Redraw(&part));
    ExpectPixels(Presented(), {{100, 50, kWhite}, {119, 59, kWhite}, {120, 59, kBlue}, {99, 50, kBlue}, {0, 0, kBlue}});
}

TEST_F(DisplayPresent, TheCursorIsInThePresentedFrameButNotInTheDrawSurface) {
    rig.driver.SetCursorImage(Picture());
    rig.driver.SetCursorPos(100, 100);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    // The cell's corner is (68, 68); the 16-pixel picture sits 24 pixels into it.
    ExpectPixels(Presented(), {{92, 92, kWhite}, {107, 107, kWhite}, {91, 92, kBlue}, {108, 107, kBlue}, {0, 0, kBlue}});
    ExpectPixels(*rig.driver.GetDrawSurface(), {{92, 92, kBlue}, {100, 100, kBlue}, {107, 107, kBlue}});
}

TEST_F(DisplayPresent, AMovedCursorLeavesNoTrace) {
    rig.driver.SetCursorImage(Picture());
    rig.driver.SetCursorPos(100, 100);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    rig.driver.SetCursorPos(105, 300);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    ExpectPixels(Presented(), {{100, 100, kBlue}, {105, 300, kWhite}, {97, 292, kWhite}, {96, 292, kBlue}});
    // A move of 10 pixels: the cells overlap, and still exactly one picture is left.
    rig.driver.SetCursorPos(115, 300);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    ExpectPixels(Presented(), {{106, 300, kBlue}, {107, 300, kWhite}, {122, 300, kWhite}, {123, 300, kBlue}});
    ExpectPixels(*rig.driver.GetDrawSurface(), {{107, 300, kBlue}, {115, 300, kBlue}});
}

TEST_F(DisplayPresent, ACursorInTheCornerIsClippedToTheDisplay) {
    rig.driver.SetCursorImage(Picture());
    rig.driver.SetCursorPos(0, 0);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    ExpectPixels(Presented(), {{0, 0, kWhite}, {7, 7, kWhite}, {8, 8, kBlue}});
    rig.driver.SetCursorPos(400, 300);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    ExpectPixels(Presented(), {{0, 0, kBlue}, {7, 7, kBlue}, {400, 300, kWhite}});
}

TEST_F(DisplayPresent, APictureLargerThanTheCellIsCutToIt) {
    SquarePainter large(100);
    rig.driver.SetCursorPainter(&large);
    rig.driver.SetCursorImage(Picture());
    rig.driver.SetCursorPos(200, 200);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    ExpectPixels(Presented(), {{168, 168, kWhite}, {231, 231, kWhite}, {167, 200, kBlue}, {232, 200, kBlue}});
    rig.driver.SetCursorPos(500, 400);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    ExpectPixels(Presented(), {{168, 168, kBlue}, {231, 231, kBlue}, {468, 368, kWhite}, {531, 431, kWhite}});
}

TEST_F(DisplayPresent, WithoutAPictureNoCursorIsDrawn) {
    rig.driver.SetCursorPos(100, 100);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    ExpectPixels(Presented(), {{100, 100, kBlue}, {92, 92, kBlue}});
    EXPECT_FALSE(rig.driver.mCursorShown);
    // Turning the picture off takes a shown cursor off the screen with the next frame.
    rig.driver.SetCursorImage(Picture());
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    EXPECT_EQ(Presented().pixel(100, 100) & 0xFFFFFF, kWhite);
    EXPECT_TRUE(rig.driver.SetCursorImage(nullptr));
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    EXPECT_EQ(Presented().pixel(100, 100) & 0xFFFFFF, kBlue);
    EXPECT_FALSE(rig.driver.mCursorShown);
}

// A letterboxed frame is stretched onto the primary, which goes out with the cursor drawn over it.
// Between frames the cursor thread's move redraws the cursor there at once, the old place given
// back the frame, and taking the picture away leaves the primary as the frame showed it.
TEST(DisplayPresentThroughThePrimary, TheCursorMovesOnThePrimaryAndLeavesNoTrace) {
    DisplayRig rig({1280, 800, 32, 60});
    rig.driver.mIs3D = true;
    ASSERT_EQ(rig.driver.Init(1, false), DDInterface::RESULT_OK);
    ASSERT_TRUE(rig.driver.mLetterboxed);
    SquarePainter painter{16};
    rig.driver.SetCursorPainter(&painter);
    rig.driver.GetDrawSurface()->fill({0, 0, 800, 600}, kBlue);
    rig.driver.SetCursorImage(Picture());
    rig.driver.SetCursorPos(300, 300);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    const platform::Surface& primary = *rig.driver.GetPrimarySurface();
    ExpectPixels(*rig.display->last_presented_frame(), {{300, 300, kWhite}, {291, 300, kBlue}, {106, 300, 0}});
    rig.driver.SetCursorPos(600, 400);
    ExpectPixels(primary, {{300, 300, kBlue}, {292, 292, kBlue}, {600, 400, kWhite}, {592, 392, kWhite}});
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    ExpectPixels(*rig.display->last_presented_frame(), {{300, 300, kBlue}, {600, 400, kWhite}, {591, 400, kBlue}});
    EXPECT_TRUE(rig.driver.SetCursorImage(nullptr));
    ExpectPixels(primary, {{600, 400, kBlue}, {592, 392, kBlue}});
}

TEST_F(DisplayPresent, AMoveDuringAPresentOnlyLeavesThePosition) {
    rig.driver.SetCursorImage(Picture());
    rig.driver.mRedrawing = true;
    rig.driver.SetCursorPos(50, 60);
    EXPECT_EQ(rig.driver.mDrawnCursorX, 0);
    EXPECT_EQ(rig.driver.GetPrimarySurface()->pixel(50, 60) & 0xFFFFFF, 0u);
    rig.driver.mRedrawing = false;
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    EXPECT_EQ(rig.driver.mDrawnCursorX, 50);
    EXPECT_EQ(rig.driver.mDrawnCursorY, 60);
    ExpectPixels(Presented(), {{50, 60, kWhite}});
}

TEST_F(DisplayPresent, ALostDisplayPresentsNothingUntilInitAgain) {
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    rig.display->inject_faults({.lose_surfaces = true});
    EXPECT_FALSE(rig.driver.Redraw(nullptr));
    EXPECT_EQ(rig.driver.mLastError, "Redraw Windowed: lost");
    rig.display->inject_faults({});
    // The primary stays lost until the display is set up again.
    EXPECT_FALSE(rig.driver.Redraw(nullptr));
    EXPECT_EQ(rig.display->present_count(), 1);
    ASSERT_EQ(rig.driver.Init(1, true), DDInterface::RESULT_OK);
    rig.driver.GetDrawSurface()->fill({0, 0, 800, 600}, kWhite);
    EXPECT_TRUE(rig.driver.Redraw(nullptr));
    EXPECT_EQ(rig.display->present_count(), 2);
    ExpectPixels(Presented(), {{0, 0, kWhite}, {799, 599, kWhite}});
}

TEST(DisplayPresentFailures, ALostPresentNamesTheWayItWasShown) {
    const struct {
        bool windowed;
        bool inPopup;
        bool flipAllowed;
        const char* error;
    } cases[] = {
        {true, false, true, "Redraw Windowed: lost"},
        {false, false, true, "Redraw FullScreen Flip: lost"},
        {false, true, true, "Redraw FullScreen Blt: lost"},
        {false, false, false, "Redraw FullScreen Blt: lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        DisplayRig rig;
        rig.app.mInPopup = c.inPopup;
        rig.app.mFlipAllowed = c.flipAllowed;
        ASSERT_EQ(rig.driver.Init(1, c.windowed), DDInterface::RESULT_OK);
        rig.display->inject_faults({.lose_surfaces = true});
        EXPECT_FALSE(rig.driver.Redraw(nullptr));
        EXPECT_EQ(rig.driver.mLastError, c.error);
    }
}

TEST(DisplayPresentFormats, A16BitFrameKeepsItsPixels) {
    for (const platform::PixelLayout layout : {platform::PixelLayout::rgb565, platform::PixelLayout::rgb555}) {
        DisplayRig rig({1024, 768, 16, 60});
        rig.driver.mSixteenBitLayout = layout;
        ASSERT_EQ(rig.driver.Init(1, false), DDInterface::RESULT_OK);
        const std::uint32_t red = rig.driver.mRedToNative[255];
        rig.driver.GetDrawSurface()->fill({0, 0, 400, 600}, red);
        ASSERT_TRUE(rig.driver.Redraw(nullptr));
        const platform::Surface& frame = *rig.display->last_presented_frame();
        EXPECT_EQ(frame.format().layout, layout);
        EXPECT_EQ(frame.pixel(399, 0), red);
        EXPECT_EQ(frame.pixel(400, 0), 0u);
        EXPECT_TRUE(rig.display->is_full_screen());
    }
}

}  // namespace
