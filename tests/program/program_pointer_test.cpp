// The system's pointer and what follows it in the real program. A switch between full screen and
// a window, under a window manager that frames windows (openbox, on a 1024 x 768 screen), leaves
// the pointer where the player left it on the screen, and the image cursor is drawn at it at once,
// without a move; and a button that comes under a pointer at rest (a dialog after a start) is lit
// at once.
#include <string>
#include <utility>
#include <vector>

#include "framing_window_manager.hpp"
#include "started_program.hpp"

namespace {

using namespace program_test;
using std::chrono::seconds;

constexpr int kScreenWidth = 1024;

class ProgramPointer : public StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        main_menu = {"main-menu", data_picture("menu/main/background"), 0, 0, true};
        ASSERT_FALSE(main_menu.picture.empty());
        for (const char* resource : {"cursor/pointer", "cursor/hand"}) {
            cursors.push_back(data_picture(resource));
            ASSERT_FALSE(cursors.back().empty()) << resource;
        }
    }
    void TearDown() override { program.reset(); }

    void ToTheMainMenu() { StartedProgramTest::ToTheMainMenu(main_menu, "pointer"); }
    WindowPlace WindowFor(bool full_screen) { return WindowOfWidth(full_screen ? kScreenWidth : kPlayfieldWidth); }

    // Whether the playfield shows a cursor picture centred on the point within the limit; the shot
    // is kept.
    bool CursorShowsAt(int px, int py, const std::string& name) {
        Picture shown;
        double best = 0.0;
        const auto end = std::chrono::steady_clock::now() + seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            shown = Playfield();
            best = 0.0;
            for (const Picture& cursor : cursors) {
                best = std::max(best, likeness(shown, cursor, px - cursor.width / 2, py - cursor.height / 2));
            }
            if (best >= 0.9) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Keep(shown, name);
        EXPECT_GE(best, 0.9) << name << ": no cursor picture at (" << px << ", " << py << ")";
        return best >= 0.9;
    }

    ScreenLook main_menu;
    std::vector<Picture> cursors;
};

TEST_F(ProgramPointer, ModeSwitchesLeaveThePointerWhereItIsWithTheImageCursorAtIt) {
    const FramingWindowManager manager(x);
    ASSERT_TRUE(manager.failure().empty()) << manager.failure();
    Start({.full_screen = true, .acceleration_3d = true, .custom_cursors = true});
    ToTheMainMenu();
    if (HasFatalFailure()) return;
    const WindowPlace full = WindowFor(true);
    ASSERT_EQ(full.left, 0);
    // A spot of the menu's sky, inside the window that full screen gives way to.
    const auto [sx, sy] = InWindow(full, 600, 200);
    x.move_pointer(full, sx, sy);
    const std::pair<int, int> left_at = x.pointer();
    ASSERT_TRUE(CursorShowsAt(600, 200, "full-screen-at-start"));

    bool full_screen = true;
    for (int done = 0; done < 4; ++done) {
        SCOPED_TRACE("switch " + std::to_string(done + 1));
        x.chord({"Alt_L", "Return"});
        full_screen = !full_screen;
        const WindowPlace window = WindowFor(full_screen);
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(x.pointer(), left_at) << "the pointer moved with the switch";
        // Where the pointer is in the playfield the window shows.
        const int px = (left_at.first - window.left) * kPlayfieldWidth / window.width;
        const int py = (left_at.second - window.top) * kPlayfieldHeight / window.height;
        ASSERT_TRUE(CursorShowsAt(px, py, std::string(full_screen ? "full-screen" : "window") + "-" +
                                              std::to_string(done + 1)));
    }
    End();
}

// A second start asks who is playing, in a dialog that comes under the pointer resting since the
// logos where its OK button shows: the button is lit as the dialog shows.
TEST_F(ProgramPointer, AButtonThatComesUnderAPointerAtRestIsLit) {
    Start({.full_screen = false});
    ToTheMainMenu();
    if (HasFatalFailure()) return;
    End();
    if (HasFailure()) return;

    Start({.full_screen = false});
    ASSERT_TRUE(WaitFor(FirstLogo(), seconds(120)));
    const PlayfieldRect ok = skin_control("select-player", "ok");
    ASSERT_GT(ok.width, 0);
    x.move_pointer(Window(), ok.centre_x(), ok.centre_y());
    const ScreenLook who = Modal("select-player", "select-player", data_picture("menu/select-player/background"));
    ASSERT_TRUE(WaitFor(who, seconds(120)));
    const Picture lit = data_picture("menu/buttons/small/active");
    const Picture plain = data_picture("menu/buttons/small/normal");
    ASSERT_FALSE(lit.empty());
    ASSERT_FALSE(plain.empty());
    double as_lit = 0.0, as_plain = 0.0;
    Picture shown;
    const auto end = std::chrono::steady_clock::now() + seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        shown = Playfield();
        as_lit = likeness(shown, lit, ok.left, ok.top);
        as_plain = likeness(shown, plain, ok.left, ok.top);
        if (as_lit > as_plain) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Keep(shown, "ok-under-the-pointer");
    EXPECT_GT(as_lit, as_plain) << "OK is not lit under the pointer (likeness lit " << as_lit << ", plain " << as_plain
                                << ")";
    End();
}

}  // namespace
