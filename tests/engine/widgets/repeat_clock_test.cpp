// Auto-repeat on the application's clock: a scroll bar in a running application, driven by
// scripted window messages on the fake-time desktop, repeats its arrow and its paging at the
// update rate, so the times between steps follow the fixed update period.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../app/app_fixture.hpp"
#include "engine/widgets/scrollbar.hpp"
#include "platform/clock.hpp"
#include "platform/messages.hpp"

namespace widget_test {
namespace {

namespace wm = platform::wm;

// Notes when, on the clock, the value changed.
class Timing : public Lyra::ScrollListener {
public:
    void ScrollPositionChanged(int, double value) override {
        if (value == last) return;
        last = value;
        times.push_back(platform::clock().now_ms());
    }
    double last = 0;
    std::vector<std::uint32_t> times;
};

class RepeatOnTheClock : public app_test::AppTest {
protected:
    RepeatOnTheClock() {
        app->Init();
        headless().show_window(app->mMainWindow, platform::ShowCommand::show_normal);
        DrainInput();
        app->mWidgetManager->AddWidget(&bar);
        bar.ResizeScrollbar(300, 100, 20, 220);  // arrows at y 100 and 300, a track of 180
        bar.SetMaxValue(1000);
        bar.SetPageSize(10);
        timing.times.clear();
    }
    ~RepeatOnTheClock() override { app->mWidgetManager->RemoveWidget(&bar); }

    void Press(int x, int y) {
        const std::intptr_t at = platform::make_point_lparam(x, y);
        headless().script({{app->mMainWindow, wm::kMouseMove, 0, at, 0},
                           {app->mMainWindow, wm::kLeftButtonDown, platform::kMkLeftButton, at, 0}});
        DrainInput();
        pressedAt = clock.now_ms();
    }
    void Release(int x, int y) {
        headless().script({{app->mMainWindow, wm::kLeftButtonUp, 0, platform::make_point_lparam(x, y), 0}});
        DrainInput();
    }
    // Times of the steps after the one at the press, relative to the press.
    std::vector<int> RepeatTimes() const {
        std::vector<int> times;
        for (std::size_t i = 1; i < timing.times.size(); ++i) {
            times.push_back(static_cast<int>(timing.times[i] - pressedAt));
        }
        return times;
    }

    Timing timing;
    Lyra::ScrollbarWidget bar{1, &timing};
    std::uint32_t pressedAt = 0;
};

TEST_F(RepeatOnTheClock, AHeldArrowRepeatsAfterAQuarterSecondThenEveryUpdate) {
    Press(310, 310);
    ASSERT_EQ(timing.times.size(), 1u);  // the step at the press
    RunFor(300);
    Release(310, 310);
    RunFor(100);
    const std::vector<int> repeats = RepeatTimes();
    ASSERT_GE(repeats.size(), 4u);
    // 24 held updates of 10 ms pass without a step; the 25th steps, then every one.
    EXPECT_GE(repeats.front(), 240);
    EXPECT_LE(repeats.front(), 260);
    for (std::size_t i = 1; i < repeats.size(); ++i) EXPECT_EQ(repeats[i] - repeats[i - 1], 10) << i;
    EXPECT_LE(repeats.back(), 310);  // nothing after the release
    EXPECT_EQ(bar.mValue, static_cast<double>(timing.times.size()));
}

TEST_F(RepeatOnTheClock, AHeldTrackPagesAfterAQuarterSecondThenEveryFiftyMilliseconds) {
    Press(310, 300 - 2);  // the track's far end: the thumb needs many pages to get there
    RunFor(400);
    const std::vector<int> repeats = RepeatTimes();
    ASSERT_GE(repeats.size(), 3u);
    EXPECT_GE(repeats.front(), 240);
    EXPECT_LE(repeats.front(), 260);
    for (std::size_t i = 1; i < repeats.size(); ++i) EXPECT_EQ(repeats[i] - repeats[i - 1], 50) << i;
    Release(310, 298);
}

}  // namespace
}  // namespace widget_test
