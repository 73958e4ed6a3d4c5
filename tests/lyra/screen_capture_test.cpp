// Screen pictures: one screen's controls drawn as if visible with the visibility kept, the
// display's draw surface copied into an image of the application's size (another size is
// refused), and the top-level widgets drawn into a new image.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/widgets/widget.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/screen_capture.hpp"
#include "platform/display_surface.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/headless/headless_window_system.hpp"

namespace {
using namespace tolva::lyra;

// The tests produce pictures in three ways and check single pixels of the results. FakeScreen
// stands for a screen whose controls are drawn on request, and it records whether it was visible
// at that moment, so a temporary change of visibility can be told from a lasting one. The other
// tests run a small headless application of 8 by 6 pixels, which has to be initialised before its
// draw surface or its widgets can be captured. Pixels are addressed as row times width plus
// column.
struct FakeScreen : ScreenImageSource {
    tolva::math::Dimensions2<int> control_dimensions() const override { return {6, 4}; }
    bool is_control_visible() const override { return visible; }
    void set_control_visible(bool on) override { visible = on; }
    void draw_control_to(Lyra::Graphics& graphics) override {
        visible_while_drawn = visible;
        graphics.SetColor(Lyra::Color(255, 0, 0));
        graphics.FillRect(1, 1, 2, 2);
    }
    bool visible = false;
    bool visible_while_drawn = false;
};

struct Filler : Lyra::Widget {
    void Draw(Lyra::Graphics* graphics) override {
        graphics->SetColor(Lyra::Color(0, 0, 255));
        graphics->FillRect(0, 0, 4, 4);
    }
};

TEST(ScreenCapture, AHiddenScreenIsDrawnAndStaysHidden) {
    FakeScreen screen;
    std::unique_ptr<Lyra::MemoryImage> image(create_screen_image(screen));
    ASSERT_EQ(image->GetWidth(), 6);
    ASSERT_EQ(image->GetHeight(), 4);
    EXPECT_TRUE(screen.visible_while_drawn);
    EXPECT_FALSE(screen.visible);
    const std::uint32_t* bits = image->GetBits();
    EXPECT_EQ(bits[0], 0u);
    // Row 1, column 1 is index 7 of the 6-pixel-wide image and the first pixel of the red square.
    // Index 0 lies outside it and stays fully transparent.
    EXPECT_EQ(bits[1 * 6 + 1], 0xFFFF0000u);
}

class WithDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Lyra::LyraAppBase>();
        app->mWidth = 8;
        app->mHeight = 6;
        // The display is built on the application's window system, so the window system is set
        // first, and both must be in place before Init.
        app->SetWindowSystem(std::make_unique<platform::HeadlessWindowSystem>());
        app->SetDisplay(std::make_unique<platform::HeadlessDisplay>(app->GetWindowSystem()));
        app->Init();
    }
    void TearDown() override {
        app->Shutdown();
        app.reset();
    }
    std::unique_ptr<Lyra::LyraAppBase> app;
};

TEST_F(WithDisplay, TheDrawSurfaceIsCopiedIntoAnImageOfTheApplicationsSize) {
    ASSERT_NE(app->mDDInterface, nullptr);
    ASSERT_NE(app->mDDInterface->GetDrawSurface(), nullptr);
    {
        // The scope ends the drawing context before the surface is captured.
        Lyra::Graphics onto(app->mDDInterface->GetScreenImage());
        onto.SetColor(Lyra::Color(0, 255, 0));
        onto.FillRect(2, 3, 1, 1);
    }
    Lyra::MemoryImage copy(app.get());
    copy.Create(8, 6);
    copy.Clear();
    capture_screen(copy);
    // The draw surface may hold 16-bit pixels: green comes back with its low bits lost.
    EXPECT_EQ(copy.GetBits()[3 * 8 + 2] & 0x00FF00FFu, 0u);
    // A green of 255 kept in five bits comes back as at least 0xF8, so the check accepts that loss
    // but nothing darker.
    EXPECT_GE((copy.GetBits()[3 * 8 + 2] >> 8) & 0xFFu, 0xF8u);
    EXPECT_EQ(copy.GetBits()[0] & 0x00FFFFFFu, 0u);

    Lyra::MemoryImage wrong(app.get());
    // One column less than the application's 8 is enough for a refusal, as the size has to match
    // exactly.
    wrong.Create(7, 6);
    try {
        capture_screen(wrong);
        FAIL() << "a wrong size was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Attempt to capture the screen in the invalid size of the image");
    }
}

TEST_F(WithDisplay, ASnapshotDrawsTheVisibleTopLevelWidgets) {
    ASSERT_NE(app->mWidgetManager, nullptr);
    Filler filler;
    filler.Resize(1, 1, 4, 4);
    // The widget is a local that the manager knows by address, so it is removed again before it
    // goes out of scope. The snapshot has to be taken in between.
    app->mWidgetManager->AddWidget(&filler);
    std::shared_ptr<Lyra::MemoryImage> snapshot = snapshot_screen();
    app->mWidgetManager->RemoveWidget(&filler);
    ASSERT_EQ(snapshot->GetWidth(), 8);
    // The widget fills from its own (0, 0), which is (1, 1) in the picture, so pixel (2, 2) is
    // blue while the corner stays empty.
    EXPECT_EQ(snapshot->GetBits()[2 * 8 + 2], 0xFF0000FFu);
    EXPECT_EQ(snapshot->GetBits()[0], 0u);
}

}  // namespace
