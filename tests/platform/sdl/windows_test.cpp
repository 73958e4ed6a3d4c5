// Windows on the virtual display: the main window's size and place, full screen, minimising and
// restoring, closing through the system's default answers, the invisible helper window, and opening
// without a display.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "platform/sdl/x11_window_check.hpp"
#include "sdl_window_fixture.hpp"
#include "sdl_x_window.hpp"
#include "test_support/fake_window_manager.hpp"

namespace {

using namespace sdl_test;
using namespace platform;
using platform::sdl::SdlWindowSystem;
using test_support::FakeWindowManager;
using platform::sdl::x11_client_rect;

// Sets an environment variable (null: removes it) for one scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SdlWindowSystemOpening, WithoutADisplayItGivesNullAndAOneLineReason) {
    ScopedEnvironment driver("SDL_VIDEODRIVER", "x11");
    ScopedEnvironment display("DISPLAY", ":59999");  // no server listens there
    std::string error;
    EXPECT_EQ(make_sdl_window_system(&error), nullptr);
    EXPECT_EQ(error.rfind("no display could be opened: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// A display that is named but does not answer is no missing display: the reason names it.
TEST(SdlWindowSystemOpening, ADisplayThatDoesNotAnswerIsNamedInTheReason) {
    for (const char* driver : {"x11", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(driver ? driver : "no driver asked for");
        ScopedEnvironment asked("SDL_VIDEODRIVER", driver);
        ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnvironment display("DISPLAY", ":59999");
        std::string error;
        EXPECT_EQ(make_sdl_window_system(&error), nullptr);
        EXPECT_NE(error.find("named by DISPLAY (\":59999\") could not be opened"), std::string::npos) << error;
        EXPECT_EQ(error.find("neither"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The reason is the program's one line on the terminal: no driver of a display nobody named is
// tried, whose library would write a complaint of its own first (Wayland's, without
// XDG_RUNTIME_DIR).
TEST(SdlWindowSystemOpening, ADisplayThatDoesNotAnswerWritesNothingOfItsOwnToTheTerminal) {
    ScopedEnvironment asked("SDL_VIDEODRIVER", nullptr);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnvironment display("DISPLAY", ":59999");
    std::string error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(make_sdl_window_system(&error), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(error.find("DISPLAY (\":59999\")"), std::string::npos) << error;
}

TEST_F(SdlWindowTest, TheMainWindowOpensWithItsClientSizeWhereItWasAsked) {
    const WindowId window = open_main_window();
    const Rect client = windows->client_rect_on_screen(window);
    EXPECT_EQ(client.width(), 800);
    EXPECT_EQ(client.height(), 600);
    EXPECT_EQ(windows->window_state(window), WindowState::normal);
    EXPECT_EQ(windows->main_window(), window);
    EXPECT_EQ(windows->window_at({client.left + 400, client.top + 300}), window);
    EXPECT_EQ(windows->window_at({kParkedPointerX, kParkedPointerY}), 0u);
    EXPECT_EQ(windows->screen_size(), (Point{1024, 768}));
    const Rect work = windows->work_area();
    EXPECT_GT(work.width(), 0);
    EXPECT_LE(work.right, 1024);
    const Rect outer = windows->outer_rect_for_client({100, 100, 900, 700}, false);
    EXPECT_LE(outer.left, 100);
    EXPECT_LT(outer.top, 100) << "a caption above the client area";
    EXPECT_GE(outer.right, 900);
}

TEST_F(SdlWindowTest, AWindowOfNoSizeIsRefusedWithAReason) {
    WindowSpec spec;
    spec.width = 0;
    spec.height = 600;
    EXPECT_EQ(windows->create_window(spec), 0u);
    EXPECT_NE(windows->last_error().find("0 x 600"), std::string::npos) << windows->last_error();
}

// What SDL draws at is what the X server shows: no part of the frame falls outside the window.
void ExpectTheRealSize(SdlWindowSystem& windows, WindowId window, int width, int height) {
    SDL_Window* sdl = windows.sdl_window(window);
    const std::optional<Rect> real = x11_client_rect(sdl);
    ASSERT_TRUE(real.has_value());
    EXPECT_EQ(real->width(), width);
    EXPECT_EQ(real->height(), height);
    int sdlWidth = 0, sdlHeight = 0;
    SDL_GetWindowSize(sdl, &sdlWidth, &sdlHeight);
    EXPECT_EQ(sdlWidth, width);
    EXPECT_EQ(sdlHeight, height);
}

// The icon reaches the X server as the desktop's icon property, pixel for pixel; a picture whose
// pixels do not match its size is refused and the icon before it stays.
TEST_F(SdlWindowTest, TheIconReachesTheServerWithItsSizeAndPixels) {
    const WindowId window = open_main_window();
    windows->set_icon(window, {3, 2, {0xFF102030u, 0x80FFFFFFu, 0xFF000000u, 0x00000000u, 0xFFFF0000u, 0xFF00FF00u}});
    settle();
    const std::vector<unsigned long> expected{3, 2, 0xFF102030u, 0x80FFFFFFu, 0xFF000000u, 0x00000000u, 0xFFFF0000u,
                                              0xFF00FF00u};
    EXPECT_EQ(x_window_icon(windows->sdl_window(window)), expected);

    windows->set_icon(window, {4, 4, {0xFFFFFFFFu}});
    EXPECT_NE(windows->last_error().find("do not match"), std::string::npos) << windows->last_error();
    settle();
    EXPECT_EQ(x_window_icon(windows->sdl_window(window)), expected);
}

// The bare virtual display runs no window manager, so nothing can make a window full screen.
TEST_F(SdlWindowTest, WithoutAWindowManagerFullScreenIsRefusedAndTheWindowKeepsItsSize) {
    const WindowId window = open_main_window();
    EXPECT_FALSE(windows->set_full_screen(window, true));
    EXPECT_NE(windows->last_error().find("no window manager"), std::string::npos) << windows->last_error();
    EXPECT_FALSE(windows->is_full_screen(window));
    settle();
    ExpectTheRealSize(*windows, window, 800, 600);

    const WindowId asked_full = open_main_window(true);
    EXPECT_FALSE(windows->is_full_screen(asked_full));
    ExpectTheRealSize(*windows, asked_full, 800, 600);
}

class FullScreenUnderAWindowManager : public SdlWindowTest {
protected:
    // The window system is opened again once the manager runs, as a program started on its desktop.
    void OpenUnder(FakeWindowManager::Answer answer) {
        windows.reset();
        manager = std::make_unique<FakeWindowManager>(answer);
        ASSERT_TRUE(manager->running());
        std::string error;
        windows = SdlWindowSystem::open(&error);
        ASSERT_TRUE(windows) << error;
    }
    void TearDown() override {
        SdlWindowTest::TearDown();
        manager.reset();
    }
    std::unique_ptr<FakeWindowManager> manager;
};

TEST_F(FullScreenUnderAWindowManager, AGrantedRequestCoversTheScreenAndGoesBackToTheWindow) {
    OpenUnder(FakeWindowManager::Answer::grant);
    const WindowId window = open_main_window();
    ASSERT_TRUE(windows->set_full_screen(window, true)) << windows->last_error();
    EXPECT_TRUE(windows->is_full_screen(window));
    EXPECT_EQ(x11_client_rect(windows->sdl_window(window)), (Rect{0, 0, 1024, 768}));
    settle();
    ASSERT_TRUE(windows->set_full_screen(window, false)) << windows->last_error();
    EXPECT_FALSE(windows->is_full_screen(window));
    settle();
    ExpectTheRealSize(*windows, window, 800, 600);
}

TEST_F(FullScreenUnderAWindowManager, ARequestTheManagerIgnoresIsRefusedAndTheWindowKeepsItsSize) {
    OpenUnder(FakeWindowManager::Answer::ignore);
    const WindowId window = open_main_window();
    EXPECT_FALSE(windows->set_full_screen(window, true));
    EXPECT_NE(windows->last_error().find("left the window at its size"), std::string::npos) << windows->last_error();
    EXPECT_FALSE(windows->is_full_screen(window));
    settle();
    ExpectTheRealSize(*windows, window, 800, 600);
}

// A window manager unmaps a minimised window; it counts as minimised (not hidden), and a restore
// shows it again.
class UnderAWindowManager : public FullScreenUnderAWindowManager {};

TEST_F(UnderAWindowManager, AMinimisedWindowIsMinimisedAndARestoreShowsItAgain) {
    OpenUnder(FakeWindowManager::Answer::grant);
    const WindowId window = open_main_window();
    windows->show_window(window, ShowCommand::minimise);
    for (int round = 0; round < 100 && x_window_viewable(windows->sdl_window(window)); ++round) settle();
    settle();
    EXPECT_EQ(windows->window_state(window), WindowState::minimised);
    windows->show_window(window, ShowCommand::restore);
    const std::vector<Message> after = settle();
    EXPECT_EQ(windows->window_state(window), WindowState::normal);
    EXPECT_TRUE(x_window_viewable(windows->sdl_window(window)));
    // The engine hears that the window is back at its size.
    EXPECT_NE(std::find_if(after.begin(), after.end(),
                           [](const Message& message) {
                               return message.msg == wm::kSize && message.wparam == kSizeRestored;
                           }),
              after.end());
}

// The bare virtual display has no window manager to hand the keyboard on: a window the game
// showed holds it, and once that window hides or goes, keys go to the window under the pointer (a
// box shown then, say), as on a fresh display, not to nobody.
TEST_F(SdlWindowTest, AWindowThatGoesLeavesTheKeysToTheWindowUnderThePointer) {
    enum class Goes { hidden, hidden_after_shown_again, destroyed };
    for (const Goes goes : {Goes::hidden, Goes::hidden_after_shown_again, Goes::destroyed}) {
        SCOPED_TRACE(static_cast<int>(goes));
        const WindowId window = open_main_window();
        if (goes == Goes::hidden_after_shown_again) {
            windows->show_window(window, ShowCommand::hide);
            settle();
            windows->show_window(window, ShowCommand::show_normal);
            settle();
        }
        ASSERT_EQ(x_keyboard_focus(), x_window_of(windows->sdl_window(window)));
        if (goes == Goes::destroyed) {
            windows->destroy_window(window);
        } else {
            windows->show_window(window, ShowCommand::hide);
        }
        settle();
        EXPECT_EQ(x_keyboard_focus(), kKeysToThePointersWindow);
        if (goes != Goes::destroyed) windows->destroy_window(window);
        settle();
    }
}

// A later start takes its start-up id out of its environment and a time from the X server, and the
// running copy's window, asked to the front with them on a server without a window manager, raises
// itself and takes the keys the player had given elsewhere, naming the start-up it completes.
TEST_F(SdlWindowTest, OnABareServerAStartsRequestTakesTheKeysAndNamesItsStartUp) {
    const WindowId window = open_main_window();
    SDL_Window* sdl = windows->sdl_window(window);
    x_give_keys_to_the_pointers_window();
    ASSERT_EQ(x_keyboard_focus(), kKeysToThePointersWindow);
    setenv("DESKTOP_STARTUP_ID", "zarvok-test-launch-1", 1);
    const platform::ActivationToken token = windows->start_activation_token();
    EXPECT_EQ(token.startup_id, "zarvok-test-launch-1");
    EXPECT_NE(token.user_time, 0u) << "the X server gave the start no time";
    EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr) << "a program the start runs would inherit the id";

    windows->bring_to_front_for_start(window, token);
    settle();
    EXPECT_EQ(x_keyboard_focus(), x_window_of(sdl));
    EXPECT_EQ(x_window_startup_id(sdl), "zarvok-test-launch-1");
    windows->destroy_window(window);
    settle();
}

// The frame offers close, minimise and move, and maximise with its box only where the window asks
// for it (the player's settings allow it, and a maximise switches to full screen); there the resize
// comes with it, as window managers maximise only what they may resize, and elsewhere the window
// keeps its one size. The window manager reads it from the Motif hints, which a trip to full
// screen and back leaves as they were.
TEST_F(UnderAWindowManager, TheFrameOffersMaximiseOnlyWhereAsked) {
    OpenUnder(FakeWindowManager::Answer::grant);
    struct FrameCase {
        const char* name;
        bool maximise_box;
        unsigned long functions;
        unsigned long decorations;
    };
    const FrameCase cases[] = {
        // move 0x04, minimise 0x08, close 0x20; border 0x02, title 0x08, menu 0x10, minimise 0x20
        {"without a maximise box", false, 0x2C, 0x3A},
        // and maximise 0x10 with resize 0x02; and their box 0x40 and handles 0x04
        {"with a maximise box", true, 0x3E, 0x7E},
    };
    for (const FrameCase& row : cases) {
        SCOPED_TRACE(row.name);
        const WindowId window = open_main_window(false, row.maximise_box);
        SDL_Window* sdl = windows->sdl_window(window);
        // The functions and the decorations named, each as given.
        const std::vector<unsigned long> expected{0x3, row.functions, row.decorations, 0, 0};
        const auto expect_frame = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(x_window_motif_hints(sdl), expected);
            if (row.maximise_box) return;
            const XSizeLimits limits = x_window_size_limits(sdl);
            ASSERT_TRUE(limits.minimum && limits.maximum) << "the window's size is not held";
            EXPECT_EQ(std::pair(limits.minimum->x, limits.minimum->y), std::pair(800, 600));
            EXPECT_EQ(std::pair(limits.maximum->x, limits.maximum->y), std::pair(800, 600));
        };
        expect_frame("as made");
        ASSERT_TRUE(windows->set_full_screen(window, true)) << windows->last_error();
        settle();
        ASSERT_TRUE(windows->set_full_screen(window, false)) << windows->last_error();
        settle();
        expect_frame("back from full screen");
        windows->destroy_window(window);
        settle();
    }
}

TEST_F(SdlWindowTest, TheCloseButtonAndTheDefaultAnswerDestroyTheWindow) {
    const WindowId window = open_main_window();
    inject(window_event(sdl_id(window), SDL_WINDOWEVENT_CLOSE));
    Message message;
    ASSERT_TRUE(windows->peek_message(message));
    EXPECT_EQ(describe(message), describe(wm::kClose, 0, 0));
    windows->default_window_proc(message);
    ASSERT_TRUE(windows->peek_message(message));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(describe(message), describe(wm::kDestroy, 0, 0));
    EXPECT_EQ(windows->sdl_window(window), nullptr);
    EXPECT_EQ(windows->window_state(window), WindowState::hidden);
}

TEST_F(SdlWindowTest, TheDefaultAnswerTurnsAltF4AndTheCloseCommandIntoClose) {
    const WindowId window = open_main_window();
    struct Case {
        std::uint32_t msg;
        std::uintptr_t wparam;
        bool closes;
    } cases[] = {
        {wm::kSysKeyDown, std::uintptr_t(vk::kF1 + 3), true},
        {wm::kSysKeyDown, std::uintptr_t(vk::kF1 + 4), false},
        {wm::kSysCommand, kScClose, true},
        {wm::kSysCommand, kScClose | 0x2, true},  // the low bits are the system's own
        {wm::kKeyDown, std::uintptr_t(vk::kF1 + 3), false},
    };
    for (const Case& c : cases) {
        windows->default_window_proc({window, c.msg, c.wparam, 0, 0});
        bool closed = false;
        for (const Message& message : take_all()) closed = closed || (message.window == window && message.msg == wm::kClose);
        EXPECT_EQ(closed, c.closes) << describe(c.msg, c.wparam, 0);
    }
    EXPECT_NE(windows->sdl_window(window), nullptr) << "kClose is only posted, the window stays";
}

TEST_F(SdlWindowTest, TheInvisibleWindowNeverShowsButTakesTimersAndMessages) {
    FakeClock clock(5000);
    ScopedClock use(clock);
    WindowSpec spec;
    spec.kind = WindowKind::invisible;
    const WindowId hidden = windows->create_window(spec);
    ASSERT_NE(hidden, 0u);
    EXPECT_EQ(windows->sdl_window(hidden), nullptr);
    EXPECT_EQ(windows->window_state(hidden), WindowState::hidden);
    EXPECT_EQ(windows->client_rect_on_screen(hidden), Rect{});
    EXPECT_EQ(windows->main_window(), 0u);

    windows->set_timer(hidden, 4, 100);
    windows->post_message({hidden, wm::kUser + 1, 2, 3, 0});
    clock.advance_ms(100);
    std::vector<std::string> seen;
    for (const Message& message : take_all()) {
        if (message.window == hidden) seen.push_back(describe(message));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{describe(wm::kUser + 1, 2, 3), describe(wm::kTimer, 4, 0)}));
}

}  // namespace
