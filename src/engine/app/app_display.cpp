// Between the game and the display driver: switching between window and full screen by making a
// new main window, re-initialising the display after a switch or a lost display, presenting
// frames, the crash hooks and the orderly shutdown. The images that must survive a reset live in
// app_images.cpp.
#include <functional>

#include "engine/app/demo_file.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/support/strings.hpp"
#include "engine/display/d3d_tester.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/sound/music_interface.hpp"
#include "engine/sound/sound_manager.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"
#include "platform/codepage.hpp"
#include "platform/single_instance.hpp"

namespace Lyra {

namespace {
constexpr int kRecoveryRetryMs = 1000;
}  // namespace

void LyraAppBase::ChangeScreenMode(bool windowed, bool is3D, bool force) {
    // A window that did not fit stays full screen; a mode asked for meanwhile is the one chosen.
    if (mForceFullScreen) {
        if (mWindowedChoiceHeld && !force) mWindowedChoiceHeld = windowed;
        windowed = false;
    }
    if (windowed == mIsWindowed && !force) {
        Set3DAcceleration(is3D, true);
        return;
    }
    Set3DAcceleration(is3D, false);
    mIsWindowed = windowed;
    CreateMainWindow();
    if (mMainWindow != 0) {
        // While a browser is coming up it keeps the focus.
        if (mWaitingForUrl) {
            mWindowSystem->show_window(mMainWindow, platform::ShowCommand::show);
        } else {
            mWindowSystem->show_window(mMainWindow, platform::ShowCommand::show_normal);
            mWindowSystem->bring_to_front(mMainWindow);
        }
        // The pointer has not moved, but the new window puts it elsewhere in its picture.
        PostPointerPlace();
    }
    if (mSoundManager != nullptr) mSoundManager->SetCooperativeWindow(mMainWindow, mIsWindowed);
    mLastDisplayResetTime = platform::clock().now_ms();
}

void LyraAppBase::SetScreenMode(bool windowed) { ChangeScreenMode(windowed, Is3DAccelerated(), false); }

void LyraAppBase::ResetScreenMode() { ChangeScreenMode(mIsWindowed, Is3DAccelerated(), true); }

bool LyraAppBase::Is3DAccelerated() const { return mDDInterface != nullptr && mDDInterface->mIs3D; }

bool LyraAppBase::Is3DAccelerationSupported() const {
    const D3DTester* tester = mDDInterface != nullptr ? mDDInterface->mD3DTester.get() : nullptr;
    return tester != nullptr && tester->mFailureReason.empty();
}

bool LyraAppBase::Is3DAccelerationRecommended() const {
    return Is3DAccelerationSupported() && mDDInterface->mD3DTester->mWarning.empty();
}

void LyraAppBase::ExitOnDisplayFailure(int result) {
    ShowErrorWide(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                  platform::utf8_to_wide(DDInterface::ResultToString(result)) + L" " +
                  platform::utf8_to_wide(mDDInterface->mLastError));
    RestoreResolutionAndExit(1);
}

void LyraAppBase::Set3DAcceleration(bool on, bool reinitialise) {
    if (mDDInterface == nullptr || mDDInterface->mIs3D == on) return;
    m3DSettingChanged = true;
    mDDInterface->mIs3D = on;
    if (!reinitialise) return;
    const int result = ResetDisplay();
    if (result != DDInterface::RESULT_OK) {
        if (on) {
            // 3D failed: fall back to drawing without it.
            Set3DAcceleration(false, reinitialise);
            return;
        }
        ExitOnDisplayFailure(result);
        return;
    }
    RestoreAllImages();
    mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
    mWidgetManager->InvalidateAll();
}

int LyraAppBase::ResetDisplay() {
    OnBeforeDisplayReset();
    ReleaseAllImageSurfaces();
    const int result = mDDInterface->Init(mMainWindow, mIsPhysWindowed);
    RecordDisplaySettings();
    if (result != DDInterface::RESULT_OK) return result;
    // Every drawing of a frame goes into the screen image over the fresh draw surface.
    WrapDrawSurface(*mDDInterface);
    // Mouse positions map through the driver's presentation area onto the playfield.
    const int shownWidth = mDDInterface->mWidth;
    const int shownHeight = mDDInterface->mHeight;
    mWidgetManager->SetLogicalArea(
        Rect((mWidth - shownWidth) / 2, (mHeight - shownHeight) / 2, shownWidth, shownHeight),
        mDDInterface->mPresentRect);
    OnAfterDisplayReset();
    return DDInterface::RESULT_OK;
}

void LyraAppBase::RecordDisplaySettings() {
    mRefreshRate = static_cast<int>(mDDInterface->mRefreshRate.load());
    if (mRecordingDemo && !mShutdown) {
        WriteDemoLongRecord(DEMO_SCREEN_STATE);
        mDemoBuffer.WriteBool(mIsWindowed);
        mDemoBuffer.WriteByte(static_cast<std::uint8_t>(mRefreshRate));
    }
}

void LyraAppBase::PresentFrame(const Rect* rect) {
    if (mInDraw || mShutdown || mSystemScreenSaverRunning || mDDInterface == nullptr) return;
    if (mDDInterface->Redraw(rect)) {
        if (mDisplayLost) {
            mDisplayLost = false;
            mLastRecoveryAttempt = 0;
        }
        return;
    }
    mDisplayLost = true;
    const std::uint32_t now = platform::clock().now_ms();
    const bool windowMinimised = mMainWindow != 0 && mWindowSystem != nullptr &&
                                 mWindowSystem->window_state(mMainWindow) == platform::WindowState::minimised;
    const bool mayTry =
        mActive || (mIsPhysWindowed && platform::ms_difference(now, mLastRecoveryAttempt) > kRecoveryRetryMs);
    if (!mayTry || windowMinimised || mMinimized) return;
    mLastRecoveryAttempt = now;
    mWidgetManager->mScreenImage = nullptr;

    const platform::Point screen = mWindowSystem->screen_size();
    // A window as large as the screen goes to full screen, unless it is there because full screen
    // was refused: then it is the only way to show the game, and it is set up again like any window.
    if (mIsWindowed && !mFullScreenTried && (mWidth >= screen.x || mHeight >= screen.y)) {
        mForceFullScreen = true;
        SetScreenMode(false);
        return;
    }
    const int result = ResetDisplay();
    if (mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        // Only an active program switches modes; an inactive one waits.
        if (mActive) {
            SetScreenMode(false);
            mForceFullScreen = true;
        }
    } else if (result == DDInterface::RESULT_3D_FAIL) {
        Set3DAcceleration(false, true);
    } else if (result == DDInterface::RESULT_OK) {
        RestoreAllImages();
        mWidgetManager->mScreenImage = mDDInterface->GetScreenImage();
        mWidgetManager->InvalidateAll();
        mLastDisplayResetTime = now;
    }
}

void LyraAppBase::HideForCrash() {
    SetMusicVolume(0.0);
    if (mWindowSystem != nullptr && mMainWindow != 0) {
        mWindowSystem->show_window(mMainWindow, platform::ShowCommand::hide);
    }
    mHiddenForCrash = true;
    ApplyCursor();
}

std::string LyraAppBase::GetCrashAppInfo() {
    const int seconds = platform::ms_difference(platform::clock().now_ms(), mStartTick) / 1000;
    const auto threadNumber = static_cast<unsigned>(std::hash<std::thread::id>()(mMainThreadId.load()));
    return "Product: " + mProductName + "\r\n" + "Version: " + mProductVersion + "\r\n" + "Time Loaded: " +
           FormatString("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60) +
           "\r\nFullscreen: " + (mIsWindowed ? "No" : "Yes") + "\r\nPrimary ThreadId: " +
           FormatString("%X", threadNumber) + "\r\n";
}

void LyraAppBase::Shutdown() {
    const std::thread::id mainThread = mMainThreadId.load();
    if (mainThread != std::thread::id() && mainThread != std::this_thread::get_id()) {
        // Carried out by the main loop's next timed step.
        mShutdownRequestedByOtherThread = true;
        return;
    }
    if (mShutdown) return;
    mAbortPass = true;
    mShutdown = true;
    // A start from now on waits until this copy is gone, rather than handing over to it.
    if (mInstanceLock != nullptr) mInstanceLock->set_ending();
    // The cursor thread waits on the clock; it sees the flag at once.
    platform::clock().wake_waiters();

    OnShutdown();
    if (mPlayingDemo) {
        SetMusicVolume(mDemoMusicVolume);
        SetSfxVolume(mDemoSfxVolume);
    }
    if (mCursorThread.joinable() && mCursorThread.get_id() != std::this_thread::get_id()) mCursorThread.join();
    if (mMusicInterface != nullptr) mMusicInterface->StopAllMusic();
    // Nothing here waits on the X server: a logout may have stopped it, or take it away while the
    // program waits on it, and the settings must be written first. The window leaves the screen
    // as the application goes, after the game's own ending has saved the game in progress.
    if (mSettingsWereRead) WriteSettings();
    // Releasing the image decoders comes with the images.
}

void LyraAppBase::LeaveTheScreen() {
    if (!mIsPhysWindowed && mDDInterface != nullptr) mDDInterface->RestoreDisplayMode();
    if (mWindowSystem != nullptr && mMainWindow != 0) {
        mWindowSystem->show_window(mMainWindow, platform::ShowCommand::hide);
    }
}

}  // namespace Lyra
