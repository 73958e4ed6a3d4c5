// The start of the desktop's rising texts: whole inside the playfield below the HUD for all of
// their rise, and stacked off the texts still showing instead of printed over them.
#include <gtest/gtest.h>

#include <sstream>

#include "gui/render/pop_up_layout.hpp"
#include "gui/render/renderer_still.hpp"
#include "renderer_fixture.hpp"

namespace gui_test {
namespace {

using tolva::orx::gui::PointF;
using tolva::orx::gui::PopUpLayout;
using tolva::orx::gui::RectF;
using tolva::orx::gui::TextRenderer;

std::string describe(const RectF& r) {
    std::ostringstream s;
    s << "(" << r.left() << "," << r.top() << ")-(" << r.right() << "," << r.bottom() << ")";
    return s.str();
}

bool inside(const RectF& box, const RectF& area) {
    return box.left() >= area.left() && box.right() <= area.right() && box.top() >= area.top() && box.bottom() <= area.bottom();
}

bool overlap(const RectF& a, const RectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

class PopUpLayoutTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // The playfield's background at (14, 10), 772 x 580, under a HUD 34 high at the same corner.
        layout.set_area(tolva::orx::gui::pop_up_area({14, 10, 786, 590}, {14, 10, 786, 44}));
    }
    // Lines of the box font: 10 px a letter, 16 above the baseline and 4 below, 20 a line.
    std::shared_ptr<TextRenderer> text(std::vector<std::string> lines, PointF at) {
        auto t = std::make_shared<TextRenderer>(&desktop, std::move(lines), at, &font, Lyra::Color(255, 255, 255));
        layout.place(t);
        return t;
    }
    BoxFont font{nullptr, 20};
    PopUpLayout layout;
};

TEST_F(PopUpLayoutTest, TheAreaIsTheBackgroundBelowTheHudFourPixelsInFromBoth) {
    EXPECT_EQ(layout.area(), (RectF{18, 48, 782, 586}));
    EXPECT_EQ(tolva::orx::gui::pop_up_area({14, 10, 786, 590}, {0, 0, 800, 5}), (RectF{18, 14, 782, 586}))
        << "a HUD above the background takes nothing of it";
}

TEST_F(PopUpLayoutTest, ATextAtEachEdgeIsShiftedInJustFarEnoughToStayWholeInsideAllItsRise) {
    struct Case {
        const char* where;
        PointF spot;
        PointF start;
    } cases[] = {
        {"inside", {400, 300}, {400, 300}},
        // "Speed bonus +20" is 150 wide: half of it hangs past the frame on the left.
        {"left edge", {20, 300}, {93, 300}},
        {"left edge, between two pixels", {0.5f, 300}, {93.5f, 300}},
        {"right edge", {780, 300}, {707, 300}},
        // Its two lines reach 36 above the baseline, and it rises 45 more (and a pixel for rounding)
        // under the area's top at 48.
        {"under the menu button", {740, 40}, {707, 130}},
        {"bottom", {400, 590}, {400, 582}},
        {"bottom left corner", {0, 600}, {93, 582}},
    };
    for (const Case& c : cases) {
        auto t = text({"Chain x2", "Speed bonus +20"}, c.spot);
        EXPECT_EQ(t->position(), c.start) << c.where;
        while (!t->is_finished()) {
            EXPECT_TRUE(inside(t->extent(), layout.area())) << c.where << " at " << t->age() << " s: " << describe(t->extent());
            t->update(0.1f);
        }
    }
}

TEST_F(PopUpLayoutTest, TextsThatStartAtOneSpotAreStackedAndStayApartWhileTheyShow) {
    std::vector<std::shared_ptr<TextRenderer>> shown;
    for (const char* line : {"120", "Chain x3", "Combo x2", "Sniper shot"}) shown.push_back(text({line}, {400, 300}));
    EXPECT_EQ(shown[0]->position(), (PointF{400, 300})) << "the first keeps its spot";
    for (int step = 0; step < 29; ++step) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(inside(shown[i]->extent(), layout.area())) << i;
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(overlap(shown[i]->extent(), shown[j]->extent()))
                    << i << " " << describe(shown[i]->extent()) << " on " << j << " " << describe(shown[j]->extent());
        }
        for (auto& t : shown) t->update(0.1f);
    }
}

TEST_F(PopUpLayoutTest, AStackUnderTheHudGrowsDownwardAndAFinishedTextLeavesItsSpotFree) {
    auto first = text({"50"}, {400, 44});
    auto second = text({"Chain x2"}, {400, 44});
    EXPECT_GT(second->extent().top(), first->extent().bottom()) << "below, since above is the HUD";
    first->update(TextRenderer::kLifetime);
    second->update(TextRenderer::kLifetime);
    first.reset();
    second.reset();
    auto third = text({"80"}, {400, 300});
    EXPECT_EQ(third->position(), (PointF{400, 300}));
    EXPECT_EQ(text({"90"}, {100, 300})->position(), (PointF{100, 300})) << "a text beside it is not moved";
}

TEST_F(PopUpLayoutTest, WithoutAPlayfieldATextStaysAtItsSpot) {
    PopUpLayout none;
    auto t = std::make_shared<TextRenderer>(&desktop, std::vector<std::string>{"10"}, PointF{0, 0}, &font, Lyra::Color(255, 255, 255));
    none.place(t);
    EXPECT_EQ(t->position(), (PointF{0, 0}));
}

}  // namespace
}  // namespace gui_test
