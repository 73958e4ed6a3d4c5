// The start of the desktop's rising texts: whole inside the playfield below the HUD for all of
// their rise, and stacked off the texts still showing instead of printed over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

TEST_F(PopUpLayoutTest, TheAreaEndsFourPixelsAboveTheBandKeptClearAtTheBottom) {
    const struct {
        float floor, bottom;
    } cases[] = {
        {517.5f, 513.5f},
        {590, 586},
        {700, 586},  // a band below the background takes nothing of it
        {30, 48},    // nor does one above the HUD leave less than nothing
    };
    for (const auto& c : cases) {
        const RectF area = tolva::orx::gui::pop_up_area({14, 10, 786, 590}, {14, 10, 786, 44}, c.floor);
        EXPECT_EQ(area, (RectF{18, 48, 782, c.bottom})) << "floor " << c.floor << ": " << describe(area);
    }

    // A text from deep in the band starts just above it, further from its spot than a stack reaches,
    // and stays there all its rise.
    layout.set_area(tolva::orx::gui::pop_up_area({14, 10, 786, 590}, {14, 10, 786, 44}, 480));
    auto t = text({"Chain x2", "Speed bonus +20"}, {400, 590});
    EXPECT_EQ(t->extent().bottom(), 476.0f);
    EXPECT_GT(590 - t->position().y, PopUpLayout::kStackReach);
    while (!t->is_finished()) {
        EXPECT_TRUE(inside(t->extent(), layout.area())) << t->age() << " s: " << describe(t->extent());
        t->update(0.1f);
    }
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

// Every pair of texts still showing stands apart.
void expect_apart(const std::vector<std::shared_ptr<TextRenderer>>& texts, const std::string& when) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[i]->is_finished() || texts[j]->is_finished()) continue;
            EXPECT_FALSE(overlap(texts[i]->extent(), texts[j]->extent()))
                << when << ": " << describe(texts[i]->extent()) << " on " << describe(texts[j]->extent());
        }
}

TEST_F(PopUpLayoutTest, OneWordRepeatedAtOneSpotShowsOnceWithItsCount) {
    std::vector<std::shared_ptr<TextRenderer>> shown;
    // Fourteen in quick succession at the left edge, as a chain pushed home again and again gives.
    for (int i = 0; i < 14; ++i) {
        for (auto& t : shown) t->update(0.1f);
        shown.push_back(text({"HOME!"}, {20, 300}));
    }
    const auto showing = std::count_if(shown.begin(), shown.end(), [](const auto& t) { return !t->is_finished(); });
    EXPECT_EQ(showing, 1);
    EXPECT_EQ(shown.back()->lines(), (std::vector<std::wstring>{L"HOME! x14"}));
    EXPECT_EQ(shown.back()->position(), (PointF{63, 300})) << "at the spot, shifted in from the edge";

    auto other_spot = text({"HOME!"}, {400, 300});
    EXPECT_EQ(other_spot->lines(), (std::vector<std::wstring>{L"HOME!"})) << "another spot counts on its own";
    auto other_word = text({"50"}, {20, 300});
    EXPECT_EQ(other_word->lines(), (std::vector<std::wstring>{L"50"}));
    EXPECT_FALSE(shown.back()->is_finished());
    shown.back()->update(TextRenderer::kLifetime);
    EXPECT_EQ(text({"HOME!"}, {20, 300})->lines(), (std::vector<std::wstring>{L"HOME!"})) << "once it is gone, counting starts anew";
}

TEST_F(PopUpLayoutTest, TextsWithNoRoomNearTheirSpotEndTheOldestInTheirWayAndNeverCoverOneAnother) {
    std::vector<std::shared_ptr<TextRenderer>> shown;
    const PointF spot{400, 300};
    for (int i = 0; i < 20; ++i) {
        shown.push_back(text({"Chain x" + std::to_string(i + 2)}, spot));
        expect_apart(shown, "after text " + std::to_string(i));
        const PointF at = shown.back()->position();
        EXPECT_LE(std::abs(at.y - spot.y), PopUpLayout::kStackReach) << "text " << i << " stands off its spot";
        for (auto& t : shown) t->update(0.05f);
    }
    EXPECT_TRUE(shown.front()->is_finished()) << "the oldest made room";
    EXPECT_FALSE(shown.back()->is_finished());
}

TEST_F(PopUpLayoutTest, TextsKeepClearOfTheGivenBoxesForAllTheirRise) {
    // A medal resting under the HUD at the top right, and a den lower down on the left.
    const std::vector<RectF> keep_clear{{700, 52, 748, 100}, {100, 400, 176, 476}};
    struct Case {
        const char* where;
        PointF spot;
    } cases[] = {
        {"on the medal", {724, 76}},
        {"just under the medal", {724, 120}},
        {"on the den", {138, 438}},
        {"just under the den", {138, 500}},
    };
    for (const Case& c : cases) {
        auto t = std::make_shared<TextRenderer>(&desktop, std::vector<std::string>{"2000"}, c.spot, &font, Lyra::Color(255, 255, 255));
        layout.place(t, keep_clear);
        EXPECT_LE(std::abs(t->position().y - c.spot.y), PopUpLayout::kStackReach + TextRenderer::kRise + 1.0f) << c.where;
        while (!t->is_finished()) {
            for (const RectF& box : keep_clear) EXPECT_FALSE(overlap(t->extent(), box)) << c.where << " at " << t->age() << " s: " << describe(t->extent());
            EXPECT_TRUE(inside(t->extent(), layout.area())) << c.where;
            t->update(0.1f);
        }
    }
}

TEST_F(PopUpLayoutTest, ATextFromAmongManyMedalsStartsClearOfThemHoweverFarThatIs) {
    // Eleven medals earned in one stage rest in rows under the HUD at the top right, as a grid taller
    // than a text may stray from its spot; a chain bursts between them.
    std::vector<RectF> medals;
    for (int k = 0; k < 11; ++k) {
        const float left = 632.0f + 52.0f * static_cast<float>(k % 3), top = 60.0f + 52.0f * static_cast<float>(k / 3);
        medals.push_back({left, top, left + 40.0f, top + 40.0f});
    }
    for (const PointF spot : {PointF{700, 110}, PointF{650, 170}, PointF{760, 230}}) {
        auto t = std::make_shared<TextRenderer>(&desktop, std::vector<std::string>{"120", "Chain x3"}, spot, &font,
                                                Lyra::Color(255, 255, 255));
        layout.place(t, medals);
        while (!t->is_finished()) {
            for (const RectF& medal : medals)
                ASSERT_FALSE(overlap(t->extent(), medal)) << "from (" << spot.x << ", " << spot.y << ") at " << t->age()
                                                          << " s: " << describe(t->extent());
            EXPECT_TRUE(inside(t->extent(), layout.area()));
            t->update(0.1f);
        }
    }
}

TEST_F(PopUpLayoutTest, WithoutAPlayfieldATextStaysAtItsSpot) {
    PopUpLayout none;
    auto t = std::make_shared<TextRenderer>(&desktop, std::vector<std::string>{"10"}, PointF{0, 0}, &font, Lyra::Color(255, 255, 255));
    none.place(t);
    EXPECT_EQ(t->position(), (PointF{0, 0}));
}

}  // namespace
}  // namespace gui_test
