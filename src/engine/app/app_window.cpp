// The main window and its procedure: creating the window for window or full-screen mode with the
// display behind it, queueing input and state changes (the loop hands them to the widget manager
// one per pass, since the window system may deliver messages inside its own modal loops), and the
// application's active state.
#include <algorithm>
#include <cwctype>

#include "engine/support/debug_trace.hpp"
#include "engine/app/demo_file.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/d3d_tester.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/image_cursor_painter.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"
#include "platform/codepage.hpp"
#include "platform/single_instance.hpp"

namespace Lyra {

namespace {

constexpr int kWindowMargin = 4;
// Where an unplaced window sits in the free height of the work area.
constexpr double kWindowHeightPlacement = 0.382;
constexpr int kF4 = platform::vk::kF1 + 3;
// Ctrl+Alt+D switches the developer keys on and off.
constexpr int kDebugKeysToggle = 'D';
constexpr int kMonitorPowerMask = 0xFFF0;
// URL openings: the browser taking the focus counts as success; without that, the answer waits
// for the loop to have run undisturbed this long, then decides by these times since opening.
constexpr int kUrlSettleMs = 5000;
constexpr int kUrlSucceededMs = 8000;
constexpr int kUrlFailedMs = 12000;
constexpr int kStallMs = 500;
// How long the window manager has to hand the window the keyboard a later start asked for: it
// answers at once, but a loaded machine may take a while to tell this loop.
constexpr int kStartActivationGraceMs = 3000;

bool IsMouseButtonMessage(std::uint32_t msg) {
    return msg >= platform::wm::kMouseMove && msg <= platform::wm::kMiddleButtonUp;
}

// Input and state changes go through the queue; the middle double click is not among them.
bool IsQueuedMessage(std::uint32_t msg) {
    namespace wm = platform::wm;
    switch (msg) {
        case wm::kMove:
        case wm::kSize:
        case wm::kFullScreenTakenAway:
        case wm::kClose:
        case wm::kSysColorChange:
        case wm::kDisplayChange:
        case wm::kActivateApp:
        case wm::kKeyDown:
        case wm::kKeyUp:
        case wm::kChar:
        case wm::kSysKeyDown:
        case wm::kSysKeyUp:
        case wm::kTimer:
        case wm::kMouseWheel:
            return true;
        default:
            return IsMouseButtonMessage(msg);
    }
}

bool IsColorOrDisplayChange(std::uint32_t msg) {
    return msg == platform::wm::kSysColorChange || msg == platform::wm::kDisplayChange;
}

}  // namespace

void LyraAppBase::PositionWindowedMainWindow(platform::WindowSpec& spec) {
    const platform::Rect work = mWindowSystem->work_area();
    const platform::Rect outer = mWindowSystem->outer_rect_for_client(platform::Rect{0, 0, mWidth, mHeight},
                                                                      mAllowMaximize);
    const int outerWidth = outer.width();
    const int outerHeight = outer.height();
    if (mPreferredX != -1) {
        // The remembered place, kept inside the work area by a small margin. A stored place is
        // outside input, so the sums are made in 64 bits, where no int can overflow them.
        const long long right = static_cast<long long>(work.right) - outerWidth - kWindowMargin;
        const long long bottom = static_cast<long long>(work.bottom) - outerHeight - kWindowMargin;
        long long x = std::max<long long>(mPreferredX, work.left + kWindowMargin);
        long long y = std::max<long long>(mPreferredY, work.top + kWindowMargin);
        if (x >= right) x = right;
        if (y >= bottom) y = bottom;
        spec.x = static_cast<int>(x);
        spec.y = static_cast<int>(y);
    } else {
        spec.x = (work.width() - outerWidth) / 2 + work.left;
        spec.y = static_cast<int>((work.height() - outerHeight) * kWindowHeightPlacement) + work.top;
    }
    // A window no smaller than the work area (the fallback from a refused full screen on a desktop
    // of the playfield's size) starts at its top left: placed by the sums above, the playfield's
    // own top and left edges would lie off the screen.
    spec.x = std::max(spec.x, work.left);
    spec.y = std::max(spec.y, work.top);
}

void LyraAppBase::SetMainWindowIcon(const platform::ArgbPicture& icon) {
    mMainWindowIcon = icon;
    if (mWindowSystem != nullptr && mMainWindow != 0) mWindowSystem->set_icon(mMainWindow, mMainWindowIcon);
}

void LyraAppBase::CreateMainWindow() {
    platform::WindowSystem& windows = *mWindowSystem;
    if (mMainWindow != 0) {
        const platform::WindowId old = mMainWindow;
        mMainWindow = 0;
        windows.destroy_window(old);
        mWidgetManager->mScreenImage = nullptr;
    }

    const bool windowed = mPlayingDemo || mIsWindowed;
    platform::WindowSpec spec;
    spec.kind = platform::WindowKind::main;
    spec.title = platform::wide_to_utf8(mTitle);
    spec.width = mWidth;
    spec.height = mHeight;
    if (windowed) {
        spec.maximise_box = mAllowMaximize;
        PositionWindowedMainWindow(spec);
    } else {
        spec.full_screen = true;
        spec.topmost = true;
    }
    mMainWindow = windows.create_window(spec);
    if (mMainWindow == 0) {
        // Without a window there is nothing to show the game in.
        ShowErrorWide(GetString("FAILED_CREATE_WINDOW", L"Failed to create the main window: ") +
                      platform::utf8_to_wide(windows.last_error()));
        RestoreResolutionAndExit(1);
        return;
    }
    mIsPhysWindowed = windowed;
    if (!mMainWindowIcon.pixels.empty()) windows.set_icon(mMainWindow, mMainWindowIcon);
    // The timer runs for the whole life of the window, whichever way the display set-up ends.
    windows.set_timer(mMainWindow, kUpdateTimerId, static_cast<std::uint32_t>(mUpdatePeriod));

    if (mDDInterface == nullptr) {
        mDDInterface = std::make_unique<DDInterface>(this);
        mDDInterface->SetCursorPainter(&ImageCursorPainter());
        bool is3D = false;
        if (LoadRegistryBool("Is3D", is3D)) {
            if (mAutoEnable3D) {
                mAutoEnable3D = false;
                mRun3DTest = true;
            }
            if (is3D) mRun3DTest = true;
            mDDInterface->mIs3D = is3D;
        }
    }

    // A hardware test run by this set-up with new findings makes the stored 3D choice void: the
    // choice is asked or made again from the test's outcome.
    const bool testedBefore = mDDInterface->mD3DTester != nullptr;
    const int result = ResetDisplay();
    if (!testedBefore && mDDInterface->mD3DTester != nullptr && mDDInterface->mD3DTester->mFreshResults) {
        EraseRegistryValue(L"Is3D");
    }
    if (windowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (mFullScreenTried) {
            ShowErrorWide(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            RestoreResolutionAndExit(1);
            return;
        }
        mForceFullScreen = true;
        SetScreenMode(false);
        return;
    }
    if (!windowed &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        mFullScreenTried = true;
        // Full screen forced on a desktop no larger than the playfield has nothing left to fall
        // back to but a window as large as the screen; held to full screen, the game would show
        // nothing at all.
        mForceFullScreen = false;
        SetScreenMode(true);
    } else if (result == DDInterface::RESULT_3D_FAIL) {
        Set3DAcceleration(false, true);
        return;
    } else if (result != DDInterface::RESULT_OK) {
        if (Is3DAccelerated()) {
            Set3DAcceleration(false, true);
            return;
        }
        ExitOnDisplayFailure(result);
        return;
    }

    const bool wasActive = mActive;
    mActive = windows.active_window() == mMainWindow;
    mSizeMinimized = false;
    if (mMinimized) {
        if (mMuteWhenInactive) Unmute(true);
        mMinimized = false;
        UpdateActiveState();
    }
    if (mActive != wasActive) UpdateActiveState();

    RestoreAllImages();
    mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
    mWidgetManager->InvalidateAll();
}

std::intptr_t LyraAppBase::DefaultProcessing(const platform::Message& message) {
    if (mNotifyMessage != 0 && message.msg == mNotifyMessage && message.window == mMainWindow &&
        mMainWindow != 0) {
        OnNotifyMessage(message.wparam, message.lparam);
        return 0;
    }
    if (mWindowSystem != nullptr) mWindowSystem->default_window_proc(message);
    return 0;
}

std::intptr_t LyraAppBase::MainWindowProc(const platform::Message& message) {
    namespace wm = platform::wm;
    const bool isAppWindow = IsAppWindow(message.window);
    if (mIsScreenSaver) {
        std::intptr_t result = 0;
        if (ScreenSaverWindowProc(message, result)) return result;
    }

    switch (message.msg) {
        case wm::kDestroy:
            OutputDebugFormat(L"DESTROYED HWND: %d\r\n", static_cast<int>(message.window));
            return DefaultProcessing(message);
        case wm::kEraseBackground:
            return 1;
        case wm::kSetCursor:
            if (isAppWindow && !mHiddenForCrash) ApplyCursor();
            return 1;
        case wm::kEndSession:
            if (isAppWindow) Shutdown();
            return DefaultProcessing(message);
        case wm::kPaint:
            if (isAppWindow && mInitialized && !mHiddenForCrash) {
                if (mRunning) PresentFrame(nullptr);
                return 0;
            }
            return DefaultProcessing(message);
        case wm::kEnable:
            if (isAppWindow) mWindowDisabled = message.wparam == 0;
            return DefaultProcessing(message);
        case wm::kQueryOpen:
            if (isAppWindow && !AllowWindowRestore()) return 0;
            return DefaultProcessing(message);
        case wm::kSysChar:
            if (isAppWindow && HandleSysChar(static_cast<wchar_t>(message.wparam))) return 0;
            return DefaultProcessing(message);
        case wm::kNcLeftButtonDown:
            // The window system returns after a caption drag; that time must not count as lag.
            DefaultProcessing(message);
            if (isAppWindow) ClearUpdateBacklog(false);
            return 0;
        case wm::kSysCommand:
            if (isAppWindow) {
                const auto command = message.wparam & kMonitorPowerMask;
                if (command == platform::kScMonitorPower) {
                    mLastMonitorPowerCommand = platform::clock().now_ms();
                    if (!(mAllowScreenSaver && mLoadingHandled)) return 0;
                } else if (command == platform::kScScreenSave) {
                    if (!(mLoadingHandled && mIsPhysWindowed)) return 0;
                }
            }
            return DefaultProcessing(message);
        case wm::kActivateApp:
            if (isAppWindow && message.window == mMainWindow && !mPlayingDemo) mActive = message.wparam != 0;
            break;
        default:
            break;
    }

    if (!IsQueuedMessage(message.msg)) return DefaultProcessing(message);
    if (!isAppWindow || mInPopup) return DefaultProcessing(message);

    const bool isKeyDown = message.msg == wm::kKeyDown || message.msg == wm::kSysKeyDown;
    const bool isKeyUp = message.msg == wm::kKeyUp || message.msg == wm::kSysKeyUp;
    const int key = static_cast<int>(message.wparam);
    if (isKeyDown || isKeyUp) {
        if (key == platform::vk::kControl) mCtrlDown = isKeyDown;
        if (key == platform::vk::kMenu) mAltDown = isKeyDown;
    }
    if (isKeyDown && InterceptKeyDown(key, mCtrlDown, mAltDown)) return 0;
    if (mPlayingDemo) {
        if (message.msg == wm::kChar) HandleDemoControlChar(static_cast<wchar_t>(message.wparam));
        if (message.msg == wm::kKeyDown) DebugKeyDown(key);
    }
    if (IsMouseButtonMessage(message.msg) && message.window == mMainWindow) {
        StoreMousePosition(platform::low_word_signed(message.lparam), platform::high_word_signed(message.lparam));
    }
    QueueMessage(message);

    switch (message.msg) {
        case wm::kSize:
            mSizeMinimized = message.wparam == platform::kSizeMinimized;
            return DefaultProcessing(message);
        case wm::kSysKeyDown:
            // Alt+F4 closes the window through the system; other Alt keys are swallowed.
            if (key == kF4) return DefaultProcessing(message);
            return 0;
        case wm::kClose:
            // The close itself happens when the queued entry is processed.
            OnCloseMessage();
            return 0;
        default:
            return DefaultProcessing(message);
    }
}

void LyraAppBase::QueueMessage(const platform::Message& message) {
    if (!mInputQueue.empty()) {
        const std::uint32_t last = mInputQueue.back().msg;
        // Nothing follows a close; one timer tick stands for several; one colour or display change
        // repaints for all.
        if (last == platform::wm::kClose) return;
        if (message.msg == platform::wm::kTimer && last == platform::wm::kTimer) return;
        if (IsColorOrDisplayChange(message.msg) &&
            std::any_of(mInputQueue.begin(), mInputQueue.end(),
                        [](const platform::Message& queued) { return IsColorOrDisplayChange(queued.msg); })) {
            return;
        }
    }
    mInputQueue.push_back(message);
}

bool LyraAppBase::ProcessDeferredMessages(bool oneOnly) {
    do {
        if (mInputQueue.empty()) break;
        const platform::Message message = mInputQueue.front();
        mInputQueue.pop_front();
        RecordDemoInput(message);
        if (!mPlayingDemo) DispatchQueuedMessage(message);
        if (message.msg == platform::wm::kClose && IsAppWindow(message.window)) {
            mClosedByUser = true;
            Shutdown();
        }
    } while (!oneOnly);
    return !mInputQueue.empty();
}

void LyraAppBase::DispatchQueuedMessage(const platform::Message& message) {
    namespace wm = platform::wm;
    const int key = static_cast<int>(message.wparam);
    switch (message.msg) {
        case wm::kKeyDown:
        case wm::kSysKeyDown: {
            mLastInputTime = mLastTimerTick;
            if (message.msg == wm::kSysKeyDown && key == platform::vk::kReturn && !mForceFullScreen &&
                !mFullScreenTried) {
                SwitchScreenModeAsChosen(!mIsWindowed);
                ClearKeyState();
                break;
            }
            const auto& held = mWidgetManager->mKeyDown;
            if (key == kDebugKeysToggle && held[platform::vk::kControl] && held[platform::vk::kMenu]) {
                // The other platform's confirmation sound has no counterpart here; the switch is silent.
                mDebugKeysEnabled = !mDebugKeysEnabled;
            }
            if (!(mDebugKeysEnabled && DebugKeyDown(key))) {
                RecordDemoKey(DEMO_KEY_DOWN, key);
                mWidgetManager->KeyDown(key);
            }
            break;
        }
        case wm::kKeyUp:
        case wm::kSysKeyUp:
            mLastInputTime = mLastTimerTick;
            mWidgetManager->KeyUp(key);
            break;
        case wm::kChar:
            mLastInputTime = mLastTimerTick;
            HandleCharMessage(message.wparam & 0xFFFF);
            break;
        case wm::kMove:
            if (message.window == mMainWindow && mIsWindowed &&
                mWindowSystem->window_state(mMainWindow) == platform::WindowState::normal) {
                const platform::Rect placement = mWindowSystem->window_rect(mMainWindow);
                mPreferredX = placement.left;
                mPreferredY = placement.top;
            }
            break;
        case wm::kSize:
            if (message.window == mMainWindow && !mShutdown) {
                const bool minimized = message.wparam == platform::kSizeMinimized;
                if (minimized != mMinimized) {
                    mMinimized = minimized;
                    if (!minimized) {
                        if (mMuteWhenInactive) Unmute(true);
                        mWidgetManager->InvalidateAll();
                    } else if (mMuteWhenInactive) {
                        Mute(true);
                    }
                }
                UpdateActiveState();
                if (message.wparam == platform::kSizeMaximized) SwitchScreenModeAsChosen(false);
            }
            break;
        case wm::kFullScreenTakenAway:
            // The player left full screen through the window manager's menu or keys: the game
            // follows as after Alt+Enter, and keeps the choice.
            if (message.window == mMainWindow && !mIsPhysWindowed && !mForceFullScreen && !mShutdown) {
                SwitchScreenModeAsChosen(true);
            }
            break;
        case wm::kSysColorChange:
        case wm::kDisplayChange:
            mWidgetManager->SystemColorsChangedTree();
            mWidgetManager->InvalidateAll();
            break;
        case wm::kActivateApp:
            if (message.window == mMainWindow && !mHiddenForCrash && !mShutdown) {
                UpdateActiveState();
                if (mLastActiveState && !mIsPhysWindowed) mWidgetManager->InvalidateAll();
                if (mWaitingForUrl && !mLastActiveState) OnUrlOpenSucceeded(mOpenedUrl);
            }
            break;
        case wm::kTimer:
            if (!mHiddenForCrash && mRunning) HandleTimerMessage();
            break;
        case wm::kMouseWheel:
            mWidgetManager->MouseWheel(platform::high_word_signed(static_cast<std::intptr_t>(message.wparam)) /
                                       platform::kWheelDelta);
            break;
        default:
            if (IsMouseButtonMessage(message.msg) && !mHiddenForCrash) HandleMouseMessage(message);
            break;
    }
}

void LyraAppBase::HandleTimerMessage() {
    const std::uint32_t now = platform::clock().now_ms();
    if (platform::ms_difference(now, mLastTimerTick) > kStallMs) mResumeTime = now;
    mLastTimerTick = now;

    if (mWaitingForUrl && platform::ms_difference(now, mResumeTime) > kUrlSettleMs) {
        const int sinceOpening = platform::ms_difference(now, mUrlOpenTime);
        if (sinceOpening > kUrlSucceededMs && !mLastActiveState) {
            OnUrlOpenSucceeded(mOpenedUrl);
        } else if (sinceOpening > kUrlFailedMs && mLastActiveState) {
            OnUrlOpenFailed(mOpenedUrl);
        }
    }

    StepAsideUnlessGrantedTheFocus(now);

    if (mMainWindow == 0) return;
    platform::Point client;
    const bool inWindow = PointerInMainWindow(client);
    const int clientX = client.x;
    const int clientY = client.y;
    StoreMousePosition(clientX, clientY);
    if (inWindow == mMouseInWindow) return;
    if (mRecordingDemo && !mShutdown) WriteDemoLongRecord(inWindow ? DEMO_MOUSE_ENTER : DEMO_MOUSE_LEAVE);
    if (!inWindow) {
        int x = clientX;
        int y = clientY;
        mWidgetManager->MapMouseToLogical(x, y);
        mWidgetManager->MouseExit(x, y);
    }
    mMouseInWindow = inWindow;
    ApplyCursor();
}

bool LyraAppBase::PointerInMainWindow(platform::Point& client) const {
    const platform::Point cursor = mWindowSystem->cursor_position();
    // In the mouse messages' coordinates, which are the primary's: the software cursor is drawn
    // on the primary, and a full screen larger than it shows it scaled up.
    client = mWindowSystem->cursor_position_in(mMainWindow);
    const int shownWidth = mDDInterface != nullptr ? mDDInterface->mDisplayWidth : mWidth;
    const int shownHeight = mDDInterface != nullptr ? mDDInterface->mDisplayHeight : mHeight;
    return mWindowSystem->window_at(cursor) == mMainWindow && client.x >= 0 && client.y >= 0 &&
           client.x < shownWidth && client.y < shownHeight;
}

void LyraAppBase::PostPointerPlace() {
    platform::Point client;
    // Outside, the timer's next look sees the pointer gone and tells the widgets.
    if (mMainWindow == 0 || mPlayingDemo || !PointerInMainWindow(client)) return;
    // Through the queue like the system's own moves, so a recorded demo has it too.
    mWindowSystem->post_message(platform::Message{mMainWindow, platform::wm::kMouseMove, 0,
                                                  platform::make_point_lparam(client.x, client.y), 0});
}

void LyraAppBase::SwitchScreenModeAsChosen(bool windowed) {
    SetScreenMode(windowed);
    OnScreenModeChosen(windowed);
}

void LyraAppBase::HandleMouseMessage(const platform::Message& message) {
    namespace wm = platform::wm;
    int x = platform::low_word_signed(message.lparam);
    int y = platform::high_word_signed(message.lparam);
    mWidgetManager->MapMouseToLogical(x, y);
    mLastInputTime = mLastTimerTick;
    mWidgetManager->MouseMove(x, y);
    if (!mMouseInWindow) {
        if (mRecordingDemo && !mShutdown) WriteDemoLongRecord(DEMO_MOUSE_ENTER);
        mMouseInWindow = true;
        ApplyCursor();
    }
    const int held = mWidgetManager->mDownButtons;
    switch (message.msg) {
        case wm::kLeftButtonDown:
            mWindowSystem->set_capture(mMainWindow);
            mWidgetManager->MouseDown(x, y, 1);
            break;
        case wm::kLeftButtonDoubleClick:
            mWindowSystem->set_capture(mMainWindow);
            mWidgetManager->MouseDown(x, y, 2);
            break;
        case wm::kRightButtonDown:
            mWindowSystem->set_capture(mMainWindow);
            mWidgetManager->MouseDown(x, y, -1);
            break;
        case wm::kRightButtonDoubleClick:
            mWindowSystem->set_capture(mMainWindow);
            mWidgetManager->MouseDown(x, y, -2);
            break;
        case wm::kMiddleButtonDown:
            mWindowSystem->set_capture(mMainWindow);
            mWidgetManager->MouseDown(x, y, 3);
            break;
        // The capture stays while another button is still held.
        case wm::kLeftButtonUp:
            if ((held & ~WidgetManager::kLeftButton) == 0) mWindowSystem->release_capture();
            mWidgetManager->MouseUp(x, y, 1);
            break;
        case wm::kRightButtonUp:
            if ((held & ~WidgetManager::kRightButton) == 0) mWindowSystem->release_capture();
            mWidgetManager->MouseUp(x, y, -1);
            break;
        case wm::kMiddleButtonUp:
            if ((held & ~WidgetManager::kMiddleButton) == 0) mWindowSystem->release_capture();
            mWidgetManager->MouseUp(x, y, 3);
            break;
        default:
            break;
    }
}

void LyraAppBase::HandleCharMessage(std::uintptr_t unit) {
    // Characters come as UTF-16 units; a pair of surrogates makes one character.
    const auto character = static_cast<wchar_t>(unit);
    if (character >= 0xD800 && character <= 0xDBFF) {
        mPendingHighSurrogate = character;
        return;
    }
    if (character >= 0xDC00 && character <= 0xDFFF) {
        const wchar_t high = mPendingHighSurrogate;
        mPendingHighSurrogate = 0;
        // A second half without its first stands for no character.
        if (high == 0) return;
        const auto joined = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (character - 0xDC00));
        mWidgetManager->CharInput(joined);
        return;
    }
    // A first half that is not followed by its second is dropped.
    mPendingHighSurrogate = 0;
    mWidgetManager->CharInput(character);
}

void LyraAppBase::UpdateActiveState() {
    const bool active = mActive && !mMinimized;
    if (active == mLastActiveState) return;
    mLastActiveState = active;
    if (active) {
        if (mMuteWhenInactive) Unmute(true);
        mWidgetManager->AppGotFocus();
        OnGotFocus();
    } else {
        if (mMuteWhenInactive) Mute(true);
        mWidgetManager->AppLostFocus();
        OnLostFocus();
        if (mWindowSystem != nullptr) mWindowSystem->release_capture();
        mWidgetManager->ReleaseDownWidget();
    }
}

void LyraAppBase::ClearKeyState() {
    mWidgetManager->mKeyDown.fill(false);
    mCtrlDown = false;
    mAltDown = false;
}

bool LyraAppBase::HandleSysChar(wchar_t character) {
    // Alt+Enter and Alt+R have their own meanings, so they must not beep.
    return character == L'\r' || std::towlower(static_cast<wint_t>(character)) == L'r';
}

void LyraAppBase::OnNotifyMessage(std::uintptr_t wParam, std::intptr_t lParam) {
    (void)lParam;
    if (wParam != 0 || mWindowSystem == nullptr || mMainWindow == 0) return;
    const bool minimised = mWindowSystem->window_state(mMainWindow) == platform::WindowState::minimised;
    // The window system restores a minimised window once the request is granted, and not before:
    // a window restored first would show over the one that keeps the keys when it is refused.
    const platform::ActivationToken token =
        mInstanceLock != nullptr ? mInstanceLock->last_activation() : platform::ActivationToken{};
    mWindowSystem->bring_to_front_for_start(mMainWindow, token);
    // A second start while an earlier one is still watched keeps what the window was before both.
    if (!mStartActivationPending) mMinimisedWhenStartAsked = minimised;
    mStartActivationPending = true;
    mStartActivationDeadline = platform::clock().now_ms() + kStartActivationGraceMs;
}

void LyraAppBase::StepAsideUnlessGrantedTheFocus(std::uint32_t now) {
    if (!mStartActivationPending || mMainWindow == 0) return;
    // The window system's own word, which a demo played back leaves alone.
    const bool granted = mWindowSystem->active_window() == mMainWindow &&
                         mWindowSystem->window_state(mMainWindow) != platform::WindowState::minimised;
    if (!granted && !platform::ms_reached(now, mStartActivationDeadline)) return;
    mStartActivationPending = false;
    if (granted) return;
    // Refused: the keys go on to the window the player works in, and the game must not cover it
    // with a picture that looks as if it took them. A full-screen game, or one the start brought
    // back from its task-bar entry, goes (back) there, as a full-screen game steps aside when the
    // player switches away; the window manager marks that entry as wanting attention, and a click
    // on it brings the game back with the keyboard. A window that was on the desktop stays where
    // the window manager left it, behind the one with the keys, as after an Alt+Tab.
    if (!mIsPhysWindowed || mMinimisedWhenStartAsked) {
        mWindowSystem->show_window(mMainWindow, platform::ShowCommand::minimise);
    }
}

}  // namespace Lyra
