// The shooter as the game draws it over the generated playfields: its picture whole, the ball it
// holds standing in its two cups where the shipped configuration places it, and the picture on
// the rail painted into every background at both ends of its travel.
#include <algorithm>
#include <cstdint>

#include "core/levels.hpp"
#include "core/sub_level_graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "content/skin_builder.hpp"
#include "gui/support/tuning.hpp"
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

// The mean colour of the drawn pixels within `radius` of (cx, cy), by channel; a picture's
// pixels at half-pixel places blend into their neighbours, a mean over a disc hardly changes.
std::array<double, 3> mean_colour(Lyra::MemoryImage* image, double cx, double cy, double radius) {
    std::array<double, 3> sum{};
    int count = 0;
    for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y) {
        for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight() || dx * dx + dy * dy > radius * radius) continue;
            const std::uint32_t p = image->GetBits()[y * image->GetWidth() + x];
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
            ++count;
        }
    }
    for (double& channel : sum) channel /= count > 0 ? count : 1;
    return sum;
}

bool alike(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    constexpr double kTolerance = 12;
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > kTolerance) return false;
    return true;
}

const char* const kColours[] = {"red", "green", "blue", "yellow", "black", "grey", "purple", "white"};

// The page shows the shooter where its picture lies on the page, holding what play shows: a ball
// to fire where the game puts the shooter's ball (its middle shifted by the configured shift) and
// the one ball that comes next in both cups, each at the places the configuration gives play.
TEST_F(ShooterTest, TheHowToPlayPageShowsTheShooterWithItsBallsWherePlayShowsThem) {
    auto* page = dynamic_cast<Lyra::MemoryImage*>(skin->image("menu/help/background"));
    ASSERT_NE(page, nullptr);
    const double left = zarvok_content::kHelpShooterCorner.x, top = zarvok_content::kHelpShooterCorner.y;
    const int w = shooter->GetCellWidth(), h = shooter->GetCellHeight();
    // The shooter's own wood at both ends, where no ball lies.
    for (const double x : {12.0, w - 12.0}) {
        EXPECT_TRUE(alike(mean_colour(page, left + x, top + 30, 3), mean_colour(shooter, x, 30, 3)))
            << "no shooter at (" << left << "," << top << ") on the page";
    }
    // Which of the game's ball pictures a place of the page shows, by its middle; empty for none.
    const auto shown_at = [&](const std::string& prefix, double ball_left, double ball_top) {
        for (const char* colour : kColours) {
            auto* ball = dynamic_cast<Lyra::MemoryImage*>(skin->image(prefix + colour));
            if (ball == nullptr) continue;
            const double half_w = ball->GetCellWidth() / 2.0, half_h = ball->GetCellHeight() / 2.0;
            if (alike(mean_colour(page, ball_left + half_w, ball_top + half_h, 7), mean_colour(ball, half_w, half_h, 7)))
                return std::string(colour);
        }
        return std::string();
    };
    // Play puts the shooter's middle at its position and the ball it fires there shifted, drawn
    // from its middle less half its cel's width in whole pixels.
    Lyra::Image* fired_picture = skin->image("ball-red");
    ASSERT_NE(fired_picture, nullptr);
    const float shift = tolva::orx::logic::config::get(tolva::orx::logic::config::platform_ball_shift);
    const double fired_left = left + w / 2.0 - fired_picture->GetCellWidth() / 2;
    const double fired_top = top + h / 2.0 + shift - fired_picture->GetCellHeight() / 2;
    EXPECT_NE(shown_at("ball-", fired_left, fired_top), "") << "no ball to fire above the shooter's middle";
    const std::string first = shown_at("platform_ball_", left + gui::tuning::platform_ball0_x.get(), top + gui::tuning::platform_ball0_y.get());
    const std::string second = shown_at("platform_ball_", left + gui::tuning::platform_ball1_x.get(), top + gui::tuning::platform_ball1_y.get());
    EXPECT_NE(first, "") << "no next ball in the left cup";
    EXPECT_EQ(first, second) << "the cups show two balls, where play shows the next one in both";
}

}  // namespace
}  // namespace content_test
