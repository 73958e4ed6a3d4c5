// The control base: geometry with its adjust hooks, state hooks, the hit test with an input mask,
// liveness references, the engine road's mouse calls (click counts, capture), the skin node.
#include <memory>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "screen_test_support.hpp"

namespace {

using namespace screen_test;
using tolva::lyra::Control;
using tolva::math::Dimensions2;
using tolva::math::Point2;

// Counts the calls of each hook, so a test can tell a refused or repeated request from a real
// change.
class CountingControl : public Control {
public:
    using Control::Control;
    // The hook receives the requested position by reference and may rewrite it. Putting the
    // current position back cancels the move; the call is counted before that, so a refused
    // request still shows in adjusts but not in moves.
    void adjust_position(Point2<int>& p) override {
        ++adjusts;
        if (snap_back) p = position();
    }
    void on_moved() override {
        Control::on_moved();
        ++moves;
    }
    void on_resized() override {
        Control::on_resized();
        ++resizes;
    }
    void on_visibility_changed() override { ++visibility_changes; }
    void on_enabled_changed() override { ++enabled_changes; }
    void update(float seconds) override {
        ++updates;
        last_step = seconds;
    }

    bool snap_back = false;
    int adjusts = 0, moves = 0, resizes = 0, visibility_changes = 0, enabled_changes = 0, updates = 0;
    float last_step = 0.0f;
};

// Asking for the position the control already has does not reach the hook. With snap_back set the
// hook runs a second time, but the position ends unchanged, so on_moved is not called again.
TEST(ControlTest, PositionChangesOnlyThroughTheAdjustHook) {
    CountingControl control;
    control.set_position({0, 0});
    EXPECT_EQ(control.adjusts, 0);
    control.set_position({5, 6});
    EXPECT_EQ(control.moves, 1);
    EXPECT_EQ(control.position(), (Point2<int>(5, 6)));
    control.snap_back = true;
    control.set_position({7, 8});
    EXPECT_EQ(control.adjusts, 2);
    EXPECT_EQ(control.moves, 1);
    EXPECT_EQ(control.position(), (Point2<int>(5, 6)));
}

TEST(ControlTest, DimensionsAreClampedAtZero) {
    struct Case {
        Dimensions2<int> request;
        Dimensions2<int> expected;
        int resizes;
    };
    // Each case starts from 0 x 10. The request is clamped before it is compared with the current
    // size: (-5, 10) becomes (0, 10), which is no change and so no resize, while (-5, 20) becomes
    // (0, 20) and counts one.
    const Case cases[] = {{{-5, 10}, {0, 10}, 0}, {{-5, 20}, {0, 20}, 1}, {{3, -1}, {3, 0}, 1}};
    for (const Case& c : cases) {
        CountingControl control;
        control.set_dimensions({0, 10});
        // Setting the starting size may itself have called the hook, so the counter is cleared
        // before the request under test.
        control.resizes = 0;
        control.set_dimensions(c.request);
        EXPECT_EQ(control.dimensions(), c.expected);
        EXPECT_EQ(control.resizes, c.resizes);
    }
}

// A new control is already visible and enabled, so set_visible(true) and the second disable change
// nothing and call no hook.
TEST(ControlTest, StateHooksRunOnlyOnChange) {
    CountingControl control;
    control.set_visible(true);
    control.disable();
    control.disable();
    control.hide();
    EXPECT_EQ(control.visibility_changes, 1);
    EXPECT_EQ(control.enabled_changes, 1);
    EXPECT_FALSE(control.is_enabled());
}

// The hit test takes the point in the outermost coordinates and adds up the parents: 100 + 10 and
// 50 + 10 put the corner at (110, 60). A 4 x 4 control then covers x 110 to 113, and 114 is
// already outside.
TEST(ControlTest, HitTestReadsTheMaskAlphaInsideTheMaskOnly) {
    Control parent;
    parent.set_position({100, 50});
    Control control(&parent, "");
    control.set_position({10, 10});
    control.set_dimensions({4, 4});
    EXPECT_TRUE(control.hit_test({110, 60}));
    EXPECT_TRUE(control.hit_test({113, 63}));
    EXPECT_FALSE(control.hit_test({114, 60}));
    EXPECT_FALSE(control.hit_test({109, 60}));

    Lyra::MemoryImage mask;
    mask.Create(2, 2);
    mask.Clear();
    mask.GetBits()[0] = 0x01000000;  // alpha 1 at (0, 0)
    mask.GetBits()[1] = 0x00FFFFFF;  // alpha 0 at (1, 0)
    mask.GetBits()[2] = 0xFF000000;
    // The pixels were written straight into the buffer, so the image is told about it before the
    // control reads it. An alpha of 1 is enough for a hit; no threshold applies.
    mask.OnPixelsChanged();
    control.set_input_mask(&mask);
    mask.GetBits()[1] = 0xFF000000;  // the control keeps its own copy
    EXPECT_TRUE(control.hit_test({110, 60}));
    EXPECT_FALSE(control.hit_test({111, 60}));
    EXPECT_TRUE(control.hit_test({110, 61}));
    EXPECT_FALSE(control.hit_test({112, 62}));  // inside the control, outside the mask
    // Without a mask the whole rectangle counts again, so the point that was on a clear pixel is
    // now a hit.
    control.set_input_mask(nullptr);
    EXPECT_TRUE(control.hit_test({111, 60}));
}

// A control has no liveness block until something refers to it. The copy follows the same control,
// so its destruction turns both references to null.
TEST(ControlTest, ReferencesSeeTheControlDie) {
    auto control = std::make_unique<Control>();
    EXPECT_FALSE(control->has_block());
    tolva::ControlRef ref(control.get());
    tolva::ControlRef copy = ref;
    EXPECT_EQ(copy.get(), control.get());
    control.reset();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
}

// The child lives on the stack and is not deleted with its parent. The parent's destruction has to
// clear both links, the control's own and the one in its engine widget, or either would dangle.
TEST(ControlTest, ChildrenOutliveTheirParentSafely) {
    auto parent = std::make_unique<Control>();
    Control child(parent.get(), "");
    parent.reset();
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(child.impl()->mParent, nullptr);
}

// The two areas passed to the manager are equal, so mouse coordinates reach the controls unscaled.
// The control covers 100 to 149 on both axes.
class EngineRoadTest : public ::testing::Test {
protected:
    EngineRoadTest() {
        manager.SetLogicalArea(Lyra::Rect(0, 0, 800, 600), Lyra::Rect(0, 0, 800, 600));
        control.set_position({100, 100});
        control.set_dimensions({50, 50});
        manager.AddWidget(control.impl());
    }
    // The control is destroyed before the manager, as it is declared after it, so it is taken out
    // first and the manager is not left holding a dead widget.
    ~EngineRoadTest() override { manager.RemoveWidget(control.impl()); }

    Log log;
    Lyra::WidgetManager manager{nullptr};
    RecordingControl control{log, "c"};
};

// The window point (110, 120) minus the control's corner (100, 100) gives 10,20. A count of 1
// gives a press and a release, 2 opens, -1 asks for the context action, and 3 leaves no entry.
TEST_F(EngineRoadTest, MouseCallsArriveInLocalCoordinatesByClickCount) {
    manager.MouseMove(110, 120);
    manager.MouseDown(110, 120, 1);
    manager.MouseUp(110, 120, 1);
    manager.MouseDown(110, 120, 2);
    manager.MouseUp(110, 120, 2);
    manager.MouseDown(110, 120, -1);
    manager.MouseUp(110, 120, -1);
    manager.MouseDown(110, 120, 3);
    manager.MouseUp(110, 120, 3);
    EXPECT_EQ(log, (Log{"c: enter", "c: press 10,20", "c: release 10,20", "c: open 10,20", "c: context 10,20"}));
}

// The captured release keeps local coordinates even outside the control: 300 - 100 gives 200 on
// both axes.
TEST_F(EngineRoadTest, APressedControlCapturesTheRelease) {
    manager.MouseMove(110, 120);
    manager.MouseDown(110, 120, 1);
    manager.MouseMove(300, 300);
    manager.MouseUp(300, 300, 1);
    // The release still reaches the pressed control, after the manager has told it the mouse left.
    EXPECT_EQ(log, (Log{"c: enter", "c: press 10,20", "c: leave", "c: release 200,200"}));
}

// One frame update hands the control a step of 0.01 seconds. After disable the count stays at 1,
// so time does not advance for a disabled control.
TEST_F(EngineRoadTest, DisabledControlGetsNoUpdate) {
    auto counting = std::make_unique<CountingControl>();
    manager.AddWidget(counting->impl());
    manager.UpdateFrame();
    EXPECT_EQ(counting->updates, 1);
    EXPECT_FLOAT_EQ(counting->last_step, 0.01f);
    counting->disable();
    manager.UpdateFrame();
    EXPECT_EQ(counting->updates, 1);
}

// A control inside another is drawn with its top-level ancestor and clipped to its own rect: its
// mark asks for that rect of the ancestor only. A top-level control, or one that may draw beyond its
// rect, marks the whole ancestor.
TEST_F(EngineRoadTest, AControlInsideAnotherMarksOnlyItsOwnPlaceOfTheTopLevelOne) {
    // Offsets add up along the chain: the child is at (100 + 10, 100 + 20) = (110, 120) and the
    // grandchild at (110 + 1, 120 + 2) = (111, 122), as the expected rectangles say.
    Control child(&control, "");
    child.set_position({10, 20});
    child.set_dimensions({8, 6});
    Control grandchild(&child, "");
    grandchild.set_position({1, 2});
    grandchild.set_dimensions({3, 4});
    struct Case {
        const char* name;
        Control* marked;
        bool clipped;
        bool part_only;
        Lyra::Rect part;  // in the manager's coordinates
    };
    const Case cases[] = {
        {"the top-level control", &control, true, false, {}},
        {"a child", &child, true, true, {110, 120, 8, 6}},
        {"a grandchild", &grandchild, true, true, {111, 122, 3, 4}},
        {"an unclipped child", &child, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lyra::Widget& top = *control.impl();
        // Marks stay set until something clears them, so all three widgets are reset before each
        // case; otherwise the top-level flag could still be the previous case's.
        for (Control* each : std::initializer_list<Control*>{&control, &child, &grandchild}) {
            each->impl()->mDirty = false;
            each->impl()->mDirtyPartOnly = false;
        }
        // Clipping is switched for this one mark and then restored, so the next case starts with
        // clipped controls again.
        c.marked->impl()->mClip = c.clipped;
        c.marked->mark_dirty();
        c.marked->impl()->mClip = true;
        EXPECT_TRUE(top.mDirty);
        EXPECT_EQ(top.mDirtyPartOnly, c.part_only);
        if (c.part_only) {
            EXPECT_EQ(top.mDirtyPart, c.part);
        }
    }
}

class SkinnedControlTest : public ScreenSystemTest {};

// Skin values are written before install_skins, and the controls are built after it, since they
// read their node on construction. A node marked for multiple instances has no property holder, so
// no edit can reach its controls that way.
TEST_F(SkinnedControlTest, NodeGivesGeometryAndEditableProperties) {
    skin_value(Which::main, "menu/ok", "position", "30,40");
    skin_value(Which::main, "menu/ok", "dimensions", "100,20");
    skin_value(Which::main, "menu/item", "multi_instances", "TRUE");
    install_skins();
    Control control("menu/ok");
    EXPECT_EQ(control.position(), (Point2<int>(30, 40)));
    EXPECT_EQ(control.dimensions(), (Dimensions2<int>(100, 20)));
    ASSERT_NE(control.property_holder(), nullptr);
    EXPECT_EQ(control.property_holder()->position(), (Point2<int>(30, 40)));
    // An edit of the property moves the control.
    control.property_holder()->set_position({7, 8});
    EXPECT_EQ(control.position(), (Point2<int>(7, 8)));

    Control shared("menu/item");
    EXPECT_TRUE(shared.is_multi_instance());
    EXPECT_EQ(shared.property_holder(), nullptr);
}

// The node's x is an anchor and the width decides the shift: with x 100 and width 50, center gives
// 100 - 25 = 75 and right gives 100 - 50 = 50. Without a position in the node the control stays at
// 0.
TEST_F(SkinnedControlTest, AlignMovesTheNodeXToTheCentreOrRightEdge) {
    struct Case {
        const char* align;
        bool has_position;
        int x;
    };
    const Case cases[] = {{"center", true, 75}, {"right", true, 50}, {"left", true, 100}, {"center", false, 0}};
    for (const Case& c : cases) {
        // The tree is emptied for each case, or the last one would still find the position written
        // by those before it.
        main_skin = SkinTree();
        skin_value(Which::main, "menu/n", "align", c.align);
        if (c.has_position) skin_value(Which::main, "menu/n", "position", "100,9");
        install_skins();
        Control control;
        control.set_dimensions({50, 10});
        Control::apply_align(&control, "menu/n");
        EXPECT_EQ(control.position().x, c.x) << c.align;
    }
}

TEST_F(SkinnedControlTest, DrawToDrawsTheTreeAtAnOffsetEvenWhenWalksSkipIt) {
    class Filler : public Control {
    public:
        using Control::Control;
        void draw(Lyra::Graphics* graphics) override {
            graphics->SetColor(Lyra::Color(255, 0, 0));
            graphics->FillRect(0, 0, 2, 2);
        }
    };
    Filler root;
    root.set_dimensions({10, 10});
    Filler child(&root, "");
    child.set_position({5, 5});
    child.set_dimensions({2, 2});
    // The modifier removes the flags that the usual tree walk looks for, so that walk would pass
    // over this root. draw_to has to draw it all the same and leave the modifier as it was, which
    // the last check confirms.
    root.impl()->mFlagsModifier = {0, 63};
    Lyra::MemoryImage image;
    image.Create(20, 20);
    image.Clear();
    Lyra::Graphics graphics(&image);
    root.draw_to(&graphics, 3, 1);
    // The root's 2 x 2 square lands at the offset (3, 1) and the child's at (3 + 5, 1 + 5) = (8,
    // 6). Column 5 is just past the root's square. The alpha byte is masked off, so only the
    // colour is compared.
    const auto pixel = [&](int x, int y) { return image.GetBits()[y * 20 + x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(3, 1), 0xFF0000u);
    EXPECT_EQ(pixel(8, 6), 0xFF0000u);
    EXPECT_EQ(pixel(5, 1), 0u);
    EXPECT_EQ(root.impl()->mFlagsModifier.mRemoveFlags, 63);
}

}  // namespace
