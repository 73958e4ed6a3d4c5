// The shooter as the game draws it over the generated playfields: its picture whole, the ball it
// holds standing in its two cups where the shipped configuration places it, and the picture on
// the rail painted into every background at both ends of its travel.
#include <algorithm>
#include <cstdint>

#include "core/levels.hpp"
#include "core/sub_level_graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "gui/support/tuning.hpp"
#include "skin_fixture.hpp"

namespace content_test {
namespace {

namespace gui = tolva::orx::gui;

class ShooterTest : public InProgramSkins {
protected:
    void SetUp() override {
        InProgramSkins::SetUp();
        ASSERT_TRUE(skin->load_resources("Init"));
        ASSERT_TRUE(skin->load_resources("Common"));
        shooter = dynamic_cast<Lyra::MemoryImage*>(skin->image("platform"));
        ASSERT_NE(shooter, nullptr);
    }
    bool drawn(int x, int y) const { return (shooter->GetBits()[y * shooter->GetWidth() + x] >> 24) != 0; }

    Lyra::MemoryImage* shooter = nullptr;
};

TEST_F(ShooterTest, ThePictureIsWholeAndItsTwoBallsStandEvenlyAboutItsMiddle) {
    const int w = shooter->GetCellWidth(), h = shooter->GetCellHeight();
    // A shape that reaches the picture's edge is cut off flat there.
    for (int x = 0; x < w; ++x) {
        EXPECT_FALSE(drawn(x, 0)) << "cut at the top at x " << x;
        EXPECT_FALSE(drawn(x, h - 1)) << "cut at the bottom at x " << x;
    }
    for (int y = 0; y < h; ++y) {
        EXPECT_FALSE(drawn(0, y)) << "cut on the left at y " << y;
        EXPECT_FALSE(drawn(w - 1, y)) << "cut on the right at y " << y;
    }
    Lyra::Image* ball = skin->image("platform_ball_red");
    ASSERT_NE(ball, nullptr);
    const float bw = static_cast<float>(ball->GetCellWidth()), bh = static_cast<float>(ball->GetCellHeight());
    const float places[2][2] = {{gui::tuning::platform_ball0_x.get(), gui::tuning::platform_ball0_y.get()},
                                {gui::tuning::platform_ball1_x.get(), gui::tuning::platform_ball1_y.get()}};
    for (const auto& place : places) {
        EXPECT_TRUE(place[0] >= 0 && place[1] >= 0 && place[0] + bw <= static_cast<float>(w) && place[1] + bh <= static_cast<float>(h))
            << "a ball at (" << place[0] << "," << place[1] << ") stands off the shooter";
        // Its middle is in the shooter's drawing, not on a bare corner of the picture.
        EXPECT_TRUE(drawn(static_cast<int>(place[0] + bw / 2), static_cast<int>(place[1] + bh / 2)));
    }
    // The cups are cut at the same height, one each side of the middle the shots leave from.
    EXPECT_EQ(places[0][1], places[1][1]);
    EXPECT_FLOAT_EQ(places[0][0] + bw / 2 + places[1][0] + bw / 2, static_cast<float>(w));
}

// Under each of the shooter's drawn columns the rail's row shows the rail, at both limits.
TEST_F(ShooterTest, AtBothEndsOfItsTravelTheShooterStandsOnItsRail) {
    core::Levels levels("data/levels-xml");
    int first_drawn = shooter->GetCellWidth(), last_drawn = -1;
    for (int y = 0; y < shooter->GetHeight(); ++y)
        for (int x = 0; x < shooter->GetCellWidth(); ++x)
            if (drawn(x, y)) {
                first_drawn = std::min(first_drawn, x);
                last_drawn = std::max(last_drawn, x);
            }
    ASSERT_LE(first_drawn, last_drawn);
    const int half = shooter->GetCellWidth() / 2;
    for (unsigned l = 0; l < levels.size(); ++l)
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            const core::SubLevelGraphics& g = levels.get(l).get(s).graphics();
            const auto picture = skin->get_image(std::string(gui::tuning::kBackgroundsFolder) + g.background_image(), true);
            auto* background = dynamic_cast<Lyra::MemoryImage*>(picture.get());
            ASSERT_NE(background, nullptr) << l + 1 << "-" << s + 1;
            const int row = static_cast<int>(g.platform_position_y());
            const auto colour_at = [&](int screen_x) {
                const int x = screen_x - gui::tuning::kBackgroundCorner.x;
                if (x < 0 || x >= background->GetWidth()) return 0u;
                return background->GetBits()[row * background->GetWidth() + x] & 0xFFFFFFu;
            };
            // The rail's colour where the shooter starts, half way.
            const std::uint32_t rail = colour_at(static_cast<int>((g.platform_limit_left() + g.platform_limit_right()) / 2.0f));
            for (const float centre : {g.platform_limit_left(), g.platform_limit_right()}) {
                const int left = static_cast<int>(centre) - half;
                for (const int x : {left + first_drawn, left + last_drawn})
                    EXPECT_EQ(colour_at(x), rail) << l + 1 << "-" << s + 1 << ": the shooter at " << centre << " reaches x " << x
                                                  << ", off its rail";
            }
        }
}

}  // namespace
}  // namespace content_test
