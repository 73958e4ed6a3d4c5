// The screen root's background (still picture looked up in the skin, stretched to the root or
// giving the root its size) and the inactive-screen drawer: grey conversion, snapshot on covering,
// the fade under fixed steps, and dropping the snapshot when the screen is on top again.
#include <memory>

#include "base/logging/log.hpp"

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/gui/inactive_screen_drawer.hpp"
#include "lyra/gui/screen_control.hpp"
#include "../log_text.hpp"
#include "screen_test_support.hpp"

namespace {

using namespace screen_test;
using tolva::lyra::BasicScreen;
using tolva::lyra::ScreenControl;

std::unique_ptr<Lyra::MemoryImage> picture(int width, int height, std::uint32_t argb) {
    auto image = std::make_unique<Lyra::MemoryImage>();
    image->Create(width, height);
    for (int i = 0; i < width * height; ++i) image->GetBits()[i] = argb;
    image->OnPixelsChanged();
    return image;
}

class ScreenControlTest : public ScreenSystemTest {
protected:
    std::uint32_t draw_root_pixel(BasicScreen& screen, int x, int y) {
        Lyra::MemoryImage canvas;
        canvas.Create(40, 40);
        canvas.Clear();
        Lyra::Graphics graphics(&canvas);
        screen.control()->draw(&graphics);
        return canvas.GetBits()[y * 40 + x] & 0xFFFFFF;
    }
};

TEST_F(ScreenControlTest, NodeBackgroundPictureGivesTheRootItsSize) {
    // The screen loads its resource group, which holds the picture under the node's id.
    Picture("data/images/red.png", 8, 6, 0xFFFF0000);
    manifest = "<Resources id=\"menu/main\"><Image path=\"data/images/red.png\" id=\"menu/main/background\"/></Resources>";
    install_skins();
    BasicScreen screen(&system, "menu/main");
    auto* root = dynamic_cast<ScreenControl*>(screen.control());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->background(), nullptr);
    EXPECT_EQ(root->dimensions(), (tolva::math::Dimensions2<int>(8, 6)));
    EXPECT_GE(draw_root_pixel(screen, 7, 5), 0xFE0000u);  // the engine's blend keeps 254 of 255
    EXPECT_EQ(draw_root_pixel(screen, 8, 5), 0u);
}

TEST_F(ScreenControlTest, BackgroundOfAnotherSizeIsStretchedOverTheRoot) {
    Picture("data/pictures/sky.png", 2, 2, 0xFF0000FF);
    skin_value(Which::main, "menu/sky/background-image", "path", "pictures/sky.png");
    skin_value(Which::main, "menu/sky", "dimensions", "20,10");
    install_skins();
    BasicScreen screen(&system, "menu/sky");
    EXPECT_EQ(screen.control_dimensions(), (tolva::math::Dimensions2<int>(20, 10)));
    EXPECT_GE(draw_root_pixel(screen, 19, 9), 0x0000FEu);
    EXPECT_EQ(draw_root_pixel(screen, 20, 9), 0u);
}

// The root promises the widget manager an opaque cover only while it draws one: an active
// screen's still background without any transparency.
TEST_F(ScreenControlTest, OnlyAnActiveScreenOnAnOpaqueStillBackgroundPromisesToCoverWhatIsBelow) {
    Picture("data/pictures/wall.png", 2, 2, 0xFF0000FF);
    Picture("data/pictures/glass.png", 2, 2, 0x800000FF);
    skin_value(Which::main, "menu/wall/background-image", "path", "pictures/wall.png");
    skin_value(Which::main, "menu/wall", "dimensions", "20,10");
    skin_value(Which::main, "menu/glass/background-image", "path", "pictures/glass.png");
    skin_value(Which::main, "menu/glass", "dimensions", "20,10");
    install_skins();
    BasicScreen wall(&system, "menu/wall");
    BasicScreen glass(&system, "menu/glass");
    BasicScreen bare(&system, "");
    const auto promises = [](BasicScreen& screen) { return screen.control()->impl()->mDrawsOpaque; };

    system.push_screen(&wall);
    system.update();
    manager.UpdateFrame();
    EXPECT_TRUE(promises(wall));

    // Pushed over it, the wall is no longer drawn; the glass lets what is under it show.
    system.push_screen(&glass);
    system.update();
    manager.UpdateFrame();
    EXPECT_FALSE(promises(wall));
    EXPECT_FALSE(promises(glass));

    system.push_screen(&bare);
    system.update();
    manager.UpdateFrame();
    EXPECT_FALSE(promises(bare)) << "no background at all";
}

TEST_F(ScreenControlTest, MissingBackgroundLeavesTheRootDrawingOnlyTheScreen) {
    skin_value(Which::main, "menu/none/background-image", "path", "pictures/missing.png");
    install_skins();
    BasicScreen screen(&system, "menu/none");
    EXPECT_EQ(dynamic_cast<ScreenControl*>(screen.control())->background(), nullptr);
    EXPECT_EQ(screen.control_dimensions(), (tolva::math::Dimensions2<int>(0, 0)));
    EXPECT_EQ(draw_root_pixel(screen, 0, 0), 0u);
}

TEST_F(ScreenControlTest, MissingPictureIsReportedOncePerName) {
    skin_value(Which::main, "menu/gone/background-image", "path", "pictures/gone.png");
    install_skins();
    BasicScreen first(&system, "menu/gone");
    BasicScreen second(&system, "menu/gone");
    const std::string log_text = lyra_test::program_log_text();
    const std::string line = "Image not found: pictures/gone.png (named by menu/gone/background-image)";
    const std::size_t first_at = log_text.find(line);
    ASSERT_NE(first_at, std::string::npos) << tolva::log_file_path();
    EXPECT_EQ(log_text.find(line, first_at + 1), std::string::npos);
}

TEST(GreyConversionTest, AveragesTheColoursAndReadsAlphaZeroAsOpaque) {
    struct Case {
        std::uint32_t in;
        std::uint32_t out;
    };
    const Case cases[] = {
        {0xFF1E3C5B, 0xFF3C3C3C},  // (30, 60, 91) -> 60
        {0xFF010100, 0xFF000000},  // (1, 1, 0) -> 0
        {0x00102030, 0xFF202020},  // alpha byte 0 reads as 255
        {0x80FFFFFF, 0x80FFFFFF},
    };
    Lyra::MemoryImage image;
    image.Create(4, 1);
    for (int i = 0; i < 4; ++i) image.GetBits()[i] = cases[i].in;
    tolva::lyra::convert_to_grey(image);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(image.GetBits()[i], cases[i].out) << i;
}

class DrawerTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        Picture("data/pictures/options.png", 10, 10, 0xFF1E3C5B);
        skin_value(Which::main, "menu/options/background-image", "path", "pictures/options.png");
        skin_value(Which::common, "menu/options/InactiveScreenDrawer/BlackAndWhite", "enabled", "true");
        skin_value(Which::common, "menu/options/InactiveScreenDrawer/BlackAndWhite", "alpha_inc_time", "0.5");
        install_skins();
    }

    tolva::lyra::InactiveScreenDrawer_BlackAndWhite* drawer_of(BasicScreen& screen) {
        return dynamic_cast<tolva::lyra::InactiveScreenDrawer_BlackAndWhite*>(
            dynamic_cast<ScreenControl*>(screen.control())->inactive_drawer());
    }
};

TEST_F(DrawerTest, CoveredScreenFadesToGreyAndDropsItOnTop) {
    BasicScreen options(&system, "menu/options");
    BasicScreen dialog(&system, "");
    system.push_screen(&options);
    system.update();
    manager.UpdateFrame();
    auto* drawer = drawer_of(options);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->parent(), options.control());
    EXPECT_EQ(drawer->dimensions(), (tolva::math::Dimensions2<int>(10, 10)));
    EXPECT_EQ(drawer->grey_image(), nullptr);

    system.push_modal_screen(&dialog);
    system.update();
    manager.UpdateFrame();
    ASSERT_NE(drawer->grey_image(), nullptr);
    // The snapshot holds the screen's background although the root of a covered screen draws
    // none of it on its own; grey, (30, 60, 91) averages to 60 (59 after the engine's blend).
    const std::uint32_t grey = const_cast<Lyra::MemoryImage*>(drawer->grey_image())->GetBits()[0];
    EXPECT_GE(grey & 0xFF, 59u);
    EXPECT_EQ(grey, (grey & 0xFF) * 0x010101u | 0xFF000000u);
    EXPECT_NEAR(drawer->alpha(), 5.1f, 1e-4f);

    // While the copy fades in, the covered root still draws its background beneath it.
    {
        Lyra::MemoryImage live;
        live.Create(10, 10);
        live.Clear();
        Lyra::Graphics live_graphics(&live);
        options.control()->draw(&live_graphics);
        EXPECT_NE(live.GetBits()[0] & 0xFFFFFF, 0u);
    }

    // Drawn at the truncated alpha (5) over the live screen, here opaque black.
    auto canvas = picture(10, 10, 0xFF000000);
    Lyra::Graphics graphics(canvas.get());
    drawer->draw(&graphics);
    EXPECT_LE(canvas->GetBits()[0] & 0xFF, 2u);
    EXPECT_GE(canvas->GetBits()[0] & 0xFF, 1u);

    int steps = 1;
    while (drawer->alpha() < 255.0f && steps < 100) {
        manager.UpdateFrame();
        ++steps;
    }
    EXPECT_GE(steps, 49);
    EXPECT_LE(steps, 51);
    // The covered root draws no background of its own while its drawer shows.
    Lyra::MemoryImage root_canvas;
    root_canvas.Create(10, 10);
    root_canvas.Clear();
    Lyra::Graphics root_graphics(&root_canvas);
    options.control()->draw(&root_graphics);
    EXPECT_EQ(root_canvas.GetBits()[0], 0u);

    system.pop_screen();
    system.update();
    manager.UpdateFrame();
    EXPECT_EQ(drawer->grey_image(), nullptr);
}

// The drawer is a child of the root, so it sits at the root's origin wherever the root is (a
// centred dialog's root is far from the window's corner).
TEST_F(DrawerTest, DrawerSitsAtTheOriginOfARootAwayFromTheCorner) {
    BasicScreen options(&system, "menu/options");
    options.control()->set_position({350, 260});
    system.push_screen(&options);
    system.update();
    manager.UpdateFrame();
    auto* drawer = drawer_of(options);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->position(), (tolva::math::Point2<int>(0, 0)));
    EXPECT_EQ(drawer->absolute_position(), (tolva::math::Point2<int>(350, 260)));
    EXPECT_EQ(drawer->dimensions(), options.control()->dimensions());
}

// The skin is asked for a drawer once a second of updates, not at every update: a drawer
// switched on meanwhile comes with the next look.
TEST_F(DrawerTest, ADrawerSwitchedOnLaterComesWithTheNextLookASecondOn) {
    BasicScreen late(&system, "menu/late");
    system.push_screen(&late);
    system.update();
    manager.UpdateFrame();
    ASSERT_EQ(drawer_of(late), nullptr);
    skin_value(Which::common, "menu/late/InactiveScreenDrawer/BlackAndWhite", "enabled", "true");
    install_skins();
    int updates = 0;
    while (drawer_of(late) == nullptr && updates < 500) {
        manager.UpdateFrame();
        ++updates;
    }
    ASSERT_NE(drawer_of(late), nullptr);
    // Without an application an update steps 10 ms.
    EXPECT_GE(updates, 95);
    EXPECT_LE(updates, 105);
}

TEST_F(DrawerTest, ScreenWithoutTheNodeGetsNoDrawer) {
    BasicScreen other(&system, "menu/other");
    system.push_screen(&other);
    system.update();
    manager.UpdateFrame();
    EXPECT_EQ(drawer_of(other), nullptr);
}

}  // namespace
