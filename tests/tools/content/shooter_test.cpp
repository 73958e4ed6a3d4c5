// The shooter as the game draws it over the generated playfields: its picture whole, the ball it
// holds standing in its two cups where the shipped configuration places it, the picture on the
// rail painted into every background at both ends of its travel, and How to Play showing it so.
#include <algorithm>
#include <cstdint>
#include <cmath>

#include "core/levels.hpp"
#include "core/sub_level_graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "gui/support/tuning.hpp"
#include "help_page.hpp"
#include "logic/config.hpp"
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

const char* const kColours[] = {"red", "green", "blue", "yellow", "black", "grey", "purple", "white"};

// The page shows the shooter holding what play shows: a ball to fire where the game puts the
// shooter's ball (its middle shifted by the configured shift) and the one ball that comes next in
// both cups, each within half a pixel of the place the configuration gives play, all in the
// game's own pictures.
TEST_F(ShooterTest, TheHowToPlayPageShowsTheShooterWithItsBallsWherePlayShowsThem) {
    const std::vector<HelpPicture> shooters = help_pictures_of(*skin, "platform");
    ASSERT_EQ(shooters.size(), 1u) << "the page shows the shooter once";
    const PageBox at = shooters.front().box;
    const int w = shooter->GetCellWidth(), h = shooter->GetCellHeight();
    // Which of the game's ball pictures of a family the page shows at a place; empty for none.
    const auto shown_at = [&](const std::string& prefix, double left, double top) {
        for (const char* colour : kColours)
            for (const HelpPicture& ball : help_pictures_of(*skin, prefix + colour))
                if (std::abs(ball.box.x - left) <= 0.5 && std::abs(ball.box.y - top) <= 0.5) return std::string(colour);
        return std::string();
    };
    // Play puts the shooter's middle at its position and the ball it fires there shifted, drawn
    // from its middle less half its cel's width in whole pixels.
    Lyra::Image* fired_picture = skin->image("ball-red");
    ASSERT_NE(fired_picture, nullptr);
    const float shift = tolva::orx::logic::config::get(tolva::orx::logic::config::platform_ball_shift);
    const double fired_left = at.x + w / 2.0 - fired_picture->GetCellWidth() / 2;
    const double fired_top = at.y + h / 2.0 + shift - fired_picture->GetCellHeight() / 2;
    EXPECT_NE(shown_at("ball-", fired_left, fired_top), "") << "no ball to fire above the shooter's middle";
    const std::string first = shown_at("platform_ball_", at.x + gui::tuning::platform_ball0_x.get(), at.y + gui::tuning::platform_ball0_y.get());
    const std::string second = shown_at("platform_ball_", at.x + gui::tuning::platform_ball1_x.get(), at.y + gui::tuning::platform_ball1_y.get());
    EXPECT_NE(first, "") << "no next ball in the left cup";
    EXPECT_EQ(first, second) << "the cups show two balls, where play shows the next one in both";
}

}  // namespace
}  // namespace content_test
