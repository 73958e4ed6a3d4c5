// The main loop on a fake clock: the update rate, the lag cap and bursts after a stall, relaxed
// catch-up, fractional updates for vsync-synchronised frames, drawing after updates, deferred
// deletion by nesting depth, and that an idle loop waits instead of spinning.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app_fixture.hpp"
#include "engine/support/debug_trace.hpp"
#include "platform/registry_store.hpp"
#include "platform/termination_signals.hpp"

namespace app_test {
namespace {

class AppLoop : public AppTest {
protected:
    // Init, then a second of running so the loop is in its steady pace.
    void StartSteady() {
        StartWithWidget();
        // As Run would: an empty loading body is done at once and handled by the first update.
        app->StartLoadingThread();
        app->WaitForLoadingThread();
        RunFor(1000);
        ASSERT_TRUE(app->mLoadingHandled);
    }

    // Passes until the loop next waits for input; the updates run meanwhile.
    int UpdatesUntilIdle() {
        const int updatesBefore = app->mUpdateCount;
        const int waitsBefore = desktop->waits();
        for (int pass = 0; pass < 10000 && desktop->waits() == waitsBefore; ++pass) app->ProcessOneStep(nullptr);
        return app->mUpdateCount - updatesBefore;
    }
};

TEST_F(AppLoop, RunsOneHundredUpdatesPerSimulatedSecond) {
    StartSteady();
    const int updatesBefore = app->mUpdateCount;
    RunFor(1000);
    EXPECT_EQ(app->mUpdateCount - updatesBefore, 100);
    EXPECT_GE(widget.updates, 100);
}

TEST_F(AppLoop, AnIdleLoopWaitsForTheNextUpdateInsteadOfSpinning) {
    StartSteady();
    const int waitsBefore = desktop->waits();
    const std::uint64_t waitedBefore = desktop->waitedMs();
    const int passes = RunFor(1000);
    // All of the second went by in waits, about one per update; a spinning loop would have made
    // the fake clock stand still.
    EXPECT_EQ(desktop->waitedMs() - waitedBefore, 1000u);
    EXPECT_GE(desktop->waits() - waitsBefore, 100);
    EXPECT_LE(desktop->waits() - waitsBefore, 200);
    EXPECT_LT(passes, 1500);
}

TEST_F(AppLoop, AStallIsCaughtUpByAtMostTwentyUpdatesDrawnEveryTen) {
    StartSteady();
    app->updatesAtRedraw.clear();
    const int updatesBefore = app->mUpdateCount;
    clock.advance_ms(5000);
    EXPECT_EQ(UpdatesUntilIdle(), 20);

    // No run of more than ten updates goes by without a draw.
    int previous = updatesBefore;
    for (const int updates : app->updatesAtRedraw) {
        EXPECT_LE(updates - previous, 10);
        previous = updates;
    }
    EXPECT_GE(app->updatesAtRedraw.size(), 2u);
}

TEST_F(AppLoop, ARelaxedBacklogDoesNotBurstAfterAPause) {
    const struct {
        bool relax;
        int updates;
    } cases[] = {{false, 20}, {true, 1}};
    StartSteady();
    for (const auto& c : cases) {
        RunFor(100);
        app->ClearUpdateBacklog(c.relax);
        clock.advance_ms(300);
        EXPECT_EQ(UpdatesUntilIdle(), c.updates) << c.relax;
    }
    // The relaxed pace lasts a second of running, then the lag counts again.
    RunFor(1000);
    EXPECT_EQ(app->mRelaxCountdown, 0);
}

TEST_F(AppLoop, EveryDrawFollowsAnUpdate) {
    StartSteady();
    app->updatesAtRedraw.clear();
    const int drawsBefore = app->mDrawCount;
    RunFor(500);
    ASSERT_GE(app->updatesAtRedraw.size(), 2u);
    for (std::size_t i = 1; i < app->updatesAtRedraw.size(); ++i) {
        EXPECT_GT(app->updatesAtRedraw[i], app->updatesAtRedraw[i - 1]);
    }
    EXPECT_EQ(app->mDrawCount - drawsBefore, static_cast<int>(app->updatesAtRedraw.size()));
}

TEST_F(AppLoop, VSyncedFramesAt60HzAddFractionalUpdates) {
    app->mVSyncUpdates = true;
    StartSteady();
    ASSERT_EQ(app->mRefreshRate, 60);
    app->fractions.clear();
    const int updatesBefore = app->mUpdateCount;
    const int fractionalBefore = widget.fractionalUpdates;
    RunFor(1000);
    const int frames = static_cast<int>(app->fractions.size());
    for (const float fraction : app->fractions) EXPECT_FLOAT_EQ(fraction, 1000.0f / 600.0f);
    EXPECT_NEAR(frames, 60, 1);
    // 1.6667 updates a frame: a second update on about two frames in three.
    EXPECT_NEAR(app->mUpdateCount - updatesBefore, 100, 2);
    EXPECT_EQ(widget.fractionalUpdates - fractionalBefore, frames);
}

// Full screen synchronises the updates to the frames, and nothing here waits for the screen's
// refresh as a flip would: the frames are spaced by its period all the same, so the game keeps its
// pace, the loop its rests, and the check that finds updates racing ahead of the screen stays quiet.
TEST_F(AppLoop, VSyncedFramesInFullScreenAreSpacedByTheRefreshPeriod) {
    app->mVSyncUpdates = true;
    headless().set_screen_size(platform::Point{800, 600});  // the window fills it: full screen
    StartSteady();
    ASSERT_FALSE(app->mIsPhysWindowed);
    ASSERT_EQ(app->mRefreshRate, 60);
    app->fractions.clear();
    const int updatesBefore = app->mUpdateCount;
    RunFor(3000);
    EXPECT_NEAR(static_cast<int>(app->fractions.size()), 180, 3);
    EXPECT_NEAR(app->mUpdateCount - updatesBefore, 300, 3);
    EXPECT_FALSE(app->mVSyncBroken);
}

// A full-screen menu whose picture changes every few updates draws only now and then: the frames
// that find nothing new are skipped, and the updates keep their pace of a hundred a second.
TEST_F(AppLoop, SparseFramesInFullScreenKeepTheUpdatesAtTheirPace) {
    app->mVSyncUpdates = true;
    headless().set_screen_size(platform::Point{800, 600});
    widget.changeEvery = 4;
    StartSteady();
    ASSERT_FALSE(app->mIsPhysWindowed);
    const int updatesBefore = app->mUpdateCount;
    RunFor(3000);
    EXPECT_NEAR(app->mUpdateCount - updatesBefore, 300, 3);
}

TEST_F(AppLoop, WithoutVSyncTheWidgetsGetNoFractionalUpdates) {
    StartSteady();
    EXPECT_EQ(widget.fractionalUpdates, 0);
    EXPECT_FALSE(app->fractions.empty());
    for (const float fraction : app->fractions) EXPECT_FLOAT_EQ(fraction, 1.0f);
}

class DeletionSpy : public Lyra::Widget {
public:
    explicit DeletionSpy(bool& deleted) : mDeleted(deleted) {}
    ~DeletionSpy() override { mDeleted = true; }

private:
    bool& mDeleted;
};

TEST_F(AppLoop, ADeferredObjectGoesOnceTheLoopIsBackAtItsDepth) {
    const struct {
        int deferredAt;
        int passAt;
        bool deleted;
    } cases[] = {{2, 3, false}, {2, 2, true}, {2, 0, true}, {0, 1, false}};
    for (const auto& c : cases) {
        bool deleted = false;
        app->mNestingDepth = c.deferredAt;
        app->DeferDelete(new DeletionSpy(deleted));
        app->mNestingDepth = c.passAt;
        app->ProcessDeferredDeletes();
        EXPECT_EQ(deleted, c.deleted) << c.deferredAt << " at " << c.passAt;
        app->mNestingDepth = 0;
        app->ProcessDeferredDeletes();
        EXPECT_TRUE(deleted);
    }
}

TEST_F(AppLoop, StoppedUpdatesStillHandOutInputAndWait) {
    const struct {
        const char* what;
        double speed;
        bool screenSaver;
    } cases[] = {{"speed 0", 0.0, false}, {"the system screen saver runs", 1.0, true}};
    StartSteady();
    for (const auto& c : cases) {
        app->mSpeedFactor = c.speed;
        app->mSystemScreenSaverRunning = c.screenSaver;
        widget.log.clear();
        const int updatesBefore = app->mUpdateCount;
        headless().script({platform::Message{app->mMainWindow, platform::wm::kKeyDown, 'K', 0, 0}});
        const int waitsBefore = desktop->waits();
        const int passes = RunFor(200);
        EXPECT_EQ(app->mUpdateCount, updatesBefore) << c.what;
        EXPECT_EQ(widget.log, std::vector<std::string>{"keydown 75"}) << c.what;
        EXPECT_GE(desktop->waits() - waitsBefore, 10) << c.what;
        EXPECT_LT(passes, 200) << c.what;
    }
    app->mSpeedFactor = 1.0;
    app->mSystemScreenSaverRunning = false;
}

TEST_F(AppLoop, AShutdownFromAnotherThreadIsCarriedOutByTheLoop) {
    StartSteady();
    std::thread([this] { app->Shutdown(); }).join();
    EXPECT_FALSE(app->mShutdown);
    EXPECT_TRUE(app->mShutdownRequestedByOtherThread);
    RunFor(100);
    EXPECT_TRUE(app->mShutdown);
    EXPECT_FALSE(app->ProcessOneStep(nullptr));
}

TEST_F(AppLoop, RunEndsWhenTheWindowIsClosedAndReportsItsCounts) {
    std::string trace;
    Lyra::ScopedDebugTraceSink sink([&trace](std::string_view text) { trace += text; });
    StartWithWidget();
    app->mStartLoadingThread = false;
    std::thread closer([this] {
        // Let the loop run a little, then close the window as its close button would.
        clock.wait_until_ms(clock.now_ms() + 500, [] { return false; });
        desktop->post_message(platform::Message{app->mMainWindow, platform::wm::kClose, 0, 0, 0});
    });
    app->Run();
    closer.join();
    EXPECT_TRUE(app->mShutdown);
    EXPECT_FALSE(app->mRunning);
    EXPECT_GT(app->mUpdateCount, 0);
    EXPECT_NE(trace.find("Update Count  = " + std::to_string(app->mUpdateCount) + "\r\n"), std::string::npos);
    EXPECT_NE(trace.find("Draw Count    = "), std::string::npos);
}

// The run is marked in progress when it begins: a start that fails before it leaves the settings
// as it found them.
TEST_F(AppLoop, TheRunIsMarkedInProgressWhenItBeginsNotByItsStart) {
    std::filesystem::remove(platform::default_registry_path());
    app->mRegKey = "Tolvarin\\ZarvokTest";
    StartWithWidget();
    app->mStartLoadingThread = false;
    EXPECT_FALSE(std::filesystem::exists(platform::default_registry_path())) << "the start wrote the settings";
    std::optional<std::uint32_t> markedWhileRunning;
    std::thread closer([&] {
        clock.wait_until_ms(clock.now_ms() + 500, [] { return false; });
        markedWhileRunning = platform::RegistryStore(platform::default_registry_path())
                                 .get_dword("SOFTWARE\\Tolvarin\\ZarvokTest", "InProgress");
        desktop->post_message(platform::Message{app->mMainWindow, platform::wm::kClose, 0, 0, 0});
    });
    app->Run();
    closer.join();
    EXPECT_EQ(markedWhileRunning, std::optional<std::uint32_t>(1u));
}

TEST_F(AppLoop, ATerminationSignalClosesTheWindowAsItsCloseButtonDoes) {
    struct sigaction saved {};
    sigaction(SIGTERM, nullptr, &saved);
    ASSERT_TRUE(platform::install_termination_signals());
    std::string trace;
    Lyra::ScopedDebugTraceSink sink([&trace](std::string_view text) { trace += text; });
    StartWithWidget();
    app->mStartLoadingThread = false;
    std::thread killer([this] {
        clock.wait_until_ms(clock.now_ms() + 500, [] { return false; });
        SendTerminationSignal(SIGTERM);
    });
    app->Run();
    killer.join();
    sigaction(SIGTERM, &saved, nullptr);
    EXPECT_TRUE(app->mShutdown);
    EXPECT_TRUE(app->mClosedByUser) << "the close went through the window's own close";
    EXPECT_TRUE(app->exitCodes.empty());
    EXPECT_NE(trace.find("Signal 15: closing"), std::string::npos);
    EXPECT_NE(trace.find("Update Count  = "), std::string::npos) << "Run ended as after a close";
    EXPECT_EQ(platform::take_termination_request(), 0);
}

}  // namespace
}  // namespace app_test
