// Still images, pop-up texts and portals, and one composed frame of them compared by hash.
#include <gtest/gtest.h>

#include "core/sub_level_graphics.hpp"
#include "gui/render/renderer_effects.hpp"
#include "gui/render/renderer_still.hpp"
#include "lyra/skin.hpp"
#include "renderer_fixture.hpp"

namespace gui_test {
namespace {

using tolva::orx::core::SubLevelAnimatedSpriteDescriptor;
using tolva::orx::gui::ImageRenderer;
using tolva::orx::gui::PointF;
using tolva::orx::gui::PortalRenderManager;
using tolva::orx::gui::SpotRenderer;
using tolva::orx::gui::TextRenderer;

using StillTest = RendererTest;

// At 1.5 s the alpha is half of 255 and the text has risen 22.5 pixels, 15 a second. The last line
// is drawn first, at y 77.5 cut to 77, and the line before it stands 20 higher. At 10 pixels a
// letter "cde" is 30 wide and starts at 100 - 15 = 85.
TEST_F(StillTest, ATextRisesAndFadesAndCentresEveryLineWithTheLastAtItsY) {
    std::vector<std::string> drawn;
    BoxFont font(&drawn, 20);
    TextRenderer text(&desktop, {"ab", "cde"}, PointF{100, 100}, &font, Lyra::Color(255, 255, 0));
    text.update(1.5f);
    EXPECT_FLOAT_EQ(text.age(), 1.5f);
    EXPECT_FLOAT_EQ(text.alpha(), 127.5f);
    EXPECT_FLOAT_EQ(text.position().y, 77.5f);
    Canvas canvas(200, 120);
    Lyra::Graphics graphics(&canvas.image);
    text.draw(&graphics);
    EXPECT_EQ(drawn, (std::vector<std::string>{"~cde@85,77", "~ab@90,57"}));
    // This brings the age to 3 s, where the alpha has run out and the text ends.
    text.update(1.5f);
    EXPECT_TRUE(text.is_finished());
}

TEST_F(StillTest, LettersOutsideAsciiNeitherThrowNorStopTheText) {
    std::vector<std::string> drawn;
    BoxFont font(&drawn, 20);
    // A letter beyond ASCII, and bytes that are no UTF-8 at all.
    TextRenderer text(&desktop, {"\xC3\x9C", "\xFF\xFEZ"}, PointF{50, 50}, &font, Lyra::Color(255, 255, 255));
    Canvas canvas(100, 100);
    Lyra::Graphics graphics(&canvas.image);
    EXPECT_NO_THROW({
        text.update(0.1f);
        text.draw(&graphics);
    });
    // Both lines are still drawn, so a bad one does not take the other with it. The text has risen
    // 1.5 pixels from 50, which gives y 48 and, one line higher, 28.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], "~@50,48");   // the undecodable line is drawn empty
    EXPECT_EQ(drawn[1], "~?@45,28");  // the wide letter is one character, centred
}

TEST_F(StillTest, APortalShowsNothingUntilTeleportAndAFlashInProgressIsNotRestarted) {
    SubLevelAnimatedSpriteDescriptor entry{"portal", {5.5f, 7.0f}, 300, 0.0f, 0.2f};
    SubLevelAnimatedSpriteDescriptor exit{"portal", {40.0f, 7.0f}, 300, 0.0f, 0.2f};
    PortalRenderManager portals(&desktop, entry, exit);
    EXPECT_EQ(portals.entry()->layer(), 300);
    Canvas canvas(64, 16);
    Lyra::Graphics graphics(&canvas.image);
    portals.entry()->draw(&graphics);
    // A fresh canvas of the same size stands for "nothing drawn".
    EXPECT_EQ(canvas.hash(), Canvas(64, 16).hash());
    portals.play_teleport();
    // Only the entry is moved on. The exit stays at frame 0, although play_teleport started both.
    portals.entry()->update(0.1f);
    EXPECT_EQ(portals.entry()->spot().current_frame(), 1);
    // A restart would put the entry back to frame 0, so the unchanged 1 shows that the running
    // flash was left alone.
    portals.play_teleport();
    EXPECT_EQ(portals.entry()->spot().current_frame(), 1);
    EXPECT_EQ(portals.exit()->spot().current_frame(), 0);
    portals.exit()->draw(&graphics);
    EXPECT_NE(canvas.rgb(42, 9), 0u);
}

TEST_F(StillTest, AFrameOfBackgroundStarsAndTextMatchesItsStoredPicture) {
    auto background = std::make_shared<Lyra::MemoryImage>();
    fill_image(*background, 48, 32, 0xFF203040u);
    desktop.add_renderer(
        std::make_shared<ImageRenderer>(&desktop, background, 0, tolva::math::Point2<int>{8, 8}));
    desktop.add_renderer(std::make_shared<SpotRenderer>(&desktop, tolva::lyra::skin().image("burst"),
                                                        PointF{20, 20}, 0.0f, PointF{8, 0}, PointF{}, 0.0f,
                                                        1.0f, true, 5000, false, true));
    // The text renderer is given only a pointer to this font, so the font has to last through all
    // the frames below.
    BoxFont font(nullptr, 10);
    desktop.add_renderer(std::make_shared<TextRenderer>(&desktop, std::vector<std::string>{"7"},
                                                        PointF{40, 30}, &font, Lyra::Color(255, 255, 255)));
    Canvas canvas(64, 48);
    Lyra::Graphics graphics(&canvas.image);
    for (int i = 0; i < 4; ++i) {
        // The star adds its colour to what is already there and the text is partly transparent, so
        // without clearing, earlier frames would show through in the last one, the only one
        // checked.
        canvas.image.Clear();
        desktop.frame(0.125f, &graphics);
    }
    // The star's centre has moved to (24, 20); at 0.5 s its third cel adds red 160 to the background.
    EXPECT_TRUE(canvas.near(22, 18, 0xC03040u)) << std::hex << canvas.rgb(22, 18);
    EXPECT_TRUE(canvas.near(8, 8, 0x203040u));
    EXPECT_EQ(canvas.rgb(7, 8), 0u);
    // The "7" has risen 7.5 pixels and faded to alpha 212: its box starts at (35, 16).
    EXPECT_GT(canvas.rgb(35, 16) >> 16, 0xD0u);
    // One row above the text's box the background is still untouched, which fixes the box's upper
    // edge.
    EXPECT_TRUE(canvas.near(35, 15, 0x203040u));
    EXPECT_EQ(canvas.hash(), 64423157u);
}

}  // namespace
}  // namespace gui_test
