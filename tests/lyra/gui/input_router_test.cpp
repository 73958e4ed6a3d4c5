// Window messages reaching the controls of the screens as events: the delivery order (children
// before parents, topmost first, the screen root last), the handler protocol, double clicks,
// wheel steps, key repeats and the key table, whole characters, messages dropped while a stack
// command waits (except key and button releases), and the hover tooltip.
#include <memory>

#include "lyra/gui/basic_button.hpp"
#include "lyra/gui/screen_control.hpp"
#include "lyra/gui/tooltip.hpp"
#include "screen_test_support.hpp"

namespace {

using namespace screen_test;
using tolva::lyra::BasicScreen;
namespace wm = platform::wm;

// The base set-up has to come first, and the skin value has to be entered before install_skins.
// The screens of these tests are built from that one entry, and its 800 x 600 size is what the
// expected tooltip places further down are worked out from.
class RouterTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        skin_value(Which::main, "menu/router", "dimensions", "800,600");
        install_skins();
    }
};

// A screen that notes its Enter, Escape and background-click hooks.
class HookScreen : public BasicScreen {
public:
    // The log is kept by reference, so it must outlive the screen. Hooks and recording controls
    // write to the same log, which lets a test compare their order in one list; the name tells
    // apart several screens built from the same skin entry.
    HookScreen(tolva::lyra::ScreenSystem& system, Log& log, std::string name)
        : BasicScreen(&system, "menu/router"), log_(log), name_(std::move(name)) {}
    void on_escape() override { log_.push_back(name_ + ": escape"); }
    void on_enter() override { log_.push_back(name_ + ": enter"); }
    void on_background_click() override { log_.push_back(name_ + ": background click"); }

private:
    Log& log_;
    std::string name_;
};

TEST_F(RouterTest, EventsGoChildrenFirstTopmostFirstAndTheRootLast) {
    HookScreen screen(system, log, "screen");
    RecordingControl panel(log, "panel", screen.control());
    RecordingControl inner(log, "inner", &panel);
    RecordingControl button(log, "button", screen.control());
    system.push_screen(&screen);
    // push_screen only queues the push, and update carries it out. Presses, moves and characters
    // sent before that are dropped, so a test has to update before it sends its first message.
    system.update();

    send(wm::kLeftButtonDown);
    // button was added after panel, so it is above it; the root takes the untaken press.
    EXPECT_EQ(log, (Log{"button: SelectPress", "inner: SelectPress", "panel: SelectPress", "screen: background click"}));

    log.clear();
    // Both controls are ready to handle the press, so the result shows which one is reached first.
    // The button lies on top and takes it; inner and panel are still called with the event marked
    // as taken. The root's hook answers untaken presses only, so no background click is logged.
    inner.handles = true;
    button.handles = true;
    send(wm::kLeftButtonDown);
    // The first that handles becomes the handler; the later ones still see the event.
    EXPECT_EQ(log, (Log{"button: SelectPress", "inner: SelectPress (taken)", "panel: SelectPress (taken)"}));
}

TEST_F(RouterTest, HiddenOrDisabledParentsHideTheirWholeSubtree) {
    HookScreen screen(system, log, "screen");
    RecordingControl panel(log, "panel", screen.control());
    RecordingControl inner(log, "inner", &panel);
    RecordingControl other(log, "other", screen.control());
    system.push_screen(&screen);
    system.update();
    // Hiding the panel must also silence inner, which is itself neither hidden nor disabled. The
    // letter A is chosen because the screen has no hook for it: the log stays empty only if none
    // of the three controls is reached.
    panel.hide();
    other.disable();
    send(wm::kKeyDown, 'A');
    EXPECT_EQ(log, Log{});
}

TEST_F(RouterTest, MessagesBecomeEventsInOrder) {
    HookScreen screen(system, log, "screen");
    RecordingControl control(log, "c", screen.control());
    system.push_screen(&screen);
    system.update();

    struct Case {
        unsigned int message;
        int wparam;
        int lparam;
        Log expected;
    };
    // The rows share one router and run in order. The second move to the same point logs 0,0
    // because the event carries the step from the last position. The wheel's signed amount sits in
    // the upper 16 bits of wparam, so -240 is multiplied by 65536 where 120 is shifted. Bit 30 of
    // lparam marks a key that was already down, shown as "r" for presses and characters but not
    // for releases.
    const Case cases[] = {
        {wm::kMouseMove, 0, point_lparam(10, 20), {"c: Position 10,20"}},
        {wm::kMouseMove, 0, point_lparam(10, 20), {"c: Position 0,0"}},
        {wm::kLeftButtonUp, 0, 0, {"c: SelectRelease"}},
        {wm::kLeftButtonDoubleClick, 0, 0, {"c: SelectPress", "screen: background click", "c: Open"}},
        {wm::kRightButtonDown, 0, 0, {"c: ContextPress"}},
        {wm::kRightButtonUp, 0, 0, {"c: ContextRelease"}},
        {wm::kRightButtonDoubleClick, 0, 0, {"c: ContextPress", "c: ContextOpen"}},
        {wm::kMiddleButtonDown, 0, 0, {"c: MiddlePress"}},
        {wm::kMiddleButtonUp, 0, 0, {"c: MiddleRelease"}},
        {wm::kMiddleButtonDoubleClick, 0, 0, {}},
        {wm::kMouseWheel, 120 << 16, 0, {"c: Wheel 120"}},
        {wm::kMouseWheel, -240 * 65536, 0, {"c: Wheel -240"}},
        {wm::kKeyDown, 'A', 1, {"c: KeyPress 65"}},
        {wm::kKeyDown, 'A', 1 | (1 << 30), {"c: KeyPress 65 r"}},
        {wm::kKeyUp, 'A', 1 << 30, {"c: KeyRelease 65"}},
        {wm::kSysKeyDown, 18, 0, {"c: KeyPress 18"}},
        {wm::kSysKeyUp, 18, 0, {"c: KeyRelease 18"}},
        {wm::kChar, 'a', 0, {"c: Char 97"}},
        {wm::kChar, 0x0416, 1 << 30, {"c: Char 1046 r"}},  // Cyrillic Zhe: the whole unit
        {wm::kSysChar, 0x20AC, 0, {"c: Char 8364"}},
        {wm::kChar, 0xD83D, 0, {}},  // a character beyond the basic plane comes in two halves
        {wm::kChar, 0xDE00, 0, {"c: Char 128512"}},
        {wm::kTimer, 0, 0, {}},
    };
    // The log is emptied before each message but the router's state is kept. The row with 0xD83D
    // therefore logs nothing, and the next one completes it: 0x3D * 0x400 + 0x200 + 0x10000 =
    // 0x1F600, which is 128512. Moving or splitting these two rows changes both results.
    for (const Case& c : cases) {
        log.clear();
        send(c.message, c.wparam, c.lparam);
        EXPECT_EQ(log, c.expected) << "message 0x" << std::hex << c.message << " wparam " << c.wparam;
    }
}

TEST_F(RouterTest, KeyStateIsSetAfterTheEventAndPressesUseTheLastMovePosition) {
    HookScreen screen(system, log, "screen");
    RecordingControl control(log, "c", screen.control());
    system.push_screen(&screen);
    system.update();
    std::vector<bool> down_during;
    std::vector<int> x_during;
    // The state is read from inside the delivery, because the key table changes only once the
    // event has been routed. The first press still finds key 16 up, the repeat finds it down, and
    // the release also finds it down, giving false, true, true. After the release the table says
    // up.
    control.react = [&](tolva::lyra::events::Event& event) {
        if (auto* key = dynamic_cast<tolva::lyra::KeyEvent*>(&event)) down_during.push_back(key->is_key_down(16));
        if (auto* cursor = dynamic_cast<tolva::lyra::CursorEvent*>(&event)) x_during.push_back(cursor->position().x);
    };
    send(wm::kKeyDown, 16);
    send(wm::kKeyDown, 16, 1 << 30);
    send(wm::kKeyUp, 16);
    EXPECT_EQ(down_during, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(system.input().is_key_down(16));
    move(33, 44);
    // Both the move and the press arrive as cursor events, so x is noted twice. The press carries
    // 500,500 in its lparam, yet the second note is still 33, the place of the last move.
    send(wm::kLeftButtonDown, 0, point_lparam(500, 500));  // a press does not move the cursor
    EXPECT_EQ(x_during, (std::vector<int>{33, 33}));
    send(wm::kKeyDown, 0x1234);  // outside the key table: routed, never stored
    EXPECT_FALSE(system.input().is_key_down(0x1234));
}

TEST_F(RouterTest, ScreenRootTurnsUntakenEnterEscapeAndPressesIntoHooks) {
    HookScreen screen(system, log, "screen");
    RecordingControl button(log, "button", screen.control());
    system.push_screen(&screen);
    system.update();
    // With wants off the button logs nothing and takes nothing, so the events reach the root
    // unhandled: 13 runs the Enter hook, 27 the Escape hook, and X has no hook and leaves no line.
    // Once the button wants and handles the press, the background click no longer runs.
    button.wants = false;
    send(wm::kKeyDown, 13);
    send(wm::kKeyDown, 13, 1 << 30);  // auto-repeat calls again
    send(wm::kKeyDown, 27);
    send(wm::kKeyDown, 'X');
    send(wm::kLeftButtonDown);
    button.wants = true;
    button.handles = true;
    send(wm::kLeftButtonDown);
    EXPECT_EQ(log, (Log{"screen: enter", "screen: enter", "screen: escape", "screen: background click",
                        "button: SelectPress"}));
}

TEST_F(RouterTest, ModalScreenShieldsTheScreensBelow) {
    HookScreen below(system, log, "below");
    RecordingControl below_control(log, "below-c", below.control());
    HookScreen dialog(system, log, "dialog");
    RecordingControl dialog_control(log, "dialog-c", dialog.control());
    system.push_screen(&below);
    // Both pushes wait in order and the single update below carries out the two of them, leaving
    // the dialog on top.
    system.push_modal_screen(&dialog);
    system.update();
    // The dialog's controls and root come before the screen below. Its root leaves the event taken
    // even though it only ran a hook, so below's own Escape hook stays silent while its control is
    // still told.
    send(wm::kKeyDown, 27);
    // Only the dialog's Escape hook runs; the control below sees an event already taken.
    EXPECT_EQ(log, (Log{"dialog-c: KeyPress 27", "dialog: escape", "below-c: KeyPress 27 (taken)"}));
}

TEST_F(RouterTest, AButtonLitByThePointerGoesOutAsSoonAsAModalScreenCoversItsScreen) {
    HookScreen below(system, log, "below");
    tolva::lyra::BasicButton button(below.control(), "menu/router/button");
    button.set_position({10, 10});
    button.set_dimensions({40, 20});
    // A small dialog away from the pointer: no move reaches the button while it shows.
    HookScreen dialog(system, log, "dialog");
    // The pointer will rest at 15,15, inside the button but well outside this 100 x 100 dialog.
    // The button must go out because of the modal push itself, since no event tells it that the
    // pointer left.
    dialog.control()->set_position({300, 300});
    dialog.control()->set_dimensions({100, 100});
    system.push_screen(&below);
    system.update();
    move(15, 15);
    ASSERT_EQ(button.state(), tolva::lyra::BasicButton::active);

    system.push_modal_screen(&dialog);
    system.update();
    EXPECT_EQ(button.state(), tolva::lyra::BasicButton::normal);

    system.pop_screen();
    system.update();
    // One pixel is enough: the point is still inside the button, which spans x 10 to 49 and y 10
    // to 29, and the move gives it a fresh event to light up on.
    move(16, 15);
    EXPECT_EQ(button.state(), tolva::lyra::BasicButton::active) << "lit again once the dialog is gone";
}

// A screen that comes under a pointer at rest (a menu opened by a key, a dialog, the screen the
// last one gave way to) lights the button under it at once, without a move.
TEST_F(RouterTest, AButtonUnderAPointerAtRestIsLitAsSoonAsItsScreenComes) {
    // A screen's coming lights a button only while the application says the pointer is in the
    // window, so the flag is set by hand before the first push.
    app->mMouseInWindow = true;
    HookScreen first(system, log, "first");
    HookScreen menu(system, log, "menu");
    tolva::lyra::BasicButton button(menu.control(), "menu/router/button");
    button.set_position({10, 10});
    button.set_dimensions({40, 20});
    system.push_screen(&first);
    system.update();
    // The move is sent while the first screen is up, so the menu's button has never seen it. When
    // the menu arrives, the position remembered by the router has to be applied to it.
    move(15, 15);
    system.push_screen(&menu);
    system.update();
    EXPECT_EQ(button.state(), tolva::lyra::BasicButton::active) << "pushed under the pointer";

    system.pop_screen();
    system.update();
    // The button was lit when its screen was popped. Pushing the same screen again with the
    // pointer at 300,300 checks that the old lit state does not come back with it.
    move(300, 300);
    system.push_screen(&menu);
    system.update();
    EXPECT_EQ(button.state(), tolva::lyra::BasicButton::normal) << "pushed away from the pointer";
    move(20, 20);
    ASSERT_EQ(button.state(), tolva::lyra::BasicButton::active);

    HookScreen dialog(system, log, "dialog");  // as large as the playfield
    // This button has the same rectangle as the menu's, so the pointer at 20,20 is over both. Only
    // the one on the topmost screen may be lit, and after the pop the light must return to the
    // menu's without a move.
    tolva::lyra::BasicButton ok(dialog.control(), "menu/router/button");
    ok.set_position({10, 10});
    ok.set_dimensions({40, 20});
    system.push_modal_screen(&dialog);
    system.update();
    EXPECT_EQ(ok.state(), tolva::lyra::BasicButton::active) << "a dialog's button";
    EXPECT_EQ(button.state(), tolva::lyra::BasicButton::normal) << "under the dialog";
    system.pop_screen();
    system.update();
    EXPECT_EQ(button.state(), tolva::lyra::BasicButton::active) << "uncovered";
}

// Nothing is lit by a screen's coming before the pointer has been anywhere, nor where it last was
// in the window once it has left it.
TEST_F(RouterTest, ANewScreenLightsNothingWithoutAPointerInTheWindow) {
    HookScreen first(system, log, "first");
    HookScreen menu(system, log, "menu");
    tolva::lyra::BasicButton button(menu.control(), "menu/router/button");
    // The button covers 0,0 on purpose. That is the position the router reports before the first
    // move, so a button lit here would mean the starting value had been mistaken for a real
    // pointer.
    button.set_position({0, 0});
    button.set_dimensions({40, 20});
    app->mMouseInWindow = true;
    system.push_screen(&menu);
    system.update();
    EXPECT_EQ(button.state(), tolva::lyra::BasicButton::normal) << "no move yet";

    system.push_screen(&first);
    system.update();
    move(10, 10);
    // The last known position, 10,10, lies inside the menu's button, and uncovering the menu would
    // light it if the flag were still set. Clearing the flag is the only thing that separates this
    // from the uncovered case of the previous test.
    app->mMouseInWindow = false;
    system.pop_screen();
    system.update();
    EXPECT_EQ(button.state(), tolva::lyra::BasicButton::normal) << "the pointer has left the window";
}

TEST_F(RouterTest, InputIsDroppedWhileACommandWaitsButKeyReleasesGoThrough) {
    HookScreen below(system, log, "below");
    RecordingControl key_watcher(log, "watcher", below.control());
    HookScreen dialog(system, log, "dialog");
    system.push_screen(&below);
    system.update();

    // The key press opens a modal dialog; the release arrives while the push still waits.
    key_watcher.react = [&](tolva::lyra::events::Event& event) {
        // The push is queued in the middle of the delivery, so from this key press until the next
        // update the router is in its waiting state. The move and the character that follow are
        // lost, and the position stays 0,0, while the release is routed and clears K in the key
        // table. Without that, the key would seem held down after the dialog opens.
        if (dynamic_cast<tolva::lyra::KeyPressEvent*>(&event)) system.push_modal_screen(&dialog);
    };
    send(wm::kKeyDown, 'K');
    key_watcher.react = nullptr;
    move(5, 5);
    send(wm::kChar, 'k');
    send(wm::kKeyUp, 'K');
    EXPECT_EQ(log, (Log{"watcher: KeyPress 75", "watcher: KeyRelease 75"}));
    EXPECT_FALSE(system.input().is_key_down('K'));
    EXPECT_EQ(system.input().position(), (tolva::math::Point2<int>(0, 0)));

    // Under the pushed modal dialog the watcher still sees a release, taken by the dialog's root.
    system.update();
    log.clear();
    send(wm::kKeyDown, 'J');
    // No command waits any more, so both messages are routed in full. The watcher sees them as
    // taken because the modal root above it takes releases as well as presses.
    send(wm::kKeyUp, 'J');
    EXPECT_EQ(log, (Log{"watcher: KeyPress 74 (taken)", "watcher: KeyRelease 74 (taken)"}));
}

TEST_F(RouterTest, ButtonReleasesGoThroughWhileACommandWaits) {
    HookScreen below(system, log, "below");
    RecordingControl watcher(log, "watcher", below.control());
    HookScreen dialog(system, log, "dialog");
    system.push_screen(&below);
    system.update();

    struct Case {
        unsigned int down;
        unsigned int up;
        Log expected;
    };
    // Only the left press has a line for the root, since the background-click hook answers select
    // presses and not the right or middle button.
    const Case cases[] = {
        {wm::kLeftButtonDown, wm::kLeftButtonUp, {"watcher: SelectPress", "below: background click", "watcher: SelectRelease"}},
        {wm::kRightButtonDown, wm::kRightButtonUp, {"watcher: ContextPress", "watcher: ContextRelease"}},
        {wm::kMiddleButtonDown, wm::kMiddleButtonUp, {"watcher: MiddlePress", "watcher: MiddleRelease"}},
    };
    for (const Case& c : cases) {
        // The press queues a push; the release arrives before the push is carried out.
        watcher.react = [&](tolva::lyra::events::Event& event) {
            // The test is for the base cursor event so that one reaction serves all three buttons.
            // It must be removed before the release is sent, because a release would match too and
            // queue the same dialog a second time.
            if (dynamic_cast<tolva::lyra::CursorEvent*>(&event)) system.push_modal_screen(&dialog);
        };
        log.clear();
        send(c.down);
        watcher.react = nullptr;
        send(c.up);
        EXPECT_EQ(log, c.expected) << "message 0x" << std::hex << c.up;
        // The first update carries out the waiting push; the pop is then queued and needs an
        // update of its own. Each case thus starts with only the lower screen on the stack and no
        // command waiting.
        system.update();
        system.pop_screen();
        system.update();
    }
}

TEST_F(RouterTest, ALoneHalfOfACharacterIsDroppedAndHalvesNeverJoinAcrossOtherMessages) {
    HookScreen screen(system, log, "screen");
    RecordingControl control(log, "c", screen.control());
    system.push_screen(&screen);
    system.update();

    struct Message {
        unsigned int message;
        int wparam;
        int lparam = 0;
    };
    struct Case {
        const char* name;
        std::vector<Message> messages;
        Log expected;
    };
    // A first half is kept only until the next message. A letter, a key or a move in between drops
    // it, and the second half that comes later is then alone and dropped too. With two first
    // halves the later one counts: 0x3E * 0x400 + 0x100 + 0x10000 = 0x1F900, which is 129280.
    const Case cases[] = {
        {"a pair", {{wm::kChar, 0xD83D}, {wm::kChar, 0xDE00}}, {"c: Char 128512"}},
        {"a lone second half", {{wm::kChar, 0xDE00}, {wm::kChar, 'a'}}, {"c: Char 97"}},
        {"a lone first half before a letter", {{wm::kChar, 0xD83D}, {wm::kChar, 'a'}}, {"c: Char 97"}},
        {"two first halves", {{wm::kChar, 0xD83D}, {wm::kChar, 0xD83E}, {wm::kChar, 0xDD00}}, {"c: Char 129280"}},
        {"a key between the halves",
         {{wm::kChar, 0xD83D}, {wm::kKeyDown, 'Q'}, {wm::kChar, 0xDE00}},
         {"c: KeyPress 81"}},
        {"a move between the halves",
         {{wm::kChar, 0xD83D}, {wm::kMouseMove, 0, point_lparam(3, 4)}, {wm::kChar, 0xDE00}, {wm::kChar, 'b'}},
         {"c: Position 3,4", "c: Char 98"}},
    };
    for (const Case& c : cases) {
        log.clear();
        for (const Message& m : c.messages) send(m.message, m.wparam, m.lparam);
        EXPECT_EQ(log, c.expected) << c.name;
        send(wm::kMouseMove, point_lparam(0, 0));
    }
}

TEST_F(RouterTest, DoubleClickWhosePressQueuesAPushRoutesNoOpen) {
    HookScreen screen(system, log, "screen");
    HookScreen next(system, log, "next");
    RecordingControl control(log, "c", screen.control());
    system.push_screen(&screen);
    system.update();
    control.react = [&](tolva::lyra::events::Event& event) {
        // A double click is routed as a press followed by an open. The press is delivered to the
        // end, root included, but the push it queued is already waiting when the open's turn
        // comes, so the open is dropped like other input.
        if (dynamic_cast<tolva::lyra::SelectPressEvent*>(&event)) system.push_screen(&next);
    };
    send(wm::kLeftButtonDoubleClick);
    EXPECT_EQ(log, (Log{"c: SelectPress", "screen: background click"}));
}

TEST_F(RouterTest, ControlDestroyedDuringDeliveryIsSkipped) {
    HookScreen screen(system, log, "screen");
    auto victim = std::make_unique<RecordingControl>(log, "victim", screen.control());
    RecordingControl killer(log, "killer", screen.control());
    system.push_screen(&screen);
    system.update();
    // The killer was added last, so it lies on top and is called first. It destroys the victim
    // while the same key press is still on its way there; the delivery has to notice that the
    // control is gone instead of calling it.
    killer.react = [&](tolva::lyra::events::Event&) { victim.reset(); };
    send(wm::kKeyDown, 'Q');
    EXPECT_EQ(log, (Log{"killer: KeyPress 81"}));
}

// A tooltip with a given size that notes nothing.
std::shared_ptr<tolva::lyra::Tooltip> make_tooltip(int width, int height) {
    auto tooltip = std::make_shared<tolva::lyra::Tooltip>();
    tooltip->set_dimensions({width, height});
    return tooltip;
}

TEST_F(RouterTest, HoverShowsTheInnermostTooltipAboveItsControlAndAMoveOffTheControlHidesIt) {
    HookScreen screen(system, log, "screen");
    RecordingControl panel(log, "panel", screen.control());
    panel.set_position({100, 100});
    panel.set_dimensions({200, 100});
    RecordingControl inner(log, "inner", &panel);
    inner.set_position({10, 10});
    inner.set_dimensions({50, 50});
    auto panel_tip = make_tooltip(40, 20);
    auto inner_tip = make_tooltip(60, 30);
    panel.set_tooltip(panel_tip);
    inner.set_tooltip(inner_tip);
    system.push_screen(&screen);
    system.update();

    send(wm::kMouseHover, 0, point_lparam(120, 120));
    ASSERT_EQ(system.current_tooltip(), inner_tip);
    EXPECT_EQ(manager.mPopupWidget, inner_tip->impl());
    // Centred over its control (110, 110, 50 x 50), 4 pixels above it.
    EXPECT_EQ(inner_tip->position(), (tolva::math::Point2<int>(105, 76)));

    // A move on its control keeps it; one off it hides it at once.
    move(130, 115);
    EXPECT_EQ(system.current_tooltip(), inner_tip);
    // This point is outside inner but still on the panel, which has a tooltip of its own. A move
    // can only take a tooltip away; the panel's appears with the hover sent next. The last hover
    // lands on the bare root and so ends with none.
    move(250, 150);
    EXPECT_EQ(system.current_tooltip(), nullptr);
    EXPECT_EQ(manager.mPopupWidget, nullptr);

    send(wm::kMouseHover, 0, point_lparam(250, 150));
    EXPECT_EQ(system.current_tooltip(), panel_tip);
    send(wm::kMouseHover, 0, point_lparam(700, 500));
    EXPECT_EQ(system.current_tooltip(), nullptr);
}

// A control that makes a new tooltip each time it is asked, as the trophy room's tiles do.
class FreshTooltipControl : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    // A new object for each call makes two things testable: the counter shows how often the system
    // asked, and comparing pointers shows whether the tooltip on display is still the one made at
    // the hover.
    std::shared_ptr<tolva::lyra::Tooltip> tooltip() override {
        ++asked;
        return make_tooltip(60, 30);
    }
    int asked = 0;
};

TEST_F(RouterTest, ATooltipGoesAtOnceWhenThePointerReachesAnotherControlEvenUnderTheTooltip) {
    HookScreen screen(system, log, "screen");
    // Tiles side by side; a tooltip wider than a tile hangs over both neighbours of its own.
    FreshTooltipControl left(log, "left", screen.control());
    left.set_position({100, 100});
    left.set_dimensions({40, 40});
    FreshTooltipControl right(log, "right", screen.control());
    right.set_position({140, 100});
    right.set_dimensions({40, 40});
    system.push_screen(&screen);
    system.update();

    // The steps build on each other, so their order matters. The left tile spans x 100 to 139 and
    // the right one 140 to 179: going from 136 to 140 crosses the border in a single move, with no
    // gap between the tiles that could hide the tooltip first.
    struct Step {
        const char* what;
        int x;
        bool hover;
        FreshTooltipControl* shown_for;  // null: no tooltip
    } steps[] = {
        {"a hover on the left tile shows its tooltip", 132, true, &left},
        {"a move on the same tile keeps it", 136, false, &left},
        {"a 4-pixel step onto the neighbour takes it away at once", 140, false, nullptr},
        {"moving on over the neighbour shows nothing before a hover", 144, false, nullptr},
        {"the neighbour's own follows at the next hover", 144, true, &right},
        {"and goes as soon as the pointer steps back", 136, false, nullptr},
    };
    std::shared_ptr<tolva::lyra::Tooltip> shown;
    for (const Step& step : steps) {
        // The counters run on through all the steps, so they are noted before each one and only
        // the difference is checked: one request for a hover that shows a tooltip, none for a move
        // that keeps it.
        const int left_asked = left.asked;
        const int right_asked = right.asked;
        if (step.hover) {
            send(wm::kMouseHover, 0, point_lparam(step.x, 120));
        } else {
            move(step.x, 120);
        }
        if (step.shown_for == nullptr) {
            EXPECT_EQ(system.current_tooltip(), nullptr) << step.what;
            EXPECT_EQ(manager.mPopupWidget, nullptr) << step.what;
            continue;
        }
        ASSERT_NE(system.current_tooltip(), nullptr) << step.what;
        EXPECT_EQ(manager.mPopupWidget, system.current_tooltip()->impl()) << step.what;
        // Made by the tile it tells of, once, and not asked again while it stays.
        const int asked = (step.shown_for == &left ? left.asked - left_asked : right.asked - right_asked);
        if (step.hover) {
            EXPECT_EQ(asked, 1) << step.what;
            shown = system.current_tooltip();
        } else {
            EXPECT_EQ(asked, 0) << step.what;
            EXPECT_EQ(system.current_tooltip(), shown) << step.what;
        }
    }
}

TEST_F(RouterTest, ATooltipStandsBesideItsControlInsideTheScreen) {
    // The screen is 800 x 600; a tooltip keeps 4 pixels from its control and from the screen's edge.
    struct Case {
        const char* what;
        int x, y, width, height;  // the control
        int tip_width, tip_height;
        int left, top;  // where the tooltip goes
    } cases[] = {
        {"above, centred over it", 100, 100, 50, 50, 60, 30, 95, 66},
        {"below one at the top edge", 300, 0, 40, 40, 60, 30, 290, 44},
        {"above one at the left edge, inside the screen", 0, 300, 40, 40, 120, 30, 4, 266},
        {"above one at the right edge, inside the screen", 760, 300, 40, 40, 120, 30, 676, 266},
        {"right of one as tall as the screen", 300, 0, 40, 600, 60, 30, 344, 285},
        {"left of one as tall as the screen at its right edge", 740, 0, 40, 600, 60, 30, 676, 285},
    };
    for (const Case& c : cases) {
        HookScreen screen(system, log, "screen");
        RecordingControl control(log, "control", screen.control());
        control.set_position({c.x, c.y});
        control.set_dimensions({c.width, c.height});
        auto tip = make_tooltip(c.tip_width, c.tip_height);
        control.set_tooltip(tip);
        system.push_screen(&screen);
        system.update();
        send(wm::kMouseHover, 0, point_lparam(c.x + c.width / 2, c.y + c.height / 2));
        ASSERT_EQ(system.current_tooltip(), tip) << c.what;
        EXPECT_EQ(tip->position(), (tolva::math::Point2<int>(c.left, c.top))) << c.what;
        // The tooltip and the screen belong to this case alone. Hiding the one, popping the other
        // and updating leaves no tooltip and an empty stack for the next case.
        system.hide_tooltip();
        system.pop_screen();
        system.update();
    }
}

TEST_F(RouterTest, ATooltipKeepsOffTheVisibleControlsOfItsScreenButNotOffThoseHoldingItsControl) {
    // A panel holds the control (200, 200, 40 x 40) and, in some cases, a neighbour right above
    // it; the panel itself lies under every place beside the control.
    struct Case {
        const char* what;
        bool neighbour, neighbour_visible;
        int left, top;  // where the 60 x 30 tooltip goes
    } cases[] = {
        {"alone: above", false, false, 190, 166},
        {"a neighbour above: below", true, true, 190, 244},
        {"a hidden neighbour is not in the way", true, false, 190, 166},
    };
    for (const Case& c : cases) {
        HookScreen screen(system, log, "screen");
        RecordingControl panel(log, "panel", screen.control());
        panel.set_position({100, 100});
        panel.set_dimensions({400, 300});
        RecordingControl control(log, "control", &panel);
        control.set_position({100, 100});
        control.set_dimensions({40, 40});
        std::unique_ptr<RecordingControl> neighbour;
        if (c.neighbour) {
            neighbour = std::make_unique<RecordingControl>(log, "neighbour", &panel);
            neighbour->set_position({100, 50});
            neighbour->set_dimensions({40, 40});
            neighbour->set_visible(c.neighbour_visible);
        }
        auto tip = make_tooltip(60, 30);
        control.set_tooltip(tip);
        system.push_screen(&screen);
        system.update();
        send(wm::kMouseHover, 0, point_lparam(220, 220));
        ASSERT_EQ(system.current_tooltip(), tip) << c.what;
        EXPECT_EQ(tip->position(), (tolva::math::Point2<int>(c.left, c.top))) << c.what;
        system.hide_tooltip();
        system.pop_screen();
        system.update();
    }
}

TEST_F(RouterTest, TooltipIsClampedToTheScreenAndItsAnchorOffset) {
    HookScreen screen(system, log, "screen");
    auto wide = make_tooltip(900, 10);
    screen.control()->set_tooltip(wide);
    system.push_screen(&screen);
    system.update();
    send(wm::kMouseHover, 0, point_lparam(5, 3));
    // A tooltip of 900 pixels cannot fit into 800, so one side must be cut. The clamp to the right
    // edge wins: 800 - 900 = -100, which puts the right edges together and cuts the left side.
    EXPECT_EQ(wide->position(), (tolva::math::Point2<int>(-100, 0)));

    auto anchored = make_tooltip(20, 10);
    anchored->set_anchor_offset({3, 4});
    system.show_tooltip(anchored, 400, 300);
    // The anchor offset is subtracted from the place found for the given point: x is 400 less half
    // the width of 20, then less 3, which makes 387.
    EXPECT_EQ(anchored->position(), (tolva::math::Point2<int>(390 - 3, 292 - 4)));
    system.hide_tooltip();
    EXPECT_EQ(manager.mPopupWidget, nullptr);
}

TEST_F(RouterTest, ScreensBelowTheTopmostRootShowNoTooltip) {
    HookScreen below(system, log, "below");
    // The lower screen's root has a tooltip and the dialog's has none. The hover must end without
    // a tooltip instead of falling through the modal dialog to the root below it.
    below.control()->set_tooltip(make_tooltip(10, 10));
    HookScreen dialog(system, log, "dialog");
    dialog.control()->set_dimensions({100, 100});
    system.push_screen(&below);
    system.push_modal_screen(&dialog);
    system.update();
    send(wm::kMouseHover, 0, point_lparam(10, 10));
    EXPECT_EQ(system.current_tooltip(), nullptr);
}

// The pointer rests on a control whose tooltip shows; then the stack changes without a move: a
// dialog or a screen opened over it, or its own screen gone. The tooltip goes with the change.
TEST_F(RouterTest, ATooltipGoesWhenAScreenOpensOverItsControlOrItsScreenGoes) {
    enum class Change { dialog_opened, screen_pushed, own_screen_popped };
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"a dialog opened over it", Change::dialog_opened},
        {"a screen pushed over it", Change::screen_pushed},
        {"its own screen popped", Change::own_screen_popped},
    };
    for (const auto& c : cases) {
        HookScreen below(system, log, "below");
        HookScreen screen(system, log, "screen");
        HookScreen over(system, log, "over");
        RecordingControl medal(log, "medal", screen.control());
        medal.set_position({100, 100});
        medal.set_dimensions({40, 40});
        auto tip = make_tooltip(60, 30);
        medal.set_tooltip(tip);
        // A screen is kept underneath so that popping the control's own screen still leaves one in
        // place, and the tooltip has to go for the change of screen, not because the stack ran
        // empty.
        system.push_screen(&below);
        system.push_screen(&screen);
        system.update();
        send(wm::kMouseHover, 0, point_lparam(120, 120));
        // These two checks stop the test if the hover showed nothing; otherwise the later checks
        // for no tooltip would pass without proving anything.
        ASSERT_EQ(system.current_tooltip(), tip) << c.what;
        ASSERT_EQ(manager.mPopupWidget, tip->impl()) << c.what;

        switch (c.change) {
        case Change::dialog_opened:
            system.push_modal_screen(&over);
            break;
        case Change::screen_pushed:
            system.push_screen(&over);
            break;
        case Change::own_screen_popped:
            system.pop_screen();
            break;
        }
        system.update();
        EXPECT_EQ(system.current_tooltip(), nullptr) << c.what;
        EXPECT_EQ(manager.mPopupWidget, nullptr) << c.what;
        // The cases leave one, two or three screens on the stack, so it is emptied by a loop. Each
        // pop takes effect only with its update, and without the update the stack would never
        // become empty.
        while (!system.stack_empty()) {
            system.pop_screen();
            system.update();
        }
    }
}

}  // namespace
