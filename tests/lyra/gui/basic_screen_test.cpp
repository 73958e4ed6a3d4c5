// Basic screens on the widget manager: attaching and detaching their layers, the dimming of
// modal screens, the walk flags of covered screens, the cursor reset, and push effects that run
// to their end under the fake clock or are cut short by a pop.
#include <memory>

#include "engine/graphics/memory_image.hpp"
#include "lyra/gui/push_screen_effect.hpp"
#include "lyra/gui/screen_control.hpp"
#include "lyra/gui/static_fill_rect.hpp"
#include "platform/clock.hpp"
#include "screen_test_support.hpp"

namespace {

using namespace screen_test;
using tolva::lyra::BasicScreen;

class BasicScreenTest : public ScreenSystemTest {};

// The manager holds widgets, not controls, so the lookup goes through the control's impl().
bool in_manager(Lyra::WidgetManager& manager, tolva::lyra::Control* control) {
    return manager.HasWidget(control->impl());
}

// A dialog is drawn again at every update; its corners and its dimming let the screen under it
// show, so that screen is drawn again with it, but only where the dialog lies.
TEST_F(BasicScreenTest, UnderADialogTheScreenIsDrawnAgainOnlyWhereTheDialogLies) {
    BasicScreen first(&system, "");
    first.control()->set_dimensions({800, 600});
    system.push_screen(&first);
    system.update();
    BasicScreen dialog(&system, "");
    dialog.control()->set_dimensions({100, 80});
    system.push_modal_screen(&dialog);
    system.update();
    // The screen below draws only when marked, as one with an animated background does.
    first.control()->impl()->mFlagsModifier.mAddFlags &= ~Lyra::WIDGETFLAGS_MARK_DIRTY;
    Lyra::MemoryImage canvas;
    canvas.Create(800, 600);
    manager.mScreenImage = &canvas;
    // The first update and draw get the initial full drawing out of the way. The second update is
    // not followed by a draw, so the marks it leaves on the lower screen can still be read.
    manager.UpdateFrame();
    manager.DrawFrame();
    manager.UpdateFrame();
    const Lyra::Widget& below = *first.control()->impl();
    EXPECT_TRUE(below.mDirty);
    EXPECT_TRUE(below.mDirtyPartOnly);
    // The dialog is centred, so its 100 x 80 rectangle on the 800 x 600 screen starts at (350,
    // 260); only that part of the lower screen is marked.
    EXPECT_EQ(below.mDirtyPart, dialog.control()->impl()->GetRect());
    // The canvas is local while the manager belongs to the fixture, so the pointer must be cleared
    // before the canvas goes out of scope.
    manager.mScreenImage = nullptr;
    system.pop_screen();
    system.pop_screen();
    system.update();
}

TEST_F(BasicScreenTest, ModalPushAttachesDimmingUnderTheRootAndDimsByModalCount) {
    BasicScreen first(&system, "");
    // With no modal screen on the stack a new screen's dimming gets alpha 128; compare built_now
    // below.
    EXPECT_EQ(first.dimming()->color().mAlpha, 128);
    system.push_screen(&first);
    system.update();
    EXPECT_TRUE(in_manager(manager, first.control()));
    EXPECT_TRUE(in_manager(manager, first.dimming()));
    EXPECT_FALSE(first.dimming()->is_visible());  // not modal

    BasicScreen dialog(&system, "");
    system.push_modal_screen(&dialog);
    system.update();
    EXPECT_EQ(system.modal_screen_count(), 1);
    EXPECT_TRUE(dialog.dimming()->is_visible());
    EXPECT_EQ(dialog.dimming()->fill_rect(), Lyra::Rect(0, 0, 800, 600));
    // The dialog's dimming lies above the first screen's root and below its own.
    const auto& widgets = manager.mChildren;
    // The index in the child list stands for stacking height: a lower index lies further down.
    const auto at = [&](tolva::lyra::Control* c) { return std::distance(widgets.begin(), std::find(widgets.begin(), widgets.end(), c->impl())); };
    EXPECT_LT(at(first.control()), at(dialog.dimming()));
    EXPECT_LT(at(dialog.dimming()), at(dialog.control()));

    BasicScreen built_now(&system, "");
    // The alpha is settled at construction from the modal count: one dialog is up, so it is 64
    // instead of 128, although this screen is itself never pushed as modal.
    EXPECT_EQ(built_now.dimming()->color().mAlpha, 64);
    EXPECT_FLOAT_EQ(built_now.dimming_opacity(), 64.0f / 255.0f);

    // A normal push over the dialog hides its dimming and takes every walk flag off its root.
    system.push_screen(&built_now);
    system.update();
    EXPECT_FALSE(dialog.dimming()->is_visible());
    // 63 is binary 111111: the same six flag bits are removed from the covered dialog's root and
    // added to the new top screen's root.
    EXPECT_EQ(dialog.control()->impl()->mFlagsModifier.mRemoveFlags, 63);
    EXPECT_EQ(built_now.control()->impl()->mFlagsModifier.mAddFlags, 63);

    // Takes off built_now and then the dialog, both handled by one update. The first screen stays
    // on the stack, and the modal count drops to 0 with the dialog.
    system.pop_screen();
    system.pop_screen();
    system.update();
    EXPECT_EQ(system.modal_screen_count(), 0);
    EXPECT_FALSE(in_manager(manager, dialog.control()));
    EXPECT_FALSE(in_manager(manager, dialog.dimming()));
}

TEST_F(BasicScreenTest, ModalScreenDestroyedOnTheStackLeavesTheModalCount) {
    auto dialog = std::make_unique<BasicScreen>(&system, "");
    system.push_modal_screen(dialog.get());
    system.update();
    dialog.reset();
    system.update();
    EXPECT_EQ(system.modal_screen_count(), 0);
    BasicScreen next(&system, "");
    // A dialog still counted would give 64 here, so 128 shows that later screens no longer feel
    // the destroyed one.
    EXPECT_EQ(next.dimming()->color().mAlpha, 128);
}

TEST_F(BasicScreenTest, EnteringTheTopResetsTheCursorAndLoadingHidesIt) {
    // A kind other than 0, so that entering the top has something to reset.
    app->SetCursorKind(3);
    BasicScreen screen(&system, "");
    system.push_screen(&screen);
    system.update();
    EXPECT_EQ(system.cursor(), 0);
    system.set_cursor(1);
    // The argument works as "show the cursor": false switches the application to kind 11, and true
    // brings back the 1 set just before.
    system.set_loading_cursor(false);
    EXPECT_EQ(app->GetCursorKind(), 11);
    system.set_loading_cursor(true);
    EXPECT_EQ(app->GetCursorKind(), 1);
    EXPECT_FALSE(system.is_3d_available());  // no display, no 3D test
}

TEST_F(BasicScreenTest, ModalRootIsCentredOnTheLogicalScreen) {
    skin_value(Which::main, "menu/dialog", "dimensions", "301,200");
    install_skins();
    BasicScreen dialog(&system, "menu/dialog");
    system.push_modal_screen(&dialog);
    system.update();
    // The odd width shows the rounding: 301 / 2 gives 150, so the root lands at (250, 200).
    EXPECT_EQ(dialog.control()->position(), (tolva::math::Point2<int>(400 - 150, 300 - 100)));
}

TEST_F(BasicScreenTest, ScreenWithoutRootFailsClearly) {
    BasicScreen empty(&system, "", nullptr);
    EXPECT_THROW(empty.control(), std::logic_error);
}

TEST_F(BasicScreenTest, DestroyedScreenLeavesTheManager) {
    auto screen = std::make_unique<BasicScreen>(&system, "");
    system.push_screen(screen.get());
    system.update();
    screen.reset();
    // Checked before the next update: the destructor itself takes the layers out of the manager.
    // The stack is looked at only after an update.
    EXPECT_TRUE(manager.mChildren.empty());
    system.update();
    EXPECT_TRUE(system.stack_empty());
}

// An effect that lasts a fixed time on the platform clock.
class TimedEffect : public tolva::lyra::PushScreenEffect {
public:
    TimedEffect(Log& log, std::uint32_t duration_ms) : PushScreenEffect(0), log_(log), duration_ms_(duration_ms) {}
    void start() override {
        start_ms_ = platform::clock().now_ms();
        log_.push_back("effect start");
    }
    void stop() override { log_.push_back("effect stop"); }
    // The end counts as reached: started at 1000 with a duration of 500, the effect is finished
    // once the clock reads 1500.
    bool is_finished() override { return platform::clock().now_ms() - start_ms_ >= duration_ms_; }

private:
    Log& log_;
    std::uint32_t duration_ms_;
    std::uint32_t start_ms_ = 0;
};

class EffectScreen : public BasicScreen {
public:
    EffectScreen(tolva::lyra::ScreenSystem& system, Log& log) : BasicScreen(&system, ""), log_(log), effect_(log, 500) {}
    // The effect is a member of the screen, so the caller gets a pointer it does not own.
    tolva::lyra::PushScreenEffect* create_push_effect() override { return &effect_; }
    void on_push_effect_finished() override { log_.push_back("finished"); }
    TimedEffect& effect() { return effect_; }

private:
    Log& log_;
    TimedEffect effect_;
};

TEST_F(BasicScreenTest, PushEffectRunsToItsEndUnderTheFakeClock) {
    // The clock is declared before the screen, so the screen is destroyed while the fake time is
    // still installed.
    platform::FakeClock clock(1000);
    platform::ScopedClock scoped(clock);
    EffectScreen screen(system, log);
    system.push_modal_screen(&screen);
    system.update();
    EXPECT_TRUE(screen.effect().is_running());
    EXPECT_TRUE(in_manager(manager, screen.push_effect_control()));
    // While the effect runs, its own control stands in for the screen: root and dimming stay
    // hidden, even for a modal push, until it ends.
    EXPECT_FALSE(screen.control()->is_visible());
    EXPECT_FALSE(screen.dimming()->is_visible());
    int steps = 0;
    // The effect started at 1000, so 50 steps of 10 ms bring it to 1500. The limit of 1000 steps
    // keeps an effect that fails to end from hanging the test.
    while (screen.push_effect() != nullptr && steps < 1000) {
        clock.advance_ms(10);
        system.update();
        ++steps;
    }
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(log, (Log{"effect start", "effect stop", "finished"}));
    EXPECT_FALSE(screen.effect().is_running());
    EXPECT_FALSE(in_manager(manager, screen.push_effect_control()));
    EXPECT_TRUE(screen.control()->is_visible());
    EXPECT_TRUE(screen.dimming()->is_visible());
}

TEST_F(BasicScreenTest, PopDuringThePushEffectStopsItWithoutFinishing) {
    platform::FakeClock clock(1000);
    platform::ScopedClock scoped(clock);
    EffectScreen screen(system, log);
    system.push_screen(&screen);
    system.update();
    system.pop_screen();
    system.update();
    // The pop stops the effect, but on_push_effect_finished() is not called, so "finished" is
    // absent from the log.
    EXPECT_EQ(log, (Log{"effect start", "effect stop"}));
    EXPECT_TRUE(manager.mChildren.empty());
}

TEST_F(BasicScreenTest, PushEffectControlSwallowsEveryEvent) {
    platform::FakeClock clock(1000);
    platform::ScopedClock scoped(clock);
    // Despite its name, this screen is pushed second and lies on top; the watcher sits in the
    // screen beneath it.
    EffectScreen below_effect(system, log);
    BasicScreen below(&system, "");
    RecordingControl watcher(log, "watcher", below.control());
    system.push_screen(&below);
    system.update();
    system.push_modal_screen(&below_effect);
    system.update();
    // Drops the entries made by the pushes, such as "effect start", leaving only what the key
    // causes.
    log.clear();
    send(platform::wm::kKeyDown, 'A');
    // Swallowing does not stop the event's walk: the key, 'A' being 65, still reaches the watcher,
    // but already marked as taken. The clock never advances here, so the effect is still running.
    EXPECT_EQ(log, (Log{"watcher: KeyPress 65 (taken)"}));
}

}  // namespace
