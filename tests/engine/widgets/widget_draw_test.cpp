// The draw walk and the dirty marks it settles, z-order moves, the widget's colour table and its
// text and digit services, and a scripted run of mouse and key messages through a small tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/widget.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "widget_support.hpp"

namespace widget_test {
namespace {

using Lyra::Color;
using Lyra::Rect;
using Lyra::Widget;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kYellow = 0xFFFF00;

// Fills far past its own rectangle with colour 0 (the walk's clip keeps it inside; with
// clearsClip it first gives its clip back, as a dimming layer does) and counts its draws.
class Panel : public Widget {
public:
    Panel(Rect rect, std::uint32_t rgb) {
        Resize(rect);
        SetColor(0, Color(static_cast<int>(rgb)));
    }
    void Draw(Lyra::Graphics* graphics) override {
        ++draws;
        if (clearsClip) graphics->ClearClipRect();
        graphics->SetColor(GetColor(0));
        graphics->FillRect(-1000, -1000, 3000, 3000);
    }
    void OnZOrderChanged() override { ++zOrderChanges; }
    int draws = 0;
    int zOrderChanges = 0;
    bool clearsClip = false;
};

class DrawWalk : public ManagerTest {
protected:
    DrawWalk() {
        manager.mScreenImage = &canvas.mImage;
        for (Panel* panel : {&back, &mid, &top, &apart}) manager.AddWidget(panel);
        manager.DrawFrame();
    }
    ~DrawWalk() override { manager.RemoveAllWidgets(false, false); }
    std::vector<int> Draws() { return {back.draws, mid.draws, top.draws, apart.draws}; }

    Canvas canvas{300, 300};
    Panel back{Rect(0, 0, 100, 100), kRed};
    Panel mid{Rect(20, 20, 40, 40), kGreen};
    Panel top{Rect(50, 50, 40, 40), kBlue};
    Panel apart{Rect(200, 200, 10, 10), kGreen};
};

TEST_F(DrawWalk, AChangedWidgetIsRedrawnWithWhatOverlapsItFromAbove) {
    EXPECT_EQ(Draws(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(canvas.Pixel(10, 10), kRed);
    EXPECT_EQ(canvas.Pixel(30, 30), kGreen);
    EXPECT_EQ(canvas.Pixel(55, 55), kBlue);
    EXPECT_EQ(canvas.Pixel(150, 150), 0u);  // each panel stayed inside its rectangle

    mid.SetColor(0, Color(static_cast<int>(kYellow)));
    EXPECT_TRUE(manager.DrawFrame());
    EXPECT_EQ(Draws(), (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(canvas.Pixel(30, 30), kYellow);
    EXPECT_EQ(canvas.Pixel(55, 55), kBlue);
    EXPECT_FALSE(manager.DrawFrame());
    EXPECT_EQ(Draws(), (std::vector<int>{1, 2, 2, 1}));
}

TEST_F(DrawWalk, HidingRepaintsWhatLayUnderneathAndShowingDrawsTheWidgetAgain) {
    top.SetVisible(false);
    manager.DrawFrame();
    // The opaque back panel covers the hidden one whole: the walk down stops there.
    EXPECT_EQ(Draws(), (std::vector<int>{2, 2, 1, 1}));
    EXPECT_EQ(canvas.Pixel(80, 80), kRed);
    EXPECT_TRUE(top.mDirty);  // invisible: its mark waits
    top.SetVisible(true);
    manager.DrawFrame();
    EXPECT_EQ(top.draws, 2);
    EXPECT_EQ(canvas.Pixel(80, 80), kBlue);
}

TEST_F(DrawWalk, NothingUnderAnOpaqueWidgetOverTheWholeScreenIsDrawn) {
    const struct {
        const char* name;
        Rect rect;
        bool promises;
        bool visible;
        bool covers;
    } cases[] = {
        {"opaque over the whole screen", Rect(0, 0, 800, 600), true, true, true},
        {"opaque and larger than the screen", Rect(-10, -10, 820, 620), true, true, true},
        {"opaque but short of an edge", Rect(0, 0, 800, 599), true, true, false},
        {"over the whole screen without the promise", Rect(0, 0, 800, 600), false, true, false},
        {"opaque but hidden", Rect(0, 0, 800, 600), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Panel screen(c.rect, kYellow);
        screen.mDrawsOpaque = c.promises;
        screen.SetVisible(c.visible);
        Panel over(Rect(5, 5, 10, 10), kBlue);
        manager.AddWidget(&screen);
        manager.AddWidget(&over);
        for (Panel* panel : {&back, &mid, &top, &apart}) panel->Invalidate();
        const std::vector<int> before = Draws();
        EXPECT_TRUE(manager.DrawFrame());
        EXPECT_EQ(Draws() == before, c.covers);
        EXPECT_EQ(screen.draws, c.visible ? 1 : 0);
        EXPECT_EQ(over.draws, 1);  // what lies above the cover is drawn as ever
        EXPECT_EQ(back.mDirty, c.covers) << "a covered widget keeps its mark for when it shows again";

        // Once the cover has gone, what it covered is drawn.
        manager.RemoveWidget(&over);
        manager.RemoveWidget(&screen);
        manager.DrawFrame();
        EXPECT_FALSE(back.mDirty);
        EXPECT_EQ(canvas.Pixel(10, 10), kRed);
    }
}

TEST_F(DrawWalk, ATranslucentWidgetRepaintsTheWidgetsBelowItDownToAnOpaqueCover) {
    Panel glass(Rect(25, 25, 20, 20), kBlue);
    glass.mHasAlpha = true;
    manager.AddWidget(&glass);
    manager.DrawFrame();
    const std::vector<int> before = Draws();
    glass.Invalidate();
    manager.DrawFrame();
    // The green panel covers the glass whole, so the red one under it is left alone; the blue one
    // overlaps the green one, but not where the green one is drawn again (under the glass), so it
    // is left alone too.
    EXPECT_EQ(Draws(), (std::vector<int>{before[0], before[1] + 1, before[2], before[3]}));
    mid.mHasTransparencies = true;
    glass.Invalidate();
    manager.DrawFrame();
    // Now the cover shows through: the walk goes on down to the red panel.
    EXPECT_EQ(Draws(), (std::vector<int>{before[0] + 1, before[1] + 2, before[2], before[3]}));
    manager.RemoveWidget(&glass);
}

// A widget marked in a part is drawn there alone, and so is what lies over that part; the
// manager says which pixels the frame's draws touched.
TEST_F(DrawWalk, APartMarkedIsDrawnAloneWithWhatLiesOverIt) {
    manager.mDrawnArea = Rect();
    back.SetColor(0, Color(static_cast<int>(kYellow)));
    mid.SetColor(0, Color(static_cast<int>(kBlue)));
    // Recoloured without a draw, so the canvas shows how far the next one reaches.
    for (Panel* panel : {&back, &mid, &top, &apart}) panel->mDirty = false;
    // Not even a drawing that gives its clip back reaches past the part.
    back.clearsClip = true;
    const std::vector<int> before = Draws();
    back.InvalidatePart(Rect(10, 10, 15, 15));
    EXPECT_TRUE(manager.DrawFrame());
    EXPECT_EQ(Draws(), (std::vector<int>{before[0] + 1, before[1] + 1, before[2], before[3]}))
        << "the green panel overlaps the part; the blue one does not";
    EXPECT_EQ(canvas.Pixel(12, 12), kYellow);
    EXPECT_EQ(canvas.Pixel(22, 22), kBlue) << "what lies over the part is drawn again over it";
    EXPECT_EQ(canvas.Pixel(5, 5), kRed) << "outside the part the last frame stays";
    EXPECT_EQ(canvas.Pixel(30, 30), kGreen) << "the panel over the part is drawn only where the part is";
    EXPECT_EQ(manager.mDrawnArea, Rect(10, 10, 15, 15));
    // Two parts before a draw make one drawing of both; a whole mark after a part makes it whole.
    back.InvalidatePart(Rect(0, 0, 5, 5));
    back.InvalidatePart(Rect(90, 90, 5, 5));
    back.Invalidate();
    manager.DrawFrame();
    EXPECT_EQ(canvas.Pixel(5, 95), kYellow);
    EXPECT_EQ(manager.mDrawnArea, Rect(0, 0, 100, 100));
}

// Only where a translucent widget lies are the widgets under it drawn again.
TEST_F(DrawWalk, WhatShowsThroughATranslucentWidgetIsDrawnAgainOnlyUnderIt) {
    Panel glass(Rect(25, 25, 20, 20), kBlue);
    glass.mHasAlpha = true;
    mid.mHasTransparencies = true;
    manager.AddWidget(&glass);
    manager.DrawFrame();
    manager.mDrawnArea = Rect();
    back.SetColor(0, Color(static_cast<int>(kYellow)));
    // Recoloured without a draw, so the canvas shows how far the next one reaches.
    for (Panel* panel : {&back, &mid, &top, &apart, &glass}) panel->mDirty = false;
    glass.Invalidate();
    manager.DrawFrame();
    EXPECT_EQ(canvas.Pixel(10, 10), kRed) << "the red panel is drawn again only under the glass";
    EXPECT_EQ(canvas.Pixel(80, 80), kBlue) << "the blue panel, beside the glass, is not drawn over";
    EXPECT_EQ(manager.mDrawnArea, Rect(25, 25, 20, 20));
    manager.RemoveWidget(&glass);
}

TEST_F(DrawWalk, ChildrenAreDrawnAtTheirPlaceInsideTheirParentAndClippedToIt) {
    Panel child(Rect(40, 5, 30, 30), kBlue);  // reaches past apart's right edge
    apart.Resize(200, 200, 60, 60);
    apart.AddWidget(&child);
    manager.DrawFrame();
    EXPECT_EQ(child.draws, 1);
    EXPECT_EQ(canvas.Pixel(250, 210), kBlue);
    EXPECT_EQ(canvas.Pixel(265, 210), 0u);  // outside the parent: clipped
    EXPECT_EQ(canvas.Pixel(210, 250), kGreen);
    apart.RemoveWidget(&child);
}

TEST_F(DrawWalk, DrawingEverythingIntoACallersContextLeavesTheMarksAlone) {
    mid.Invalidate();
    Canvas copy(300, 300);
    Lyra::Graphics graphics(&copy.mImage);
    manager.DrawAllTo(&graphics);
    EXPECT_EQ(Draws(), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(copy.Pixel(30, 30), kGreen);
    EXPECT_EQ(copy.Pixel(205, 205), kGreen);
    EXPECT_TRUE(mid.mDirty);
    EXPECT_FALSE(back.mDirty);
}

TEST_F(DrawWalk, ZOrderMovesOnlyReorderWidgetsOfEqualOrder) {
    using List = Lyra::WidgetContainer::WidgetList;
    Panel stranger(Rect(), 0);
    manager.BringToBack(&top);
    EXPECT_EQ(manager.mChildren, (List{&top, &back, &mid, &apart}));
    manager.PlaceAbove(&top, &mid);
    EXPECT_EQ(manager.mChildren, (List{&back, &mid, &top, &apart}));
    manager.PlaceBelow(&apart, &back);
    EXPECT_EQ(manager.mChildren, (List{&apart, &back, &mid, &top}));
    // A reference that is no child counts as the end.
    manager.PlaceAbove(&apart, &stranger);
    EXPECT_EQ(manager.mChildren, (List{&back, &mid, &top, &apart}));
    EXPECT_EQ(top.zOrderChanges, 2);
    EXPECT_EQ(apart.zOrderChanges, 2);
    // A widget that is no child is left alone and not told.
    manager.BringToFront(&stranger);
    EXPECT_EQ(stranger.zOrderChanges, 0);
    // A lower order stays below whatever moves.
    back.mZOrder = -1;
    manager.BringToBack(&back);
    manager.BringToFront(&back);
    EXPECT_EQ(manager.mChildren.front(), &back);
}

class FrontRunner : public Panel {
public:
    FrontRunner() : Panel(Rect(), 0) {}
    void Update() override {
        Panel::Update();
        ++updates;
        mParent->BringToFront(this);
    }
    int updates = 0;
};

TEST_F(DrawWalk, AWidgetBroughtToTheFrontDuringItsUpdateIsNotUpdatedTwice) {
    FrontRunner runner;
    manager.AddWidget(&runner);
    manager.BringToBack(&runner);
    manager.UpdateFrame();
    EXPECT_EQ(runner.updates, 1);
    EXPECT_EQ(back.mUpdateCount, 1);
    EXPECT_EQ(apart.mUpdateCount, 1);
    manager.RemoveWidget(&runner);
}

TEST(WidgetServices, ColoursGrowTheTableAndDefaultPastItsEnd) {
    Widget widget;
    widget.SetColor(5, Color(1, 2, 3));
    ASSERT_EQ(widget.mColors.size(), 6u);
    EXPECT_EQ(widget.mColors[4], Color(0, 0, 0, 255));
    EXPECT_EQ(widget.GetColor(5), Color(1, 2, 3));
    EXPECT_EQ(widget.GetColor(9), Color(0, 0, 0, 255));
    EXPECT_EQ(widget.GetColor(9, Color(7, 7, 7)), Color(7, 7, 7));
    const int rows[2][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    widget.SetColors(rows, 2);
    EXPECT_EQ(widget.mColors.size(), 2u);
    EXPECT_EQ(widget.GetColor(1), Color(50, 60, 70, 80));
}

TEST(WidgetServices, CountDigits) {
    Widget widget;
    const struct {
        int number, digits;
    } cases[] = {{0, 1},  {9, 1},         {10, 2},          {99, 2},         {100, 3},
                 {-7, 1}, {999999999, 9}, {1000000000, 10}, {2147483647, 10}};
    for (const auto& c : cases) EXPECT_EQ(widget.CountDigits(c.number), c.digits) << c.number;
}

TEST(WidgetServices, DigitsAreCutFromTheStripOneByOne) {
    // A strip of ten 2 x 1 digits, digit d with red (d + 1) * 20.
    Lyra::MemoryImage strip;
    strip.Create(20, 1);
    std::uint32_t* bits = strip.GetBits();
    for (int x = 0; x < 20; ++x) bits[x] = 0xFF000000u | static_cast<std::uint32_t>((x / 2 + 1) * 20) << 16;
    strip.OnPixelsChanged();
    Canvas canvas(20, 1);
    Lyra::Graphics graphics(&canvas.mImage);
    Widget widget;
    widget.DrawNumberFromStrip(&graphics, 305, 1, 0, &strip, 1);
    // Digits at x 1, 4 and 7, each two pixels wide, one pixel apart (-1: nothing drawn).
    const int expected[12] = {-1, 3, 3, -1, 0, 0, -1, 5, 5, -1, -1, -1};
    const auto digitAt = [](std::uint32_t pixel) {
        // Blending an opaque pixel may lose one step of the channel.
        return pixel == 0 ? -1 : static_cast<int>(((pixel >> 16) + 1) / 20) - 1;
    };
    for (int x = 0; x < 12; ++x) EXPECT_EQ(digitAt(canvas.Pixel(x, 0)), expected[x]) << x;
    Canvas zero(4, 1);
    Lyra::Graphics zeroGraphics(&zero.mImage);
    widget.DrawNumberFromStrip(&zeroGraphics, 0, 0, 0, &strip, 0);
    EXPECT_EQ(digitAt(zero.Pixel(0, 0)), 0);
    EXPECT_EQ(digitAt(zero.Pixel(2, 0)), -1);
}

TEST(WidgetServices, ACentredLineReportsWhereItWentWithItsShadow) {
    std::vector<std::string> drawn;
    BoxFont font(&drawn);
    Widget widget;
    widget.Resize(0, 0, 100, 30);
    Lyra::Graphics graphics(nullptr);
    graphics.SetFont(&font);
    EXPECT_EQ(widget.DrawCenteredLine(&graphics, 20, L"abc"), Rect(38, 8, 24, 16));
    EXPECT_EQ(
        widget.DrawCenteredLine(&graphics, 20, L"abc", Color(1, 1, 1), Color(2, 2, 2), Lyra::Point{-2, 3}),
        Rect(36, 8, 26, 19));
    EXPECT_EQ(drawn, (std::vector<std::string>{"abc@38,20", "abc@36,23", "abc@38,20"}));
    EXPECT_EQ(graphics.GetColor(), Color(1, 1, 1));
}

// Each widget notes what reaches it in one shared log.
class Noting : public Widget {
public:
    Noting(std::string name, std::vector<std::string>& log, Rect rect) : mName(std::move(name)), mLog(log) {
        Resize(rect);
        mWantsFocus = true;
    }
    void MouseEnter() override { Note("enter"); }
    void MouseLeave() override { Note("leave"); }
    void MouseMove(int x, int y) override { Note("move " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDown(int x, int y, int button, int clicks) override {
        Note("down " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(button) + " c" +
             std::to_string(clicks));
    }
    void MouseUp(int x, int y, int button, int) override {
        Note("up " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(button));
    }
    void MouseDrag(int x, int y) override { Note("drag " + std::to_string(x) + "," + std::to_string(y)); }
    void KeyDown(int key) override {
        Note("key " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void GotFocus() override {
        Widget::GotFocus();
        Note("focus");
    }
    void LostFocus() override {
        Widget::LostFocus();
        Note("blur");
    }

private:
    void Note(const std::string& what) { mLog.push_back(mName + " " + what); }
    std::string mName;
    std::vector<std::string>& mLog;
};

enum class Msg { Move, Down, Up, Key, KeyUp };
struct Scripted {
    Msg msg;
    int a = 0;
    int b = 0;
    int c = 0;
};

class ScriptedTree : public ManagerTest {
protected:
    ScriptedTree() {
        manager.AddWidget(&panel);
        panel.AddWidget(&inner);  // at (110, 110) on screen
        manager.AddWidget(&side);
        inner.mTabNext = &side;
        side.mTabPrev = &inner;
    }
    ~ScriptedTree() override {
        panel.RemoveWidget(&inner);
        manager.RemoveAllWidgets(false, false);
    }

    void Run(const std::vector<Scripted>& script) {
        for (const Scripted& s : script) {
            switch (s.msg) {
                case Msg::Move:
                    manager.MouseMove(s.a, s.b);
                    break;
                case Msg::Down:
                    manager.MouseDown(s.a, s.b, s.c);
                    break;
                case Msg::Up:
                    manager.MouseUp(s.a, s.b, s.c);
                    break;
                case Msg::Key:
                    manager.KeyDown(s.a);
                    break;
                case Msg::KeyUp:
                    manager.KeyUp(s.a);
                    break;
            }
        }
    }

    std::vector<std::string> log;
    Noting panel{"panel", log, Rect(100, 100, 200, 200)};
    Noting inner{"inner", log, Rect(10, 10, 50, 50)};
    Noting side{"side", log, Rect(400, 100, 100, 100)};
};

TEST_F(ScriptedTree, HoverPressCaptureAndFocusFollowTheScript) {
    Run({{Msg::Move, 120, 120},
         {Msg::Move, 121, 120},
         {Msg::Down, 121, 120, 1},
         {Msg::Move, 450, 150},   // dragged off: the pressed widget keeps the mouse
         {Msg::Move, 125, 125},   // and back
         {Msg::Up, 450, 150, 1},  // local to the nested widget, as its drags are
         {Msg::Key, 9}});
    EXPECT_EQ(log, (std::vector<std::string>{"inner enter", "inner move 10,10", "inner move 11,10",
                                             "inner focus", "inner down 11,10 b0 c1", "inner drag 340,40",
                                             "inner leave", "inner drag 15,15", "inner enter",
                                             "inner up 340,40 b0", "inner leave", "side enter",
                                             "side move 50,50", "inner key 9", "inner blur", "side focus"}));
    EXPECT_EQ(manager.mFocusWidget, &side);
    log.clear();
    // Shift+Tab goes back; without a previous widget it stays.
    Run({{Msg::Key, 16}, {Msg::Key, 9}, {Msg::KeyUp, 16}});
    EXPECT_EQ(manager.mFocusWidget, &inner);
    Run({{Msg::Key, 16}, {Msg::Key, 9}});
    EXPECT_EQ(manager.mFocusWidget, &inner);
}

TEST_F(ScriptedTree, AModalWidgetShutsOffMouseAndFocusBelowIt) {
    Noting modal("modal", log, Rect(600, 400, 50, 50));
    Run({{Msg::Move, 120, 120}, {Msg::Down, 120, 120, 1}, {Msg::Up, 120, 120, 1}});
    manager.AddWidget(&modal);
    log.clear();
    manager.PushModal(&modal);
    manager.SetFocus(&modal);
    EXPECT_EQ(log, (std::vector<std::string>{"inner leave", "inner blur", "modal focus"}));
    log.clear();
    Run({{Msg::Move, 450, 150}, {Msg::Down, 450, 150, 1}, {Msg::Up, 450, 150, 1}, {Msg::Move, 610, 410}});
    // Below the modal widget nothing is hovered or pressed.
    EXPECT_EQ(log, (std::vector<std::string>{"modal enter", "modal move 10,10"}));
    // The modal widget itself keeps its hover and its press when pushed again.
    log.clear();
    manager.MouseDown(610, 410, 1);
    manager.PushModal(&modal);
    EXPECT_EQ(log, (std::vector<std::string>{"modal down 10,10 b0 c1"}));
    manager.MouseUp(610, 410, 1);
    manager.PopModal(&modal);
    manager.RemoveWidget(&modal);
    manager.PopModal(&modal);
    EXPECT_EQ(manager.mFocusWidget, &inner);
}

}  // namespace
}  // namespace widget_test
