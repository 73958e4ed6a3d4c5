// Animated ".a3d" backgrounds of a screen and of an image-and-text button's look: the file made by
// the mesh tool, its texture found through the skin, drawn into a memory image at two times, and
// the button's hit test following the animation's pixels instead of its rectangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "a3d_maker.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"
#include "engine/resources/image_file.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/screen_control.hpp"
#include "screen_test_support.hpp"

namespace {

using namespace screen_test;
using tolva::lyra::BasicScreen;
using tolva::lyra::ImageTextPushButton;
using tolva::lyra::ScreenControl;

// The texture's red under the white vertex colour comes out as 255 * 255 / 256.
constexpr std::uint32_t kDrawnRed = 0xFFFE0000;
constexpr std::uint32_t kEmpty = 0;
constexpr std::uint32_t kDrawnBlue = 0xFF0000FE;

class AnimatedBackgroundTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        // The application fills triangles in software once it starts; these tests start none.
        if (Lyra::gSoftwareTriangleFillers[Lyra::kSoftwareFillerCount - 1] == nullptr) {
            Lyra::SoftwareInitTriangleFillers();
        }
        Picture("data/anim/glow.png", 4, 4, 0xFFFF0000);
        write_glide("data/anim/glide.a3d");
    }

    // A 10 x 10 red square at the origin gliding 20 to the right each second, round and round;
    // with `backdrop`, over a still blue one that covers a 40 x 20 screen.
    void write_glide(const std::string& relative, bool backdrop = false) {
        zarvok::a3d_maker::AnimationDescription description;
        if (backdrop) {
            zarvok::a3d_maker::MeshDescription& back = description.meshes.emplace_back();
            back.shape = {0, 0, 40, -20, 0};
            back.texture = "blue.png";
        }
        zarvok::a3d_maker::MeshDescription& square = description.meshes.emplace_back();
        square.shape = {0, 0, 10, -10, 0};
        square.texture = "glow.png";
        square.position_keys = {{0.0f, 0, 0, 0}, {1.0f, 20, 0, 0}};
        std::string error;
        ASSERT_TRUE(zarvok::a3d_maker::write_animation_file(
            (folder_ / relative).string(), *zarvok::a3d_maker::build_animation(description), error))
            << error;
    }

    // The screen menu/glide: the gliding square over the still blue backdrop.
    void install_covering_glide() {
        Picture("data/anim/blue.png", 4, 4, 0xFF0000FF);
        write_glide("data/anim/covering.a3d", true);
        skin_value(Which::common, "menu/glide/backgroundA3D-image", "path", "data/anim/covering.a3d");
        skin_value(Which::main, "menu/glide", "dimensions", "40,20");
        install_skins();
    }

    template <typename Drawable>
    Lyra::MemoryImage draw(Drawable& drawable, int width, int height) {
        Lyra::MemoryImage canvas;
        canvas.Create(width, height);
        canvas.Clear();
        Lyra::Graphics graphics(&canvas);
        drawable.draw(&graphics);
        return canvas;
    }
    // A 10 x 10 button at (100, 100) whose normal look has the animated background at the path.
    void animated_button_skin(const std::string& node, const std::string& animation) {
        skin_value(Which::main, node, "position", "100,100");
        skin_value(Which::main, node, "dimensions", "10,10");
        skin_value(Which::main, node + "/normal", "animation_3d_path", animation);
        install_skins();
    }
    static std::uint32_t at(Lyra::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }
};

TEST_F(AnimatedBackgroundTest, TheScreenDrawsItsAnimationAndMovesItWithItsUpdates) {
    // The path without its extension: the file with ".a3d" appended is the one taken.
    skin_value(Which::common, "menu/glide/backgroundA3D-image", "path", "data/anim/glide");
    skin_value(Which::main, "menu/glide", "dimensions", "40,20");
    install_skins();
    BasicScreen screen(&system, "menu/glide");
    auto* root = dynamic_cast<ScreenControl*>(screen.control());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->has_animated_background());
    EXPECT_EQ(root->background(), nullptr);

    Lyra::MemoryImage first = draw(*root, 40, 20);
    EXPECT_EQ(at(first, 0, 0), kDrawnRed);
    EXPECT_EQ(at(first, 9, 9), kDrawnRed);
    EXPECT_EQ(at(first, 10, 5), kEmpty);
    EXPECT_EQ(at(first, 15, 5), kEmpty);

    root->update(0.25f);
    root->update(0.25f);
    Lyra::MemoryImage later = draw(*root, 40, 20);
    EXPECT_EQ(at(later, 5, 5), kEmpty);
    EXPECT_EQ(at(later, 10, 0), kDrawnRed);
    EXPECT_EQ(at(later, 19, 9), kDrawnRed);
    EXPECT_EQ(at(later, 20, 5), kEmpty);
}

// On top, a screen with an animated background is not drawn again at every update, a hundred a
// second, but as its animation moves on by a step; and then where the animation has got to.
TEST_F(AnimatedBackgroundTest, TheScreenIsDrawnAgainOnlyWhenItsAnimationHasMovedOnByAStep) {
    install_covering_glide();
    BasicScreen screen(&system, "menu/glide");
    system.push_screen(&screen);
    system.update();
    // Opaque, as the screen's own surface is.
    Lyra::MemoryImage canvas;
    canvas.Create(800, 600);
    canvas.SetImageMode(false, false);
    manager.mScreenImage = &canvas;
    manager.DrawFrame();
    int drawn = 0;
    constexpr int kUpdates = 50;
    for (int update = 0; update < kUpdates; ++update) {
        manager.UpdateFrame();
        if (manager.DrawFrame()) ++drawn;
    }
    manager.mScreenImage = nullptr;
    // Half a second's updates: at most one drawing per thirtieth of a second.
    EXPECT_GE(drawn, 2);
    EXPECT_LE(drawn, 15);
    // Half a second on, the square has glided 10 to the right, less at most a step's way.
    EXPECT_EQ(at(canvas, 4, 5), kDrawnBlue);
    EXPECT_EQ(at(canvas, 15, 5), kDrawnRed);
    EXPECT_EQ(at(canvas, 25, 5), kDrawnBlue);
}

// Only where the animation moved is the screen drawn again, the still backdrop elsewhere left as
// it was; and the frame is then what a whole drawing at that time makes.
TEST_F(AnimatedBackgroundTest, OnlyWhereTheAnimationMovedIsTheScreenDrawnAgain) {
    install_covering_glide();
    BasicScreen screen(&system, "menu/glide");
    system.push_screen(&screen);
    system.update();
    auto* root = dynamic_cast<ScreenControl*>(screen.control());
    ASSERT_NE(root, nullptr);
    Lyra::MemoryImage canvas;
    canvas.Create(40, 20);
    canvas.SetImageMode(false, false);
    manager.mScreenImage = &canvas;
    manager.DrawFrame();
    int drawn = 0;
    for (int update = 0; update < 50; ++update) {
        manager.UpdateFrame();
        manager.mDrawnArea = Lyra::Rect();
        if (!manager.DrawFrame()) continue;
        ++drawn;
        SCOPED_TRACE("update " + std::to_string(update));
        // The 10 x 10 square moves less than a pixel a step: its places then and now, and a
        // margin, but not the screen's whole width or height.
        EXPECT_LE(manager.mDrawnArea.mWidth, 20);
        EXPECT_LE(manager.mDrawnArea.mHeight, 16);
        Lyra::MemoryImage whole = draw(*root, 40, 20);
        int unlike = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) unlike += ((at(canvas, x, y) ^ at(whole, x, y)) & 0xFFFFFF) != 0 ? 1 : 0;
        }
        EXPECT_EQ(unlike, 0) << "pixels unlike a whole drawing";
    }
    manager.mScreenImage = nullptr;
    EXPECT_GE(drawn, 2);
}

// A picture turning about its middle shows only a small red patch off its centre; the rest of its
// texture is clear. The screen is drawn again only about where the patch goes, not over the box of
// the whole turned square, and every frame is still what a whole drawing at its time makes.
TEST_F(AnimatedBackgroundTest, ATurningPictureIsDrawnAgainOnlyWhereItsTexelsShow) {
    constexpr int kSide = 32;
    ImageLib::Image patch(kSide, kSide);
    patch.mBits.assign(static_cast<std::size_t>(kSide) * kSide, 0u);
    for (int y = 5; y < 11; ++y) {
        for (int x = 19; x < 26; ++x) patch.mBits[static_cast<std::size_t>(y) * kSide + x] = 0xFFFF0000;
    }
    Write("data/anim/patch.png", "");
    ASSERT_TRUE(ImageLib::WritePNG((folder_ / "data/anim/patch.png").string(), patch))
        << ImageLib::GetLastError();
    Picture("data/anim/blue.png", 4, 4, 0xFF0000FF);
    zarvok::a3d_maker::AnimationDescription description;
    zarvok::a3d_maker::MeshDescription& back = description.meshes.emplace_back();
    back.shape = {0, 0, 120, -120, 0};
    back.texture = "blue.png";
    // Drawn at twice its size, turning once in four seconds about the screen's middle.
    zarvok::a3d_maker::MeshDescription& turning = description.meshes.emplace_back();
    turning.shape = {-32, 32, 32, -32, 0};
    turning.texture = "patch.png";
    turning.position_keys = {{0.0f, 60, -60, 0}, {1.0f, 60, -60, 0}};
    turning.rotation_keys = {{0.0f, 0}, {4.0f, 360}};
    std::string error;
    ASSERT_TRUE(zarvok::a3d_maker::write_animation_file((folder_ / "data/anim/turning.a3d").string(),
                                                        *zarvok::a3d_maker::build_animation(description),
                                                        error))
        << error;
    skin_value(Which::common, "menu/turning/backgroundA3D-image", "path", "data/anim/turning.a3d");
    skin_value(Which::main, "menu/turning", "dimensions", "120,120");
    install_skins();

    BasicScreen screen(&system, "menu/turning");
    system.push_screen(&screen);
    system.update();
    auto* root = dynamic_cast<ScreenControl*>(screen.control());
    ASSERT_NE(root, nullptr);
    Lyra::MemoryImage canvas;
    canvas.Create(120, 120);
    canvas.SetImageMode(false, false);
    manager.mScreenImage = &canvas;
    manager.DrawFrame();
    int drawn = 0;
    for (int update = 0; update < 100; ++update) {
        manager.UpdateFrame();
        manager.mDrawnArea = Lyra::Rect();
        if (!manager.DrawFrame()) continue;
        ++drawn;
        SCOPED_TRACE("update " + std::to_string(update));
        // The patch, 14 x 12 pixels drawn, turned and moved on by a step, its filter's reach and
        // the margin: well inside the turned square's box of 64 to 90 pixels a side.
        EXPECT_LE(manager.mDrawnArea.mWidth, 36);
        EXPECT_LE(manager.mDrawnArea.mHeight, 36);
        // Outside the drawn part nothing is left as it was at an earlier time. Inside it the
        // patch is drawn clipped to that part, and where a texel's edge falls right on a pixel's
        // centre, the clipped triangles may round it to the pixel beside.
        Lyra::MemoryImage whole = draw(*root, 120, 120);
        const Lyra::Rect& part = manager.mDrawnArea;
        int stale = 0, moved_further = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 120; ++x) {
                const std::uint32_t shown = at(canvas, x, y) & 0xFFFFFF;
                if (shown == (at(whole, x, y) & 0xFFFFFF)) continue;
                if (x < part.mX || y < part.mY || x >= part.mX + part.mWidth || y >= part.mY + part.mHeight)
                    ++stale;
                bool beside = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int bx = x + dx, by = y + dy;
                        beside = beside || (bx >= 0 && by >= 0 && bx < 120 && by < 120 &&
                                            (at(whole, bx, by) & 0xFFFFFF) == shown);
                    }
                }
                if (!beside) ++moved_further;
            }
        }
        EXPECT_EQ(stale, 0) << "pixels outside the drawn part unlike a whole drawing";
        EXPECT_EQ(moved_further, 0) << "pixels unlike any of a whole drawing beside them";
    }
    manager.mScreenImage = nullptr;
    EXPECT_GE(drawn, 10);
}

TEST_F(AnimatedBackgroundTest, TexturesAreFoundAsTheSkinFindsItsPicturesLanguageFolderFirst) {
    Picture("data/en/anim/glow.png", 4, 4, 0xFF0000FF);
    tolva::lyra::set_skin_language("en");
    skin_value(Which::common, "menu/glide/backgroundA3D-image", "path", "data/anim/glide.a3d");
    skin_value(Which::main, "menu/glide", "dimensions", "40,20");
    install_skins();
    BasicScreen screen(&system, "menu/glide");
    Lyra::MemoryImage picture = draw(*screen.control(), 40, 20);
    EXPECT_EQ(at(picture, 5, 5), 0xFF0000FEu);
}

TEST_F(AnimatedBackgroundTest, AStillPictureNamedAsAnAnimatedBackgroundStaysStill) {
    skin_value(Which::common, "menu/still/backgroundA3D-image", "path", "data/anim/glow.png");
    install_skins();
    BasicScreen screen(&system, "menu/still");
    auto* root = dynamic_cast<ScreenControl*>(screen.control());
    EXPECT_FALSE(root->has_animated_background());
    ASSERT_NE(root->background(), nullptr);
    EXPECT_EQ(root->dimensions(), (tolva::math::Dimensions2<int>(4, 4)));
}

TEST_F(AnimatedBackgroundTest, TheButtonsAnimatedLookIsDrawnAndHitWhereItsPixelsAre) {
    animated_button_skin("menu/screen/glide", "data/anim/glide.a3d");
    tolva::lyra::Control root;
    ImageTextPushButton button(&root, "menu/screen/glide");

    Lyra::MemoryImage first = draw(button, 30, 10);
    EXPECT_EQ(at(first, 5, 5), kDrawnRed);
    EXPECT_EQ(at(first, 15, 5), kEmpty);
    EXPECT_TRUE(button.hit_test({105, 105}));
    EXPECT_FALSE(button.hit_test({115, 105}));

    button.update(0.5f);
    Lyra::MemoryImage later = draw(button, 30, 10);
    EXPECT_EQ(at(later, 5, 5), kEmpty);
    EXPECT_EQ(at(later, 15, 5), kDrawnRed);
    // Inside the rectangle but off the animation misses; outside it but on the animation hits.
    EXPECT_FALSE(button.hit_test({105, 105}));
    EXPECT_TRUE(button.hit_test({115, 105}));
    EXPECT_FALSE(button.hit_test({125, 105}));
}

TEST_F(AnimatedBackgroundTest, AMissingAnimationLeavesTheLookToItsRectangle) {
    animated_button_skin("menu/screen/plain", "data/anim/missing.a3d");
    tolva::lyra::Control root;
    ImageTextPushButton button(&root, "menu/screen/plain");
    EXPECT_TRUE(button.hit_test({105, 105}));
    EXPECT_FALSE(button.hit_test({115, 105}));
}

}  // namespace
