// Setting the display up over a headless display: the result codes for windows, full screen and
// refused modes, the pixel format and its tables per desktop layout, the refresh rate, and the
// aspect correction of a full-screen 3D display.
#include <gtest/gtest.h>

#include "display_test_support.hpp"

namespace {

using display_test::DisplayRig;
using Lyra::DDInterface;
using platform::PixelLayout;

TEST(DisplayInit, ResultsForWindowsFullScreenAndRefusals) {
    // The same 24-bit desktop fails in two ways: a window is turned down for its colour depth,
    // while full screen fails at its primary surface. Window id 0 means no window, and Init then
    // fails at the windowed primary surface.
    const struct {
        const char* name;
        bool windowed;
        int desktopBits;
        bool refuseModeChange;
        platform::WindowId window;
        int result;
        const char* errorStart;
        bool fullScreenAfter;
    } cases[] = {
        {"window", true, 32, false, 1, DDInterface::RESULT_OK, "", false},
        {"16-bit window", true, 16, false, 1, DDInterface::RESULT_OK, "", false},
        {"full screen", false, 32, false, 1, DDInterface::RESULT_OK, "", true},
        {"refused mode", false, 32, true, 1, DDInterface::RESULT_DISPCHANGE_FAIL, "SetDisplayMode FullScreen: ", false},
        {"a refusal does not touch a window", true, 32, true, 1, DDInterface::RESULT_OK, "", false},
        {"24-bit window", true, 24, false, 1, DDInterface::RESULT_INVALID_COLORDEPTH, "", false},
        {"8-bit window", true, 8, false, 1, DDInterface::RESULT_INVALID_COLORDEPTH, "", false},
        {"24-bit full screen", false, 24, false, 1, DDInterface::RESULT_SURFACE_FAIL,
         "CreateSurface FullScreen Primary: ", false},
        {"no window", true, 32, false, 0, DDInterface::RESULT_SURFACE_FAIL, "CreateSurface Windowed Primary: ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig({1024, 768, c.desktopBits, 60});
        // Faults are set before Init, because the mode change they refuse happens inside it.
        rig.display->inject_faults({.lose_surfaces = false, .refuse_mode_change = c.refuseModeChange});
        EXPECT_EQ(rig.driver.Init(c.window, c.windowed), c.result);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the text after the colon is free to vary.
        EXPECT_EQ(rig.driver.mLastError.rfind(c.errorStart, 0), 0u) << rig.driver.mLastError;
        // The requested mode is kept even when Init fails, so it says nothing about the display.
        // The next check does: a full-screen attempt that fails at the primary surface must not
        // leave the display in full screen.
        EXPECT_EQ(rig.driver.mWindowed, c.windowed);
        EXPECT_EQ(rig.display->is_full_screen(), c.fullScreenAfter);
        const bool ready = c.result == DDInterface::RESULT_OK;
        EXPECT_EQ(rig.driver.mSurfacesReady, ready);
        EXPECT_EQ(rig.driver.Redraw(nullptr), ready);
        // One present after a good Init shows that Init presents nothing by itself, and zero shows
        // that a failed Redraw stops before presenting.
        EXPECT_EQ(rig.display->present_count(), ready ? 1 : 0);
    }
}

TEST(DisplayInit, ThePixelFormatAndItsTablesFollowTheDesktop) {
    const struct {
        const char* name;
        int bits;
        PixelLayout sixteenBitLayout;
        PixelLayout layout;
        std::uint32_t masks[3];
        int shifts[3];
        int counts[3];
        std::uint32_t red128, red255, green8, blue128;
        bool rgbOrder;
    } cases[] = {
        {"565", 16, PixelLayout::rgb565, PixelLayout::rgb565, {0xF800, 0x07E0, 0x001F}, {11, 5, 0}, {5, 6, 5},
         0x7800, 0xF800, 0x20, 0xF, true},
        {"555", 16, PixelLayout::rgb555, PixelLayout::rgb555, {0x7C00, 0x03E0, 0x001F}, {10, 5, 0}, {5, 5, 5},
         0x3C00, 0x7C00, 0x0, 0xF, true},
        {"8888", 32, PixelLayout::rgb565, PixelLayout::xrgb8888, {0xFF0000, 0xFF00, 0xFF}, {16, 8, 0}, {8, 8, 8},
         0x800000, 0xFF0000, 0x800, 0x80, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig({1024, 768, c.bits, 60});
        // Init reads this, so it is set first. It matters only on a 16-bit desktop: the 8888 row
        // also sets rgb565 and still gets xrgb8888.
        rig.driver.mSixteenBitLayout = c.sixteenBitLayout;
        // Starting from the opposite value makes the last check pass only if Init really writes
        // the flag.
        Lyra::gScreenRGBOrder = !c.rgbOrder;
        ASSERT_EQ(rig.driver.Init(1, true), DDInterface::RESULT_OK);
        EXPECT_EQ(rig.driver.GetPrimarySurface()->format().layout, c.layout);
        EXPECT_EQ(rig.driver.GetDrawSurface()->format().layout, c.layout);
        const DDInterface& d = rig.driver;
        EXPECT_EQ(d.mPixelBits, c.bits);
        EXPECT_EQ(d.mRedMask, c.masks[0]);
        EXPECT_EQ(d.mGreenMask, c.masks[1]);
        EXPECT_EQ(d.mBlueMask, c.masks[2]);
        // A shift is the position of the lowest bit in the mask, and a bit count is the mask's
        // width: 0x07E0 starts at bit 5 and has 6 bits.
        EXPECT_EQ(d.mRedShift, c.shifts[0]);
        EXPECT_EQ(d.mGreenShift, c.shifts[1]);
        EXPECT_EQ(d.mBlueShift, c.shifts[2]);
        EXPECT_EQ(d.mRedBitCount, c.counts[0]);
        EXPECT_EQ(d.mGreenBitCount, c.counts[1]);
        EXPECT_EQ(d.mBlueBitCount, c.counts[2]);
        // Values are scaled by max / 255 and rounded down, not shifted: 128 * 31 / 255 = 15, and
        // 15 << 11 = 0x7800, where 128 >> 3 would give 16. Likewise green 8 becomes 8 * 63 / 255 =
        // 1 with six bits, but 0 with five.
        EXPECT_EQ(d.mRedToNative[128], c.red128);
        EXPECT_EQ(d.mRedToNative[255], c.red255);
        EXPECT_EQ(d.mRedToNative[0], 0u);
        EXPECT_EQ(d.mGreenToNative[8], c.green8);
        EXPECT_EQ(d.mBlueToNative[128], c.blue128);
        const std::vector<int>* clamps[3] = {&d.mRedClamp, &d.mGreenClamp, &d.mBlueClamp};
        for (int channel = 0; channel < 3; ++channel) {
            // A clamp table is indexed by the sum of two channel values, so it runs from 0 to 2 *
            // max. Five bits give max = 31 and 63 entries: sums up to 31 stay as they are, and 32
            // to 62 become 31.
            const int max = (1 << c.counts[channel]) - 1;
            const std::vector<int>& clamp = *clamps[channel];
            ASSERT_EQ(clamp.size(), static_cast<std::size_t>(2 * max + 1)) << channel;
            EXPECT_EQ(clamp[0], 0);
            EXPECT_EQ(clamp[static_cast<std::size_t>(max - 1)], max - 1);
            EXPECT_EQ(clamp[static_cast<std::size_t>(max)], max);
            EXPECT_EQ(clamp.back(), max);
        }
        EXPECT_EQ(Lyra::gScreenRGBOrder, c.rgbOrder);
    }
}

TEST(DisplayInit, EightBitChannelsSaturateAtTheirMaximum) {
    DisplayRig rig;
    ASSERT_EQ(rig.driver.Init(1, true), DDInterface::RESULT_OK);
    // Two channels of 255 add up to 510, which needs 511 entries. Entry 300 is past the maximum
    // and gives 255.
    ASSERT_EQ(rig.driver.mRedClamp.size(), 511u);
    EXPECT_EQ(rig.driver.mRedClamp[300], 255);
    EXPECT_EQ(rig.driver.mRedToNative[0x5A], 0x5A0000u);
}

TEST(DisplayInit, TheRefreshRateIsKeptBetweenSixtyAndAHundred) {
    // A desktop rate outside 60 to 100 is moved to the nearer end, and only then is vertical sync
    // marked as broken. The frame time is 1000 / rate rounded down: 1000 / 60 = 16 and 1000 / 85 =
    // 11.
    const struct {
        int desktopHz;
        unsigned rate;
        unsigned msPerFrame;
        bool vsyncBroken;
    } cases[] = {
        {0, 60, 16, true},     {59, 60, 16, true},  {60, 60, 16, false},
        {85, 85, 11, false},   {100, 100, 10, false}, {120, 100, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktopHz);
        DisplayRig rig({1024, 768, 32, c.desktopHz});
        ASSERT_EQ(rig.driver.Init(1, true), DDInterface::RESULT_OK);
        EXPECT_EQ(rig.driver.mRefreshRate, c.rate);
        EXPECT_EQ(rig.driver.mMsPerFrame, c.msPerFrame);
        EXPECT_EQ(rig.app.mVSyncBroken, c.vsyncBroken);
    }
}

TEST(DisplayInit, FullScreenAspectIsCorrectedOnlyForWiderDesktopsIn3D) {
    // At 1280 by 800 a 4:3 picture of full height is 800 * 4 / 3 = 1066 wide, and (1280 - 1066) /
    // 2 = 107 is the left bar. The primary surface then has the desktop's size. A 5:4 desktop is
    // narrower than 4:3, so it gets no correction.
    const struct {
        const char* name;
        bool is3D;
        int desktopWidth, desktopHeight;
        bool letterboxed;
        Lyra::Rect present;
        int primaryWidth, primaryHeight;
    } cases[] = {
        {"8:5 desktop in 3D", true, 1280, 800, true, Lyra::Rect(107, 0, 1066, 800), 1280, 800},
        {"8:5 desktop without 3D", false, 1280, 800, false, Lyra::Rect(0, 0, 800, 600), 800, 600},
        {"5:4 desktop in 3D", true, 1280, 1024, false, Lyra::Rect(0, 0, 800, 600), 800, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig({c.desktopWidth, c.desktopHeight, 32, 60});
        // Init decides on the letterbox, so this has to be set before it.
        rig.driver.mIs3D = c.is3D;
        ASSERT_EQ(rig.driver.Init(1, false), DDInterface::RESULT_OK);
        EXPECT_EQ(rig.driver.mLetterboxed, c.letterboxed);
        EXPECT_EQ(rig.driver.mPresentRect, c.present);
        EXPECT_EQ(rig.driver.GetPrimarySurface()->width(), c.primaryWidth);
        EXPECT_EQ(rig.driver.GetPrimarySurface()->height(), c.primaryHeight);
        // The drawing size stays 800 by 600 in every case; only the presented rectangle and the
        // primary surface change.
        EXPECT_EQ(rig.driver.mWidth, 800);
        EXPECT_EQ(rig.driver.mHeight, 600);
    }
}

TEST(DisplayInit, ALetterboxedFrameIsStretchedBetweenBlackBars) {
    DisplayRig rig({1280, 800, 32, 60});
    rig.driver.mIs3D = true;
    ASSERT_EQ(rig.driver.Init(1, false), DDInterface::RESULT_OK);
    rig.driver.GetDrawSurface()->fill({0, 0, 800, 600}, 0x00FF00);
    ASSERT_TRUE(rig.driver.Redraw(nullptr));
    const platform::Surface* frame = rig.display->last_presented_frame();
    ASSERT_NE(frame, nullptr);
    // The picture covers columns 107 to 107 + 1066 - 1 = 1172, so each probe pair sits on either
    // side of an edge. Row 799 shows that it reaches the full height.
    const struct {
        int x, y;
        std::uint32_t pixel;
    } probes[] = {{0, 0, 0}, {106, 400, 0}, {107, 0, 0x00FF00}, {1172, 799, 0x00FF00}, {1173, 400, 0}, {1279, 799, 0}};
    // The top byte of a 32-bit pixel carries no colour here, so it is masked off before comparing.
    for (const auto& p : probes) EXPECT_EQ(frame->pixel(p.x, p.y) & 0xFFFFFF, p.pixel) << p.x << "," << p.y;
}

TEST(DisplayInit, ReleasingKeepsNothingAndASecondInitStartsAfresh) {
    DisplayRig rig;
    ASSERT_EQ(rig.driver.Init(1, true), DDInterface::RESULT_OK);
    rig.driver.ReleaseSurfaces();
    EXPECT_EQ(rig.driver.GetDrawSurface(), nullptr);
    EXPECT_EQ(rig.driver.GetPrimarySurface(), nullptr);
    // Without surfaces Redraw has to report failure rather than touch the null pointers left by
    // the release.
    EXPECT_FALSE(rig.driver.Redraw(nullptr));
    // A different window id shows that the second Init takes the new window and does not go on
    // presenting to the first.
    ASSERT_EQ(rig.driver.Init(2, true), DDInterface::RESULT_OK);
    EXPECT_TRUE(rig.driver.Redraw(nullptr));
    EXPECT_EQ(rig.display->last_presented_window(), 2u);
}

TEST(DisplayInit, SurfaceImagesRegisterOnce) {
    DisplayRig rig;
    // These are just two distinct addresses used as keys; no image exists behind them, so adding
    // and removing must only store and compare the pointers.
    auto* first = reinterpret_cast<Lyra::DDImage*>(&rig.display);
    auto* second = reinterpret_cast<Lyra::DDImage*>(&rig.driver);
    rig.driver.AddDDImage(first);
    rig.driver.AddDDImage(first);
    rig.driver.AddDDImage(second);
    EXPECT_EQ(rig.driver.mImageSet.size(), 2u);
    rig.driver.RemoveDDImage(first);
    // Removing an image that is no longer registered has no effect, and the other entry stays.
    rig.driver.RemoveDDImage(first);
    EXPECT_EQ(rig.driver.mImageSet, std::set<Lyra::DDImage*>{second});
}

}  // namespace
