// What the engine's display driver puts into the real window beyond the widgets: the software
// cursor composed into the presented frame, following the pointer through the cursor thread, and
// the engine's own frame in a window, in full screen and back in a window, switched by the
// application's screen-mode change.
#include "engine/display/cursor_painter.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine_window_fixture.hpp"
#include "test_support/fake_window_manager.hpp"

namespace engine_sdl_test {
namespace {

constexpr std::uint32_t kBackdrop = 0x285A28, kMagenta = 0xFF00FF, kRed = 0xFF0000, kBlue = 0x0000FF;

// Every picture is drawn as a 12 x 12 magenta square.
class SquarePainter final : public Lyra::CursorPainter {
public:
    platform::Point PictureSize(const Lyra::Image*) const override { return {12, 12}; }
    void Draw(const Lyra::Image*, platform::Surface& target, platform::Point at) const override {
        target.fill({at.x, at.y, at.x + 12, at.y + 12}, target.format().native_from_rgb(255, 0, 255));
    }
};

class EngineCursorWindow : public EngineWindowTest {
protected:
    // The square is centred on the pointer: it covers -6 .. +5 around it.
    static std::vector<Expected> CursorAt(int x, int y) {
        return {{x, y, kMagenta, "cursor centre"},
                {x - 6, y - 6, kMagenta, "cursor top left"},
                {x + 5, y + 5, kMagenta, "cursor bottom right"},
                {x - 8, y, kBackdrop, "left of the cursor"},
                {x + 8, y, kBackdrop, "right of the cursor"}};
    }

    SquarePainter painter;
    Lyra::MemoryImage picture;
};

TEST_F(EngineCursorWindow, TheSoftwareCursorIsComposedIntoTheFrameAndFollowsThePointer) {
    picture.Create(12, 12);
    app->mDDInterface->SetCursorPainter(&painter);
    app->SetCursorImage(0, &picture);
    app->EnableCustomCursors(true);
    app->StartCursorThread();

    MovePointer(200, 300);
    const std::vector<Expected> first = CursorAt(200, 300);
    ASSERT_TRUE(RunUntilShown(first)) << Mismatches(first) << BoxesShown();
    EXPECT_FALSE(app->mSysCursorShown) << "the drawn cursor stands in for the system's";

    MovePointer(520, 420);
    std::vector<Expected> second = CursorAt(520, 420);
    second.push_back({200, 300, kBackdrop, "where the cursor was"});
    second.push_back({194, 294, kBackdrop, "where the cursor's corner was"});
    ASSERT_TRUE(RunUntilShown(second)) << Mismatches(second);
}

// Under a window manager that grants full screen, as a player's desktop has one.
class EngineScreenModes : public EngineWindowTest {
protected:
    void SetUp() override {
        if (std::getenv("ZARVOK_NO_VIRTUAL_DISPLAY") == nullptr) {
            manager = std::make_unique<test_support::FakeWindowManager>(test_support::FakeWindowManager::Answer::grant);
        }
        EngineWindowTest::SetUp();
    }
    void TearDown() override {
        EngineWindowTest::TearDown();
        manager.reset();
    }
    // Two patches on the backdrop, shown in a window first.
    std::vector<Expected> ShowTheFrame() {
        red.Resize(100, 100, 100, 80);
        blue.Resize(600, 420, 160, 140);
        Add(&red);
        Add(&blue);
        std::vector<Expected> frame = {
            {150, 140, kRed, "red patch"},     {101, 101, kRed, "red's top left"},  {198, 178, kRed, "red's bottom right"},
            {680, 490, kBlue, "blue patch"},   {400, 300, kBackdrop, "backdrop"},   {30, 560, kBackdrop, "backdrop"},
            {210, 140, kBackdrop, "beside red"},
        };
        EXPECT_TRUE(RunUntilShown(frame, 800)) << Mismatches(frame) << BoxesShown();
        return frame;
    }

    std::unique_ptr<test_support::FakeWindowManager> manager;
    Patch red{kRed, false};
    Patch blue{kBlue, false};
};

// The bare virtual display, where nothing can make a window full screen.
class EngineScreenModesWithoutAWindowManager : public EngineScreenModes {
protected:
    void SetUp() override { EngineWindowTest::SetUp(); }
};

TEST_F(EngineScreenModesWithoutAWindowManager, ARefusedFullScreenFallsBackToAWindowThatShowsTheWholeFrame) {
    const std::vector<Expected> frame = ShowTheFrame();
    if (HasFailure()) return;
    app->SetScreenMode(false);
    EXPECT_TRUE(app->mFullScreenTried);
    EXPECT_TRUE(app->mIsPhysWindowed);
    EXPECT_FALSE(sdl->is_full_screen(app->mMainWindow));
    ASSERT_TRUE(RunUntilShown(frame, 800)) << Mismatches(frame) << BoxesShown();
}

TEST_F(EngineScreenModes, TheFrameShowsInAWindowInFullScreenAndBackInAWindow) {
    const std::vector<Expected> frame = ShowTheFrame();
    if (HasFailure()) return;

    // Xvfb's screen is 1024 x 768, the same shape as the playfield, so full screen has no bars.
    const struct {
        bool windowed;
        int width;
        const char* where;
    } steps[] = {{false, 1024, "in full screen"}, {true, 800, "back in a window"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.where);
        const platform::WindowId before = app->mMainWindow;
        app->SetScreenMode(step.windowed);
        EXPECT_NE(app->mMainWindow.load(), before) << "a mode change makes a new window";
        EXPECT_EQ(app->mIsPhysWindowed, step.windowed);
        EXPECT_EQ(sdl->is_full_screen(app->mMainWindow), !step.windowed);
        ASSERT_TRUE(RunUntilShown(frame, step.width)) << Mismatches(frame) << BoxesShown();
    }
}

}  // namespace
}  // namespace engine_sdl_test
