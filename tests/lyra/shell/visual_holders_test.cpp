// The on-screen property editor inside a running shell: switched with Ctrl+H, dragging a
// rectangle with the mouse, undoing and redoing, the wheel through overlapping rectangles, Shift
// and the arrow keys on the rectangle picked for the property window, and the edit saved into the
// per-user folder.
#include "lyra/shell/visual_holders.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/property_files.hpp"
#include "lyra/property_holders.hpp"
#include "lyra/shell/property_window.hpp"
#include "shell_fixture.hpp"
#include "test_support/temp_home.hpp"

namespace {

using namespace shell_test;
using tolva::lyra::LyraVisualHoldersManager;
using tolva::lyra::RectanglePropertyHolder;
using Point = tolva::math::Point2<int>;
using Size = tolva::math::Dimensions2<int>;

// Sends window messages to a running shell and checks what the editor does to two overlapping
// rectangles of 50 by 40, a at (100, 100) and b at (130, 110). send passes a message to WindowProc
// and drains the input queue, so its effect is there when it returns; key, ctrl_h and drag are
// built on it. The editor is published before the holders are made, because they list themselves
// with it, and the holders go before it is withdrawn. The editing switch, the published editor and
// the property window are shared by the process, so TearDown resets them after each test.
class EditorTest : public ShellTest {
protected:
    void SetUp() override {
        start();
        tolva::lyra::set_property_editing(true);
        tolva::lyra::publish_visual_holders_manager(&editor);
        a = std::make_unique<RectanglePropertyHolder>("menu/a", true, Point(100, 100), Size(50, 40));
        b = std::make_unique<RectanglePropertyHolder>("menu/b", true, Point(130, 110), Size(50, 40));
    }
    void TearDown() override {
        a.reset();
        b.reset();
        editor.switch_off();
        tolva::lyra::publish_visual_holders_manager(nullptr);
        tolva::lyra::destroy_property_window();
        tolva::lyra::set_property_editing(false);
    }

    void send(std::uint32_t msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) {
        app->WindowProc(at(msg, wparam, lparam));
        drain();
    }
    void key(int code) {
        send(wm::kKeyDown, static_cast<std::uintptr_t>(code));
        send(wm::kKeyUp, static_cast<std::uintptr_t>(code));
    }
    // Ctrl goes down first and up last, so that H arrives while it is held.
    void ctrl_h() {
        send(wm::kKeyDown, platform::vk::kControl);
        send(wm::kKeyDown, 'H');
        send(wm::kKeyUp, 'H');
        send(wm::kKeyUp, platform::vk::kControl);
    }
    // The first move, without a button, puts the pointer over the rectangle before the press. With
    // from equal to to, this is a press and release with no change of place.
    void drag(Point from, Point to) {
        send(wm::kMouseMove, 0, platform::make_point_lparam(from.x, from.y));
        send(wm::kLeftButtonDown, platform::kMkLeftButton, platform::make_point_lparam(from.x, from.y));
        send(wm::kMouseMove, platform::kMkLeftButton, platform::make_point_lparam(to.x, to.y));
        send(wm::kLeftButtonUp, 0, platform::make_point_lparam(to.x, to.y));
    }

    LyraVisualHoldersManager editor;
    std::unique_ptr<RectanglePropertyHolder> a;
    std::unique_ptr<RectanglePropertyHolder> b;
};

TEST_F(EditorTest, CtrlHSwitchesTheEditorAndTheScreensGetNoInputMeanwhile) {
    EXPECT_EQ(editor.holders().size(), 2u) << "the holders listed themselves";
    // Turned on first, so that the editor has a state to switch off and later to restore.
    app->EnableCustomCursors(true);
    ctrl_h();
    ASSERT_TRUE(editor.is_switched_on());
    EXPECT_TRUE(tolva::lyra::is_editing());
    EXPECT_FALSE(app->mCustomCursorsEnabled) << "the system arrow while editing";
    EXPECT_EQ(app->GetCursorKind(), 0);
    clock.advance_ms(9);
    app->tick();  // what came before the editor still goes to the screens
    app->screens.log.clear();
    send(wm::kKeyDown, 'A');
    clock.advance_ms(9);
    app->tick();
    // The screens are still updated while the editor is on; only the key is kept from them.
    EXPECT_EQ(app->screens.log, (std::vector<std::string>{"update"}));
    ctrl_h();
    EXPECT_FALSE(editor.is_switched_on());
    EXPECT_TRUE(app->mCustomCursorsEnabled);
}

TEST_F(EditorTest, DragMovesTheTopmostRectangleUndoRedoAndSaveIntoThePerUserFolder) {
    ctrl_h();
    drag(Point(140, 120), Point(150, 135));  // inside both: b was made later and lies on top
    // The rectangle moves by the drag's distance, (10, 15), wherever it was grabbed: (130, 110)
    // becomes (140, 125).
    EXPECT_EQ(b->position(), Point(140, 125));
    EXPECT_EQ(a->position(), Point(100, 100));
    EXPECT_EQ(editor.undo_count(), 1u);

    // (10, 10) lies outside both rectangles. The drag after it starts inside a, left of b's edge
    // at 130, but ends where it began.
    send(wm::kLeftButtonDown, platform::kMkLeftButton, platform::make_point_lparam(10, 10));
    send(wm::kLeftButtonUp, 0, platform::make_point_lparam(10, 10));
    drag(Point(110, 105), Point(110, 105));
    EXPECT_EQ(editor.undo_count(), 1u) << "a press without a move records nothing";

    send(wm::kChar, 26);  // Ctrl+Z
    EXPECT_EQ(b->position(), Point(130, 110));
    EXPECT_EQ(editor.redo_count(), 1u);
    // Both commands arrive as character 26, so the Shift key held down is what tells redo from
    // undo.
    send(wm::kKeyDown, platform::vk::kShift);
    send(wm::kChar, 26);  // Ctrl+Shift+Z
    send(wm::kKeyUp, platform::vk::kShift);
    EXPECT_EQ(b->position(), Point(140, 125));

    tolva::lyra::LyraPropertyManager* common = tolva::lyra::common_property_manager();
    ASSERT_NE(common, nullptr);
    EXPECT_TRUE(common->modified());
    common->save_edits();
    const std::string saved = tolva::lyra::edited_property_file(common->file());
    const std::string user = test_support::current_home().root().string();
    // Comparing the first user.size() characters is a test for a prefix: 0 means that the path
    // starts with the user's root.
    EXPECT_EQ(saved.compare(0, user.size(), user), 0) << saved << " lies under the user's own folders";
    ASSERT_TRUE(std::filesystem::exists(saved));
    // The redo left b at (140, 125), and that is the value that must be in the file.
    EXPECT_NE(test_support::read_file(saved).find("140; 125"), std::string::npos);
}

TEST_F(EditorTest, WheelWalksOverlappingRectanglesAndRemovedHoldersLeaveTheRecords) {
    ctrl_h();
    send(wm::kMouseMove, 0, platform::make_point_lparam(140, 120));
    // The wheel's movement travels in the high word of wparam, and 120 is one notch.
    send(wm::kMouseWheel, static_cast<std::uintptr_t>(120) << 16);
    // The same point now grabs a, which moves by (5, 0) to (105, 100), while b stays where it was.
    drag(Point(140, 120), Point(145, 120));
    EXPECT_EQ(a->position(), Point(105, 100)) << "one wheel step up sends the top one below";
    EXPECT_EQ(b->position(), Point(130, 110));

    // (110, 101) is inside a alone, as b begins at x 130, so this second record belongs to a as
    // well.
    drag(Point(110, 101), Point(111, 101));
    EXPECT_EQ(editor.undo_count(), 2u);
    a.reset();
    EXPECT_EQ(editor.undo_count(), 0u) << "records left without holders are dropped";
    // With both records gone there is nothing to undo, and b must not move.
    send(wm::kChar, 26);
    EXPECT_EQ(b->position(), Point(130, 110));
}

TEST_F(EditorTest, ArrowsNudgeOnlyWhatThePropertyWindowSelected) {
    ctrl_h();
    send(wm::kKeyDown, platform::vk::kShift);
    // 39 is the virtual key of the right arrow, and 40 further down is that of the down arrow.
    key(39);
    EXPECT_EQ(b->position(), Point(130, 110)) << "nothing is selected without the window";
    send(wm::kKeyUp, platform::vk::kShift);
    tolva::lyra::destroy_property_window();

    // Set only after the window was destroyed, so that the next use loads the module from this
    // folder.
    tolva::lyra::set_property_window_module_folder(
        std::filesystem::path(ZARVOK_TEST_PROPERTY_WND).parent_path().string() + "/");
    // The right click shows b's group in the property window. The test module makes the groups it
    // is shown its selection, and the arrows act on that selection.
    send(wm::kRightButtonDown, 0x0002, platform::make_point_lparam(170, 140));  // only b is there
    send(wm::kRightButtonUp, 0, platform::make_point_lparam(170, 140));
    send(wm::kKeyDown, platform::vk::kShift);
    // Three key-downs with no key-up between them, as a held key repeats: b moves one pixel for
    // each, from 130 to 133, in a single undo record.
    for (int repeat = 0; repeat < 3; ++repeat) send(wm::kKeyDown, 39);
    send(wm::kKeyUp, 39);
    EXPECT_EQ(b->position(), Point(133, 110));
    EXPECT_EQ(editor.undo_count(), 1u) << "one held key is one step to undo";
    // key releases the arrow every time, so two presses make two records: 1 + 2 = 3.
    for (int press = 0; press < 2; ++press) key(40);
    EXPECT_EQ(b->position(), Point(133, 112));
    EXPECT_EQ(editor.undo_count(), 3u);
    send(wm::kKeyUp, platform::vk::kShift);
    // Three undos take back the two steps down and then the whole held move, back to (130, 110).
    send(wm::kChar, 26);
    send(wm::kChar, 26);
    send(wm::kChar, 26);
    EXPECT_EQ(b->position(), Point(130, 110));
    EXPECT_EQ(a->position(), Point(100, 100));
    // The folder is shared by the process and TearDown does not reset it.
    tolva::lyra::set_property_window_module_folder("");
}

// A control as the rectangle holders see it.
class FakeControl final : public tolva::lyra::LayoutTarget {
public:
    Point position() const override { return at; }
    Size dimensions() const override { return size; }
    void set_position(const Point& p) override { at = p; }
    void set_dimensions(const Size& d) override { size = d; }
    // The same as position(), as for a control whose parent lies at the origin.
    Point absolute_position() const override { return at; }
    bool is_visible() const override { return visible; }
    // Fixed answers here and in is_on_top_screen leave visible as the only thing that decides
    // whether the control can be edited.
    bool is_layout_editable() const override { return true; }
    bool is_on_top_screen() const override { return true; }

    Point at{400, 300};
    Size size{60, 60};
    bool visible = true;
};

TEST_F(EditorTest, HiddenControlsCanBeNeitherHoveredNorPicked) {
    // Declared before the holder that refers to it, so it is destroyed after the holder.
    FakeControl control;
    tolva::lyra::PropertyControlHolder holder(control, "menu/control", true);
    ctrl_h();
    control.visible = false;
    // (410, 310) is inside the control, which covers 400 to 459 across and 300 to 359 down, and
    // far from a and b, so nothing else can take the drag.
    drag(Point(410, 310), Point(420, 320));
    EXPECT_EQ(control.at, Point(400, 300));
    EXPECT_EQ(editor.undo_count(), 0u);
    control.visible = true;
    // The same drag, now with the control visible, moves it by (10, 10).
    drag(Point(410, 310), Point(420, 320));
    EXPECT_EQ(control.at, Point(410, 310)) << "the edit reaches the control through its property";
    EXPECT_EQ(holder.position(), Point(410, 310));
}

TEST_F(EditorTest, HoveredRectangleIsFramedInRedOverEverything) {
    ctrl_h();
    send(wm::kMouseMove, 0, platform::make_point_lparam(140, 120));
    Lyra::MemoryImage screen(nullptr);
    screen.Create(300, 200);
    screen.Clear();
    Lyra::Graphics g(&screen);
    editor.widget().Draw(&g);
    const std::uint32_t* pixels = screen.GetBits();
    // Pixels lie row by row, 300 to a row; the mask drops the alpha byte so that colours alone are
    // compared.
    auto at = [&](int x, int y) { return pixels[y * 300 + x] & 0x00FFFFFFu; };
    EXPECT_EQ(at(130, 110), 0xFF0000u) << "b's outline, top left";
    // The last pixel inside b is at 130 + 50 - 1 = 179 and 110 + 40 - 1 = 149; (180, 150) is the
    // first one diagonally outside.
    EXPECT_EQ(at(179, 149), 0xFF0000u) << "the outline covers width by height pixels";
    EXPECT_EQ(at(180, 150), 0u);
    // A point inside b, x 150 and y 130, away from the outline. The alpha is the top byte, and
    // staying under 0x40 keeps the fill below a quarter of full strength.
    const std::uint32_t fill_alpha = pixels[130 * 300 + 150] >> 24;
    EXPECT_GT(fill_alpha, 0u) << "a faint fill";
    EXPECT_LT(fill_alpha, 0x40u);
    EXPECT_EQ(at(100, 100), 0u) << "a is neither hovered nor selected";
}

}  // namespace
