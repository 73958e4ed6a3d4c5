// Start-up: what Init builds, the one running copy (a second start tells the first and ends with
// 0), the display's fallbacks and failures while the main window is made, and the application
// object's own small operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <deque>
#include <thread>

#include "app_fixture.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/raster/software_triangles.hpp"
#include "engine/sound/music_interface.hpp"
#include "engine/sound/sound_manager.hpp"
#include "platform/single_instance.hpp"

namespace app_test {
namespace {

using Lyra::DDInterface;

// Drives Init on a headless platform and checks what it leaves behind: windows, timer, interfaces,
// exit codes and message boxes. What Init depends on, such as the command line, a rival
// SingleInstance, a ScriptedDisplay or an injected fault, has to be in place before the call. An
// Init that gives up ends in ExitRequested, so the test goes on and can read the recorded code.
// ScriptedDisplay replaces the result of a display start while the real one still runs, which lets
// DisplayFallbacks walk Init through its retries. The AppObject tests work on a bare TestApp
// without Init.
class AppStartup : public AppTest {};

TEST_F(AppStartup, InitBuildsTheWindowsDisplaySoundAndMusic) {
    app->mMuteCount = 1;
    app->Init();
    EXPECT_TRUE(app->mInitialized);
    ASSERT_NE(app->mMainWindow, 0u);
    ASSERT_NE(app->mInvisibleWindow, 0u);
    EXPECT_EQ(headless().window(app->mInvisibleWindow)->spec.kind, platform::WindowKind::invisible);
    EXPECT_EQ(headless().window(app->mMainWindow)->spec.width, 800);
    EXPECT_EQ(headless().window(app->mMainWindow)->spec.height, 600);
    ASSERT_NE(app->mDDInterface, nullptr);
    EXPECT_NE(app->mSoundManager, nullptr);
    EXPECT_NE(app->mMusicInterface, nullptr);
    EXPECT_NE(app->mNotifyMessage, 0u);
    // Registering the same name again gives the same id, so this checks the name the message was
    // registered under.
    EXPECT_EQ(app->mNotifyMessage, headless().register_window_message("NotifyZarvokTest"));
    // The update timer runs on the main window.
    const auto timers = headless().timers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].window, app->mMainWindow);
    EXPECT_EQ(timers[0].id, Lyra::LyraAppBase::kUpdateTimerId);
    EXPECT_EQ(timers[0].period_ms, 10u);
    // The mouse maps one to one onto the playfield.
    int x = 123;
    int y = 456;
    app->mWidgetManager->MapMouseToLogical(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
}

TEST_F(AppStartup, InitFillsTheSoftwareTriangleTable) {
    // The table is global and an earlier test in the same process may have filled it; clearing it
    // first ties the result to this Init.
    std::fill(std::begin(Lyra::gSoftwareTriangleFillers), std::end(Lyra::gSoftwareTriangleFillers), nullptr);
    app->Init();
    for (int slot = 0; slot < Lyra::kSoftwareFillerCount; ++slot) {
        EXPECT_NE(Lyra::gSoftwareTriangleFillers[slot], nullptr) << slot;
    }
}

TEST_F(AppStartup, ASecondCopyTellsTheRunningOneAndEndsWithZero) {
    platform::Signal told(platform::system_clock());
    platform::SingleInstance running("ZarvokTest", [&told] { told.set(); });
    ASSERT_EQ(running.status(), platform::SingleInstance::Status::holder);
    // With a key set there are settings to read, so the check at the end shows that Init stopped
    // before reading them.
    app->mRegKey = "Tolvarin\\ZarvokTest";

    EXPECT_THROW(app->Init(), ExitRequested);
    EXPECT_EQ(app->exitCodes, std::vector<int>{0});
    EXPECT_TRUE(told.wait_ms(5000));
    // The running copy keeps its settings to itself.
    EXPECT_FALSE(app->mSettingsWereRead);
}

TEST_F(AppStartup, AScreensaverStartRunsBesideTheRunningCopy) {
    // Holds the same name as in the test above, where Init ended the second start; here the start
    // must neither exit nor keep an instance of its own.
    platform::SingleInstance running("ZarvokTest", {});
    app->SetCommandLine("zarvok -screensaver");
    app->Init();
    EXPECT_TRUE(app->exitCodes.empty());
    EXPECT_FALSE(app->mSingleInstance);
    EXPECT_EQ(app->GetCursorKind(), 11);
}

TEST_F(AppStartup, TheRunningCopyComesToTheFrontWhenAnotherStarts) {
    app->Init();
    headless().show_window(app->mMainWindow, platform::ShowCommand::minimise);
    // Empties the queue first, so that a pending message in the loop below can be taken for the
    // notice from the second copy.
    DrainInput();
    platform::SingleInstance second("ZarvokTest", {});
    ASSERT_EQ(second.status(), platform::SingleInstance::Status::another_running);
    ASSERT_EQ(second.meet_running_copy(), platform::SingleInstance::Outcome::handed_over);
    // The notice arrives on the listener thread, which posts it into the window system.
    for (int i = 0; i < 2000 && headless().pending_messages() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DrainInput();
    EXPECT_EQ(headless().window_state(app->mMainWindow), platform::WindowState::normal);
}

// A display that answers Init with the results it is given, then succeeds.
class ScriptedDisplay : public DDInterface {
public:
    ScriptedDisplay(Lyra::LyraAppBase* app, std::deque<int> results) : DDInterface(app), mResults(std::move(results)) {}
    int Init(platform::WindowId window, bool windowed) override {
        modes.push_back(windowed);
        // The real start runs even when a refusal is scripted; once the script is used up, its own
        // result is what the application gets.
        const int result = DDInterface::Init(window, windowed);
        if (mResults.empty()) return result;
        const int scripted = mResults.front();
        mResults.pop_front();
        // Set after the base call, so this is the text that Init's failure message ends with.
        mLastError = "refused";
        return scripted;
    }
    std::vector<bool> modes;  // the windowed flag of each Init

private:
    std::deque<int> mResults;
};

class DisplayFallbacks : public AppTest {
protected:
    ScriptedDisplay* UseDisplay(std::deque<int> results) {
        auto display = std::make_unique<ScriptedDisplay>(app.get(), std::move(results));
        // Taken before the move: the application owns the display from then on, and the pointer is
        // good only as long as it keeps it.
        ScriptedDisplay* raw = display.get();
        app->SetDisplayDriver(std::move(display));
        return raw;
    }

    void ExpectFallbackToAWindow(int refusal) {
        // One refusal only: the full-screen start gets it, and the second start, in a window, gets
        // the real result.
        ScriptedDisplay* display = UseDisplay({refusal});
        app->mIsWindowed = false;
        app->Init();
        EXPECT_EQ(display->modes, (std::vector<bool>{false, true}));
        EXPECT_TRUE(app->mIsWindowed);
        EXPECT_TRUE(app->mFullScreenTried);
        EXPECT_FALSE(headless().window(app->mMainWindow)->spec.full_screen);
        EXPECT_TRUE(app->exitCodes.empty());
    }
};

TEST_F(DisplayFallbacks, AnUnusableDepthInAWindowForcesFullScreen) {
    // mIsWindowed is true by default, so the first start is in a window and the retry goes full
    // screen.
    ScriptedDisplay* display = UseDisplay({DDInterface::RESULT_INVALID_COLORDEPTH});
    app->Init();
    EXPECT_EQ(display->modes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(app->mForceFullScreen);
    EXPECT_FALSE(app->mIsPhysWindowed);
    EXPECT_TRUE(headless().window(app->mMainWindow)->spec.full_screen);
    EXPECT_TRUE(app->exitCodes.empty());
}

TEST_F(DisplayFallbacks, ARefusedExclusiveModeFallsBackToAWindow) {
    ExpectFallbackToAWindow(DDInterface::RESULT_EXCLUSIVE_FAIL);
}

TEST_F(DisplayFallbacks, ARefusedModeChangeFallsBackToAWindow) {
    ExpectFallbackToAWindow(DDInterface::RESULT_DISPCHANGE_FAIL);
}

TEST_F(DisplayFallbacks, NeitherWindowNorFullScreenEndsWithTheDepthMessage) {
    // Full screen is refused first, then the window for its depth. An unusable depth alone would
    // lead on to full screen, but that has been tried by now, so the start ends here.
    UseDisplay({DDInterface::RESULT_EXCLUSIVE_FAIL, DDInterface::RESULT_INVALID_COLORDEPTH});
    app->mIsWindowed = false;
    EXPECT_THROW(app->Init(), ExitRequested);
    EXPECT_EQ(app->exitCodes, std::vector<int>{1});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Please set your desktop color depth to 16 bit.");
}

TEST_F(DisplayFallbacks, AFailedThreeDStartFallsBackWithoutAMessage) {
    ScriptedDisplay* display = UseDisplay({DDInterface::RESULT_3D_FAIL});
    // 3D is on beforehand, so finding it off after Init shows the fallback at work and not a
    // default.
    display->mIs3D = true;
    app->Init();
    EXPECT_FALSE(app->Is3DAccelerated());
    EXPECT_TRUE(app->m3DSettingChanged);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(app->exitCodes.empty());
}

TEST_F(DisplayFallbacks, AnyOtherFailureNamesTheResultAndEndsWithOne) {
    UseDisplay({DDInterface::RESULT_SURFACE_FAIL});
    EXPECT_THROW(app->Init(), ExitRequested);
    EXPECT_EQ(app->exitCodes, std::vector<int>{1});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL refused");
}

TEST_F(DisplayFallbacks, AWindowThatCannotBeMadeEndsWithOne) {
    headless().inject_faults(platform::HeadlessFaults{.create_window = true});
    EXPECT_THROW(app->Init(), ExitRequested);
    EXPECT_EQ(app->exitCodes, std::vector<int>{1});
    ASSERT_EQ(boxes.shown().size(), 1u);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(boxes.shown()[0].text.rfind("Failed to create the main window: ", 0), 0u);
}

TEST(AppObject, StringTableDefaultsAndReplacements) {
    TestApp app;
    // The question mark would come back if the table had no such entry.
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", L"?"), L"OK");
    EXPECT_EQ(app.GetString("UP_TO_DATE_TITLE", L"?"), L"Up to Date");
    EXPECT_EQ(app.GetString("NO_SUCH_ID", L"the default"), L"the default");
    app.SetString("DIALOG_BUTTON_OK", L"Gut");
    app.SetString("NEW_ID", L"new");
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", L"?"), L"Gut");
    EXPECT_EQ(app.GetString("NEW_ID", L"?"), L"new");
}

TEST(AppObject, ConstructionSetsTheDefaults) {
    TestApp app;
    EXPECT_EQ(Lyra::gApplication, &app);
    EXPECT_EQ(app.mTitle, L"LyraApp");
    EXPECT_EQ(app.mDemoFileName, "lyraapp.dmo");
    EXPECT_EQ(app.mUpdatePeriod, 10);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_EQ(app.mPreferredX, -1);
    EXPECT_NE(app.mWidgetManager, nullptr);
    EXPECT_NE(app.mResourceManager, nullptr);
    // Programs here carry no version block.
    EXPECT_EQ(app.mProductVersion, "");
}

TEST(AppObject, DialogButtonsOtherThanYesAndNoMakeNoButtonEvent) {
    TestApp app;
    const struct {
        int button;
        std::vector<std::string> events;
    } cases[] = {{1000, {"down 2007", "up 2007"}}, {1001, {"down 3007", "up 3007"}}, {1002, {}}, {0, {}}};
    for (const auto& c : cases) {
        app.buttonEvents.clear();
        app.OnDialogButtonDown(7, c.button);
        app.OnDialogButtonUp(7, c.button);
        EXPECT_EQ(app.buttonEvents, c.events) << c.button;
    }
}

TEST(AppObject, MutingIsCountedAndAppliedToBothVolumes) {
    TestApp app;
    struct CountingMusic : Lyra::MusicInterface {
        void SetVolume(double volume) override { last = volume; }
        // No volume is negative, so -1 shows that SetVolume has not been called since it was set.
        double last = -1.0;
    };
    auto music = std::make_unique<CountingMusic>();
    CountingMusic* musicView = music.get();
    app.mMusicInterface = std::move(music);

    app.Mute(false);
    app.Mute(false);
    app.Unmute(false);
    EXPECT_TRUE(app.IsMuted());
    EXPECT_EQ(musicView->last, 0.0);
    // While muted, the new volume is kept but the music stays at 0; the last unmute hands 0.4 on.
    app.SetMusicVolume(0.4);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.4);
    EXPECT_EQ(musicView->last, 0.0);
    app.Unmute(false);
    EXPECT_FALSE(app.IsMuted());
    EXPECT_DOUBLE_EQ(musicView->last, 0.4);
    // One unmute too many changes nothing but applies the volumes again.
    musicView->last = -1.0;
    // Both counts are at 0 already and must not go below it; the change from -1 to 0.4 shows that
    // the volume was still applied.
    app.Unmute(true);
    EXPECT_EQ(app.mMuteCount, 0);
    EXPECT_EQ(app.mAutoMuteCount, 0);
    EXPECT_DOUBLE_EQ(musicView->last, 0.4);
}

}  // namespace
}  // namespace app_test
