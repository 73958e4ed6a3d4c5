// The campaign map's level badges as generated: in each, the row of figures (trees, waves or
// sparks) under the number stands centred in the round window, and every figure is whole, clear
// of the rim.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "content_fixture.hpp"
#include "engine/resources/image_file.hpp"

namespace content_test {
namespace {

// The badge's round window is centred in the picture; its rim, 4 px wide, runs 8 px in from the
// picture's edge, so the window's ground shows up to 10 px in.
constexpr int kBadgeSize = 110;
constexpr double kCentre = kBadgeSize / 2.0;
constexpr double kGroundRadius = kCentre - 10;
// Below this row the number is left behind; the figures are at their widest further down.
constexpr int kFirstFigureRow = static_cast<int>(kCentre) + 4;
// Ground pixels differ from the ground's gradient by rounding only; a figure's far more.
constexpr int kGroundTolerance = 24;

struct Rgb {
    double r, g, b;
};
Rgb rgb_of(std::uint32_t argb) {
    return {static_cast<double>(argb >> 16 & 0xFF), static_cast<double>(argb >> 8 & 0xFF), static_cast<double>(argb & 0xFF)};
}
double difference(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class LevelBadges : public InContentFolder {};

TEST_F(LevelBadges, EachRowOfFiguresIsCentredInTheWindowAndWholeInsideItsRim) {
    const core::Levels levels("data/levels-xml");
    ASSERT_GT(levels.size(), 0u);
    for (unsigned level = 0; level < levels.size(); ++level) {
        const std::string path = "data/images/gui/campaign-level-button-stage" + std::to_string(level) + "-light_on.png";
        const std::unique_ptr<ImageLib::Image> badge(ImageLib::LoadImageFile(path, true));
        ASSERT_NE(badge, nullptr) << path;
        ASSERT_EQ(badge->GetWidth(), kBadgeSize) << path;
        ASSERT_EQ(badge->GetHeight(), kBadgeSize) << path;
        auto at = [&](int x, int y) { return rgb_of(badge->GetBits()[y * kBadgeSize + x]); };
        // The window's ground is a gradient from top to bottom, read where nothing stands on it: on
        // the middle column just inside the rim, above the number and below the figures.
        const int top = static_cast<int>(kCentre - kGroundRadius) + 2, bottom = static_cast<int>(kCentre + kGroundRadius) - 2;
        const Rgb top_ground = at(kBadgeSize / 2, top), bottom_ground = at(kBadgeSize / 2, bottom);
        auto ground = [&](int y) {
            const double t = static_cast<double>(y - top) / (bottom - top);
            return Rgb{top_ground.r + t * (bottom_ground.r - top_ground.r), top_ground.g + t * (bottom_ground.g - top_ground.g),
                       top_ground.b + t * (bottom_ground.b - top_ground.b)};
        };
        int left = kBadgeSize, right = -1, figures_at_rim = 0;
        for (int y = 0; y < kBadgeSize; ++y) {
            for (int x = 0; x < kBadgeSize; ++x) {
                const double from_centre = std::hypot(x + 0.5 - kCentre, y + 0.5 - kCentre);
                // Pixels the rim's soft inner edge may touch are the rim's.
                if (from_centre > kGroundRadius - 1) continue;
                if (difference(at(x, y), ground(y)) <= kGroundTolerance) continue;
                // A figure cut by the window, or pressed against it, shows in the band inside the rim.
                if (from_centre > kGroundRadius - 4) ++figures_at_rim;
                if (y >= kFirstFigureRow) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_GT(right - left, kGroundRadius) << path << ": the row of figures spans the window";
        EXPECT_NEAR((left + right + 1) / 2.0, kCentre, 1.5)
            << path << ": the row runs from x = " << left << " to " << right << ", the window's centre is " << kCentre;
        EXPECT_EQ(figures_at_rim, 0) << path << ": pixels of figures against the rim";
    }
}

}  // namespace
}  // namespace content_test
