// The widget tree and its manager without an application: insertion by z-order, removal during an
// update walk, dirty marking, the hit test, input routing with the pressed and focus widgets, the
// held-key table, the modal stack and the mouse mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/dialog.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace {

using Lyra::Rect;
using Lyra::Widget;
using Lyra::WidgetManager;

// Each widget writes what reaches it into a log shared by all of them.
class LogWidget : public Widget {
public:
    // The log is held by reference and must outlive the widget. Widgets that share one vector
    // leave a single sequence, so a test can check the order of events between them.
    LogWidget(std::string name, std::vector<std::string>& log, Rect rect)
        : mName(std::move(name)), mLog(log) {
        Resize(rect);
        mWantsFocus = true;
    }
    void MouseEnter() override { Note("enter"); }
    void MouseLeave() override { Note("leave"); }
    void MouseDown(int x, int y, int button, int clicks) override {
        Note("down " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(button) + " c" +
             std::to_string(clicks));
    }
    void MouseUp(int, int, int button, int) override { Note("up b" + std::to_string(button)); }
    void KeyDown(int key) override {
        Widget::KeyDown(key);
        Note("keydown " + std::to_string(key));
    }
    void KeyUp(int key) override { Note("keyup " + std::to_string(key)); }
    void CharInput(wchar_t c) override { Note("char " + std::to_string(static_cast<int>(c))); }
    void GotFocus() override {
        Widget::GotFocus();
        Note("gotfocus");
    }
    void LostFocus() override {
        Widget::LostFocus();
        Note("lostfocus");
    }
    // The removal comes last: the entry is already written when the widget leaves its parent in
    // the middle of the update walk. It goes through mParent, so set the flag only on a widget
    // that has been added.
    void Update() override {
        Widget::Update();
        Note("update");
        if (removeSelfOnUpdate) mParent->RemoveWidget(this);
    }
    bool removeSelfOnUpdate = false;

private:
    void Note(const std::string& what) { mLog.push_back(mName + " " + what); }
    std::string mName;
    std::vector<std::string>& mLog;
};

// The log and the manager are declared before the widgets and so outlive them. The destructor body
// runs before any member goes and takes back and front out of the manager. A widget local to a
// test dies earlier still, which is why the tests remove those themselves.
class WidgetTree : public ::testing::Test {
protected:
    WidgetTree() { manager.SetLogicalArea(Rect(0, 0, 800, 600), Rect(0, 0, 800, 600)); }
    ~WidgetTree() override { manager.RemoveAllWidgets(false, true); }

    std::vector<std::string> log;
    WidgetManager manager{nullptr};
    LogWidget back{"back", log, Rect(0, 0, 800, 600)};
    LogWidget front{"front", log, Rect(100, 100, 200, 100)};
};

// The second AddWidget of back neither adds an entry nor lifts it above front. The list runs from
// bottom to top, so lower, with order -1, goes to its start although it is added last.
TEST_F(WidgetTree, AddingTwiceKeepsOneEntryAndEqualOrdersStackInAddingOrder) {
    manager.AddWidget(&back);
    manager.AddWidget(&front);
    manager.AddWidget(&back);
    EXPECT_EQ(manager.mChildren, (WidgetManager::WidgetList{&back, &front}));
    std::vector<std::string> unused;
    LogWidget lower{"lower", unused, Rect()};
    lower.mZOrder = -1;
    manager.AddWidget(&lower);
    EXPECT_EQ(manager.mChildren.front(), &lower);
    EXPECT_EQ(back.mManager, &manager);
    EXPECT_EQ(back.mParent, &manager);
    manager.RemoveWidget(&lower);
}

// front sits between two others, so the walk has to carry on past a child that leaves the list:
// third must still be updated, and no widget twice.
TEST_F(WidgetTree, AWidgetRemovedDuringItsUpdateLetsTheOthersUpdateOnce) {
    LogWidget third{"third", log, Rect()};
    manager.AddWidget(&back);
    manager.AddWidget(&front);
    manager.AddWidget(&third);
    front.removeSelfOnUpdate = true;
    manager.UpdateFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"back update", "front update", "third update"}));
    EXPECT_FALSE(manager.HasWidget(&front));
    EXPECT_EQ(front.mManager, nullptr);
    manager.RemoveWidget(&third);
}

// back covers the playfield and overlaps both others, so invalidating it marks three widgets and
// the manager. front spans x 100 to 299 and y 100 to 199, well away from apart at (700, 500).
TEST_F(WidgetTree, InvalidatingMarksTheOverlappingWidgetsAboveAndClimbsToTheRoot) {
    std::vector<std::string> unused;
    LogWidget apart{"apart", unused, Rect(700, 500, 50, 50)};
    manager.AddWidget(&back);
    manager.AddWidget(&front);
    manager.AddWidget(&apart);
    // Drawing once and resetting the manager's mark uses up whatever adding the widgets left
    // behind, so the marks checked next come from Invalidate.
    manager.DrawFrame();
    manager.mDirty = false;
    back.Invalidate();
    EXPECT_TRUE(back.mDirty);
    EXPECT_TRUE(front.mDirty);
    EXPECT_TRUE(apart.mDirty);
    EXPECT_TRUE(manager.mDirty);
    EXPECT_TRUE(manager.DrawFrame());
    EXPECT_FALSE(manager.DrawFrame());
    // Only what lies above and overlaps is drawn again.
    front.Invalidate();
    EXPECT_FALSE(back.mDirty);
    EXPECT_FALSE(apart.mDirty);
    manager.RemoveWidget(&apart);
}

TEST_F(WidgetTree, TheHitTestFindsTheTopmostVisibleEnabledWidget) {
    manager.AddWidget(&back);
    manager.AddWidget(&front);
    const struct {
        int x, y;
        bool frontVisible, frontDisabled;
        Widget* found;
    } cases[] = {
        {150, 150, true, false, &front},
        {50, 50, true, false, &back},
        {150, 150, false, false, &back},
        // A disabled widget is found, then refused: nothing under it takes its place.
        {150, 150, true, true, nullptr},
        {900, 50, true, false, nullptr},
    };
    // The point (150, 150) lies in both widgets, (50, 50) in back alone and (900, 50) beyond both.
    // The two flags are set anew for each case, so none depends on the one before.
    for (const auto& c : cases) {
        front.mVisible = c.frontVisible;
        front.mDisabled = c.frontDisabled;
        EXPECT_EQ(manager.GetWidgetAt(c.x, c.y, nullptr, nullptr), c.found) << c.x << "," << c.y;
    }
    front.mVisible = true;
    front.mDisabled = false;
}

// Button 1 is noted as b0 and button -1 as b1. The press at (150, 120) reaches front, whose corner
// is (100, 100), as 50,20. The second press, over back, still goes to front, and front stays the
// pressed widget after the left button is up because the right one is held.
TEST_F(WidgetTree, PressesGoToTheFirstPressedWidgetUntilAllButtonsAreUp) {
    manager.AddWidget(&back);
    manager.AddWidget(&front);
    manager.MouseDown(150, 120, 1);
    manager.MouseDown(10, 10, -1);  // elsewhere, while the left button is held
    manager.MouseUp(10, 10, 1);
    EXPECT_EQ(manager.mPressedWidget, &front);
    manager.MouseUp(10, 10, -1);
    EXPECT_EQ(manager.mPressedWidget, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"front enter", "front gotfocus", "front down 50,20 b0 c1",
                                             "front leave", "back enter", "front down 10,10 b1 c1",
                                             "front up b0", "front up b1"}));
}

TEST_F(WidgetTree, KeysAreRecordedAndReachTheFocusWidget) {
    manager.AddWidget(&front);
    manager.SetFocus(&front);
    log.clear();
    manager.KeyDown(17);   // Ctrl
    manager.KeyDown(300);  // outside the table, still delivered
    manager.CharInput(9);  // Ctrl+Tab goes to the default tab widget, here none
    manager.KeyUp(9);      // and its key-up to nobody
    manager.CharInput(L'x');
    EXPECT_TRUE(manager.mKeyDown[17]);
    EXPECT_EQ(log, (std::vector<std::string>{"front keydown 17", "front keydown 300", "front char 120"}));

    log.clear();
    // Key 17 was pressed in the first half and not released, so two keys are held when the
    // application loses the focus. They come up in ascending order, before lostfocus, while the
    // widget can still receive them.
    manager.KeyDown(9);
    manager.AppLostFocus();
    // Tab comes up first and is swallowed while Ctrl is held; then Ctrl comes up.
    EXPECT_EQ(log, (std::vector<std::string>{"front keydown 9", "front keyup 17", "front lostfocus"}));
    EXPECT_FALSE(manager.mKeyDown[17]);
    EXPECT_FALSE(manager.mKeyDown[9]);
    log.clear();
    manager.AppGotFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"front gotfocus"}));
}

// The press makes front both the pressed and the focus widget. PushModal undoes that in a fixed
// order, leave, button up, lostfocus, and remembers front for PopModal. The modal widget isn't
// given the focus by the push, or the log would show it.
TEST_F(WidgetTree, AModalWidgetEndsThePressBelowItAndPoppingBringsTheFocusBack) {
    LogWidget modal{"modal", log, Rect(300, 300, 100, 100)};
    manager.AddWidget(&back);
    manager.AddWidget(&front);
    manager.MouseDown(150, 150, 1);
    manager.AddWidget(&modal);
    log.clear();
    manager.PushModal(&modal);
    EXPECT_EQ(log, (std::vector<std::string>{"front leave", "front up b0", "front lostfocus"}));
    EXPECT_EQ(manager.mPressedWidget, nullptr);
    // Nothing below the modal widget can be hit.
    EXPECT_EQ(manager.GetWidgetAt(150, 150, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager.GetWidgetAt(350, 350, nullptr, nullptr), &modal);
    log.clear();
    manager.PopModal(&front);  // not the newest: nothing
    EXPECT_EQ(manager.mModalWidget, &modal);
    manager.PopModal(&modal);
    EXPECT_EQ(manager.mModalWidget, nullptr);
    EXPECT_EQ(manager.mFocusWidget, &front);
    EXPECT_EQ(log, (std::vector<std::string>{"front gotfocus"}));
    manager.RemoveWidget(&modal);
}

// first lies beneath second on the modal stack when it leaves the tree. Popping second must not
// make a removed widget modal again, so first is discarded and the stack ends empty.
TEST_F(WidgetTree, PoppingFallsBackPastAModalWidgetThatLeftTheTree) {
    std::vector<std::string> unused;
    LogWidget first{"first", unused, Rect(0, 0, 10, 10)};
    LogWidget second{"second", unused, Rect(0, 0, 10, 10)};
    manager.AddWidget(&first);
    manager.PushModal(&first);
    manager.AddWidget(&second);
    manager.PushModal(&second);
    manager.RemoveWidget(&first);
    manager.PopModal(&second);
    EXPECT_EQ(manager.mModalWidget, nullptr);
    EXPECT_TRUE(manager.mModalStack.empty());
    manager.RemoveWidget(&second);
}

// A point is taken relative to the source area and scaled by dest size over source size, with the
// fraction cut off. For x = 719: (719 - 80) * 800 / 640 = 798.75, giving 798. For y = 539: (539 -
// 60) * 600 / 480 = 598.75, giving 598.
TEST_F(WidgetTree, TheMouseMapsFromTheWindowOntoTheLogicalArea) {
    const struct {
        Rect dest, source;
        int x, y, logicalX, logicalY;
    } cases[] = {
        {Rect(0, 0, 800, 600), Rect(0, 0, 800, 600), 123, 456, 123, 456},
        // A letterboxed display: the picture fills 640 x 480 at (80, 60) of the window.
        {Rect(0, 0, 800, 600), Rect(80, 60, 640, 480), 80, 60, 0, 0},
        {Rect(0, 0, 800, 600), Rect(80, 60, 640, 480), 400, 300, 400, 300},
        {Rect(0, 0, 800, 600), Rect(80, 60, 640, 480), 719, 539, 798, 598},
        // Before any area is set nothing is mapped.
        {Rect(), Rect(), 17, 19, 17, 19},
    };
    for (const auto& c : cases) {
        manager.SetLogicalArea(c.dest, c.source);
        int x = c.x;
        int y = c.y;
        manager.MapMouseToLogical(x, y);
        EXPECT_EQ(x, c.logicalX) << c.x;
        EXPECT_EQ(y, c.logicalY) << c.y;
    }
    // The manager's size counts the area's offset on both sides: 780 + 2 * 10 = 800 and 590 + 2 *
    // 5 = 600.
    manager.SetLogicalArea(Rect(10, 5, 780, 590), Rect(0, 0, 780, 590));
    EXPECT_EQ(manager.mWidth, 800);
    EXPECT_EQ(manager.mHeight, 600);
}

// Buttons 1 and 3 are held, noted as b0 and b2. Each held button gets its own up, and b1, which
// was not pressed, gets none.
TEST_F(WidgetTree, ReleasingThePressedWidgetSendsItsMouseUps) {
    manager.AddWidget(&front);
    manager.MouseDown(150, 150, 1);
    manager.MouseDown(150, 150, 3);
    log.clear();
    manager.ReleaseDownWidget();
    EXPECT_EQ(log, (std::vector<std::string>{"front up b0", "front up b2"}));
    EXPECT_EQ(manager.mDownButtons, 0);
    EXPECT_EQ(manager.mPressedWidget, nullptr);
}

TEST(DialogWidget, PreferredHeightAndAnswers) {
    const struct {
        int mode;
        int height;
    } cases[] = {{0, 48}, {1, 48 + 24 + 8}, {2, 48 + 24 + 8}, {3, 48 + 24 + 8}, {4, 48}};
    // Modes 1 to 3 come out 32 higher than modes 0 and 4, 48 + 24 + 8 = 80 against 48.
    for (const auto& c : cases) {
        Lyra::Dialog dialog(nullptr, nullptr, 1, false, L"", L"", L"", c.mode);
        EXPECT_EQ(dialog.GetPreferredHeight(400), c.height) << c.mode;
    }
    Lyra::Dialog dialog(nullptr, nullptr, 1, true, L"", L"", L"", 1);
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(dialog.mResult, Lyra::Dialog::kNoResult);
    dialog.OnButtonUp(7);
    EXPECT_EQ(dialog.mResult, Lyra::Dialog::kNoResult);
    dialog.OnButtonUp(1001);
    EXPECT_EQ(dialog.mResult, 1001);
}

}  // namespace
