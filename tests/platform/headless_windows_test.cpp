// The headless desktop's windows: frames and rectangles, show states and the messages they post,
// activation and stacking, full screen, destruction, cursors, clipboard, registered messages and the
// record of calls.
#include "platform/headless/headless_window_system.hpp"

#include <gtest/gtest.h>

#include "headless_messages.hpp"

namespace {

using headless_test::drain;
using headless_test::Sent;
using headless_test::size_lparam;
using namespace platform;

// Builds windows on a simulated desktop, acts on them, then compares their rectangles and states
// and the messages drained from the queue. Position in a spec is the outer corner, while width and
// height are the client's size; the frame adds 3 pixels at the left, right and bottom and 27 at
// the top. Tests often drain after the set-up, so that the next drain holds just what the action
// under test posted. Unless a test changes it, the screen is 1024x768.
WindowSpec main_window(int x = 10, int y = 20, int width = 800, int height = 600) {
    WindowSpec spec;
    spec.title = "Zarvok";
    spec.x = x;
    spec.y = y;
    spec.width = width;
    spec.height = height;
    return spec;
}

class HeadlessWindows : public ::testing::Test {
protected:
    // Each test gets a new desktop, so window ids start at 1 and the queue and the record of calls
    // start empty.
    HeadlessWindowSystem desktop;
};

TEST_F(HeadlessWindows, AWindowStartsHiddenWithItsClientInsideTheHeadlessFrame) {
    const WindowId window = desktop.create_window(main_window());
    ASSERT_NE(window, 0u);
    EXPECT_EQ(desktop.window_state(window), WindowState::hidden);
    // The client's 800x600 grows by the frame: 10 + 800 + 6 = 816 and 20 + 600 + 30 = 650.
    EXPECT_EQ(desktop.window_rect(window), (Rect{10, 20, 816, 650}));
    EXPECT_EQ(desktop.client_rect_on_screen(window), (Rect{13, 47, 813, 647}));
    // The reverse question: which outer rectangle puts the client at the origin. The frame then
    // reaches to -3 and -27.
    EXPECT_EQ(desktop.outer_rect_for_client({0, 0, 800, 600}, true), (Rect{-3, -27, 803, 603}));
    EXPECT_EQ(desktop.pending_messages(), 0u) << "creating a window posts nothing";
    EXPECT_EQ(desktop.active_window(), 0u);
}

TEST_F(HeadlessWindows, ShowCommandsChangeTheStateAndPostSizeAndAppActivation) {
    // The work area is 40 pixels shorter than the screen, so a maximised window that wrongly took
    // the whole screen would show up in its size.
    desktop.set_work_area({0, 0, 1024, 728});
    const WindowId w = desktop.create_window(main_window());
    const std::intptr_t normal = size_lparam(800, 600);
    // The work area less the frame: 1018 by 698.
    const std::intptr_t maximised = size_lparam(1024 - 6, 728 - 30);
    // The steps build on each other. A window that comes up gets its size message before the
    // activation, while minimising deactivates first and then sends the size. Hiding sends no
    // size, and a plain show afterwards brings back the maximised state it had. Showing a window
    // that is already up posts nothing, and no activation is sent when the app is active already.
    struct Step {
        ShowCommand command;
        WindowState state;
        WindowId active;
        std::vector<Sent> posted;
    } steps[] = {
        {ShowCommand::show_normal, WindowState::normal, w,
         {{w, wm::kSize, kSizeRestored, normal}, {w, wm::kActivateApp, 1, 0}}},
        {ShowCommand::show, WindowState::normal, w, {}},
        {ShowCommand::minimise, WindowState::minimised, 0,
         {{w, wm::kActivateApp, 0, 0}, {w, wm::kSize, kSizeMinimized, 0}}},
        {ShowCommand::restore, WindowState::normal, w,
         {{w, wm::kSize, kSizeRestored, normal}, {w, wm::kActivateApp, 1, 0}}},
        {ShowCommand::maximise, WindowState::maximised, w, {{w, wm::kSize, kSizeMaximized, maximised}}},
        {ShowCommand::hide, WindowState::hidden, 0, {{w, wm::kActivateApp, 0, 0}}},
        {ShowCommand::show, WindowState::maximised, w,
         {{w, wm::kSize, kSizeMaximized, maximised}, {w, wm::kActivateApp, 1, 0}}},
        {ShowCommand::show_normal, WindowState::normal, w, {{w, wm::kSize, kSizeRestored, normal}}},
    };
    int index = 0;
    for (const Step& step : steps) {
        desktop.show_window(w, step.command);
        EXPECT_EQ(desktop.window_state(w), step.state) << "step " << index;
        EXPECT_EQ(desktop.active_window(), step.active) << "step " << index;
        EXPECT_EQ(drain(desktop), step.posted) << "step " << index;
        ++index;
    }
}

TEST_F(HeadlessWindows, AMaximisedWindowCoversTheWorkAreaAndGetsItsPlaceBackWhenRestored) {
    desktop.set_screen_size({1280, 1024});
    // The strip left out is at the top, so the maximised window must start at y 40 and not at the
    // screen's corner.
    desktop.set_work_area({0, 40, 1280, 1024});
    const WindowId w = desktop.create_window(main_window(100, 100, 640, 480));
    desktop.show_window(w, ShowCommand::maximise);
    EXPECT_EQ(desktop.window_rect(w), (Rect{0, 40, 1280, 1024}));
    // A maximised window keeps its frame inside the work area: the client's top is 40 + 27 = 67
    // and its right edge 1280 - 3 = 1277.
    EXPECT_EQ(desktop.client_rect_on_screen(w), (Rect{3, 67, 1277, 1021}));
    desktop.show_window(w, ShowCommand::restore);
    // The place from before maximising is kept: 100 + 640 + 6 = 746 and 100 + 480 + 30 = 610.
    EXPECT_EQ(desktop.window_rect(w), (Rect{100, 100, 746, 610}));
    EXPECT_EQ(desktop.screen_size(), (Point{1280, 1024}));
}

TEST_F(HeadlessWindows, FullScreenCoversTheScreenAndCanBeRefused) {
    const WindowId w = desktop.create_window(main_window());
    desktop.show_window(w, ShowCommand::show_normal);
    drain(desktop);

    ASSERT_TRUE(desktop.set_full_screen(w, true));
    EXPECT_EQ(desktop.client_rect_on_screen(w), (Rect{0, 0, 1024, 768}));
    // Full screen drops the frame, so window and client are the same rectangle. The size message
    // says restored, not maximised, and no activation follows because the window is active
    // already.
    EXPECT_EQ(desktop.window_rect(w), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{w, wm::kSize, kSizeRestored, size_lparam(1024, 768)}}));

    // The fault is set while the window is full screen, so the switch back is the one refused.
    desktop.inject_faults({.set_full_screen = true});
    EXPECT_FALSE(desktop.set_full_screen(w, false));
    EXPECT_FALSE(desktop.last_error().empty());
    EXPECT_TRUE(desktop.window(w)->full_screen) << "a refused switch changes nothing";
    desktop.inject_faults({});

    ASSERT_TRUE(desktop.set_full_screen(w, false));
    // The windowed place survives the full-screen spell, even with a refused switch in between.
    EXPECT_EQ(desktop.client_rect_on_screen(w), (Rect{13, 47, 813, 647}));
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{w, wm::kSize, kSizeRestored, size_lparam(800, 600)}}));

    WindowSpec full = main_window();
    // A window can also start full screen; its position and size from the spec then do not decide
    // its rectangle.
    full.full_screen = true;
    const WindowId created_full = desktop.create_window(full);
    EXPECT_EQ(desktop.window_rect(created_full), (Rect{0, 0, 1024, 768}));
}

TEST_F(HeadlessWindows, AnInvisibleWindowIsEmptyAndNeverActiveNorUnderTheMouse) {
    const WindowId helper = desktop.create_window({.kind = WindowKind::invisible, .title = "music", .x = 5, .y = 5, .width = 0, .height = 0});
    ASSERT_NE(helper, 0u);
    desktop.show_window(helper, ShowCommand::show_normal);
    // No frame is added to an invisible window, so a client of 0 by 0 stays an empty rectangle at
    // its corner.
    EXPECT_EQ(desktop.window_rect(helper), (Rect{5, 5, 5, 5}));
    EXPECT_EQ(desktop.active_window(), 0u);
    // The point is the window's own corner, yet the window is not found there.
    EXPECT_EQ(desktop.window_at({5, 5}), 0u);
    EXPECT_FALSE(desktop.set_full_screen(helper, true));
}

TEST_F(HeadlessWindows, WindowAtFindsTheFrontMostShownWindowUnderThePoint) {
    // With the frame taken off, the back client spans (3, 27) to (403, 327) and the front one
    // (103, 127) to (503, 427). The point (150, 150) is in both, while x 2 falls just short of the
    // back client.
    const WindowId back = desktop.create_window(main_window(0, 0, 400, 300));
    const WindowId front = desktop.create_window(main_window(100, 100, 400, 300));
    desktop.show_window(back, ShowCommand::show_normal);
    desktop.show_window(front, ShowCommand::show_normal);
    struct Case {
        Point point;
        WindowId expected;
    } cases[] = {
        {{150, 150}, front},  // both hold it: the front one
        {{50, 50}, back},
        {{2, 50}, 0},         // on the back window's border, outside its client area
        {{700, 700}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop.window_at(c.point), c.expected) << c.point.x << "," << c.point.y;

    desktop.bring_to_front(back);
    EXPECT_EQ(desktop.window_at({150, 150}), back);
    EXPECT_EQ(desktop.windows_front_to_back(), (std::vector<WindowId>{back, front}));
    // The front window is minimised, so the search has to pass over it and go on to the one
    // behind.
    desktop.show_window(back, ShowCommand::minimise);
    EXPECT_EQ(desktop.window_at({150, 150}), front) << "a minimised window is not under the mouse";
}

TEST_F(HeadlessWindows, SwitchingBetweenOurWindowsKeepsTheAppActive) {
    const WindowId first = desktop.create_window(main_window());
    const WindowId second = desktop.create_window(main_window());
    desktop.show_window(first, ShowCommand::show_normal);
    desktop.show_window(second, ShowCommand::show_normal);
    drain(desktop);
    desktop.switch_active_window(first);
    EXPECT_EQ(desktop.active_window(), first);
    // The activation message is about the whole app, so a change between two of its windows posts
    // none.
    EXPECT_TRUE(drain(desktop).empty());
    desktop.switch_active_window(0);  // the user went to another program
    // The window that was active gets the leaving message; the one that becomes active gets the
    // return.
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{first, wm::kActivateApp, 0, 0}}));
    desktop.switch_active_window(second);
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{second, wm::kActivateApp, 1, 0}}));
}

TEST_F(HeadlessWindows, DestroyingTheActiveWindowDeactivatesTheAppAndForgetsTheWindow) {
    const WindowId w = desktop.create_window(main_window());
    desktop.show_window(w, ShowCommand::show_normal);
    // Capture, tracking and a timer are tied to the window first, so that the checks below can
    // show destruction clears all three.
    desktop.set_capture(w);
    desktop.track_mouse(w, 400);
    desktop.set_timer(w, 1, 10);
    drain(desktop);
    desktop.destroy_window(w);
    // The app is deactivated before the window's destroy message, both sent to the same window.
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{w, wm::kActivateApp, 0, 0}, {w, wm::kDestroy, 0, 0}}));
    EXPECT_FALSE(desktop.window(w).has_value());
    EXPECT_EQ(desktop.capture(), 0u);
    EXPECT_EQ(desktop.tracked_mouse().window, 0u);
    EXPECT_TRUE(desktop.timers().empty());

    // The id is no longer known, so this call sets the error text and posts nothing.
    desktop.destroy_window(w);
    EXPECT_TRUE(drain(desktop).empty()) << "a window is destroyed once";
    EXPECT_NE(desktop.last_error().find("no window"), std::string::npos) << desktop.last_error();
}

TEST_F(HeadlessWindows, CreationCanBeMadeToFail) {
    desktop.inject_faults({.create_window = true});
    EXPECT_EQ(desktop.create_window(main_window()), 0u);
    EXPECT_FALSE(desktop.last_error().empty());
    // A failed creation returns 0 and leaves no half-made window in the stacking order.
    EXPECT_TRUE(desktop.windows_front_to_back().empty());
    desktop.inject_faults({});
    EXPECT_NE(desktop.create_window(main_window()), 0u);
}

TEST_F(HeadlessWindows, MovingEnablingAndRetitlingAreRecordedAndPostWhatTheyChange) {
    const WindowId w = desktop.create_window(main_window());
    desktop.move_window(w, 40, 50);
    desktop.set_enabled(w, false);
    desktop.set_enabled(w, false);
    desktop.set_title(w, "Zarvok - paused");
    desktop.set_icon(w, {2, 1, {0xFF000000u, 0xFFFFFFFFu}});
    // The move message carries the client's corner, 40 + 3 = 43 and 50 + 27 = 77, not the
    // window's. The second disable changes nothing, so there is one enable message for two calls.
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{w, wm::kMove, 0, make_point_lparam(43, 77)}, {w, wm::kEnable, 0, 0}}));
    // A copy of the window's record, taken after all the changes.
    const HeadlessWindow record = *desktop.window(w);
    // Moving keeps the size of 806 by 630: 40 + 806 = 846 and 50 + 630 = 680.
    EXPECT_EQ(record.normal_rect, (Rect{40, 50, 846, 680}));
    EXPECT_FALSE(record.enabled);
    EXPECT_EQ(record.title, "Zarvok - paused");
    EXPECT_EQ(record.icon.pixels, (std::vector<std::uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
    // Calls are recorded as made, even when they change nothing, hence the repeated set_enabled.
    // Reading the queue and the window's record leaves no entry.
    EXPECT_EQ(desktop.calls(), (std::vector<std::string>{"create_window 1", "move_window 1 40,50", "set_enabled 1 off",
                                                         "set_enabled 1 off", "set_title 1 Zarvok - paused",
                                                         "set_icon 1 2x1"}));
}

TEST_F(HeadlessWindows, CursorsAreStandardOrCreatedAndTheCurrentOneIsKept) {
    const CursorId arrow = desktop.standard_cursor(StandardCursor::arrow);
    const CursorId hand = desktop.standard_cursor(StandardCursor::hand);
    EXPECT_NE(arrow, 0u);
    EXPECT_NE(arrow, hand);
    // Asking again for the same standard cursor gives the same id, not a new cursor.
    EXPECT_EQ(desktop.standard_cursor(StandardCursor::arrow), arrow);

    const ArgbPicture picture{2, 2, {1, 2, 3, 4}};
    const CursorId made = desktop.create_cursor(picture, {1, 0});
    ASSERT_NE(made, 0u);
    EXPECT_EQ(desktop.created_cursor(made)->hot_spot, (Point{1, 0}));
    EXPECT_EQ(desktop.created_cursor(made)->picture.pixels, picture.pixels);
    // A 2x2 picture needs four pixels and this one has three, so it is refused with id 0.
    EXPECT_EQ(desktop.create_cursor({2, 2, {1, 2, 3}}, {}), 0u) << "a picture short of pixels";
    desktop.inject_faults({.create_cursor = true});
    EXPECT_EQ(desktop.create_cursor(picture, {}), 0u);

    desktop.set_cursor(made);
    desktop.show_cursor(false);
    EXPECT_EQ(desktop.current_cursor(), made);
    // Hiding the cursor and choosing it are separate: the current one stays set while hidden.
    EXPECT_FALSE(desktop.is_cursor_shown());
    desktop.destroy_cursor(made);
    // The two refused creations added nothing, so destroying the one made brings the count to 0,
    // even though it was the current cursor.
    EXPECT_EQ(desktop.created_cursor_count(), 0u);
}

TEST_F(HeadlessWindows, TheClipboardHoldsTextUnlessMadeToFail) {
    EXPECT_TRUE(desktop.set_clipboard_text("Ünïcode text"));
    EXPECT_EQ(desktop.clipboard_text(), "Ünïcode text");
    desktop.inject_faults({.set_clipboard_text = true});
    EXPECT_FALSE(desktop.set_clipboard_text("lost"));
    // A failed write leaves the earlier text in place instead of clearing it.
    EXPECT_EQ(desktop.clipboard_text(), "Ünïcode text");
}

TEST_F(HeadlessWindows, RegisteredMessagesAreOneIdPerNameWhateverItsCase) {
    const std::uint32_t notify = desktop.register_window_message("Zarvok.Notify");
    const std::uint32_t other = desktop.register_window_message("Zarvok.Other");
    // Ids are handed out in order of first registration, starting at kFirstRegistered.
    EXPECT_EQ(notify, wm::kFirstRegistered);
    EXPECT_EQ(other, wm::kFirstRegistered + 1);
    // Differs from the first name only in case, so the existing id comes back.
    EXPECT_EQ(desktop.register_window_message("ZARVOK.notify"), notify);
    EXPECT_EQ(desktop.register_window_message(""), 0u);
}

TEST_F(HeadlessWindows, CaptureAndMouseTrackingAreKeptForTheWindow) {
    const WindowId w = desktop.create_window(main_window());
    desktop.set_capture(w);
    EXPECT_EQ(desktop.capture(), w);
    desktop.release_capture();
    EXPECT_EQ(desktop.capture(), 0u);
    desktop.track_mouse(w, 400);
    EXPECT_EQ(desktop.tracked_mouse().window, w);
    EXPECT_EQ(desktop.tracked_mouse().hover_ms, 400u);
    // The test made one window, so the next id belongs to none.
    desktop.set_capture(w + 1);
    EXPECT_EQ(desktop.capture(), 0u) << "no capture for a window that does not exist";
}

}  // namespace
