// The image cursor of the real program ("Custom cursors" on): the system pointer is hidden and the
// game draws its cursor picture centred on the pointer, wherever the pointer moves without a click,
// in an 800 x 600 window and in full screen on a larger desktop, where the playfield is scaled up;
// and it goes when the pointer leaves the window.
#include <utility>

#include "started_program.hpp"
#include "test_support/fake_window_manager.hpp"

namespace {

using namespace program_test;

struct Mode {
    const char* name;
    bool full_screen;
    int window_width;
};

class ImageCursorTest : public StartedProgramTest {
protected:
    void SetUpFor(bool full_screen) {
        // Full screen needs a window manager that grants it; the bare virtual display has none.
        if (full_screen && std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY") == nullptr) {
            manager = std::make_unique<test_support::FakeWindowManager>(test_support::FakeWindowManager::Answer::grant);
        }
        StartedProgramTest::SetUp();
        for (const char* resource : {"cursor/pointer", "cursor/hand"}) {
            pictures.push_back(data_picture(resource));
            ASSERT_FALSE(pictures.back().empty()) << resource;
        }
    }
    void TearDown() override {
        program.reset();
        manager.reset();
    }

    // How alike the playfield is to a cursor picture centred on the point, the likest of the
    // pictures a pointer at rest shows.
    double CursorAt(const Picture& playfield, int x, int y) const {
        double best = 0.0;
        for (const Picture& picture : pictures) {
            best = std::max(best, likeness(playfield, picture, x - picture.width / 2, y - picture.height / 2));
        }
        return best;
    }
    // For the failure message: where the playfield shows the arrow picture best. Only the arrow's
    // light fill is opaque, which the dialog's light field would match anywhere: the dialog is left out.
    std::string WhereTheCursorIs(const Picture& playfield) const {
        const Picture& arrow = pictures.front();
        const PlayfieldRect dialog = skin_screen("new-player");
        double best = 0.0;
        std::pair<int, int> at{-1, -1};
        for (int y = 0; y < kPlayfieldHeight; y += 2) {
            for (int x = 0; x < kPlayfieldWidth; x += 2) {
                if (x + arrow.width / 2 >= dialog.left && x - arrow.width / 2 < dialog.left + dialog.width &&
                    y + arrow.height / 2 >= dialog.top && y - arrow.height / 2 < dialog.top + dialog.height) {
                    continue;
                }
                const double alike = likeness(playfield, arrow, x - arrow.width / 2, y - arrow.height / 2);
                if (alike > best) {
                    best = alike;
                    at = {x, y};
                }
            }
        }
        return "the arrow shows best at (" + std::to_string(at.first) + ", " + std::to_string(at.second) +
               ") with likeness " + std::to_string(best);
    }

    std::unique_ptr<test_support::FakeWindowManager> manager;
    std::vector<Picture> pictures;
};

class ProgramCursor : public ImageCursorTest, public ::testing::WithParamInterface<Mode> {
protected:
    void SetUp() override { SetUpFor(GetParam().full_screen); }
};

class ProgramCursorInAWindow : public ImageCursorTest {
protected:
    void SetUp() override { SetUpFor(false); }
};

TEST_P(ProgramCursor, ThePictureIsDrawnAtThePointerWhereverItMoves) {
    Start({.full_screen = GetParam().full_screen, .acceleration_3d = true, .custom_cursors = true});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    const WindowPlace window = Window();
    EXPECT_EQ(window.width, GetParam().window_width);

    // Points of the main menu around the dialog, clicked at first, then reached by moves alone.
    const std::pair<int, int> points[] = {{70, 530}, {690, 90}, {120, 110}, {700, 520}, {400, 560}};
    for (std::size_t i = 0; i < std::size(points); ++i) {
        const auto [px, py] = points[i];
        SCOPED_TRACE("point " + std::to_string(px) + ", " + std::to_string(py));
        const auto [wx, wy] = InWindow(window, px, py);
        if (i == 0) {
            x.click(window, wx, wy);
        } else {
            x.move_pointer(window, wx, wy);
        }
        Picture shown;
        bool there = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!there && std::chrono::steady_clock::now() < end) {
            shown = Playfield();
            there = !shown.empty() && CursorAt(shown, px, py) >= 0.9 &&
                    (i == 0 || CursorAt(shown, points[i - 1].first, points[i - 1].second) < 0.5);
            if (!there) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Keep(shown, "pointer-at-" + std::to_string(px) + "-" + std::to_string(py));
        ASSERT_TRUE(there) << WhereTheCursorIs(shown) << "; the previous place shows it with likeness "
                           << (i == 0 ? 0.0 : CursorAt(shown, points[i - 1].first, points[i - 1].second));
    }
    End();
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramCursor,
                         ::testing::Values(Mode{"InAWindow", false, kPlayfieldWidth}, Mode{"InFullScreen", true, 1024}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

// Outside the window the system's pointer shows, not the game's picture: neither where the
// last click was nor where the pointer last moved in the window.
TEST_F(ProgramCursorInAWindow, ThePictureGoesWhenThePointerLeavesTheWindow) {
    Start({.full_screen = false, .acceleration_3d = true, .custom_cursors = true});
    PassToTheNewPlayerDialog();
    if (HasFatalFailure()) return;
    const WindowPlace window = Window();
    ASSERT_EQ(window.width, kPlayfieldWidth);
    ASSERT_GT(window.left, 20) << "the window leaves no room beside it on the screen";
    const std::pair<int, int> clicked{70, 530};
    const std::pair<int, int> moved{690, 90};
    // Waits until the playfield shows the picture only where the pointer is (nowhere: outside).
    auto shows_the_picture_only_at = [&](const std::pair<int, int>* at, const std::string& name) {
        Picture shown;
        bool there = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!there && std::chrono::steady_clock::now() < end) {
            shown = Playfield();
            there = !shown.empty();
            for (const std::pair<int, int>& point : {clicked, moved}) {
                const bool wanted = at != nullptr && point == *at;
                there = there && (wanted ? CursorAt(shown, point.first, point.second) >= 0.9
                                         : CursorAt(shown, point.first, point.second) < 0.5);
            }
            if (!there) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Keep(shown, name);
        EXPECT_TRUE(there) << name << ": " << WhereTheCursorIs(shown) << "; at the click "
                           << CursorAt(shown, clicked.first, clicked.second) << ", at the move "
                           << CursorAt(shown, moved.first, moved.second);
        return there;
    };
    x.click(window, clicked.first, clicked.second);
    ASSERT_TRUE(shows_the_picture_only_at(&clicked, "pointer-clicked"));
    x.move_pointer(window, moved.first, moved.second);
    ASSERT_TRUE(shows_the_picture_only_at(&moved, "pointer-moved"));
    // Left of the window, on the desktop.
    x.move_pointer(window, -window.left / 2, moved.second);
    shows_the_picture_only_at(nullptr, "pointer-outside");
    End();
}

}  // namespace
