// The desktop's services on the virtual display: the clipboard, cursors from the system and from
// pictures, message ids registered by name, X errors logged, and the pointer's place.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pointer_questions.hpp"
#include "sdl_window_fixture.hpp"
#include "sdl_x_window.hpp"
#include "x_error_at_open.hpp"

namespace {

using namespace sdl_test;
using namespace platform;

ArgbPicture cursor_picture(int width, int height) {
    ArgbPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture.pixels.push_back((x + y) % 2 ? 0xFFFFFFFFu : 0x80000000u);
    }
    return picture;
}

TEST_F(SdlWindowTest, TheClipboardGivesBackWhatWasPutThere) {
    open_main_window();
    const std::string text = "Zarvok \xE2\x80\x94 caf\xC3\xA9 \xF0\x9F\x98\x80";
    ASSERT_TRUE(windows->set_clipboard_text(text)) << windows->last_error();
    EXPECT_EQ(windows->clipboard_text(), text);
}

TEST_F(SdlWindowTest, ACursorIsMadeFromAPictureWithItsHotSpot) {
    open_main_window();
    const CursorId cursor = windows->create_cursor(cursor_picture(32, 32), {3, 4});
    ASSERT_NE(cursor, 0u) << windows->last_error();
    windows->set_cursor(cursor);
    windows->set_cursor(0);
    windows->show_cursor(false);
    windows->show_cursor(true);
    windows->destroy_cursor(cursor);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "set_cursor(0) leaves no cursor picture";
}

TEST_F(SdlWindowTest, CursorPicturesThatDoNotFitAreRefusedWithAReason) {
    struct Case {
        ArgbPicture picture;
        Point hot_spot;
        const char* reason;
    } cases[] = {
        {{32, 32, std::vector<std::uint32_t>(31 * 32)}, {0, 0}, "pixels do not match"},
        {{0, 0, {}}, {0, 0}, "pixels do not match"},
        {cursor_picture(16, 16), {16, 2}, "hot spot"},
        {cursor_picture(16, 16), {-1, 2}, "hot spot"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windows->create_cursor(c.picture, c.hot_spot), 0u) << c.reason;
        EXPECT_NE(windows->last_error().find(c.reason), std::string::npos) << windows->last_error();
    }
}

TEST_F(SdlWindowTest, SystemCursorsAreSharedPerShape) {
    const CursorId hand = windows->standard_cursor(StandardCursor::hand);
    ASSERT_NE(hand, 0u) << windows->last_error();
    EXPECT_EQ(windows->standard_cursor(StandardCursor::hand), hand);
    const CursorId wait = windows->standard_cursor(StandardCursor::wait);
    EXPECT_NE(wait, hand);
    windows->destroy_cursor(hand);  // shared: ignored
    EXPECT_EQ(windows->standard_cursor(StandardCursor::hand), hand);
    windows->set_cursor(hand);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(SdlWindowTest, RegisteredMessagesAreUniquePerName) {
    const std::uint32_t first = windows->register_window_message("ZarvokTestMessageOne");
    const std::uint32_t second = windows->register_window_message("ZarvokTestMessageTwo");
    EXPECT_GE(first, wm::kFirstRegistered);
    EXPECT_GE(second, wm::kFirstRegistered);
    EXPECT_NE(first, second);
    EXPECT_EQ(windows->register_window_message("ZarvokTestMessageOne"), first);
}

// An X error (here a message to a window that has just gone) is one line in the window system's
// log, naming the error, the request and the window; the program goes on.
TEST_F(SdlWindowTest, AnXErrorIsLoggedInOneLineAndTheProgramGoesOn) {
    const WindowId window = open_main_window();
    const LoggedLines logged;
    const unsigned long gone = x_send_to_a_gone_window(windows->sdl_window(window));
    ASSERT_NE(gone, 0u);
    ASSERT_EQ(logged.lines().size(), 1u);
    const std::string line = logged.lines().front();
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", gone);
    for (const char* part : {"BadWindow", "X_SendEvent", static_cast<const char*>(id)}) {
        EXPECT_NE(line.find(part), std::string::npos) << part << " in: " << line;
    }
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_TRUE(x_window_viewable(windows->sdl_window(window)));
}

// An X error while SDL's video starts, before SDL has put a handler of its own in, meets ours too:
// Xlib's own would end the process. The window system opens, and the error is one line.
TEST(SdlVideoStartDeathTest, AnXErrorWhileTheVideoStartsIsLoggedAndTheStartGoesOn) {
    if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) GTEST_SKIP() << reason;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto open_through_the_error = [] {
        arm_x_error_at_next_open();
        std::string error;
        std::unique_ptr<platform::sdl::SdlWindowSystem> opened = platform::sdl::SdlWindowSystem::open(&error);
        if (!opened) {
            std::fprintf(stderr, "not opened: %s\n", error.c_str());
            std::exit(2);
        }
        opened.reset();
        std::exit(0);
    };
    // The window system's log writes to standard error until the program names another.
    EXPECT_EXIT(open_through_the_error(), ::testing::ExitedWithCode(0), "X error BadWindow .*from request X_SendEvent");
}

// Where the pointer is after a plain move of the mouse, with no click since: on the desktop and
// over the window.
TEST_F(SdlWindowTest, ThePointersPlaceFollowsAMoveWithoutAClick) {
    const WindowId window = open_main_window();
    EXPECT_EQ(windows->cursor_position(), (Point{kParkedPointerX, kParkedPointerY}));
    x_move_pointer_elsewhere(900, 700);
    EXPECT_EQ(windows->cursor_position(), (Point{900, 700}));
    EXPECT_EQ(windows->window_at(windows->cursor_position()), 0u);
    x_move_pointer_elsewhere(400, 300);
    settle();
    EXPECT_EQ(windows->cursor_position(), (Point{400, 300}));
    EXPECT_EQ(windows->window_at(windows->cursor_position()), window);
    const Rect client = windows->client_rect_on_screen(window);
    EXPECT_EQ(windows->cursor_position_in(window), (Point{400 - client.left, 300 - client.top}));
}

// The application looks for the pointer at every tick of its timer. Over the window the motion
// events say where it is, and a round trip to the server each time would be work for nothing;
// outside it the server is asked, as the events stop at the window's edge.
TEST_F(SdlWindowTest, OverTheWindowThePointersPlaceIsKnownWithoutAskingTheServer) {
    const WindowId window = open_main_window();
    x_move_pointer_elsewhere(420, 310);
    settle();
    const Rect client = windows->client_rect_on_screen(window);
    const int before = pointer_questions();
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_EQ(windows->cursor_position(), (Point{420, 310}));
        EXPECT_EQ(windows->cursor_position_in(window), (Point{420 - client.left, 310 - client.top}));
    }
    EXPECT_EQ(pointer_questions() - before, 0);

    x_move_pointer_elsewhere(900, 700);
    settle();
    EXPECT_EQ(windows->cursor_position(), (Point{900, 700}));
    EXPECT_GT(pointer_questions() - before, 0) << "outside the window the server is asked";
}

}  // namespace
