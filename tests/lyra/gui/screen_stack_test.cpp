// The stack commands run only inside update, in request order, with every hook of the screens and
// of the system in its fixed order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/exception.hpp"
#include "lyra/gui/screen_stack.hpp"

namespace {

using tolva::screens::Screen;
using tolva::screens::ScreenSystem;
using Log = std::vector<std::string>;

// Checks which hooks ScreenSystem calls and in what order, by writing them all into one list of
// strings. The recording system owns that list and the recording screens append to it, so system
// and screen hooks appear interleaved as they happened. A test queues requests, lets update carry
// them out, then compares the text gathered since the last take. The comparison is exact, so an
// extra, absent or moved call fails it.
class LoggingSystem : public ScreenSystem {
public:
    Log log;

protected:
    void on_push_screen_requested(Screen*) override { log.push_back("sys:push_requested"); }
    void on_push_modal_screen_requested(Screen*) override { log.push_back("sys:modal_requested"); }
    void on_pop_screen_requested() override { log.push_back("sys:pop_requested"); }
    void on_push_screen(Screen*) override { log.push_back("sys:on_push"); }
    void on_push_modal_screen(Screen*) override { log.push_back("sys:on_push_modal"); }
    void on_pop_screen() override { log.push_back("sys:on_pop"); }
    void on_update() override { log.push_back("sys:on_update"); }
};

// Notes each hook as "name:hook" in the log of the system it was built with. It keeps only a
// reference to that log, so the system has to outlive the screen.
class LoggingScreen : public Screen {
public:
    LoggingScreen(LoggingSystem& system, std::string name) : Screen(&system), log_(system.log), name_(std::move(name)) {}

    void on_activate() override { note("activate"); }
    void on_deactivate() override { note("deactivate"); }
    void on_command_queued() override { note("command_queued"); }
    void on_enter_top() override { note("enter_top"); }
    void on_leave_top() override { note("leave_top"); }
    void on_stack_changed() override { note("stack_changed"); }
    void update() override {
        note("update");
        // Runs after the note, so requests made by the callback are logged behind this screen's
        // own "update". An empty callback is skipped.
        if (on_update) on_update();
    }

    std::function<void()> on_update;

private:
    void note(const char* what) { log_.push_back(name_ + ":" + what); }
    Log& log_;
    std::string name_;
};

class ScreenStackTest : public ::testing::Test {
protected:
    // The log from here on.
    Log take() { return std::exchange(system.log, {}); }

    // Declared before the screens because their constructors bind to it and its log, and a
    // destroyed screen still affects its stack. Members are destroyed in reverse order, so the
    // system goes last.
    LoggingSystem system;
    LoggingScreen a{system, "a"};
    LoggingScreen b{system, "b"};
    LoggingScreen c{system, "c"};
};

TEST_F(ScreenStackTest, PushWaitsForUpdateAndCallsHooksInOrder) {
    system.push_screen(&a);
    EXPECT_TRUE(system.stack_empty());
    EXPECT_FALSE(system.command_queue_empty());
    EXPECT_EQ(take(), (Log{"sys:push_requested"}));
    system.update();
    EXPECT_EQ(take(), (Log{"sys:on_push", "a:enter_top", "a:activate", "sys:on_update", "a:update"}));

    system.push_screen(&b);
    // The current top hears of the request at once, although the stack changes only in update. The
    // first push had no top to tell, so only the system's entry was logged.
    EXPECT_EQ(take(), (Log{"sys:push_requested", "a:command_queued", "a:stack_changed"}));
    system.update();
    EXPECT_EQ(take(), (Log{"a:deactivate", "a:leave_top", "sys:on_push", "b:enter_top", "b:activate",
                           "sys:on_update", "b:update"}));
    EXPECT_FALSE(a.is_active());
    EXPECT_TRUE(b.is_top());
}

TEST_F(ScreenStackTest, ModalPushKeepsScreensBelowActiveAndUpdatesBottomToTop) {
    system.push_screen(&a);
    system.update();
    system.push_modal_screen(&b);
    system.update();
    Log log = take();
    // No take came before this one, so the log covers both pushes. Under a modal screen a gets
    // leave_top but no deactivate, and goes on being updated, before b.
    EXPECT_EQ(log, (Log{"sys:push_requested", "sys:on_push", "a:enter_top", "a:activate", "sys:on_update", "a:update",
                        "sys:modal_requested", "a:command_queued", "a:stack_changed", "a:leave_top",
                        "sys:on_push_modal", "b:enter_top", "b:activate", "sys:on_update", "a:update", "b:update"}));
    EXPECT_TRUE(a.is_active());
    EXPECT_TRUE(b.is_modal());

    // A modal top hears no on_command_queued, only on_stack_changed.
    system.push_screen(&c);
    EXPECT_EQ(take(), (Log{"sys:push_requested", "b:stack_changed"}));
    system.update();
    // An ordinary push deactivates only the old top. Screen a, left active by the modal push, is
    // therefore still updated beneath c, while b is not.
    EXPECT_EQ(take(), (Log{"b:deactivate", "b:leave_top", "sys:on_push", "c:enter_top", "c:activate",
                           "sys:on_update", "a:update", "c:update"}));
}

TEST_F(ScreenStackTest, PopUncoversTheScreenBelow) {
    system.push_screen(&a);
    system.push_screen(&b);
    system.update();
    take();
    system.pop_screen();
    EXPECT_EQ(take(), (Log{"sys:pop_requested", "b:command_queued", "b:stack_changed"}));
    system.update();
    // Here a is activated again because the ordinary push of b had deactivated it.
    EXPECT_EQ(take(), (Log{"b:deactivate", "b:leave_top", "sys:on_pop", "a:enter_top", "a:activate",
                           "sys:on_update", "a:update"}));
    EXPECT_EQ(system.top_screen(), &a);
}

TEST_F(ScreenStackTest, PopOnAnEmptyStackCallsNoHook) {
    system.pop_screen();
    // Drops the entry made by the request itself, so what follows shows only what update does with
    // a pop that finds nothing.
    take();
    system.update();
    EXPECT_EQ(take(), (Log{"sys:on_update"}));
}

TEST_F(ScreenStackTest, ScreenPoppingItselfInItsUpdateLeavesAtTheNextUpdate) {
    system.push_screen(&a);
    system.push_modal_screen(&b);
    system.update();
    b.on_update = [this] { system.pop_screen(); };
    take();
    system.update();
    // Popped during b's own update: the request is queued; a is updated before b, both this step.
    EXPECT_EQ(take(), (Log{"sys:on_update", "a:update", "b:update", "sys:pop_requested", "b:stack_changed"}));
    EXPECT_EQ(system.top_screen(), &b);
    b.on_update = nullptr;
    system.update();
    // There is no "a:activate": a stayed active under the modal b, so it only becomes the top
    // again.
    EXPECT_EQ(take(), (Log{"b:deactivate", "b:leave_top", "sys:on_pop", "a:enter_top", "sys:on_update", "a:update"}));
    EXPECT_EQ(system.top_screen(), &a);
}

TEST_F(ScreenStackTest, PushingALowerScreenMovesItToTheTopOnce) {
    system.push_screen(&a);
    system.push_screen(&b);
    system.push_screen(&a);
    system.update();
    // Three pushes leave two entries: the second push of a takes it from below b and puts it on
    // top, giving b, a.
    ASSERT_EQ(system.stack().size(), 2u);
    EXPECT_EQ(system.stack()[0], &b);
    EXPECT_EQ(system.stack()[1], &a);
}

TEST_F(ScreenStackTest, RequestsQueuedByHooksRunInTheSameUpdate) {
    class PushingScreen : public LoggingScreen {
    public:
        PushingScreen(LoggingSystem& system, Screen* next) : LoggingScreen(system, "p"), next_(next) {}
        void on_enter_top() override {
            LoggingScreen::on_enter_top();
            // Clears next_ before pushing, so entering the top again would not request the same
            // screen twice.
            if (next_ != nullptr) system()->push_screen(std::exchange(next_, nullptr));
        }

    private:
        Screen* next_;
    } pushing(system, &c);
    system.push_screen(&pushing);
    system.update();
    // One update call was enough: the push of c, queued while the first push was being carried
    // out, ran before update returned.
    EXPECT_EQ(system.top_screen(), &c);
    EXPECT_TRUE(system.command_queue_empty());
}

TEST_F(ScreenStackTest, DestroyedTopQueuesOnePopAndLowerScreensLeaveNullEntries) {
    auto top = std::make_unique<LoggingScreen>(system, "t");
    auto lower = std::make_unique<LoggingScreen>(system, "l");
    system.push_screen(&a);
    system.push_screen(lower.get());
    system.push_modal_screen(top.get());
    system.update();
    take();

    lower.reset();
    // The entry keeps its place as null and no pop is queued, since the destroyed screen was not
    // the top.
    EXPECT_EQ(system.stack()[1], nullptr);
    EXPECT_TRUE(system.command_queue_empty());

    system.pop_screen();
    top.reset();  // a pop is already queued: no second one
    EXPECT_EQ(take(), (Log{"sys:pop_requested", "t:stack_changed"}));
    system.update();
    // The null top goes with one on_pop, and the null entry it uncovers with another.
    EXPECT_EQ(take(), (Log{"sys:on_pop", "sys:on_pop", "a:enter_top", "a:activate", "sys:on_update", "a:update"}));
    EXPECT_EQ(system.stack().size(), 1u);
}

TEST_F(ScreenStackTest, DestroyingTheActiveTopRequestsItsPop) {
    auto top = std::make_unique<LoggingScreen>(system, "t");
    system.push_screen(&a);
    system.push_screen(top.get());
    system.update();
    top.reset();
    // The test never calls pop_screen; destroying the top queued the pop, and the next update
    // brings a back as the active top.
    EXPECT_TRUE(system.has_queued_pop());
    system.update();
    EXPECT_EQ(system.top_screen(), &a);
    EXPECT_TRUE(a.is_active());
}

}  // namespace
