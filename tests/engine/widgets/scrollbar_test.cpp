// The slider's value from clicks and drags, and the scroll bar's clamping, reports, geometry,
// paging and arrow auto-repeat per update, thumb dragging and drawn arrows.
#include <gtest/gtest.h>

#include <vector>

#include "engine/widgets/scrollbar.hpp"
#include "engine/widgets/slider.hpp"
#include "widget_support.hpp"

namespace widget_test {
namespace {

using Lyra::ScrollbarWidget;
using Lyra::Slider;

struct Reports : Lyra::SliderListener, Lyra::ScrollListener {
    void SliderValueChanged(int, double value) override { values.push_back(value); }
    void ScrollPositionChanged(int, double value) override { values.push_back(value); }
    std::vector<double> values;
};

class SliderTest : public ManagerTest {
protected:
    SliderTest() {
        thumb.Create(10, 10);
        slider.Resize(100, 100, 110, 20);
        manager.AddWidget(&slider);
    }
    ~SliderTest() override { manager.RemoveAllWidgets(false, false); }

    Reports reports;
    Lyra::MemoryImage thumb;
    Slider slider{nullptr, &thumb, 3, &reports};
};

TEST_F(SliderTest, AClickOnTheTrackJumpsAtOnceButReportsOnlyAtTheRelease) {
    manager.MouseMove(155, 110);
    manager.MouseDown(155, 110, 1);
    EXPECT_DOUBLE_EQ(slider.mValue, 0.5);
    EXPECT_TRUE(reports.values.empty());
    manager.MouseUp(155, 110, 1);
    EXPECT_EQ(reports.values, (std::vector<double>{0.5}));
}

TEST_F(SliderTest, DraggingTheThumbReportsChangesAndClampsAtTheEnds) {
    manager.MouseMove(105, 110);  // on the thumb, 5 pixels in
    manager.MouseDown(105, 110, 1);
    EXPECT_TRUE(slider.mDragging);
    for (const int x : {155, 400, 500, 0, -50}) manager.MouseMove(x, 110);
    manager.MouseUp(-50, 110, 1);
    // Beyond either end the value stays clamped and is not reported again; the release always is.
    EXPECT_EQ(reports.values, (std::vector<double>{0.5, 1.0, 0.0, 0.0}));
    EXPECT_FALSE(slider.mDragging);
}

TEST_F(SliderTest, AThumbAsLongAsTheTrackCannotBeDragged) {
    slider.Resize(100, 100, 10, 20);
    manager.MouseMove(105, 110);
    manager.MouseDown(105, 110, 1);
    manager.MouseMove(150, 110);
    EXPECT_EQ(slider.mValue, 0.0);
    manager.MouseUp(150, 110, 1);
    EXPECT_EQ(reports.values, (std::vector<double>{0.0}));
}

class ScrollbarTest : public ManagerTest {
protected:
    // A vertical bar 20 wide and 220 high: arrows of 20 at both ends, a track of 180.
    ScrollbarTest() {
        manager.AddWidget(&bar);
        bar.ResizeScrollbar(0, 0, 20, 220);
    }
    ~ScrollbarTest() override { manager.RemoveAllWidgets(false, false); }

    // The updates (counted from 1) after which the value had changed.
    std::vector<int> UpdatesThatMoved(int updates) {
        std::vector<int> moved;
        double last = bar.mValue;
        for (int i = 1; i <= updates; ++i) {
            manager.UpdateFrame();
            if (bar.mValue != last) moved.push_back(i);
            last = bar.mValue;
        }
        return moved;
    }

    Reports reports;
    ScrollbarWidget bar{4, &reports};
};

TEST_F(ScrollbarTest, TheValueStaysInsideTheRangeAndEverySetIsReported) {
    bar.SetMaxValue(100);
    bar.SetPageSize(20);
    EXPECT_FALSE(bar.mDisabled);
    EXPECT_FALSE(bar.mUpButton->mDisabled);
    reports.values.clear();
    bar.SetValue(-5);  // once from the clamp, which saw a change, once from the set
    bar.SetValue(30);
    bar.SetValue(95);
    EXPECT_EQ(reports.values, (std::vector<double>{0, 0, 30, 80, 80}));
    EXPECT_TRUE(bar.AtBottom());
    bar.SetValue(78.5);
    EXPECT_FALSE(bar.AtBottom());
    bar.SetValue(79.5);
    EXPECT_TRUE(bar.AtBottom());

    bar.SetInvisibleIfNoScroll(true);
    bar.SetPageSize(100);
    EXPECT_EQ(bar.mValue, 0.0);
    EXPECT_TRUE(bar.mDisabled);
    EXPECT_TRUE(bar.mDownButton->mDisabled);
    EXPECT_FALSE(bar.mVisible);
    EXPECT_FALSE(bar.mUpButton->mVisible);
    bar.SetMaxValue(101);
    EXPECT_TRUE(bar.mVisible);
    EXPECT_FALSE(bar.mDisabled);
}

TEST_F(ScrollbarTest, ThumbSizeAndPosition) {
    const struct {
        double max, page, value;
        int size, position;
    } cases[] = {
        {100, 10, 0, 18, 20},   {100, 10, 90, 18, 182}, {100, 10, 45, 18, 101},
        {100000, 10, 0, 8, 20},  // never below 8 while scrolling is possible
        {10, 20, 0, 0, 20},     {20, 20, 0, 180, 20},   {0, 0, 0, 180, 20},
    };
    for (const auto& c : cases) {
        bar.SetMaxValue(c.max);
        bar.SetPageSize(c.page);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.GetThumbSize(), c.size) << c.max << " " << c.page;
        EXPECT_EQ(bar.GetThumbPosition(), c.position) << c.max << " " << c.page << " " << c.value;
    }
}

TEST_F(ScrollbarTest, HoldingTheTrackPagesAfter25UpdatesThenEvery5UntilTheThumbReachesTheMouse) {
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    manager.MouseMove(10, 120);
    manager.MouseDown(10, 120, 1);
    EXPECT_EQ(bar.mValue, 10);
    EXPECT_EQ(bar.mPagingMode, ScrollbarWidget::PAGING_FORWARD);
    EXPECT_EQ(UpdatesThatMoved(60), (std::vector<int>{25, 30, 35, 40}));
    EXPECT_EQ(bar.mValue, 50);  // the thumb (110 to 128) now covers the mouse
    EXPECT_EQ(bar.mPagingMode, ScrollbarWidget::PAGING_NONE);
    manager.MouseUp(10, 120, 1);
}

TEST_F(ScrollbarTest, HoldingAnArrowStepsAtThePressThenEveryUpdateAfter24) {
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    manager.MouseMove(10, 210);  // the down arrow
    manager.MouseDown(10, 210, 1);
    EXPECT_EQ(bar.mValue, 1);
    EXPECT_EQ(UpdatesThatMoved(27), (std::vector<int>{25, 26, 27}));
    manager.MouseUp(10, 210, 1);
    EXPECT_EQ(UpdatesThatMoved(5), (std::vector<int>{}));
    EXPECT_EQ(bar.mValue, 4);
}

TEST_F(ScrollbarTest, DraggingTheThumbMovesTheValueByThePixelsMoved) {
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    manager.MouseMove(10, 25);
    manager.MouseDown(10, 25, 1);
    EXPECT_TRUE(bar.mThumbDragging);
    manager.MouseMove(10, 106);  // 81 of the 162 free pixels
    EXPECT_DOUBLE_EQ(bar.mValue, 45);
    manager.MouseMove(10, 400);
    EXPECT_DOUBLE_EQ(bar.mValue, 90);
    manager.MouseUp(10, 400, 1);
    EXPECT_FALSE(bar.mThumbDragging);
}

// A picture of solid columns, one colour each, opaque.
void FillColumns(Lyra::MemoryImage& image, int height, const std::vector<std::uint32_t>& columns) {
    image.Create(static_cast<int>(columns.size()), height);
    for (int y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < columns.size(); ++x) {
            image.GetBits()[static_cast<std::size_t>(y) * columns.size() + x] = 0xFF000000u | columns[x];
        }
    }
    image.OnPixelsChanged();
}

TEST(SliderLook, CapsATiledMiddleAndTheThumbAtItsValue) {
    constexpr std::uint32_t A = 0x200000, B = 0x400000, C = 0x600000, T = 0x800000;
    Lyra::MemoryImage track;
    FillColumns(track, 2, {A, B, C});
    Lyra::MemoryImage thumb;
    FillColumns(thumb, 4, {T, T});
    Slider slider(&track, &thumb, 1, nullptr);
    slider.Resize(0, 0, 10, 4);
    slider.SetValue(0.5);
    Canvas canvas(10, 4);
    Lyra::Graphics graphics(&canvas.mImage);
    slider.Draw(&graphics);
    const std::uint32_t row[10] = {A, B, B, B, T, T, B, B, B, C};
    for (int x = 0; x < 10; ++x) {
        // Opaque pixels may lose one step of a channel in the blend.
        EXPECT_NEAR(static_cast<double>(canvas.Pixel(x, 1) >> 16), static_cast<double>(row[x] >> 16), 1.0)
            << x;
    }
    EXPECT_EQ(canvas.Pixel(0, 0), 0u);  // the track is two rows high, centred
    EXPECT_NE(canvas.Pixel(4, 0), 0u);  // the thumb is the widget's height
}

TEST(ScrollButtonLook, ArrowsPointTheirWay) {
    constexpr std::uint32_t kArrow = 0x000000;
    const struct {
        int id, type;
        bool horizontal;
        // Two points: the arrow's tip and the end of its wide base.
        int tipX, tipY, baseX, baseY;
    } cases[] = {
        {0, 0, false, 3, 2, 0, 5},  // up
        {1, 0, false, 3, 5, 0, 2},  // down
        {0, 2, false, 3, 2, 0, 5},  // type 2 with id 0: up
        {1, 1, false, 3, 2, 0, 5},  // type 1: up whatever the id
        {0, 4, false, 2, 3, 5, 0},  // type 4 with id 0: left
        {1, 0, true, 5, 3, 2, 0},   // right
    };
    for (const auto& c : cases) {
        Lyra::ScrollbuttonWidget button(c.id, nullptr, c.type);
        button.mHorizontal = c.horizontal;
        button.Resize(0, 0, 9, 9);
        Canvas canvas(9, 9);
        Lyra::Graphics graphics(&canvas.mImage);
        button.Draw(&graphics);
        EXPECT_EQ(canvas.Pixel(c.tipX, c.tipY), kArrow) << c.id << " " << c.type;
        EXPECT_EQ(canvas.Pixel(c.baseX, c.baseY), kArrow) << c.id << " " << c.type;
        // Beside the tip there is no arrow.
        EXPECT_NE(canvas.Pixel(c.horizontal || c.type == 4 ? c.tipX : c.tipX - 1,
                               c.horizontal || c.type == 4 ? c.tipY - 1 : c.tipY),
                  kArrow)
            << c.id << " " << c.type;
    }
}

}  // namespace
}  // namespace widget_test
