// Input reaching the pump as the classic message records: SDL events injected as the system would
// produce them, and real pointer motion through the X server with the pointer's place on the screen,
// which SDL's own motion gives on a display without the X server's pointer events.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "sdl_window_fixture.hpp"
#include "sdl_x_window.hpp"

namespace {

using namespace sdl_test;
using namespace platform;

// The three numbers of a message that a case checks. Both sides of the comparison go through
// describe() as text, so a failing case prints readable messages. The window is left out because
// messages_for has filtered on it by then, and the pointer's place has tests of its own.
struct Expected {
    std::uint32_t msg;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};

// A point as text, so that a failed comparison prints both points.
std::string place(Point point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// Builds the lparam of a key message: a repeat count of 1 in the low word, the scan code from bit
// 16 up, and the flags above it. For A, scan code 0x1E without flags gives 0x001E0001.
std::intptr_t key_lparam(int scan_code, std::intptr_t flags = 0) { return 1 | (std::intptr_t(scan_code) << 16) | flags; }
// A release carries both flags, since the key was down until then; an auto-repeated press carries
// kKeyWasDown alone.
constexpr std::intptr_t kUp = kKeyWasDown | kKeyReleased;
// The wheel's travel sits in the high word, the held buttons in the low one. The cast to 16 bits
// keeps a negative travel from spreading its sign into the bits above: -240 becomes 0xFF10, so the
// result is 0xFF100000.
std::uintptr_t wheel(int delta, std::uintptr_t flags = 0) { return flags | (std::uintptr_t(std::uint16_t(delta)) << 16); }

// Opens one main window for each test and keeps both of its names: the WindowId that messages
// carry and the SDL id that injected events must carry.
class InputMessages : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp, so it has to
        // be looked for here before a window is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        window = open_main_window();
        id = sdl_id(window);
    }

    // The messages for our window, as text, after the events are injected.
    std::vector<std::string> messages_for(const std::vector<SDL_Event>& events) {
        // All events go in before any message is taken. The cases where several events end in a
        // single kPaint depend on this, as taking messages between the events could give a paint
        // for each.
        for (const SDL_Event& event : events) inject(event);
        std::vector<std::string> texts;
        for (const Message& message : take_all()) {
            // Messages for other windows are dropped, so that the exact comparison of the lists
            // sees only what the events caused here.
            if (message.window == window) texts.push_back(describe(message));
        }
        return texts;
    }

    WindowId window = 0;
    Uint32 id = 0;
};

// Runs a table of event sequences, each with the exact messages it must give, in order. The cases
// share one window and run one after another, so a case that pressed a modifier or a button must
// release it, or the next one would start with it held. The Shift case rests on such kept state:
// SDL's mouse events carry no modifiers, yet the button messages must show kMkShift.
TEST_F(InputMessages, InjectedEventsBecomeTheClassicMessages) {
    const Rect client = windows->client_rect_on_screen(window);
    const auto p = [](int x, int y) { return make_point_lparam(x, y); };
    // The wheel message gives its position on the screen, unlike the other mouse messages here,
    // which give it in the client area. Hence two helpers for the same kind of pair.
    const auto screen = [&](int x, int y) { return make_point_lparam(client.left + x, client.top + y); };
    // The virtual keys of the function keys follow one another, so F10 lies nine after F1.
    const int kF10 = vk::kF1 + 9;
    // Some rows differ by a detail that is easy to lose. Alt released after Alt+X is a plain
    // kKeyUp, while Alt pressed and released alone ends in kSysKeyUp. A character takes the lparam
    // of the latest key press, even once that key is up, which is why the later characters still
    // show 0x1E. The last text is U+1F600: less 0x10000 it is 0xF600, whose upper ten bits give
    // 0xD83D and lower ten 0xDE00.
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        // The complete list: a message too many fails the case as much as a missing one. An empty
        // list, as for a window exposed and then hidden, demands that nothing arrives.
        std::vector<Expected> expected;
    } cases[] = {
        {"mouse move", {mouse_motion(id, 120, 45)}, {{wm::kMouseMove, 0, p(120, 45)}}},
        {"drag with the left button",
         {mouse_button(id, SDL_BUTTON_LEFT, true, 1, 10, 20), mouse_motion(id, 30, 40, SDL_BUTTON_LMASK),
          mouse_button(id, SDL_BUTTON_LEFT, false, 1, 30, 40)},
         {{wm::kLeftButtonDown, kMkLeftButton, p(10, 20)},
          {wm::kMouseMove, kMkLeftButton, p(30, 40)},
          {wm::kLeftButtonUp, 0, p(30, 40)}}},
        {"double click",
         {mouse_button(id, SDL_BUTTON_LEFT, true, 1, 5, 6), mouse_button(id, SDL_BUTTON_LEFT, false, 1, 5, 6),
          mouse_button(id, SDL_BUTTON_LEFT, true, 2, 5, 6), mouse_button(id, SDL_BUTTON_LEFT, false, 2, 5, 6)},
         {{wm::kLeftButtonDown, kMkLeftButton, p(5, 6)},
          {wm::kLeftButtonUp, 0, p(5, 6)},
          {wm::kLeftButtonDoubleClick, kMkLeftButton, p(5, 6)},
          {wm::kLeftButtonUp, 0, p(5, 6)}}},
        {"right and middle buttons",
         {mouse_button(id, SDL_BUTTON_RIGHT, true, 1, 7, 8), mouse_button(id, SDL_BUTTON_RIGHT, false, 1, 7, 8),
          mouse_button(id, SDL_BUTTON_MIDDLE, true, 1, 9, 10), mouse_button(id, SDL_BUTTON_MIDDLE, false, 1, 9, 10)},
         {{wm::kRightButtonDown, kMkRightButton, p(7, 8)},
          {wm::kRightButtonUp, 0, p(7, 8)},
          {wm::kMiddleButtonDown, kMkMiddleButton, p(9, 10)},
          {wm::kMiddleButtonUp, 0, p(9, 10)}}},
        {"click with Shift held",
         {key(id, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, KMOD_LSHIFT), mouse_button(id, SDL_BUTTON_LEFT, true, 1, 1, 2),
          mouse_button(id, SDL_BUTTON_LEFT, false, 1, 1, 2), key(id, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false)},
         {{wm::kKeyDown, vk::kShift, key_lparam(0x2A)},
          {wm::kLeftButtonDown, kMkLeftButton | kMkShift, p(1, 2)},
          {wm::kLeftButtonUp, kMkShift, p(1, 2)},
          {wm::kKeyUp, vk::kShift, key_lparam(0x2A, kUp)}}},
        {"wheel up and down",
         {mouse_wheel(id, 1, 50, 60), mouse_wheel(id, -2, 51, 61)},
         {{wm::kMouseWheel, wheel(120), screen(50, 60)}, {wm::kMouseWheel, wheel(-240), screen(51, 61)}}},
        {"key down, auto-repeat, key up",
         {key(id, SDL_SCANCODE_A, SDLK_a, true), key(id, SDL_SCANCODE_A, SDLK_a, true, KMOD_NONE, true),
          key(id, SDL_SCANCODE_A, SDLK_a, false)},
         {{wm::kKeyDown, 'A', key_lparam(0x1E)},
          {wm::kKeyDown, 'A', key_lparam(0x1E, kKeyWasDown)},
          {wm::kKeyUp, 'A', key_lparam(0x1E, kUp)}}},
        {"an extended key",
         {key(id, SDL_SCANCODE_LEFT, SDLK_LEFT, true), key(id, SDL_SCANCODE_LEFT, SDLK_LEFT, false)},
         {{wm::kKeyDown, vk::kLeft, key_lparam(0x4B, kKeyExtended)},
          {wm::kKeyUp, vk::kLeft, key_lparam(0x4B, kKeyExtended | kUp)}}},
        {"Alt+X is a system key and character",
         {key(id, SDL_SCANCODE_LALT, SDLK_LALT, true, KMOD_LALT), key(id, SDL_SCANCODE_X, SDLK_x, true, KMOD_LALT),
          text_input(id, "x"), key(id, SDL_SCANCODE_X, SDLK_x, false, KMOD_LALT),
          key(id, SDL_SCANCODE_LALT, SDLK_LALT, false)},
         {{wm::kSysKeyDown, vk::kMenu, key_lparam(0x38, kKeyAltDown)},
          {wm::kSysKeyDown, 'X', key_lparam(0x2D, kKeyAltDown)},
          {wm::kSysChar, 'x', key_lparam(0x2D, kKeyAltDown)},
          {wm::kSysKeyUp, 'X', key_lparam(0x2D, kKeyAltDown | kUp)},
          {wm::kKeyUp, vk::kMenu, key_lparam(0x38, kUp)}}},
        {"Alt alone is a system key both ways",
         {key(id, SDL_SCANCODE_LALT, SDLK_LALT, true, KMOD_LALT), key(id, SDL_SCANCODE_LALT, SDLK_LALT, false)},
         {{wm::kSysKeyDown, vk::kMenu, key_lparam(0x38, kKeyAltDown)},
          {wm::kSysKeyUp, vk::kMenu, key_lparam(0x38, kKeyAltDown | kUp)}}},
        {"F10 is a system key without Alt",
         {key(id, SDL_SCANCODE_F10, SDLK_F10, true), key(id, SDL_SCANCODE_F10, SDLK_F10, false)},
         {{wm::kSysKeyDown, std::uintptr_t(kF10), key_lparam(0x44)},
          {wm::kSysKeyUp, std::uintptr_t(kF10), key_lparam(0x44, kUp)}}},
        {"Enter and Escape type their control characters",
         {key(id, SDL_SCANCODE_RETURN, SDLK_RETURN, true), key(id, SDL_SCANCODE_RETURN, SDLK_RETURN, false),
          key(id, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true)},
         {{wm::kKeyDown, vk::kReturn, key_lparam(0x1C)},
          {wm::kChar, 13, key_lparam(0x1C)},
          {wm::kKeyUp, vk::kReturn, key_lparam(0x1C, kUp)},
          {wm::kKeyDown, vk::kEscape, key_lparam(0x01)},
          {wm::kChar, 27, key_lparam(0x01)}}},
        {"typed text as UTF-16 units, outside the BMP as a surrogate pair",
         {key(id, SDL_SCANCODE_A, SDLK_a, true), text_input(id, "a"), key(id, SDL_SCANCODE_A, SDLK_a, false),
          text_input(id, "\xC3\xA9"), text_input(id, "\xF0\x9F\x98\x80")},
         {{wm::kKeyDown, 'A', key_lparam(0x1E)},
          {wm::kChar, 'a', key_lparam(0x1E)},
          {wm::kKeyUp, 'A', key_lparam(0x1E, kUp)},
          {wm::kChar, 0xE9, key_lparam(0x1E)},
          {wm::kChar, 0xD83D, key_lparam(0x1E)},
          {wm::kChar, 0xDE00, key_lparam(0x1E)}}},
        // A window that comes back, however the system says so, is painted again, once for all
        // that came in one pass.
        {"focus lost and gained",
         {window_event(id, SDL_WINDOWEVENT_FOCUS_LOST), window_event(id, SDL_WINDOWEVENT_FOCUS_GAINED)},
         {{wm::kActivateApp, 0, 0}, {wm::kActivateApp, 1, 0}, {wm::kPaint, 0, 0}}},
        {"minimised, maximised and restored",
         {window_event(id, SDL_WINDOWEVENT_MINIMIZED), window_event(id, SDL_WINDOWEVENT_MAXIMIZED),
          window_event(id, SDL_WINDOWEVENT_RESTORED)},
         {{wm::kSize, kSizeMinimized, p(800, 600)},
          {wm::kSize, kSizeMaximized, p(800, 600)},
          {wm::kSize, kSizeRestored, p(800, 600)},
          {wm::kPaint, 0, 0}}},
        {"minimised, then shown again",
         {window_event(id, SDL_WINDOWEVENT_MINIMIZED), window_event(id, SDL_WINDOWEVENT_SHOWN)},
         {{wm::kSize, kSizeMinimized, p(800, 600)}, {wm::kSize, kSizeRestored, p(800, 600)}, {wm::kPaint, 0, 0}}},
        {"exposed, then hidden", {window_event(id, SDL_WINDOWEVENT_EXPOSED), window_event(id, SDL_WINDOWEVENT_HIDDEN)}, {}},
        {"moved and exposed twice",
         {window_event(id, SDL_WINDOWEVENT_MOVED, 30, 40), window_event(id, SDL_WINDOWEVENT_EXPOSED),
          window_event(id, SDL_WINDOWEVENT_EXPOSED)},
         {{wm::kMove, 0, p(30, 40)}, {wm::kPaint, 0, 0}}},
        {"close button", {window_event(id, SDL_WINDOWEVENT_CLOSE)}, {{wm::kClose, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (const Expected& e : c.expected) expected.push_back(describe(e.msg, e.wparam, e.lparam));
        // A mismatch is not fatal, so the remaining cases still run, and the name tells which one
        // failed.
        EXPECT_EQ(messages_for(c.events), expected) << c.name;
    }
}

TEST_F(InputMessages, MousePositionsAreReportedInTheLogicalClientArea) {
    // The scale is 2 in both directions, and the odd position tests the rounding: 799 / 2 gives
    // 399 and 301 / 2 gives 150, both rounded down.
    windows->set_logical_client_size(window, {400, 300});  // an 800 x 600 window shows it at twice the size
    EXPECT_EQ(messages_for({mouse_motion(id, 799, 301)}),
              std::vector<std::string>{describe(wm::kMouseMove, 0, make_point_lparam(399, 150))});
}

TEST_F(InputMessages, ADisabledWindowTakesNoInput) {
    // Disabling the window sends a kEnable of its own, with wparam 0. It is the only message
    // expected below, so the motion, the key and the text must all vanish.
    windows->set_enabled(window, false);
    EXPECT_EQ(messages_for({mouse_motion(id, 1, 1), key(id, SDL_SCANCODE_A, SDLK_a, true), text_input(id, "a")}),
              std::vector<std::string>{describe(wm::kEnable, 0, 0)});
    windows->set_enabled(window, true);
    // The list holds kEnable and the new move alone, which also shows that input from the disabled
    // time is dropped and not delivered late.
    EXPECT_EQ(messages_for({mouse_motion(id, 2, 3)}),
              (std::vector<std::string>{describe(wm::kEnable, 1, 0),
                                        describe(wm::kMouseMove, 0, make_point_lparam(2, 3))}));
}

TEST_F(InputMessages, RealPointerMotionArrivesAsAMouseMove) {
    // The warp asks the X server to move the pointer, and the motion event comes back from there
    // some time later, so the loop below has to wait for it.
    SDL_WarpMouseInWindow(windows->sdl_window(window), 200, 150);
    bool arrived = false;
    for (int round = 0; round < 200 && !arrived; ++round) {
        windows->wait_for_message(20);
        for (const Message& message : take_all()) {
            // Moves at other points may come first and are passed over; once the right one was
            // seen, the flag stays set for the rest of the batch.
            arrived = arrived || (message.window == window && message.msg == wm::kMouseMove &&
                                  message.lparam == make_point_lparam(200, 150));
        }
    }
    EXPECT_TRUE(arrived) << "the X server's motion event never became kMouseMove at (200, 150)";
}

TEST_F(InputMessages, MessagesCarryWhereThePointerIsOnTheScreen) {
    // The mouse moves of the window until one satisfies `last`; none when none came.
    const auto moves_until = [&](auto last) {
        std::vector<Message> moves;
        // The number of rounds is bounded, so a move that never comes fails the test instead of
        // hanging it.
        for (int round = 0; round < 200; ++round) {
            windows->wait_for_message(20);
            for (const Message& message : take_all()) {
                if (message.window != window || message.msg != wm::kMouseMove) continue;
                moves.push_back(message);
                // Returns at the first match, so the awaited move is the last in the list and
                // callers can read it with back().
                if (last(message)) return moves;
            }
        }
        // FAIL() cannot be used in a lambda that returns a value, so the failure is recorded
        // without stopping, and the caller gets whatever moves came.
        ADD_FAILURE() << "the awaited move did not come";
        return moves;
    };
    const Point over{200, 150};
    // Moved by another client, as a hand on the mouse moves it.
    x_move_pointer_elsewhere(over.x, over.y);
    const Rect client = windows->client_rect_on_screen(window);
    // The pointer was placed in screen coordinates but lparam is in the client area, so the client
    // area's corner is taken off before comparing.
    const std::vector<Message> moved = moves_until([&](const Message& message) {
        return message.lparam == make_point_lparam(over.x - client.left, over.y - client.top);
    });
    // back() on an empty vector is undefined, so the test must stop here when no move came.
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(place(moved.back().pointer), place(over));

    // The window moved under the resting pointer: the pointer enters it and is reported at its new
    // point in the window, at the same place on the screen.
    const Point parked{kParkedPointerX, kParkedPointerY};
    x_move_pointer_elsewhere(parked.x, parked.y);
    settle();
    // Puts the window's corner 300 to the left of the resting pointer and 200 above it, which
    // leaves the pointer well inside the window.
    windows->move_window(window, parked.x - 300, parked.y - 200);
    // Any move will do, as the pointer itself rests; the list therefore ends with the first one.
    const std::vector<Message> entered = moves_until([](const Message&) { return true; });
    for (const Message& message : entered) EXPECT_EQ(place(message.pointer), place(parked)) << describe(message);

    // A message posted by the program carries it too.
    windows->post_message({window, wm::kUser, 0, 0, 0});
    const std::vector<Message> posted = take_all();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(place(posted.back().pointer), place(parked));
}

// SDL's video driver named for as long as it lives, and the one named before given back after.
class VideoDriverNamed {
public:
    explicit VideoDriverNamed(const char* driver) {
        // The value is copied into a string, because the pointer from getenv may no longer hold
        // once setenv changes the variable.
        if (const char* before = std::getenv("SDL_VIDEODRIVER")) before_ = before;
        setenv("SDL_VIDEODRIVER", driver, 1);
    }
    ~VideoDriverNamed() {
        // A variable that was set, even to an empty text, is set again; one that was absent is
        // removed, as the two can mean different things to SDL.
        if (before_) setenv("SDL_VIDEODRIVER", before_->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }
    // A copy would restore the variable a second time, at the end of its own life.
    VideoDriverNamed(const VideoDriverNamed&) = delete;
    VideoDriverNamed& operator=(const VideoDriverNamed&) = delete;

private:
    // Empty when the variable was not set before.
    std::optional<std::string> before_;
};

// On a display whose pointer events do not come from an X server (SDL's offscreen driver stands in
// for one), a motion is placed on the screen from its window's place.
TEST(PointerPlaceWithoutX11, EachMoveCarriesItsPointInTheWindowFromTheWindowsPlace) {
    // The variable's text serves as the reason shown for the skip.
    if (const char* reason = std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY")) GTEST_SKIP() << reason;
    // Must come before open(), since SDL reads the variable when its video starts. Declared ahead
    // of the window system, it is also destroyed after it.
    const VideoDriverNamed offscreen("offscreen");
    std::string error;
    std::unique_ptr<sdl::SdlWindowSystem> windows = sdl::SdlWindowSystem::open(&error);
    ASSERT_TRUE(windows) << error;
    WindowSpec spec;
    spec.title = "Zarvok test";
    // The two offsets differ and neither is zero, so a place that lacks them or swaps them fails.
    spec.x = 100;
    spec.y = 50;
    spec.width = 800;
    spec.height = 600;
    const WindowId window = windows->create_window(spec);
    ASSERT_NE(window, 0u) << windows->last_error();
    const Uint32 id = SDL_GetWindowID(windows->sdl_window(window));
    // Includes both extreme corners of the client area: (0, 0) must be reported at (100, 50) and
    // (799, 599) at (899, 649).
    const Point moves[] = {{120, 45}, {121, 45}, {0, 0}, {799, 599}};
    for (const Point& move : moves) {
        SCOPED_TRACE("move to " + place(move));
        SDL_Event event = mouse_motion(id, move.x, move.y);
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on an error.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        std::optional<Message> moved;
        Message message;
        // Empties the queue and keeps the last move, so nothing is left over for the next point.
        while (windows->peek_message(message)) {
            if (message.window == window && message.msg == wm::kMouseMove) moved = message;
        }
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(place(moved->pointer), place({spec.x + move.x, spec.y + move.y}));
    }
}

}  // namespace
