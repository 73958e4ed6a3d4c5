// The headless message pump: one FIFO for scripted and posted messages, timers on the fake clock that
// never pile up, waits that end for messages, timers and wake(), the desktop's default answers, and
// what handed-out mouse messages do to the simulated cursor.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "headless_messages.hpp"
#include "platform/clock.hpp"
#include "platform/headless/headless_window_system.hpp"

namespace {

using headless_test::drain;
using headless_test::Sent;
using namespace platform;

// Runs the pump on a fake clock installed as the platform clock, so timers fall due only when a
// test, or the jumping clock below, moves time. Tests queue messages or set timers, move the
// clock, then drain the queue and compare. A wait that really blocks needs a second thread to end
// it; JumpingClock avoids that by moving time to the deadline. This constant exceeds the longest
// timer period used here, 60000 ms, so a wait given it is ended by the timer and not by its
// timeout.
constexpr std::uint32_t kLongerThanAnyTimer = 10'000'000;

class HeadlessPump : public ::testing::Test {
protected:
    HeadlessPump() : installed(clock) {
        spec.title = "Zarvok";
        spec.x = 10;
        spec.y = 20;
        spec.width = 800;
        spec.height = 600;
        window = desktop.create_window(spec);
    }

    // Runs wait_for_message on a thread of its own and returns once that thread blocks on the clock.
    std::thread waiting_thread(std::uint32_t timeout_ms, std::atomic<bool>& returned) {
        // The lambda keeps a reference to the caller's flag, so the flag must outlive the thread.
        // The flag is set after the wait returns, which lets a test tell blocked from finished.
        std::thread waiter([this, timeout_ms, &returned] {
            desktop.wait_for_message(timeout_ms);
            returned = true;
        });
        while (clock.waiting_threads() == 0) std::this_thread::yield();
        // The caller must join this thread, since destroying a joinable std::thread terminates the
        // program.
        return waiter;
    }

    // Declaration order matters here: the clock is built before it is installed and before the
    // desktop is made, and is destroyed after both.
    FakeClock clock{5000};
    ScopedClock installed;
    HeadlessWindowSystem desktop;
    WindowSpec spec;
    WindowId window = 0;
};

TEST_F(HeadlessPump, ScriptedAndPostedMessagesComeOutInTheOrderTheyWereQueued) {
    desktop.script({{window, wm::kKeyDown, vk::kSpace, 1, 17}, {window, wm::kKeyUp, vk::kSpace, 1, 18}});
    clock.advance_ms(3);
    // The time given here, 999, is replaced by the clock's time at posting, 5000 + 3 = 5003.
    desktop.post_message({window, wm::kUser + 1, 2, 3, 999});
    desktop.script({{window, wm::kChar, ' ', 1, 19}});

    std::vector<Message> out(4);
    // peek_message removes the message it hands out, so four calls empty the queue and the fifth
    // finds none.
    for (Message& message : out) ASSERT_TRUE(desktop.peek_message(message));
    EXPECT_FALSE(desktop.peek_message(out[0]));
    EXPECT_EQ(out[0].msg, wm::kKeyDown);
    EXPECT_EQ(out[1].msg, wm::kKeyUp);
    EXPECT_EQ(out[2].msg, wm::kUser + 1);
    EXPECT_EQ(out[3].msg, wm::kChar);
    EXPECT_EQ(out[0].time_ms, 17u) << "scripted messages keep their time";
    EXPECT_EQ(out[2].time_ms, 5003u) << "posted messages are stamped when posted";
    EXPECT_EQ(out[2].wparam, 2u);
    EXPECT_EQ(out[2].lparam, 3);
}

TEST_F(HeadlessPump, ADueTimerGivesOneMessageAndMissedPeriodsDoNotPileUp) {
    // The first tick is due at 5000 + 10 = 5010. After a late pick-up the next tick counts from
    // that moment and not from the old schedule: 5119 + 10 = 5129.
    desktop.set_timer(window, 7, 10);
    const std::vector<Sent> one_tick{{window, wm::kTimer, 7, 0}};
    struct Step {
        std::uint32_t advance_ms;
        std::vector<Sent> expected;
    } steps[] = {
        {9, {}},          // 5009: not due yet
        {1, one_tick},    // 5010: due; the next one at 5020
        {9, {}},
        {100, one_tick},  // ten periods missed: one message, the next one at 5129
        {9, {}},
        {1, one_tick},
    };
    int index = 0;
    for (const Step& step : steps) {
        clock.advance_ms(step.advance_ms);
        EXPECT_EQ(drain(desktop), step.expected) << "step " << index++;
    }
}

TEST_F(HeadlessPump, ATimerHasAtMostOneMessageWaitingAndJoinsBehindQueuedOnes) {
    desktop.set_timer(window, 1, 10);
    desktop.script({{window, wm::kMouseMove}, {window, wm::kMouseMove}});
    clock.advance_ms(10);
    Message message;
    // This peek, at 5010, finds the timer due and queues its message behind the second mouse move.
    // By 5060 five more periods have passed, but the waiting message keeps others from being
    // added.
    ASSERT_TRUE(desktop.peek_message(message));
    EXPECT_EQ(message.msg, wm::kMouseMove);
    clock.advance_ms(50);
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{window, wm::kMouseMove}, {window, wm::kTimer, 1, 0}}));
}

TEST_F(HeadlessPump, TimersRunNoFasterThanTheMinimumPeriodAndStopWhenKilled) {
    // The asked period of 1 ms is raised to kMinimumTimerPeriodMs, so one millisecond short of
    // that no tick comes.
    desktop.set_timer(window, 3, 1);
    clock.advance_ms(kMinimumTimerPeriodMs - 1);
    EXPECT_TRUE(drain(desktop).empty());
    clock.advance_ms(1);
    Message message;
    desktop.script({{window, wm::kPaint}});
    ASSERT_TRUE(desktop.peek_message(message));  // the paint; the timer's message now waits behind it
    ASSERT_EQ(desktop.pending_messages(), 1u);
    desktop.kill_timer(window, 3);
    EXPECT_EQ(desktop.pending_messages(), 0u) << "killing a timer drops its waiting message";
    clock.advance_ms(1000);
    EXPECT_TRUE(drain(desktop).empty());
    // The record names the window first and then the timer; the fixture's window has id 1.
    EXPECT_EQ(desktop.calls().back(), "kill_timer 1 3");
}

TEST_F(HeadlessPump, AWaitReturnsAtOnceWhenAMessageOrAWakeIsPending) {
    desktop.script({{window, wm::kPaint}});
    desktop.wait_for_message(1000);
    // Empties the queue, so that the next wait can return only because of the wake.
    drain(desktop);
    // A wake sent while no thread waits is remembered, and the next wait returns at once.
    desktop.wake();
    desktop.wait_for_message(1000);
    desktop.set_timer(window, 1, 10);
    clock.advance_ms(10);
    desktop.wait_for_message(1000);
    // The three waits above each had a reason to return, so none blocked and none used up its 1000
    // ms. The clock shows just the 10 ms the test added.
    EXPECT_EQ(desktop.blocking_waits(), 0);
    EXPECT_EQ(clock.now_ms(), 5010u);
}

TEST_F(HeadlessPump, AWaitEndsWhenAnotherThreadPostsOrWakes) {
    for (const bool by_wake : {false, true}) {
        std::atomic<bool> returned{false};
        // The waiter is known to be blocked when this returns, so checking the flag next does not
        // race with its start.
        std::thread waiter = waiting_thread(60000, returned);
        EXPECT_FALSE(returned.load());
        std::thread poster([&] {
            if (by_wake) desktop.wake();
            else desktop.post_message({window, wm::kUser});
        });
        poster.join();
        waiter.join();
        EXPECT_TRUE(returned.load());
        // A wake ends the wait without leaving a message behind; a post leaves exactly one.
        EXPECT_EQ(drain(desktop).size(), by_wake ? 0u : 1u);
    }
    EXPECT_EQ(desktop.blocking_waits(), 2);
    EXPECT_EQ(clock.now_ms(), 5000u) << "nothing but the test moves the fake clock";
}

TEST_F(HeadlessPump, AWaitEndsAtItsTimeout) {
    std::atomic<bool> returned{false};
    std::thread waiter = waiting_thread(30, returned);
    clock.advance_ms(29);
    EXPECT_FALSE(returned.load());
    clock.advance_ms(1);
    // The deadline is 5000 + 30 = 5030, which the clock has now reached. The join would hang if
    // the wait did not end there.
    waiter.join();
}

// A clock whose waits end at once at their deadline, which they move it to: where a wait ends
// is then where the clock stands after it.
class JumpingClock final : public Clock {
public:
    // Only a reference is kept, so the inner clock must outlive this one. Both show the same time,
    // as the calls are passed on.
    explicit JumpingClock(FakeClock& inner) : inner_(inner) {}
    std::uint32_t now_ms() override { return inner_.now_ms(); }
    std::uint64_t counter() override { return inner_.counter(); }
    std::uint64_t counter_frequency() override { return inner_.counter_frequency(); }
    void sleep_ms(std::uint32_t duration_ms) override { inner_.advance_ms(duration_ms); }
    bool wait_until_ms(std::uint32_t deadline_ms, const std::function<bool()>& ready) override {
        // Time is moved only when the deadline lies ahead. For a deadline already past, the
        // unsigned subtraction would give a huge step: 5 - 10 wraps to 4294967291.
        if (ms_difference(deadline_ms, inner_.now_ms()) > 0) inner_.advance_ms(deadline_ms - inner_.now_ms());
        // The result says whether the wait was satisfied by the time of the deadline; ready is not
        // asked before the jump.
        return ready();
    }
    // No thread ever blocks in this clock, so there is none to wake.
    void wake_waiters() override {}

private:
    FakeClock& inner_;
};

TEST_F(HeadlessPump, ATimerEndsAWaitOnlyOnceItIsAPeriodLateAndTwentyMillisecondsAtMost) {
    JumpingClock jumping(clock);
    // Takes over from the fixture's clock for this test and is undone before jumping is destroyed.
    ScopedClock use(jumping);
    // The wait ends at the period plus the smaller of the period and 20 ms. A 10 ms timer ends it
    // after 20 ms, a 100 ms timer after 120, a 60000 ms timer after 60020.
    const struct {
        std::uint32_t period_ms, late_ms;
    } timers[] = {{10, 10}, {15, 15}, {100, 20}, {60000, 20}};
    for (const auto& timer : timers) {
        SCOPED_TRACE(timer.period_ms);
        const std::uint32_t start = clock.now_ms();
        desktop.set_timer(window, 1, timer.period_ms);
        desktop.wait_for_message(kLongerThanAnyTimer);
        EXPECT_EQ(clock.now_ms() - start, timer.period_ms + timer.late_ms);
        EXPECT_EQ(drain(desktop), (std::vector<Sent>{{window, wm::kTimer, 1, 0}}));
        // Without this the old timer would still be set when the next round starts.
        desktop.kill_timer(window, 1);
    }
}

TEST_F(HeadlessPump, ATimerDueDuringAWaitComesWithWhateverEndsItAndADueOneEndsItAtOnce) {
    JumpingClock jumping(clock);
    ScopedClock use(jumping);
    desktop.set_timer(window, 1, 10);
    // The timer is due at 5010 but would not end the wait before 5020. The timeout comes first, at
    // 5016, and the drain then picks the tick up, which sets the next one for 5026.
    desktop.wait_for_message(16);  // as the next frame's wait would
    EXPECT_EQ(clock.now_ms(), 5016u);
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{window, wm::kTimer, 1, 0}}));

    clock.advance_ms(10);  // due again, and not yet handed out
    // The count is compared after the wait: a timer already due must end it without blocking, and
    // so without the clock jumping.
    const int blocked = desktop.blocking_waits();
    desktop.wait_for_message(kLongerThanAnyTimer);
    EXPECT_EQ(desktop.blocking_waits(), blocked);
    EXPECT_EQ(clock.now_ms(), 5026u);
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{window, wm::kTimer, 1, 0}}));
}

TEST_F(HeadlessPump, TheDefaultAnswersCloseMinimiseRestoreAndDestroy) {
    desktop.show_window(window, ShowCommand::show_normal);
    drain(desktop);
    // The function keys have consecutive codes, so F4 is three after F1.
    const std::uintptr_t f4 = vk::kF1 + 3;
    // The cases share one window and run in order, so each starts from the state the last one
    // left. Maximising starts from minimised and therefore activates the app again, while
    // restoring from maximised does not. The maximised client is the 1024x768 screen less the
    // frame: 1024 - 6 = 1018 by 768 - 30 = 738.
    struct Case {
        Message message;
        std::vector<Sent> posted;
        WindowState state;
    } cases[] = {
        {{window, wm::kSysKeyDown, f4, kKeyAltDown}, {{window, wm::kClose}}, WindowState::normal},
        {{window, wm::kSysKeyDown, vk::kF1, kKeyAltDown}, {}, WindowState::normal},
        {{window, wm::kSysCommand, kScClose}, {{window, wm::kClose}}, WindowState::normal},
        {{window, wm::kSysCommand, kScMinimize | 0x2},
         {{window, wm::kActivateApp, 0, 0}, {window, wm::kSize, kSizeMinimized, 0}},
         WindowState::minimised},
        {{window, wm::kSysCommand, kScMaximize},
         {{window, wm::kSize, kSizeMaximized, make_point_lparam(1018, 738)}, {window, wm::kActivateApp, 1, 0}},
         WindowState::maximised},
        {{window, wm::kSysCommand, kScRestore},
         {{window, wm::kSize, kSizeRestored, make_point_lparam(800, 600)}},
         WindowState::normal},
        {{window, wm::kSysCommand, kScScreenSave}, {}, WindowState::normal},
        {{window, wm::kKeyDown, vk::kEscape}, {}, WindowState::normal},
    };
    for (const Case& c : cases) {
        desktop.default_window_proc(c.message);
        EXPECT_EQ(drain(desktop), c.posted) << std::hex << c.message.msg << " " << c.message.wparam;
        EXPECT_EQ(desktop.window_state(window), c.state) << std::hex << c.message.msg << " " << c.message.wparam;
    }
    // The default answer to a close is to destroy the window, and the app is told it is inactive
    // before the destroy message.
    desktop.default_window_proc({window, wm::kClose});
    EXPECT_EQ(drain(desktop), (std::vector<Sent>{{window, wm::kActivateApp, 0, 0}, {window, wm::kDestroy}}));
    EXPECT_FALSE(desktop.window(window).has_value());
}

TEST_F(HeadlessPump, HandedOutMouseMessagesMoveTheCursorAndAHoverEndsTracking) {
    desktop.track_mouse(window, 400);
    desktop.script({{window, wm::kMouseMove, 0, make_point_lparam(5, -2)},
                    {window, wm::kMouseHover, 0, make_point_lparam(5, -2)}});
    Message message;
    ASSERT_TRUE(desktop.peek_message(message));
    // The client's corner is the window's corner plus the frame, 10 + 3 = 13 and 20 + 27 = 47. The
    // y of -2 shows that points outside the client keep their sign.
    EXPECT_EQ(desktop.cursor_position(), (Point{13 + 5, 47 - 2})) << "client point plus the client's corner";
    EXPECT_EQ(desktop.tracked_mouse().window, window);
    // The move left tracking on; handing out the hover ends it, so a further hover needs a new
    // track_mouse.
    ASSERT_TRUE(desktop.peek_message(message));
    EXPECT_EQ(desktop.tracked_mouse().window, 0u);
    desktop.set_cursor_position({700, 10});
    EXPECT_EQ(desktop.cursor_position(), (Point{700, 10}));
}

TEST_F(HeadlessPump, MessagesPostedFromManyThreadsAllArriveInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([this, t] {
            // wparam carries the thread's number and lparam its running count, so the reader can
            // check each thread's order on its own.
            for (int i = 0; i < kEach; ++i) desktop.post_message({window, wm::kUser, static_cast<std::uintptr_t>(t), i});
        });
    }
    std::vector<int> next(kThreads, 0);
    int received = 0;
    Message message;
    while (received < kThreads * kEach) {
        // An empty queue does not mean the end here, as the posters may still be running; the loop
        // goes by the count.
        if (!desktop.peek_message(message)) {
            std::this_thread::yield();
            continue;
        }
        // Guards the index into next on the following line.
        ASSERT_LT(message.wparam, static_cast<std::uintptr_t>(kThreads));
        EXPECT_EQ(message.lparam, next[message.wparam]++);
        ++received;
    }
    for (std::thread& poster : posters) poster.join();
    // All posters are joined and 4 x 500 = 2000 messages were taken, so one more would be a
    // duplicate.
    EXPECT_FALSE(desktop.peek_message(message));
}

}  // namespace
