// The SDL display on the virtual screen: a frame with coloured rectangles at known places is
// presented and read back from the window's pixel buffer, in a window, in full screen and back, and
// letterboxed in a window of another shape, where the bars are black and mouse positions land in
// the logical 800 x 600 area. Before the first present the window is black.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/display.hpp"
#include "platform/headless/headless_window_system.hpp"
#include "platform/sdl/mouse_translation.hpp"
#include "sdl_window_fixture.hpp"
#include "test_support/fake_window_manager.hpp"
#include "sdl_x_window.hpp"
#include "test_support/x_window_picture.hpp"

namespace {

using namespace sdl_test;
using namespace platform;
using test_support::FakeWindowManager;

constexpr std::uint32_t kGrey = 0x404040, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;

struct Patch {
    Rect rect;  // logical
    std::uint32_t rgb;
};

const Patch kPatches[] = {
    {{100, 100, 200, 180}, kRed},
    {{600, 420, 760, 560}, kGreen},
    {{0, 0, 40, 40}, kBlue},
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
    std::uint32_t rgb(Point at) const {
        return pixels.at(static_cast<std::size_t>(at.y) * width + at.x) & 0xFFFFFF;
    }
};

bool close_to(std::uint32_t got, std::uint32_t wanted) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) > 8) return false;
    }
    return true;
}

class SdlDisplayTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        display = make_sdl_display(*windows, &error);
        ASSERT_TRUE(display) << error;
    }
    void TearDown() override {
        display.reset();
        SdlWindowTest::TearDown();
        manager.reset();
    }

    // The window system and display opened again with a window manager that grants full screen.
    void ReopenUnderAWindowManager() {
        display.reset();
        windows.reset();
        manager = std::make_unique<FakeWindowManager>(FakeWindowManager::Answer::grant);
        ASSERT_TRUE(manager->running());
        std::string error;
        windows = sdl::SdlWindowSystem::open(&error);
        ASSERT_TRUE(windows) << error;
        display = make_sdl_display(*windows, &error);
        ASSERT_TRUE(display) << error;
    }

    Screenshot screenshot(WindowId window) {
        Screenshot shot;
        // The window's buffer, which the X server is handed whole with each present.
        SDL_Surface* buffer = SDL_GetWindowSurface(windows->sdl_window(window));
        EXPECT_NE(buffer, nullptr) << SDL_GetError();
        if (!buffer) return shot;
        shot.width = buffer->w;
        shot.height = buffer->h;
        shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
        EXPECT_EQ(SDL_ConvertPixels(shot.width, shot.height, buffer->format->format, buffer->pixels, buffer->pitch,
                                    SDL_PIXELFORMAT_ARGB8888, shot.pixels.data(), shot.width * 4),
                  0)
            << SDL_GetError();
        return shot;
    }

    std::unique_ptr<Surface> patched_frame(WindowId window, PixelLayout layout) {
        auto frame = display->create_primary(window, layout);
        EXPECT_TRUE(frame) << display->last_error();
        if (!frame) return frame;
        const PixelFormat& format = frame->format();
        const auto native = [&](std::uint32_t rgb) {
            return format.native_from_rgb(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                          static_cast<std::uint8_t>(rgb));
        };
        EXPECT_EQ(frame->fill(frame->bounds(), native(kGrey)), SurfaceResult::ok);
        for (const Patch& patch : kPatches) EXPECT_EQ(frame->fill(patch.rect, native(patch.rgb)), SurfaceResult::ok);
        return frame;
    }

    // Every patch's centre and a grey point show where the letterbox puts them in the window.
    void expect_frame_shown(const Screenshot& shot, const char* where) {
        const Rect shown = sdl::presentation_rect({shot.width, shot.height}, kLogicalClientSize);
        const auto to_window = [&](Point logical) {
            return Point{shown.left + logical.x * shown.width() / kLogicalClientSize.x,
                         shown.top + logical.y * shown.height() / kLogicalClientSize.y};
        };
        for (const Patch& patch : kPatches) {
            const Point centre = to_window({(patch.rect.left + patch.rect.right) / 2, (patch.rect.top + patch.rect.bottom) / 2});
            EXPECT_PRED2(close_to, shot.rgb(centre), patch.rgb) << where << " at " << centre.x << "," << centre.y;
        }
        const Point grey = to_window({400, 300});
        EXPECT_PRED2(close_to, shot.rgb(grey), kGrey) << where;
    }

    std::unique_ptr<Display> display;
    std::unique_ptr<FakeWindowManager> manager;
};

TEST_F(SdlDisplayTest, TheWindowIsBlackBeforeTheFirstPresent) {
    const WindowId window = open_main_window();
    ASSERT_NE(window, 0u);
    const Screenshot shot = screenshot(window);
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    for (const Point at : {Point{0, 0}, Point{400, 300}, Point{150, 140}, Point{799, 599}}) {
        EXPECT_EQ(shot.rgb(at), kBlack) << at.x << "," << at.y;
    }
}

TEST_F(SdlDisplayTest, FramesShowInAWindowInFullScreenAndBackInEachLayout) {
    ReopenUnderAWindowManager();
    const WindowId window = open_main_window();
    ASSERT_NE(window, 0u);
    for (const PixelLayout layout : {PixelLayout::xrgb8888, PixelLayout::rgb565, PixelLayout::rgb555}) {
        SCOPED_TRACE(static_cast<int>(layout));
        const auto frame = patched_frame(window, layout);
        ASSERT_TRUE(frame);
        ASSERT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
        Screenshot shot = screenshot(window);
        ASSERT_EQ(shot.width, 800);
        expect_frame_shown(shot, "in a window");

        ASSERT_EQ(display->set_full_screen(window, true), SurfaceResult::ok) << display->last_error();
        settle();
        ASSERT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
        shot = screenshot(window);
        EXPECT_EQ(shot.width, 1024) << "full screen covers the virtual screen";
        expect_frame_shown(shot, "in full screen");

        ASSERT_EQ(display->set_full_screen(window, false), SurfaceResult::ok) << display->last_error();
        settle();
        ASSERT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
        shot = screenshot(window);
        EXPECT_EQ(shot.width, 800);
        expect_frame_shown(shot, "back in a window");
    }
}

// A window that comes back (restored here) while the X server does not show it yet, as a window
// manager maps its frame only after the window itself, is painted again once the server shows it:
// the last frame whole, and only then the program is asked to present (kPaint), since whatever
// is drawn into a window nobody sees is lost.
TEST_F(SdlDisplayTest, AWindowThatComesBackIsPaintedWholeOnceTheServerShowsIt) {
    const WindowId window = open_main_window();
    ASSERT_NE(window, 0u);
    const auto frame = patched_frame(window, PixelLayout::xrgb8888);
    ASSERT_TRUE(frame);
    ASSERT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
    SDL_Window* const sdl = windows->sdl_window(window);
    XStandInFrame stand_in(sdl);
    ASSERT_TRUE(stand_in.holds());
    ASSERT_FALSE(x_window_viewable(sdl));
    settle();
    const auto paints_in = [](const std::vector<Message>& messages) {
        return std::count_if(messages.begin(), messages.end(), [](const Message& m) { return m.msg == wm::kPaint; });
    };
    inject(window_event(sdl_id(window), SDL_WINDOWEVENT_RESTORED));
    EXPECT_EQ(paints_in(settle()), 0) << "painted while the X server does not show the window";

    stand_in.show();
    long paints = 0;
    for (int round = 0; round < 250 && paints == 0; ++round) {
        windows->wait_for_message(20);
        paints = paints_in(take_all());
    }
    EXPECT_EQ(paints, 1) << "no paint once the X server shows the window";
    const test_support::Picture shown = test_support::x_window_picture(x_window_of(sdl));
    ASSERT_EQ(shown.width, 800);
    Screenshot shot{shown.width, shown.height, shown.rgb};
    expect_frame_shown(shot, "on the screen once shown");
}

TEST_F(SdlDisplayTest, AWideWindowShowsBlackBarsAndMapsTheMouseIntoTheFrame) {
    const WindowId window = open_main_window();
    ASSERT_NE(window, 0u);
    const auto frame = patched_frame(window, PixelLayout::xrgb8888);
    ASSERT_TRUE(frame);
    SDL_SetWindowSize(windows->sdl_window(window), 1000, 500);
    settle();
    ASSERT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
    const Screenshot shot = screenshot(window);
    ASSERT_EQ(shot.width, 1000);
    ASSERT_EQ(shot.height, 500);
    // 800 x 600 into 1000 x 500: 666 x 500 from x = 167, bars left and right.
    EXPECT_EQ(sdl::presentation_rect({1000, 500}, kLogicalClientSize), (Rect{167, 0, 833, 500}));
    expect_frame_shown(shot, "letterboxed");
    for (const Point bar : {Point{5, 250}, Point{160, 10}, Point{840, 490}, Point{995, 250}}) {
        EXPECT_EQ(shot.rgb(bar), kBlack) << "bar at " << bar.x << "," << bar.y;
    }
    // Window (292, 116) is logical ((292 - 167) * 800 / 666, 116 * 600 / 500) = (150, 139): in the red patch.
    const Point red_in_window{292, 116};
    EXPECT_EQ(shot.rgb(red_in_window), kRed);
    inject(mouse_motion(sdl_id(window), red_in_window.x, red_in_window.y));
    bool moved = false;
    for (const Message& message : settle()) {
        if (message.msg != wm::kMouseMove) continue;
        moved = true;
        EXPECT_EQ(low_word_signed(message.lparam), 150);
        EXPECT_EQ(high_word_signed(message.lparam), 139);
    }
    EXPECT_TRUE(moved);
}

TEST_F(SdlDisplayTest, APartialPresentUpdatesOnlyItsRectangle) {
    const WindowId window = open_main_window();
    ASSERT_NE(window, 0u);
    const auto frame = patched_frame(window, PixelLayout::xrgb8888);
    ASSERT_TRUE(frame);
    ASSERT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
    ASSERT_EQ(frame->fill(frame->bounds(), kBlue), SurfaceResult::ok);
    ASSERT_EQ(display->present(window, *frame, Rect{0, 0, 400, 300}), SurfaceResult::ok) << display->last_error();
    const Screenshot shot = screenshot(window);
    EXPECT_EQ(shot.rgb({150, 140}), kBlue) << "inside the rectangle: the new frame";
    EXPECT_EQ(shot.rgb({680, 490}), kGreen) << "outside it: what was presented before";
    EXPECT_EQ(shot.rgb({500, 350}), kGrey);
}

// A window's buffer holds nothing of a frame before its first present, nor after SDL made it anew:
// a partial present there shows the whole frame.
TEST_F(SdlDisplayTest, APartialPresentIntoANewBufferShowsTheWholeFrame) {
    const WindowId window = open_main_window();
    ASSERT_NE(window, 0u);
    const auto frame = patched_frame(window, PixelLayout::xrgb8888);
    ASSERT_TRUE(frame);
    ASSERT_EQ(display->present(window, *frame, Rect{0, 0, 400, 300}), SurfaceResult::ok) << display->last_error();
    expect_frame_shown(screenshot(window), "after a first present of a part");
}

// Frames that differ from the one before in a few places, as a menu's frames do: what the X server
// shows afterwards is each whole frame, at every pixel, in a window and scaled up in full screen.
TEST_F(SdlDisplayTest, FramesThatChangeInPlacesShowWholeOnTheScreen) {
    ReopenUnderAWindowManager();
    const WindowId window = open_main_window();
    ASSERT_NE(window, 0u);
    const auto frame = patched_frame(window, PixelLayout::xrgb8888);
    ASSERT_TRUE(frame);
    const unsigned long x_window = x_window_of(windows->sdl_window(window));
    ASSERT_NE(x_window, 0u) << SDL_GetError();
    for (const bool full_screen : {false, true}) {
        SCOPED_TRACE(full_screen ? "in full screen" : "in a window");
        ASSERT_EQ(display->set_full_screen(window, full_screen), SurfaceResult::ok) << display->last_error();
        settle();
        ASSERT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
        // A small patch moves and changes colour; its old place goes back to grey.
        Rect patch{};
        for (int step = 0; step < 4; ++step) {
            if (patch.width() > 0) {
                ASSERT_EQ(frame->fill(patch, kGrey), SurfaceResult::ok);
            }
            patch = {37 + step * 181, 23 + step * 139, 37 + step * 181 + 29 + step, 23 + step * 139 + 17};
            ASSERT_EQ(frame->fill(patch, 0x102030u * static_cast<std::uint32_t>(step + 1)), SurfaceResult::ok);
            ASSERT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
            const test_support::Picture shown = test_support::x_window_picture(x_window);
            ASSERT_EQ(shown.width, full_screen ? 1024 : 800);
            const Rect place = sdl::presentation_rect({shown.width, shown.height}, kLogicalClientSize);
            int wrong = 0;
            for (int y = place.top; y < place.bottom; ++y) {
                // Each window pixel shows the frame pixel under its centre.
                const int frame_y = (2 * (y - place.top) + 1) * kLogicalClientSize.y / (2 * place.height());
                for (int x = place.left; x < place.right; ++x) {
                    const int frame_x = (2 * (x - place.left) + 1) * kLogicalClientSize.x / (2 * place.width());
                    const std::uint32_t wanted = frame->pixel(frame_x, frame_y) & 0xFFFFFF;
                    if ((shown.at(x, y) & 0xFFFFFF) == wanted) continue;
                    if (wrong++ == 0) {
                        ADD_FAILURE() << "step " << step << ": at " << x << "," << y << " the screen shows " << std::hex
                                      << shown.at(x, y) << " for " << wanted;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels unlike the frame after step " << step;
        }
    }
}

TEST_F(SdlDisplayTest, FaultsRefuseTheModeChangeAndLoseTheFrame) {
    const WindowId window = open_main_window();
    ASSERT_NE(window, 0u);
    const auto frame = patched_frame(window, PixelLayout::rgb565);
    ASSERT_TRUE(frame);
    display->inject_faults({.lose_surfaces = true, .refuse_mode_change = true});
    EXPECT_EQ(display->set_full_screen(window, true), SurfaceResult::refused);
    EXPECT_FALSE(windows->is_full_screen(window));
    EXPECT_EQ(display->present(window, *frame), SurfaceResult::lost);
    display->inject_faults({});
    frame->restore();
    EXPECT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
    EXPECT_EQ(display->present(window + 100, *frame), SurfaceResult::failed) << "no such window";
}

// Without a window manager full screen is refused; the frame presented next fits the window the
// X server really shows, whole and unscaled, not the top-left of a frame drawn for the screen.
TEST_F(SdlDisplayTest, ARefusedFullScreenLeavesTheFrameFittedToTheRealWindow) {
    for (const bool asked_full_at_creation : {false, true}) {
        SCOPED_TRACE(asked_full_at_creation ? "made full screen" : "made a window");
        const WindowId window = open_main_window(asked_full_at_creation);
        ASSERT_NE(window, 0u);
        EXPECT_EQ(display->set_full_screen(window, true), SurfaceResult::refused);
        settle();
        const auto frame = patched_frame(window, PixelLayout::xrgb8888);
        ASSERT_TRUE(frame);
        ASSERT_EQ(display->present(window, *frame), SurfaceResult::ok) << display->last_error();
        const unsigned long x_window = x_window_of(windows->sdl_window(window));
        ASSERT_NE(x_window, 0u) << SDL_GetError();
        const test_support::Picture shown = test_support::x_window_picture(x_window);
        ASSERT_EQ(shown.width, 800);
        ASSERT_EQ(shown.height, 600);
        for (const Patch& patch : kPatches) {
            const Point centre{(patch.rect.left + patch.rect.right) / 2, (patch.rect.top + patch.rect.bottom) / 2};
            EXPECT_PRED2(close_to, shown.at(centre.x, centre.y), patch.rgb) << centre.x << "," << centre.y;
        }
        EXPECT_PRED2(close_to, shown.at(400, 300), kGrey);
        windows->destroy_window(window);
        settle();
    }
}

TEST(SdlDisplayMaking, AnotherWindowSystemGetsNoSdlDisplay) {
    HeadlessWindowSystem desktop;
    std::string error;
    EXPECT_EQ(make_sdl_display(desktop, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(SdlDisplayTest, TheDesktopModeIsThatOfTheVirtualScreen) {
    const WindowId window = open_main_window();
    ASSERT_NE(window, 0u);
    const DisplayMode mode = display->desktop_mode();
    EXPECT_EQ(mode.width, 1024);
    EXPECT_EQ(mode.height, 768);
    EXPECT_EQ(mode.bits_per_pixel, 32) << "a 24-bit-deep X screen keeps 32-bit pixels";
    EXPECT_GT(mode.refresh_hz, 0);
    EXPECT_EQ(display->create_primary(window + 100, PixelLayout::rgb565), nullptr);
    EXPECT_EQ(display->create_primary(window, static_cast<PixelLayout>(9)), nullptr);
    EXPECT_NE(display->last_error().find("unknown pixel layout"), std::string::npos) << display->last_error();
}

}  // namespace
