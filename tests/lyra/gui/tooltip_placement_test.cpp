// Where a hover's tooltip stands among the controls of its screen: beside its own control, off the
// others where a side has room, and where no side has, where it covers least of them.
#include "lyra/gui/tooltip_placement.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace tolva::math {
void PrintTo(const Point2<int>& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }
}  // namespace tolva::math

namespace {

using tolva::lyra::place_tooltip_beside;
using Rect = tolva::math::Rect<int>;
using Point = tolva::math::Point2<int>;
using Size = tolva::math::Dimensions2<int>;

Rect box(int x, int y, int width, int height) { return Rect(Point(x, y), Size(width, height)); }

// A control, its tooltip's size and the other controls about it; where the tooltip stands, or
// nothing where it fits nowhere.
struct PlacementCase {
    const char* what;
    Rect owner;
    Size tooltip;
    std::vector<Rect> others;
    std::optional<Point> expected;
};

TEST(TooltipPlacement, ATooltipStandsOffTheOtherControlsWhereASideHasRoom) {
    // An 800 x 600 screen; the control at (300, 300), 60 x 60; the tooltip 200 x 50. Centred
    // above it, the tooltip would take (230, 246)..(430, 296); 4 pixels keep it off any control.
    const Rect owner = box(300, 300, 60, 60);
    struct Case {
        const char* what;
        std::vector<Rect> others;
        Point expected;
    } cases[] = {
        {"alone: centred above", {}, {230, 246}},
        {"a neighbour far off changes nothing", {box(600, 100, 60, 60)}, {230, 246}},
        // The map's next stage up and to the right, its foot level with the control's head.
        {"a neighbour up and to the right: slid left, still above", {box(362, 240, 60, 60)}, {158, 246}},
        {"a neighbour up and to the left: slid right", {box(236, 240, 60, 60)}, {300, 246}},
        {"a neighbour right above: below", {box(300, 240, 60, 56)}, {230, 364}},
        // Sliding so far that less than half the control lies next to it would tell of the wrong one.
        {"neighbours above on both hands: below", {box(240, 240, 56, 56), box(364, 240, 56, 56)}, {230, 364}},
        {"neighbours above and below: right",
         {box(300, 240, 60, 56), box(300, 364, 60, 56)},
         {364, 305}},
        {"neighbours above, below and right: left",
         {box(300, 240, 60, 56), box(300, 364, 60, 56), box(364, 300, 60, 60)},
         {96, 305}},
        // A tile on every side: the tooltip covers some wherever it goes, and goes where it covers
        // least. Above, slid as far left as it may (half the control beside it), it covers 30 x 50
        // of the tile there; at either end of the right or left side 220 x 25 or more.
        {"crowded on every side: above, slid to cover least",
         {box(300, 200, 60, 96), box(300, 364, 60, 96), box(364, 300, 220, 60), box(76, 300, 220, 60)},
         {130, 246}},
        // Above and below, wider tiles: 90 x 50 at best; left, 200 x 25; right, a small tile that
        // the tooltip slid up covers by 20 x 15 only.
        {"crowded on every side, least on the right: right, slid up",
         {box(240, 200, 120, 96), box(240, 364, 120, 96), box(76, 300, 220, 60), box(364, 310, 20, 40)},
         {364, 275}},
    };
    for (const Case& c : cases) {
        const std::optional<Point> at = place_tooltip_beside({200, 50}, owner, {800, 600}, c.others);
        ASSERT_TRUE(at.has_value()) << c.what;
        EXPECT_EQ(*at, c.expected) << c.what;
    }
}

TEST(TooltipPlacement, ATooltipKeepsInsideTheScreenAndFitsNowhereOnAScreenTooSmall) {
    const PlacementCase cases[] = {
        {"at the left edge, slid no further than the edge's gap", box(0, 300, 40, 40), {120, 30}, {}, Point{4, 266}},
        // The free place right of the neighbour lies outside the screen; the one below is taken.
        {"at the right edge with a neighbour above: below",
         box(760, 300, 40, 40),
         {120, 30},
         {box(700, 260, 40, 36)},
         Point{676, 344}},
        {"as tall as the screen, with no side left for it", box(0, 0, 800, 600), {60, 30}, {}, std::nullopt},
        {"wider than the screen", box(300, 300, 40, 40), {795, 30}, {}, std::nullopt},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(place_tooltip_beside(c.tooltip, c.owner, {800, 600}, c.others), c.expected) << c.what;
    }
}

// Within a band of the screen, as a strip of medals 54 pixels high keeps one for its tooltips: the
// same sides and rules, kTooltipGap inside the band's edges instead of the screen's.
TEST(TooltipPlacement, WithinAnAreaATooltipKeepsInsideItOrFitsNowhere) {
    const Rect band = box(29, 45, 756, 54);
    const PlacementCase cases[] = {
        // Above and below leave the band; on the right it stands level with the medal's middle.
        {"the first medal: right of it", box(32, 48, 48, 48), {300, 37}, {}, Point{84, 54}},
        {"neighbours on both hands: the right, hiding no more than the left would",
         box(400, 48, 48, 48),
         {300, 37},
         {box(346, 48, 48, 48), box(454, 48, 48, 48)},
         Point{452, 54}},
        {"too wide for either hand", box(400, 48, 48, 48), {400, 37}, {}, std::nullopt},
        {"higher than the band", box(32, 48, 48, 48), {300, 50}, {}, std::nullopt},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(tolva::lyra::place_tooltip_within(c.tooltip, c.owner, band, c.others), c.expected) << c.what;
    }
}

}  // namespace
