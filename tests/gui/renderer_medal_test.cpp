// The flying medal: it shrinks towards its cell, trails star puffs, and is handed to the strip in
// the frame in which it reaches or passes its target.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/render/renderer_medal.hpp"
#include "gui/render/renderer_still.hpp"
#include "lyra/config_store.hpp"
#include "lyra/skin.hpp"
#include "renderer_fixture.hpp"

namespace gui_test {
namespace {

using tolva::orx::gui::MedalDynamicRenderer;
using tolva::orx::gui::MedalStaticRenderer;
using tolva::orx::gui::PointF;
using tolva::orx::gui::RendererPtr;
using tolva::orx::gui::TextRenderer;

class MedalTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        resources.add_picture("effect_medal", 2, 2, 0xFFFFFF00u);
        medal_image = resources.add_picture("medal", 10, 10, 0xFFC0A000u);
    }
    std::string skin_nodes() const override {
        return "<trophy-room><medals><appearance_in_game position=\"100,0\" speed=\"0\" acceleration=\"400\" "
               "scale_start=\"3\" dtime_effect=\"0.25\"/><num color=\"255,0,0\"/></medals></trophy-room>"
               "<game><medals><font id=\"MedalFont\"/></medals></game>";
    }
    Lyra::MemoryImage* medal_image = nullptr;
};

TEST_F(MedalTest, AMedalShrinksOnItsWayAndArrivesInTheFrameItPassesItsTarget) {
    std::vector<std::pair<int, int>> arrived;
    auto medal = std::make_shared<MedalDynamicRenderer>(
        &desktop, [&](int index, int level) { arrived.emplace_back(index, level); }, 4, 2, medal_image,
        PointF{100, 50});
    desktop.add_renderer(medal);
    EXPECT_TRUE(medal->visible_while_paused());
    desktop.frame(0.25f, nullptr);  // 400 px/s² for 0.25 s: (0, 25) after the step
    EXPECT_EQ(medal->position(), (PointF{100, 25}));
    EXPECT_FLOAT_EQ(medal->scale(), 2.0f);  // halfway: half of the extra size left
    EXPECT_TRUE(arrived.empty());
    EXPECT_EQ(desktop.list.size(), 2u);  // the medal and its first puff of stars
    desktop.frame(0.25f, nullptr);       // y 25 + 200 * 0.25 = 75: past the target
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0], (std::pair{4, 2}));
    for (int i = 0; i < 100 && desktop.list.size() > 0; ++i) desktop.frame(0.25f, nullptr);
    EXPECT_EQ(desktop.list.size(), 0u);  // the medal and its puffs have all ended
    EXPECT_EQ(arrived.size(), 1u);
}

// The flying medal's scaled picture is centred on the medal's place: halfway to its target the
// 10 x 10 medal is drawn at twice its size, 20 x 20 about (100, 25), covering x and y from 90 and
// 15 (it covered them from 86 and 11).
TEST_F(MedalTest, AFlyingMedalIsDrawnCentredOnItsPlaceAtItsScale) {
    auto medal = std::make_shared<MedalDynamicRenderer>(&desktop, [](int, int) {}, 4, 2, medal_image, PointF{100, 50});
    desktop.add_renderer(medal);
    Canvas canvas(200, 100);
    Lyra::Graphics graphics(&canvas.image);
    desktop.frame(0.25f, &graphics);
    ASSERT_EQ(medal->position(), (PointF{100, 25}));
    ASSERT_FLOAT_EQ(medal->scale(), 2.0f);
    int left = canvas.image.GetWidth(), top = canvas.image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < canvas.image.GetHeight(); ++y) {
        for (int x = 0; x < canvas.image.GetWidth(); ++x) {
            if (!canvas.near(x, y, 0xC0A000u)) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    // The whole picture, its middle on the medal's place; without 3D acceleration the spot rounds
    // a grown picture's corner to the pixel to the right of and below the exact one.
    EXPECT_EQ(right - left + 1, 20);
    EXPECT_EQ(bottom - top + 1, 20);
    EXPECT_NEAR(left, 90, 1);
    EXPECT_NEAR(top, 15, 1);
}

// The count's line stands at the picture's top right, so the count keeps to the strip's upper part,
// away from the ways that begin below the strip.
TEST_F(MedalTest, ARestingMedalShowsItsCountOnlyAboveOneAtItsTopRight) {
    std::vector<std::string> drawn;
    resources.add_font("MedalFont", new BoxFont(&drawn, 20));
    resources.add_font("DebugFont", new BoxFont(&drawn, 10));
    tune("debug/@draw_medal_name", false);
    MedalStaticRenderer resting(&desktop, 4, 2, medal_image, {30, 40}, "Sniper");
    EXPECT_EQ(resting.top_left(), (tolva::math::Point2<int>{25, 35}));
    Canvas canvas(60, 80);
    Lyra::Graphics graphics(&canvas.image);
    resting.draw(&graphics);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(resting.count_box().width(), 0);
    EXPECT_TRUE(canvas.near(25, 35, 0xC0A000u));
    resting.increment_count();
    resting.increment_count();
    resting.draw(&graphics);
    // 10 wide, its right end at x 35; the line 20 high from y 35, its baseline the ascent below.
    EXPECT_EQ(resting.count_box(), (tolva::math::Rect<int>{{25, 35}, {10, 20}}));
    EXPECT_EQ(drawn, (std::vector<std::string>{"3@25,51"}));
    tune("debug/@draw_medal_name", true);
    drawn.clear();
    resting.set_count(1);
    resting.draw(&graphics);
    EXPECT_EQ(drawn, (std::vector<std::string>{"Sniper2@25,55"}));
}

// A pop-up's points stay readable where a medal, flying in at three times its size or resting in
// its cell, takes the same spot: the scene draws the text over it.
TEST_F(MedalTest, APopUpsPointsAreDrawnOverAMedalOnTheSameSpot) {
    const struct {
        const char* medal;
        RendererPtr renderer;
    } cases[] = {
        // It starts at the top, 30 x 30 and cut by the canvas edge, and barely moves in the first frame.
        {"flying", std::make_shared<MedalDynamicRenderer>(&desktop, [](int, int) {}, 4, 2, medal_image,
                                                          PointF{100, 80})},
        {"resting", std::make_shared<MedalStaticRenderer>(&desktop, 4, 2, medal_image,
                                                          tolva::math::Point2<int>{100, 0}, "Sniper")},
    };
    BoxFont font(nullptr, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.medal);
        desktop.list.clear();
        Canvas canvas(200, 100);
        Lyra::Graphics graphics(&canvas.image);
        desktop.add_renderer(c.renderer);
        desktop.frame(0.01f, &graphics);
        ASSERT_TRUE(canvas.near(98, 3, 0xC0A000u)) << std::hex << canvas.rgb(98, 3);  // the medal is there
        // "3" centred on x 100, its baseline near y 8: its 8 x 16 box takes in (98, 3).
        desktop.add_renderer(std::make_shared<TextRenderer>(&desktop, std::vector<std::string>{"3"},
                                                            PointF{100, 8}, &font, Lyra::Color(255, 0, 0)));
        canvas.image.Clear();
        desktop.frame(0.01f, &graphics);
        const std::uint32_t seen = canvas.rgb(98, 3);
        EXPECT_GT(seen >> 16, 0xF0u) << std::hex << seen;
        EXPECT_LT((seen >> 8) & 0xFFu, 0x10u) << std::hex << seen;
    }
}

}  // namespace
}  // namespace gui_test
