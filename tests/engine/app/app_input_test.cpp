// The main window's input path: scripted messages through the window procedure and the input
// queue to the widgets, with the queue's coalescing, the capture, the focus and mute rules, and
// the placement of the main window.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>

#include "app_fixture.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/messages.hpp"
#include "platform/registry_store.hpp"

namespace app_test {
namespace {

namespace wm = platform::wm;
using platform::make_point_lparam;

class AppInput : public AppTest {
protected:
    platform::Message At(std::uint32_t msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) const {
        return platform::Message{app->mMainWindow, msg, wparam, lparam, 0};
    }
    std::vector<std::uint32_t> Queued() const {
        std::vector<std::uint32_t> msgs;
        for (const auto& message : app->mInputQueue) msgs.push_back(message.msg);
        return msgs;
    }
};

std::uintptr_t WheelParam(int delta) { return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16; }

TEST_F(AppInput, ScriptedMessagesReachTheWidgetsInOrder) {
    StartWithWidget();
    const int muteBefore = app->mMuteCount;
    headless().script({
        At(wm::kMouseMove, 0, make_point_lparam(100, 50)),
        At(wm::kLeftButtonDown, platform::kMkLeftButton, make_point_lparam(100, 50)),
        At(wm::kMouseMove, platform::kMkLeftButton, make_point_lparam(110, 60)),
        At(wm::kLeftButtonUp, 0, make_point_lparam(110, 60)),
        At(wm::kLeftButtonDoubleClick, platform::kMkLeftButton, make_point_lparam(110, 60)),
        At(wm::kLeftButtonUp, 0, make_point_lparam(110, 60)),
        At(wm::kRightButtonDown, platform::kMkRightButton, make_point_lparam(110, 60)),
        At(wm::kRightButtonUp, 0, make_point_lparam(110, 60)),
        At(wm::kMouseWheel, WheelParam(-120)),
        At(wm::kMouseWheel, WheelParam(240)),
        At(wm::kKeyDown, 'A', 1),
        At(wm::kKeyDown, 'A', 1 | platform::kKeyWasDown),
        At(wm::kChar, 'a'),
        At(wm::kKeyUp, 'A', 1 | platform::kKeyWasDown | platform::kKeyReleased),
        At(wm::kChar, 0xD83D),
        At(wm::kChar, 0xDE00),
        At(wm::kChar, 0xDC00),  // a second half alone is no character
        At(wm::kKeyDown, platform::vk::kShift),
    });
    DrainInput();
    // The active flag follows each activation as it arrives, so they come one pump apart.
    headless().script({At(wm::kActivateApp, 0)});
    DrainInput();
    headless().script({
        At(wm::kActivateApp, 1),
        At(wm::kClose),
        At(wm::kKeyDown, 'B'),  // nothing follows a close
    });
    DrainInput();

    const std::vector<std::string> expected = {
        "enter", "move 100,50",
        "down 100,50 b0 c1",
        "drag 110,60",
        "drag 110,60", "up 110,60 b0 c1",
        "down 110,60 b0 c2",
        "drag 110,60", "up 110,60 b0 c1",
        "down 110,60 b1 c1",
        "drag 110,60", "up 110,60 b1 c1",
        "wheel -1", "wheel 2",
        "keydown 65", "keydown 65", "char 97", "keyup 65",
        "char 128512",
        "keydown 16",
        // Losing the focus releases the held keys first.
        "keyup 16", "lostfocus",
        "gotfocus",
    };
    EXPECT_EQ(widget.log, expected);
    EXPECT_TRUE(app->mShutdown);
    EXPECT_TRUE(app->mClosedByUser);
    // Focus loss muted once and the return of the focus took it back.
    EXPECT_EQ(app->mMuteCount, muteBefore);
    EXPECT_FALSE(app->mWidgetManager->mKeyDown[platform::vk::kShift]);
}

TEST_F(AppInput, TheCaptureStaysWhileAnotherButtonIsHeld) {
    StartWithWidget();
    headless().script({
        At(wm::kLeftButtonDown, platform::kMkLeftButton, make_point_lparam(5, 5)),
        At(wm::kRightButtonDown, platform::kMkLeftButton | platform::kMkRightButton, make_point_lparam(5, 5)),
        At(wm::kLeftButtonUp, platform::kMkRightButton, make_point_lparam(5, 5)),
    });
    DrainInput();
    EXPECT_EQ(headless().capture(), app->mMainWindow);
    headless().script({At(wm::kRightButtonUp, 0, make_point_lparam(5, 5))});
    DrainInput();
    EXPECT_EQ(headless().capture(), 0u);
    EXPECT_EQ(app->mWidgetManager->mDownButtons, 0);
}

TEST_F(AppInput, TheQueueCoalescesRepeatsAndStopsAtAClose) {
    app->Init();
    const struct {
        const char* what;
        std::vector<std::uint32_t> sent;
        std::vector<std::uint32_t> queued;
    } cases[] = {
        {"a timer after a timer", {wm::kTimer, wm::kTimer}, {wm::kTimer}},
        {"timers apart", {wm::kTimer, wm::kKeyDown, wm::kTimer}, {wm::kTimer, wm::kKeyDown, wm::kTimer}},
        {"one colour or display change",
         {wm::kSysColorChange, wm::kKeyDown, wm::kDisplayChange, wm::kSysColorChange},
         {wm::kSysColorChange, wm::kKeyDown}},
        {"nothing after a close", {wm::kClose, wm::kKeyDown, wm::kTimer, wm::kClose}, {wm::kClose}},
        {"the middle double click is not queued", {wm::kMiddleButtonDoubleClick, wm::kMouseMove},
         {wm::kMouseMove}},
    };
    for (const auto& c : cases) {
        app->mInputQueue.clear();
        for (const std::uint32_t msg : c.sent) app->MainWindowProc(At(msg));
        EXPECT_EQ(Queued(), c.queued) << c.what;
    }
    app->mInputQueue.clear();
}

TEST_F(AppInput, AltF4ClosesThroughTheSystemAndOtherAltKeysAreSwallowed) {
    app->Init();
    DrainInput();
    app->MainWindowProc(At(wm::kSysKeyDown, 'X', platform::kKeyAltDown));
    EXPECT_EQ(headless().pending_messages(), 0u);
    app->MainWindowProc(At(wm::kSysKeyDown, platform::vk::kF1 + 3, platform::kKeyAltDown));
    platform::Message posted;
    ASSERT_TRUE(headless().peek_message(posted));
    EXPECT_EQ(posted.msg, wm::kClose);
}

TEST_F(AppInput, NothingIsQueuedWhileAPopupIsUp) {
    app->Init();
    app->mInputQueue.clear();
    app->mInPopup = true;
    app->MainWindowProc(At(wm::kKeyDown, 'A'));
    EXPECT_TRUE(app->mInputQueue.empty());
    app->mInPopup = false;
}

TEST_F(AppInput, MinimisingMutesAndRestoringUnmutesInBalance) {
    StartWithWidget();
    ASSERT_TRUE(app->mLastActiveState);
    const int muteBefore = app->mMuteCount;
    headless().show_window(app->mMainWindow, platform::ShowCommand::minimise);
    DrainInput();
    EXPECT_TRUE(app->mMinimized);
    EXPECT_TRUE(app->IsMuted());
    headless().show_window(app->mMainWindow, platform::ShowCommand::restore);
    DrainInput();
    EXPECT_FALSE(app->mMinimized);
    EXPECT_EQ(app->mMuteCount, muteBefore);
    EXPECT_EQ(app->mAutoMuteCount, 0);
}

TEST_F(AppInput, TheNotifyMessageRestoresAndRaisesTheWindow) {
    StartWithWidget();
    headless().show_window(app->mMainWindow, platform::ShowCommand::minimise);
    DrainInput();
    // A non-zero word parameter is not the notification.
    app->MainWindowProc(At(app->mNotifyMessage, 1));
    EXPECT_EQ(headless().window_state(app->mMainWindow), platform::WindowState::minimised);
    app->MainWindowProc(At(app->mNotifyMessage, 0));
    EXPECT_EQ(headless().window_state(app->mMainWindow), platform::WindowState::normal);
    EXPECT_EQ(headless().windows_front_to_back().front(), app->mMainWindow);
}

// A later start's request for the keyboard, granted or refused by the window manager: refused, a
// full-screen game steps aside to its task-bar entry, and so does one the start brought back from
// there; a window that was on the desktop stays where it is. Granted, the game stays in front.
TEST_F(AppInput, AStartsRequestRefusedLeavesNoFullScreenGameInFrontOfTheKeys) {
    const struct {
        const char* name;
        bool full_screen;
        bool minimised;  // else switched away from, to another window
        bool refused;
        platform::WindowState after;
    } cases[] = {
        {"full screen, switched away, granted", true, false, false, platform::WindowState::normal},
        {"full screen, switched away, refused", true, false, true, platform::WindowState::minimised},
        {"full screen, minimised, granted", true, true, false, platform::WindowState::normal},
        {"full screen, minimised, refused", true, true, true, platform::WindowState::minimised},
        {"window, switched away, refused", false, false, true, platform::WindowState::normal},
        {"window, minimised, refused", false, true, true, platform::WindowState::minimised},
        {"window, minimised, granted", false, true, false, platform::WindowState::normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDownWidget();
        app = std::make_unique<TestApp>();
        auto windows = std::make_unique<FakeTimeDesktop>(clock);
        desktop = windows.get();
        app->SetWindowSystem(std::move(windows));
        app->mIsWindowed = !c.full_screen;
        StartWithWidget();
        app->mRunning = true;
        ASSERT_EQ(app->mIsPhysWindowed, !c.full_screen);
        if (c.minimised) headless().show_window(app->mMainWindow, platform::ShowCommand::minimise);
        else headless().switch_active_window(0);
        DrainInput();
        ASSERT_FALSE(app->mLastActiveState);
        headless().inject_faults({.keeps_the_focus_away = c.refused});

        app->MainWindowProc(At(app->mNotifyMessage, 0));
        // A minimised window comes back only with the keys: refused, it never shows over the window
        // that has them, not even while the window manager is given its while to answer.
        if (c.minimised) {
            EXPECT_EQ(headless().window_state(app->mMainWindow) == platform::WindowState::minimised, c.refused);
        }
        RunFor(5000);
        EXPECT_EQ(headless().window_state(app->mMainWindow), c.after);
        EXPECT_EQ(headless().active_window() == app->mMainWindow, !c.refused);
        EXPECT_EQ(app->mLastActiveState, !c.refused);
    }
}

TEST_F(AppInput, TheWindowIsPlacedInTheWorkArea) {
    const platform::Rect outer = headless().outer_rect_for_client(platform::Rect{0, 0, 800, 600}, false);
    const struct {
        int preferredX, preferredY;
        int x, y;
    } cases[] = {
        // Centred across, at 38.2 % of the free height.
        {-1, -1, (1024 - outer.width()) / 2, static_cast<int>((768 - outer.height()) * 0.382)},
        {100, 20, 100, 20},
        // Kept 4 pixels inside the work area.
        {0, 0, 4, 4},
        {900, 700, 1024 - outer.width() - 4, 768 - outer.height() - 4},
        // A damaged stored place is brought into the work area without overflowing.
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1024 - outer.width() - 4,
         768 - outer.height() - 4},
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 4, 768 - outer.height() - 4},
    };
    for (const auto& c : cases) {
        app->mPreferredX = c.preferredX;
        app->mPreferredY = c.preferredY;
        if (app->mMainWindow == 0) {
            app->Init();
        } else {
            app->CreateMainWindow();
        }
        const auto window = headless().window(app->mMainWindow);
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(window->spec.x, c.x) << c.preferredX;
        EXPECT_EQ(window->spec.y, c.y) << c.preferredX;
        EXPECT_FALSE(window->spec.full_screen);
    }
}

// A desktop no larger than the playfield leaves no room for a window with its frame: whichever
// mode the last run stored and the game then asks for, the game runs full screen and Alt+Enter
// does nothing, and the mode the game asked for is stored as the player's for a larger desktop.
struct SmallDesktopCase {
    const char* name;
    bool storedWindowed;
    bool askedWindowed;
};

void PrintTo(const SmallDesktopCase& c, std::ostream* out) { *out << c.name; }

class SmallDesktop : public AppInput, public ::testing::WithParamInterface<SmallDesktopCase> {};

TEST_P(SmallDesktop, TheGameRunsFullScreenAndStoresTheModeAsked) {
    constexpr const char* kKey = "SOFTWARE\\Tolvarin\\ZarvokTest";
    const SmallDesktopCase& c = GetParam();
    platform::RegistryStore(platform::default_registry_path()).set_dword(kKey, "ScreenMode", c.storedWindowed ? 0 : 1);
    app->mRegKey = "Tolvarin\\ZarvokTest";
    headless().set_screen_size(platform::Point{800, 600});
    app->Init();
    const auto expectFullScreen = [&](const char* after) {
        EXPECT_FALSE(app->mIsPhysWindowed) << after;
        EXPECT_TRUE(headless().window(app->mMainWindow)->spec.full_screen) << after;
    };
    expectFullScreen("the start");
    // As the game does once started, from its own setting.
    app->ChangeScreenMode(c.askedWindowed, false, false);
    expectFullScreen("the game's request");
    headless().script({At(wm::kSysKeyDown, platform::vk::kReturn, platform::kKeyAltDown)});
    DrainInput();
    expectFullScreen("Alt+Enter");
    EXPECT_TRUE(app->chosenModes.empty());
    app->Shutdown();
    EXPECT_EQ(platform::RegistryStore(platform::default_registry_path()).get_dword(kKey, "ScreenMode"),
              c.askedWindowed ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, SmallDesktop,
                         ::testing::Values(SmallDesktopCase{"FullScreenStoredAWindowAsked", false, true},
                                           SmallDesktopCase{"AWindowStoredAndAsked", true, true},
                                           SmallDesktopCase{"AWindowStoredFullScreenAsked", true, false}),
                         [](const ::testing::TestParamInfo<SmallDesktopCase>& info) { return info.param.name; });
TEST_F(AppInput, AltEnterSwitchesBetweenWindowAndFullScreen) {
    StartWithWidget();
    headless().script({At(wm::kSysKeyDown, platform::vk::kReturn, platform::kKeyAltDown)});
    DrainInput();
    EXPECT_FALSE(app->mIsWindowed);
    EXPECT_TRUE(headless().window(app->mMainWindow)->spec.full_screen);
    headless().script({At(wm::kSysKeyDown, platform::vk::kReturn, platform::kKeyAltDown)});
    DrainInput();
    EXPECT_TRUE(app->mIsWindowed);
    EXPECT_FALSE(headless().window(app->mMainWindow)->spec.full_screen);
}

// Full screen taken away by the window manager (from its own menu or keys) is the player's choice of
// a window, as after Alt+Enter: the game switches and keeps it; a desktop too small for a window
// keeps the game full screen.
TEST_F(AppInput, FullScreenTakenAwayByTheWindowManagerIsAWindowChosen) {
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small ? "a desktop the playfield's size" : "a larger desktop");
        TearDownWidget();
        app = std::make_unique<TestApp>();
        auto windows = std::make_unique<FakeTimeDesktop>(clock);
        desktop = windows.get();
        app->SetWindowSystem(std::move(windows));
        if (small) headless().set_screen_size(platform::Point{800, 600});
        app->mIsWindowed = false;
        StartWithWidget();
        ASSERT_FALSE(app->mIsPhysWindowed);
        headless().script({At(wm::kFullScreenTakenAway, 0)});
        DrainInput();
        EXPECT_EQ(app->mIsPhysWindowed, !small);
        EXPECT_EQ(headless().window(app->mMainWindow)->spec.full_screen, small);
        EXPECT_EQ(app->chosenModes, small ? std::vector<std::string>{} : std::vector<std::string>{"window"});
    }
}

// Each Alt+Enter tells the application the mode the player chose; after each switch the widgets
// learn where the pointer now lies in the new window, though it has not moved.
TEST_F(AppInput, AnAltEnterSwitchIsToldAsChosenAndThePointersPlaceIsTakenAnew) {
    StartWithWidget();
    headless().script({At(wm::kMouseMove, 0, make_point_lparam(100, 50))});
    DrainInput();
    for (const bool toWindow : {false, true}) {
        SCOPED_TRACE(toWindow ? "to a window" : "to full screen");
        // The pointer rests a little off the screen's middle, which both modes' windows cover,
        // at another point of the picture in each.
        const platform::Point screen = headless().screen_size();
        headless().set_cursor_position({screen.x / 2 + 37, screen.y / 2 - 21});
        widget.log.clear();
        headless().script({At(wm::kSysKeyDown, platform::vk::kReturn, platform::kKeyAltDown)});
        DrainInput();
        ASSERT_EQ(app->mIsWindowed, toWindow);
        const platform::Point place = headless().cursor_position_in(app->mMainWindow);
        int x = place.x;
        int y = place.y;
        app->mWidgetManager->MapMouseToLogical(x, y);
        const std::string move = "move " + std::to_string(x) + "," + std::to_string(y);
        EXPECT_NE(std::find(widget.log.begin(), widget.log.end(), move), widget.log.end())
            << move << " among: " << ::testing::PrintToString(widget.log);
    }
    EXPECT_EQ(app->chosenModes, (std::vector<std::string>{"full screen", "window"}));
}

}  // namespace
}  // namespace app_test
