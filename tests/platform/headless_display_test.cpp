// The headless display: primary surfaces, presents read back from the last presented frame
// (whole and in part), lost surfaces at present and their recovery, refused mode changes, and
// full-screen switches reaching the headless desktop.
#include "platform/headless/headless_display.hpp"

#include <gtest/gtest.h>

#include "platform/headless/headless_window_system.hpp"
#include "surface_pictures.hpp"

namespace {

using namespace platform;
using namespace surface_test;

// Each test builds its own HeadlessDisplay, gives it small surfaces and judges it by result codes,
// the present count and the last presented frame. Faults are switched on with inject_faults and
// cleared by passing an empty set. The palette ties picture letters to rgb565 pixel values, so it
// is used with frames of that layout.
const Palette kPalette = {{'.', 0}, {'A', 0xF800}, {'B', 0x001F}};

TEST(HeadlessDisplay, ThePrimaryHasTheLogicalSizeInTheLayoutAsked) {
    HeadlessDisplay display;
    const auto primary = display.create_primary(1, PixelLayout::rgb555);
    ASSERT_TRUE(primary) << display.last_error();
    // With no size passed, the primary gets the logical 800x600, whatever the 1024x768 desktop
    // mode is.
    EXPECT_EQ(primary->width(), 800);
    EXPECT_EQ(primary->height(), 600);
    EXPECT_EQ(primary->format().layout, PixelLayout::rgb555);
    EXPECT_EQ(display.create_primary(1, static_cast<PixelLayout>(7)), nullptr);
    EXPECT_NE(display.last_error().find("unknown pixel layout"), std::string::npos) << display.last_error();
    // Window id 0 stands for no window, so no surface comes back.
    EXPECT_EQ(display.create_primary(0, PixelLayout::rgb565), nullptr);
    EXPECT_EQ(display.desktop_mode(), (DisplayMode{1024, 768, 32, 60}));
}

TEST(HeadlessDisplay, PresentsAreReadBackWholeOrInPart) {
    HeadlessDisplay display;
    EXPECT_EQ(display.last_presented_frame(), nullptr);
    const auto frame = make_surface(4, 3, PixelLayout::rgb565, 4);
    paint(*frame, {"AAAA", "ABBA", "AAAA"}, kPalette);
    ASSERT_EQ(display.present(5, *frame), SurfaceResult::ok);
    ASSERT_TRUE(display.last_presented_frame());
    EXPECT_EQ(picture_of(*display.last_presented_frame(), kPalette), (Picture{"AAAA", "ABBA", "AAAA"}));
    EXPECT_EQ(display.last_presented_window(), 5u);

    paint(*frame, {"....", "....", "...."}, kPalette);
    // The rectangle is left, top, right, bottom. On this 4x3 frame it is clipped to {1, 1, 4, 2},
    // so row 1 changes from column 1 on and ABBA becomes A...
    ASSERT_EQ(display.present(5, *frame, Rect{1, 1, 9, 2}), SurfaceResult::ok);
    EXPECT_EQ(picture_of(*display.last_presented_frame(), kPalette), (Picture{"AAAA", "A...", "AAAA"}))
        << "only the rectangle, clipped to the frame, changes";
    EXPECT_EQ(display.present_count(), 2);
    // The left edge, 2, lies right of the right edge, 1. Such a rectangle is refused, not clipped.
    EXPECT_EQ(display.present(5, *frame, Rect{2, 0, 1, 1}), SurfaceResult::invalid_rect);
}

TEST(HeadlessDisplay, ALockedFrameIsNotPresented) {
    HeadlessDisplay display;
    const auto frame = make_surface(2, 2, PixelLayout::xrgb8888, 0);
    LockedBits bits;
    ASSERT_EQ(frame->lock(bits), SurfaceResult::ok);
    // The lock taken above is still held, so the present is refused and not counted.
    EXPECT_EQ(display.present(1, *frame), SurfaceResult::busy);
    EXPECT_EQ(display.present_count(), 0);
}

TEST(HeadlessDisplay, LostSurfacesRefuseToPresentUntilRestored) {
    HeadlessDisplay display;
    const auto frame = display.create_primary(1, PixelLayout::xrgb8888, {3, 1});
    ASSERT_TRUE(frame);
    // With this fault the present itself loses the surface, so the frame was still good before the
    // next call.
    display.inject_faults({.lose_surfaces = true});
    EXPECT_EQ(display.present(1, *frame), SurfaceResult::lost);
    EXPECT_TRUE(frame->is_lost());
    display.inject_faults({});
    EXPECT_EQ(display.present(1, *frame), SurfaceResult::lost) << "still lost until the engine restores it";
    EXPECT_EQ(display.present_count(), 0);
    frame->restore();
    // The frame is filled again after restore and before the present, so the pixel read back is
    // known. Pixel (2, 0) is the last one of the 3x1 frame.
    ASSERT_EQ(frame->fill(frame->bounds(), 0x00FF00), SurfaceResult::ok);
    ASSERT_EQ(display.present(1, *frame), SurfaceResult::ok);
    EXPECT_EQ(display.last_presented_frame()->pixel(2, 0), 0x00FF00u);
}

TEST(HeadlessDisplay, ModeChangesReachTheDesktopUnlessRefused) {
    HeadlessWindowSystem desktop;
    WindowSpec spec;
    spec.width = 800;
    spec.height = 600;
    const WindowId window = desktop.create_window(spec);
    HeadlessDisplay display(&desktop);
    display.inject_faults({.refuse_mode_change = true});
    // The display refuses before the desktop is changed, so both still report a window.
    EXPECT_EQ(display.set_full_screen(window, true), SurfaceResult::refused);
    EXPECT_FALSE(desktop.window(window)->full_screen);
    EXPECT_FALSE(display.is_full_screen());
    display.inject_faults({});
    EXPECT_EQ(display.set_full_screen(window, true), SurfaceResult::ok) << display.last_error();
    EXPECT_TRUE(desktop.window(window)->full_screen);
    EXPECT_TRUE(display.is_full_screen());
    // Now the display is willing and the desktop is not. The display must keep its old full-screen
    // state when the desktop's switch fails.
    desktop.inject_faults({.set_full_screen = true});
    EXPECT_EQ(display.set_full_screen(window, false), SurfaceResult::refused) << "the desktop refuses too";
    EXPECT_TRUE(display.is_full_screen());
}

}  // namespace
