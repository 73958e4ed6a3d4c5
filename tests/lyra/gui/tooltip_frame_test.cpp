// The tooltip frame: insets from the common skin with paddings defaulting to the borders, nine
// pieces cut from a picture and drawn with corners unscaled and edges stretched, mirroring that
// turns the picture over and comes back after two turns, and the picture flips themselves.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "engine/raster/software_triangles.hpp"
#include "lyra/gui/image_drawing.hpp"
#include "lyra/gui/tooltip_frame.hpp"
#include "skinned_fixture.hpp"

namespace gui_test {
namespace {

using tolva::lyra::TooltipFrame;

// A 9 x 9 picture of nine 3 x 3 blocks; block (column c, row r) has the colour 0x10 * (r * 3 + c + 1).
void paint_blocks(Lyra::MemoryImage& image) {
    std::uint32_t* bits = image.GetBits();
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            bits[y * 9 + x] = 0xFF000000u | static_cast<std::uint32_t>(0x10 * ((y / 3) * 3 + x / 3 + 1));
        }
    }
    image.OnPixelsChanged();
}

class TooltipFrameTest : public SkinnedTest {
protected:
    void SetUp() override {
        SkinnedTest::SetUp();
        paint_blocks(*resources.add_picture("menu/tip", 9, 9, 0));
        install("", "",
                "<tip><border left=\"3\" top=\"3\" right=\"3\" bottom=\"3\"/><padding left=\"5\"/></tip>"
                "<plain/>");
    }
    // The colour of each pixel of a row as its block number (the blue byte / 0x10), '.' for none.
    static std::string blocks(Canvas& canvas, int y, int width) {
        std::string out;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t blue = canvas.rgb(x, y) & 0xFFu;
            out += blue == 0 ? '.' : static_cast<char>('0' + (blue + 8) / 0x10);
        }
        return out;
    }
};

TEST_F(TooltipFrameTest, InsetsComeFromTheCommonSkinAndPaddingsDefaultToTheBorders) {
    TooltipFrame frame("menu/tip");
    EXPECT_EQ((std::vector<int>{frame.border().left, frame.border().top, frame.border().right, frame.border().bottom}),
              (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ((std::vector<int>{frame.padding().left, frame.padding().top, frame.padding().right,
                                frame.padding().bottom}),
              (std::vector<int>{5, 3, 3, 3}));
    TooltipFrame bare("menu/plain");  // no picture, no insets: nothing to draw, nothing fails
    Canvas canvas(10, 10);
    Lyra::Graphics graphics(&canvas.image);
    bare.draw(&graphics, 10, 10);
    EXPECT_EQ(canvas.hash(), Canvas(10, 10).hash());
}

TEST_F(TooltipFrameTest, CornersAreDrawnAsTheyAreAndEdgesAndCentreStretched) {
    TooltipFrame frame("menu/tip");
    Canvas canvas(15, 12);
    Lyra::Graphics graphics(&canvas.image);
    frame.draw(&graphics, 15, 12);
    EXPECT_EQ(blocks(canvas, 0, 15), "111222222222333");
    EXPECT_EQ(blocks(canvas, 5, 15), "444555555555666");
    EXPECT_EQ(blocks(canvas, 11, 15), "777888888888999");
    EXPECT_EQ(blocks(canvas, 8, 15), "444555555555666");
    EXPECT_EQ(blocks(canvas, 9, 15), "777888888888999");
}

TEST_F(TooltipFrameTest, MirroringTurnsThePictureOverSwapsTheInsetsAndComesBack) {
    TooltipFrame frame("menu/tip");
    frame.mirror_horizontally();
    EXPECT_TRUE(frame.is_mirrored_horizontally());
    EXPECT_EQ(frame.padding().left, 3);
    EXPECT_EQ(frame.padding().right, 5);
    Canvas turned(9, 9);
    Lyra::Graphics turned_graphics(&turned.image);
    frame.draw(&turned_graphics, 9, 9);
    EXPECT_EQ(blocks(turned, 0, 9), "333222111");
    frame.mirror_vertically();
    Canvas both(9, 9);
    Lyra::Graphics both_graphics(&both.image);
    frame.draw(&both_graphics, 9, 9);
    EXPECT_EQ(blocks(both, 0, 9), "999888777");
    frame.mirror_horizontally();
    frame.mirror_vertically();
    Canvas back(9, 9);
    Lyra::Graphics back_graphics(&back.image);
    frame.draw(&back_graphics, 9, 9);
    EXPECT_EQ(blocks(back, 0, 9), "111222333");
    EXPECT_EQ(blocks(back, 8, 9), "777888999");
}

TEST_F(TooltipFrameTest, BordersWiderThanThePictureLeaveTheirPiecesOut) {
    install("", "", "<tip><border left=\"6\" top=\"6\" right=\"6\" bottom=\"6\"/></tip>");
    TooltipFrame frame("menu/tip");
    Canvas canvas(20, 20);
    Lyra::Graphics graphics(&canvas.image);
    frame.draw(&graphics, 20, 20);  // the edges and centre would be -3 wide: only corners remain
    EXPECT_EQ(blocks(canvas, 0, 20), "111222........222333");
}

TEST_F(TooltipFrameTest, FlipsExchangeWholePixelsAroundTheMiddle) {
    Lyra::MemoryImage image;
    image.Create(3, 2);
    std::uint32_t* bits = image.GetBits();
    for (int i = 0; i < 6; ++i) bits[i] = static_cast<std::uint32_t>(i);
    TooltipFrame::flip_image_horizontally(image);
    EXPECT_EQ((std::vector<std::uint32_t>(image.GetBits(), image.GetBits() + 6)),
              (std::vector<std::uint32_t>{2, 1, 0, 5, 4, 3}));
    TooltipFrame::flip_image_vertically(image);
    EXPECT_EQ((std::vector<std::uint32_t>(image.GetBits(), image.GetBits() + 6)),
              (std::vector<std::uint32_t>{5, 4, 3, 2, 1, 0}));
}

TEST_F(TooltipFrameTest, PicturesAreDrawnFadedClippedAndNotAtAllWhenInvisible) {
    Lyra::MemoryImage picture;
    fill_image(picture, 4, 4, 0xFFFFFFFFu);
    Canvas canvas(8, 8);
    fill_image(canvas.image, 8, 8, 0xFF000000u);
    Lyra::Graphics graphics(&canvas.image);
    graphics.Translate(1, 0);
    graphics.ClipRect(0, 0, 4, 8);
    tolva::lyra::draw_image_alpha(&picture, &graphics, 2, 2, 0.5f, 0);
    EXPECT_EQ(canvas.row(3, 0, 8), "...##...");  // cut at the clip's right edge (x 1 + 4)
    EXPECT_NEAR(static_cast<int>(canvas.rgb(3, 3) & 0xFFu), 128, 2);
    tolva::lyra::draw_image_alpha(&picture, &graphics, 0, 6, 0.0f, 0);
    tolva::lyra::draw_image_stretched(&picture, &graphics, 0, 6, 0, 2);
    tolva::lyra::draw_image_scaled_alpha(&picture, &graphics, 0, 6, 1.0f, -1.0f, 0);
    tolva::lyra::draw_image_at(nullptr, &graphics, 0, 6);
    EXPECT_EQ(canvas.row(6, 0, 8), "........");

    Canvas scaled(12, 12);
    Lyra::Graphics scaled_graphics(&scaled.image);
    tolva::lyra::draw_image_scaled_alpha(&picture, &scaled_graphics, 1, 1, 1.0f, 2.0f, 0);
    EXPECT_EQ(scaled.row(5, 0, 12), ".########...");
    // The triangle fillers are set up by a running application; this test has none running.
    if (Lyra::gSoftwareTriangleFillers[Lyra::kSoftwareFillerCount - 1] == nullptr) Lyra::SoftwareInitTriangleFillers();
    Canvas quad(12, 12);
    Lyra::Graphics quad_graphics(&quad.image);
    tolva::lyra::draw_image_quad(&picture, &quad_graphics, {2, 2}, {10, 2}, {10, 10}, {2, 10}, 1.0f, 0);
    EXPECT_EQ(quad.row(6, 0, 12), "..########..");
    EXPECT_EQ(quad_graphics.GetDrawMode(), 0);
}

// A frame's corners stand at its size less a corner's, and the sizes come from the skin: a place
// or a scale beyond any screen draws nothing there instead of leaving the int range.
TEST_F(TooltipFrameTest, APictureFarOutsideTheScreenOrScaledBeyondItStaysInReach) {
    Lyra::MemoryImage picture;
    fill_image(picture, 4, 4, 0xFFFFFFFFu);
    Canvas canvas(8, 8);
    Lyra::Graphics graphics(&canvas.image);
    graphics.Translate(1, 1);
    tolva::lyra::draw_image_alpha(&picture, &graphics, INT_MAX - 1, 0, 1.0f, 0);
    tolva::lyra::draw_image_alpha(&picture, &graphics, INT_MIN + 1, 0, 1.0f, 0);
    tolva::lyra::draw_image_scaled_alpha(&picture, &graphics, INT_MAX - 1, 0, 1.0f, 2.0f, 0);
    EXPECT_EQ(canvas.row(2, 0, 8), "........");
    tolva::lyra::draw_image_scaled_alpha(&picture, &graphics, 0, 0, 1.0f, 1e30f, 0);
    EXPECT_EQ(canvas.row(2, 0, 8), ".#######");
}

}  // namespace
}  // namespace gui_test
