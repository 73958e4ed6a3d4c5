// The pump's own messages and waits: timers on platform::clock(), waits that a timer, a post or a
// wake from another thread ends, waits that leave nothing behind for a window destroyed after
// them, input that reaches the next pass however it came, what a still window's wake costs in
// calls into the kernel, and mouse hover and leave when tracking was asked for.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <gmock/gmock.h>

#include "platform/clock.hpp"
#include "sdl_window_fixture.hpp"
#include "sdl_x_window.hpp"
#include "system_calls.hpp"

namespace {

using namespace sdl_test;
using namespace platform;

class MessagePump : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window = open_main_window();
    }

    // The messages of one kind for our window, as text.
    std::vector<std::string> taken_of(std::uint32_t msg) {
        std::vector<std::string> texts;
        for (const Message& message : take_all()) {
            if (message.window == window && message.msg == msg) texts.push_back(describe(message));
        }
        return texts;
    }

    WindowId window = 0;
};

TEST_F(MessagePump, ATimerFiresWhenDueAndNeverPilesUp) {
    FakeClock clock(1000);
    ScopedClock use(clock);
    windows->set_timer(window, 7, 10);
    const std::vector<std::string> none;
    const std::vector<std::string> one{describe(wm::kTimer, 7, 0)};
    EXPECT_EQ(taken_of(wm::kTimer), none);
    clock.advance_ms(9);
    EXPECT_EQ(taken_of(wm::kTimer), none);
    clock.advance_ms(1);
    EXPECT_EQ(taken_of(wm::kTimer), one);
    EXPECT_EQ(taken_of(wm::kTimer), none);
    clock.advance_ms(35);  // three periods and a half behind: still one message
    EXPECT_EQ(taken_of(wm::kTimer), one);
    windows->kill_timer(window, 7);
    clock.advance_ms(100);
    EXPECT_EQ(taken_of(wm::kTimer), none);
}

TEST_F(MessagePump, AWaitEndsWhenATimerFallsDue) {
    windows->set_timer(window, 3, 10);
    bool fired = false;
    // A wait that ignored the timer would never end, and the test would time out.
    for (int round = 0; round < 1000 && !fired; ++round) {
        windows->wait_for_message(kWaitForever);
        for (const Message& message : take_all()) fired = fired || message.msg == wm::kTimer;
    }
    EXPECT_TRUE(fired);
}

TEST_F(MessagePump, APostOrAWakeFromAnotherThreadEndsAWait) {
    settle();
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        windows->post_message({window, wm::kUser + 9, 11, 12, 0});
    });
    windows->wait_for_message(kWaitForever);  // never ends unless the post wakes it
    poster.join();
    EXPECT_EQ(taken_of(wm::kUser + 9), std::vector<std::string>{describe(wm::kUser + 9, 11, 12)});

    std::thread waker([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        windows->wake();
    });
    windows->wait_for_message(kWaitForever);
    waker.join();
}

// With no window of ours on the X server to watch (none made yet, as on a display that is not
// X11), the wait is SDL's own, and it too lasts until something comes.
TEST_F(SdlWindowTest, AWaitWithNoWindowToWatchLastsUntilAWake) {
    take_all();  // whatever SDL's start queued
    std::atomic<bool> woken{false};
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        woken = true;
        windows->wake();
    });
    windows->wait_for_message(kWaitForever);
    EXPECT_TRUE(woken) << "the wait ended before anything came";
    waker.join();
}

// What was asked over SDL's connection but still sits in Xlib's buffer (SDL does not flush after
// every call) reaches the X server at the wait, whether the wait sleeps or a message already
// waiting ends it at once; else it would wait as long as the wait, or the passes after it.
TEST_F(MessagePump, ARequestLeftUnsentGoesOutAtTheWait) {
    SDL_Window* shown = windows->sdl_window(window);
    for (const bool message_waiting : {false, true}) {
        SCOPED_TRACE(message_waiting ? "a message waiting" : "nothing waiting");
        take_all();
        const SDL_Point before = x_window_place_elsewhere(shown);
        const SDL_Point asked{before.x + 40, before.y + 30};
        x_move_window_unsent(shown, asked.x, asked.y);
        ASSERT_NE(x_window_place_elsewhere(shown).x, asked.x) << "the request went out before the wait";
        if (message_waiting) windows->post_message({window, wm::kUser + 3, 0, 0, 0});
        windows->wait_for_message(1);
        const SDL_Point after = x_window_place_elsewhere(shown);
        EXPECT_EQ(std::pair(after.x, after.y), std::pair(asked.x, asked.y));
    }
}

// A wait that the pointer's arrival ends, and the window destroyed at once (as a switch of screen
// mode does with its old window): the wait sent nothing to the window that could still be on its
// way when the window goes, and no X error comes.
TEST_F(MessagePump, AWaitThatInputEndsSendsNothingToTheWindowItMayDestroyNext) {
    const LoggedLines logged;
    const SentMessages sent;
    WindowId current = window;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        settle();
        // The pointer comes while the wait is on, from another client, as a hand on the mouse moves it.
        std::thread hand([round] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            x_move_pointer_elsewhere(100 + round % 2 * 300, 100 + round % 3 * 100);
        });
        bool moved = false;
        for (int wait = 0; wait < 100 && !moved; ++wait) {
            windows->wait_for_message(kWaitForever);
            for (const Message& message : take_all()) moved = moved || message.msg == wm::kMouseMove;
        }
        hand.join();
        windows->destroy_window(current);
        current = open_main_window();
        x_move_pointer_elsewhere(kParkedPointerX, kParkedPointerY);
        ASSERT_TRUE(moved);
    }
    settle();
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(logged.lines(), std::vector<std::string>{});
}

// Wakes the window system's wait if it has not ended by itself within a long grace, and tells
// whether it had to: a wait that missed what came would otherwise end the test only at its time
// limit. A wait that sees what came ends within microseconds.
class WaitWatch {
public:
    explicit WaitWatch(WindowSystem& windows)
        : watcher_([this, &windows] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
                  needed_wake_ = true;
                  windows.wake();
              }
          }) {}
    ~WaitWatch() { end(); }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

    // True when the wait ended only through the watch's wake.
    bool end() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        if (watcher_.joinable()) watcher_.join();
        return needed_wake_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool needed_wake_ = false;
    std::thread watcher_;
};

// The pointer moved into the window by another client: the very next pass brings the move,
// whether it came while the window waited (still on the connection, or read by Xlib already,
// answering a question asked after it came) or between two passes with no wait between. The
// clock stands still, so nothing the pump does by time can bring the move in their stead.
TEST_F(MessagePump, InputReachesTheNextPassHoweverItCame) {
    FakeClock clock(platform::clock().now_ms());  // takes over where the system clock stands
    ScopedClock use(clock);
    enum class Came { during_a_wait, before_a_question, between_two_passes };
    const std::pair<Came, const char*> cases[] = {{Came::during_a_wait, "during a wait"},
                                                  {Came::before_a_question, "before a question"},
                                                  {Came::between_two_passes, "between two passes"}};
    int round = 0;
    for (const auto& [came, name] : cases) {
        SCOPED_TRACE(name);
        settle();
        clock.advance_ms(1000);  // what the window's showing and the last move brought is long past
        take_all();              // and SDL's pump has run for its own timed work, not in the pass below
        if (came == Came::between_two_passes) {
            windows->wait_for_message(1);  // ends by its timeout, having found the connection quiet
            take_all();
        }
        const Rect client = windows->client_rect_on_screen(window);
        const Point to{client.left + 100 + 200 * (round++ % 2), client.top + 150};
        x_move_pointer_elsewhere(to.x, to.y);  // the server has sent the events when this returns
        // Outside our window as far as SDL knows, so the server is asked: a round trip over
        // SDL's connection, whose answer comes after the events, which Xlib reads on the way.
        if (came == Came::before_a_question) windows->cursor_position();
        if (came != Came::between_two_passes) {
            WaitWatch watch(*windows);
            windows->wait_for_message(kWaitForever);
            EXPECT_FALSE(watch.end()) << "the wait did not see the move";
        }
        std::vector<std::string> moves;
        for (const Message& message : take_all()) {
            if (message.window == window && message.msg == wm::kMouseMove) moves.push_back(describe(message));
        }
        const std::string arrived =
            describe(wm::kMouseMove, 0, make_point_lparam(to.x - client.left, to.y - client.top));
        EXPECT_THAT(moves, ::testing::Contains(arrived));
        x_move_pointer_elsewhere(kParkedPointerX, kParkedPointerY);
    }
}

// A still window on its 10 ms timer, as a menu between its frames: each wake is one wait on the
// X server's connection and the wake-up descriptor, whose look at the connection the pass after
// it goes by before SDL's pump would read the connection. The clock moves only by the timer's
// steps, so SDL's pump runs in full for its own timed work as often on a slow machine as on a
// fast one.
TEST_F(MessagePump, AStillWindowsWakeMakesFewCallsIntoTheKernel) {
    FakeClock clock(platform::clock().now_ms());  // takes over where the system clock stands
    ScopedClock use(clock);
    settle();
    clock.advance_ms(1000);  // what the window's showing brought is long past
    windows->set_timer(window, 5, 10);
    constexpr int kWakes = 20;
    int timers = 0;
    const CountedSystemCalls calls;
    for (int wake = 0; wake < kWakes; ++wake) {
        // The timer's 10 ms go by in real time, as the wait's own timeout.
        windows->wait_for_message(kWaitForever);
        clock.advance_ms(10);
        for (const Message& message : take_all()) timers += message.msg == wm::kTimer ? 1 : 0;
    }
    EXPECT_EQ(timers, kWakes);
    EXPECT_GE(calls.count(), kWakes) << "every wake waits";
    // One a wake, and once in these 200 ms SDL's pump in full for its own timed work, which reads
    // the connection a few times.
    EXPECT_LE(calls.count(), kWakes + 10);
}

TEST_F(MessagePump, HoverComesOnceAfterTheMouseRestsForTheHoverTime) {
    FakeClock clock(1000);
    ScopedClock use(clock);
    const Uint32 id = sdl_id(window);
    inject(mouse_motion(id, 100, 100));
    take_all();
    windows->track_mouse(window, 400);
    const std::vector<std::string> none;
    const std::vector<std::string> hover{describe(wm::kMouseHover, 0, make_point_lparam(101, 99))};

    clock.advance_ms(300);
    inject(mouse_motion(id, 101, 99));  // within the hover square: still resting
    EXPECT_EQ(taken_of(wm::kMouseHover), none);
    clock.advance_ms(100);
    EXPECT_EQ(taken_of(wm::kMouseHover), hover);
    clock.advance_ms(1000);
    EXPECT_EQ(taken_of(wm::kMouseHover), none) << "one hover per request";

    windows->track_mouse(window, 400);
    clock.advance_ms(300);
    inject(mouse_motion(id, 140, 99));  // moved away: the rest starts again
    take_all();
    clock.advance_ms(300);
    EXPECT_EQ(taken_of(wm::kMouseHover), none);
    clock.advance_ms(100);
    EXPECT_EQ(taken_of(wm::kMouseHover), std::vector<std::string>{describe(wm::kMouseHover, 0, make_point_lparam(140, 99))});
}

TEST_F(MessagePump, LeaveComesOnlyWhenTrackedAndOncePerRequest) {
    const Uint32 id = sdl_id(window);
    const std::vector<std::string> none;
    const std::vector<std::string> leave{describe(wm::kMouseLeave, 0, 0)};

    inject(mouse_motion(id, 10, 10));
    inject(window_event(id, SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(taken_of(wm::kMouseLeave), none) << "not tracked";

    inject(mouse_motion(id, 10, 10));
    take_all();
    windows->track_mouse(window, 400);
    inject(window_event(id, SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(taken_of(wm::kMouseLeave), leave);

    inject(window_event(id, SDL_WINDOWEVENT_ENTER));
    inject(window_event(id, SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(taken_of(wm::kMouseLeave), none) << "the request ended with the first leave";

    windows->track_mouse(window, 400);  // asked while the mouse is elsewhere: a leave at once
    EXPECT_EQ(taken_of(wm::kMouseLeave), leave);
}

}  // namespace
