// The main loop: passes that pump the window's messages and hand one queued input to the widgets,
// fixed 10 ms updates scaled by the speed factor with a capped backlog and bursts, fractional
// updates between vsync-synchronised frames, a draw after every run of updates, and deferred
// deletions by nesting depth. Where nothing is due the pass waits for input or the next update
// instead of spinning. A termination signal is taken at the start of a pass and closes the window.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/support/debug_trace.hpp"
#include "engine/app/demo_file.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/sound/music_interface.hpp"
#include "engine/sound/sound_manager.hpp"
#include "engine/widgets/widget.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"
#include "platform/single_instance.hpp"
#include "platform/termination_signals.hpp"
#include "platform/thread.hpp"

namespace Lyra {

namespace {
constexpr double kMaxLagMs = 200.0;
constexpr int kRelaxMs = 1000;
// While the loader runs, frames are spaced by at least this plus the draw's own time (15 at least).
constexpr int kLoadingDrawGapMs = 35;
constexpr int kLoadingMinDrawMs = 15;
constexpr int kMaxLoaderYieldMs = 250;
constexpr int kForcedPresentMs = 1000;

std::uint32_t Now() { return platform::clock().now_ms(); }
}  // namespace

void LyraAppBase::Run() {
    if (mShutdown) return;
    // Only a start that got this far writes anything of the player's: one that failed leaves the
    // settings as it found them.
    MarkRunInProgress();
    OnRunBegun();
    StartCursorThread();
    if (mStartLoadingThread) StartLoadingThread();
    if (mWindowSystem != nullptr && mMainWindow != 0) {
        mWindowSystem->show_window(mMainWindow, platform::ShowCommand::show);
        mWindowSystem->bring_to_front(mMainWindow);
    }

    const std::uint32_t start = Now();
    mRunning = true;
    mLastDisplayResetTime = start;
    mLastInputTime = start;
    mLastTimerTick = start;

    MainLoop();

    ProcessDeferredDeletes();
    mRunning = false;
    WaitForLoadingThread();

    const int elapsedMs = platform::ms_difference(Now(), start);
    OutputDebugFormat(L"Seconds       = %g\r\n", elapsedMs / 1000.0);
    OutputDebugFormat(L"Sleep Count   = %d\r\n", mSleepCount);
    OutputDebugFormat(L"Update Count  = %d\r\n", mUpdateCount);
    OutputDebugFormat(L"Draw Count    = %d\r\n", mDrawCount.load());
    OutputDebugFormat(L"Draw Time     = %d\r\n", mTotalDrawTime);
    OutputDebugFormat(L"Screen Blt    = %d\r\n", mLastPresentDuration);
    if (mTotalDrawTime + mLastPresentDuration > 0) {
        OutputDebugFormat(L"Avg FPS       = %d\r\n", mDrawCount.load() * 1000 / (mTotalDrawTime + mLastPresentDuration));
    }

    OnRunDone();
    WriteSettings();
}

void LyraAppBase::MainLoop() {
    while (!mShutdown) {
        mAbortPass = false;
        RunUntilUpdated();
    }
}

bool LyraAppBase::RunUntilUpdated() {
    for (;;) {
        bool updated = false;
        if (!ProcessOneStep(&updated)) return false;
        if (updated) return true;
    }
}

bool LyraAppBase::ProcessOneStep(bool* updated) {
    if (updated != nullptr) *updated = false;
    if (mAbortPass) return false;
    if (mLoopState == LOOP_IDLE) mLoopState = LOOP_MESSAGES;
    ++mNestingDepth;

    if (mLoopState == LOOP_MESSAGES) {
        if (const int signal = platform::take_termination_request(); signal != 0) CloseForTermination(signal);
        platform::Message message;
        while (!mShutdown && mWindowSystem != nullptr && mWindowSystem->peek_message(message)) {
            WindowProc(message);
        }
        if (!ProcessDeferredMessages(true)) mLoopState = LOOP_UPDATE_DUE;
    } else if (mFrameStepMode == 0) {
        const int updatesBefore = mUpdateCount;
        mIdleWaitMs = 0;
        TimedUpdateStep(false);
        if (updated != nullptr && mUpdateCount != updatesBefore) *updated = true;
        // Nothing was due: wait for input or for the next update, whichever comes first.
        if (mIdleWaitMs > 0 && !mShutdown && mWindowSystem != nullptr) {
            ++mSleepCount;
            mWindowSystem->wait_for_message(mIdleWaitMs);
        }
        mIdleWaitMs = 0;
    } else if (mFrameStepMode == 2) {
        // Frozen after a single step: wait one period, waking early for the key that steps again.
        ++mSleepCount;
        if (mWindowSystem != nullptr) {
            mWindowSystem->wait_for_message(static_cast<std::uint32_t>(mUpdatePeriod));
        } else {
            platform::clock().sleep_ms(static_cast<std::uint32_t>(mUpdatePeriod));
        }
        mLoopState = LOOP_IDLE;
    } else if (mFrameStepMode == 1) {
        mFrameStepMode = 2;
        TryUpdate();
        UpdateFraction(1.0f);
        Redraw();
    }

    --mNestingDepth;
    return true;
}

void LyraAppBase::CloseForTermination(int signal) {
    // Such a close asks nothing, so this copy ends from now on: a start that asks it meanwhile waits
    // for it to be gone instead of handing over to it. First, as the request was only just taken.
    if (mInstanceLock != nullptr) mInstanceLock->set_ending();
    OutputDebugFormat(L"Signal %d: closing\r\n", signal);
    // The window's own close, through the window system's queue like the one its button sends, so
    // that everything a close does at its end happens here too. Its first parameter marks it as a
    // close that asks nothing: a logout or a kill cannot wait for an answer, and the application
    // layer asks its confirming question only for a close whose parameter is 0.
    if (mWindowSystem != nullptr && mMainWindow != 0) {
        mWindowSystem->post_message(platform::Message{mMainWindow, platform::wm::kClose, 1, 0, 0});
    } else {
        mClosedByUser = true;
        Shutdown();
    }
}

bool LyraAppBase::TimedUpdateStep(bool allowSleep) {
    if (mShutdownRequestedByOtherThread) Shutdown();

    // A frame sent at once, far from the refresh before it (a menu drawn only where it changes,
    // every few refreshes), was not synchronised with anything: an update due as soon as it was
    // shown would come on top of those the lag ran just before it.
    const bool synchronised = !mPlayingDemo && mVSyncUpdates && !mLastDrawSkipped && !mLastPresentOffPace &&
                              !mVSyncBroken && (!mIsPhysWindowed || mWaitForVSync);

    if (mDemoPaused || mSpeedFactor <= 0.0) {
        // Nothing is timed while stopped, but the next pass must still pump and hand out input;
        // the loop idles until input comes or a period passes.
        mLoopState = LOOP_IDLE;
        mUpdatesThisPass = 0;
        ProcessDeferredDeletes();
        if (!allowSleep) {
            mIdleWaitMs = static_cast<std::uint32_t>(mUpdatePeriod);
            return false;
        }
        ++mSleepCount;
        platform::clock().sleep_ms(static_cast<std::uint32_t>(mUpdatePeriod));
        return true;
    }

    double updateTime = mUpdatePeriod / mSpeedFactor;
    float fractionPerUpdate = 1.0f;
    if (mVSyncUpdates && mRefreshRate > 0) {
        updateTime = 1000.0 / mRefreshRate / mSpeedFactor;
        fractionPerUpdate = static_cast<float>(1000.0 / (static_cast<double>(mUpdatePeriod) * mRefreshRate));
    }

    if (mPlayingDemo && (mUpdateCount < mDemoJumpTarget || mDemoRunToEnd)) {
        if (DemoCatchUp(fractionPerUpdate)) return true;
    }

    const std::uint32_t now = Now();
    std::uint32_t slept = 0;
    if (!synchronised) AccumulateLag();
    bool didWork = false;

    if (mLoopState == LOOP_UPDATE_DUE) {
        ++mUpdatesThisPass;
        const int burstCap = static_cast<int>(std::ceil(10.0 * mSpeedFactor));
        // After a burst the loop goes idle once to draw; before loading is handled there is no cap.
        if (!(mUpdatesThisPass >= burstCap && mLoadingHandled)) {
            const bool due = synchronised ? (!mPendingDraw || mLag >= static_cast<int>(updateTime * 0.75))
                                          : mLag >= updateTime;
            if (due) {
                if (!mPlayingDemo && mSpeedFactor == 1.0) RunVSyncSelfTest(now);
                if (TryUpdate()) {
                    mLoopState = LOOP_FRACTION;
                } else if (mSystemScreenSaverRunning && !allowSleep) {
                    // No update may run while the system's screen saver does: wait for input or
                    // the next period rather than asking again at once.
                    mIdleWaitMs = static_cast<std::uint32_t>(mUpdatePeriod);
                    // The next pass pumps the window, whose input may end the pause.
                    mLoopState = LOOP_IDLE;
                }
                mPendingDraw = true;
                didWork = true;
            }
        }
    } else if (mLoopState == LOOP_FRACTION) {
        mLoopState = LOOP_IDLE;
        RunFractionalUpdates(true, fractionPerUpdate);
        if (synchronised) {
            mLag = std::max(mLag - updateTime - static_cast<double>(0.2f), 0.0);
        } else {
            mLag -= updateTime;
        }
        if (mRelaxCountdown > 0) mLag = 0.0;
        didWork = true;
    }

    if (!didWork) {
        mLoopState = LOOP_IDLE;
        mUpdatesThisPass = 0;
        if (mPendingDraw) {
            Redraw();
        } else {
            const double remaining = updateTime - mLag;
            if (remaining > 0.0) {
                if (!allowSleep) {
                    // Rounded up, so a wait is never 0 while the update is not yet due.
                    mIdleWaitMs = static_cast<std::uint32_t>(std::ceil(remaining));
                    return false;
                }
                const int wait = static_cast<int>(remaining);
                if (wait > 0) {
                    ++mSleepCount;
                    platform::clock().sleep_ms(static_cast<std::uint32_t>(wait));
                    slept += static_cast<std::uint32_t>(wait);
                }
            }
        }
    }

    if (mYieldToLoader) {
        const int worked = platform::ms_difference(Now(), now) - static_cast<int>(slept);
        const int extra = std::min(worked * 2 - static_cast<int>(slept), kMaxLoaderYieldMs);
        if (extra >= 0) {
            if (!allowSleep) return false;
            platform::clock().sleep_ms(static_cast<std::uint32_t>(extra));
        }
    }

    ProcessDeferredDeletes();
    return true;
}

void LyraAppBase::RunVSyncSelfTest(std::uint32_t now) {
    // A second's worth of updates that took at most 800 ms, three times running, means the
    // synchronised updates run too fast for the display: they are switched off for good.
    if (++mVSyncCheckCounter < (mUpdatePeriod + 999) / mUpdatePeriod) return;
    if (platform::ms_difference(now, mLastVSyncCheckTime) <= 800) {
        if (++mVSyncFailureCount >= 3) mVSyncBroken = true;
    } else {
        mVSyncFailureCount = 0;
    }
    mLastVSyncCheckTime = now;
    mVSyncCheckCounter = 0;
}

void LyraAppBase::RunFractionalUpdates(bool countUpdatesThisPass, float fractionPerUpdate) {
    mFractionAccumulator += fractionPerUpdate;
    mFractionAccumulator -= 1.0;
    ProcessDeferredDeletes();
    while (mFractionAccumulator >= 1.0) {
        if (countUpdatesThisPass) ++mUpdatesThisPass;
        if (!TryUpdate()) break;
        ProcessDeferredDeletes();
        mFractionAccumulator -= 1.0;
    }
    UpdateFraction(fractionPerUpdate);
    ProcessDeferredDeletes();
}

bool LyraAppBase::DemoCatchUp(float fractionPerUpdate) {
    if (!mMutedForFastForward && !mDemoSingleStep) {
        mMutedForFastForward = true;
        Mute(true);
    }
    if (!mHasCatchUpStartTick) {
        mCatchUpStartTick = Now();
        mHasCatchUpStartTick = true;
    }
    while (mUpdateCount < mDemoJumpTarget || mDemoRunToEnd) {
        ClearUpdateBacklog(false);
        const int updatesBefore = mUpdateCount;
        if (TryUpdate()) {
            mLoopState = LOOP_IDLE;
            RunFractionalUpdates(false, fractionPerUpdate);
        }
        if (mUpdateCount == updatesBefore) return true;
        // Show a frame once a second of fast-forwarding, and after every single step.
        const std::uint32_t now = Now();
        if (platform::ms_difference(now, mCatchUpStartTick) >= 1000 || mDemoSingleStep) {
            mDemoSingleStep = false;
            mCatchUpStartTick = now;
            Redraw();
            return true;
        }
    }
    if (mMutedForFastForward) {
        mMutedForFastForward = false;
        if (mSoundManager != nullptr) mSoundManager->StopAllSounds();
        Unmute(true);
    }
    return false;
}

void LyraAppBase::HandleLoadingDone() {
    mLoadingHandled = true;
    platform::set_current_thread_priority(platform::ThreadPriority::normal);
    mYieldToLoader = false;
    OnLoadingDone();
}

bool LyraAppBase::TryUpdate() {
    if (mSystemScreenSaverRunning) return false;
    if (mPlayingDemo) {
        PlayDemoRecords();
        if (mUpdateCount >= mDemoLength && !mShutdown) {
            EndDemoPlayback();
            return false;
        }
        if (mLoadingFinished && !mLoadingHandled && mDemoLoadingDoneSeen) HandleLoadingDone();
        if (mLoadingHandled == mDemoLoadingDoneSeen && !DemoRecordDue()) {
            RunOneUpdate();
            return true;
        }
        return false;
    }
    if (mLoadingFinished && !mLoadingHandled) {
        HandleLoadingDone();
        if (mRecordingDemo) WriteDemoLongRecord(DEMO_LOADING_DONE);
    }
    RunOneUpdate();
    return true;
}

void LyraAppBase::RunOneUpdate() {
    ++mUpdateCount;
    if (!mMinimized) mWidgetManager->UpdateFrame();
    if (mMusicInterface != nullptr) mMusicInterface->Update();
    CleanSharedImages();
}

void LyraAppBase::UpdateFraction(float fraction) {
    if (mVSyncUpdates && !mMinimized) mWidgetManager->UpdateFrameFraction(fraction);
}

bool LyraAppBase::Redraw() {
    if (mDisplayLost) {
        PresentFrame(nullptr);
        mPendingDraw = false;
        mLastDrawSkipped = true;
        return false;
    }
    const std::uint32_t start = Now();
    if (platform::ms_difference(start, mLastScreenSaverCheck) > 1000) {
        CheckSystemScreenSaver();
        mLastScreenSaverCheck = start;
    }
    if (mSystemScreenSaverRunning) {
        mPendingDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    mInDraw = true;
    RenderOverlays();
    const bool drawn = mWidgetManager->DrawFrame();
    PlaceOverlays();
    mInDraw = false;

    std::uint32_t now = Now();
    // A software cursor moved on a still screen shows only with a present.
    const bool cursorMoved = mDDInterface != nullptr && mDDInterface->CursorAwaitsPresent();
    const bool nothingToShow = !drawn && platform::ms_difference(now, mLastPresentTime) < kForcedPresentMs &&
                               !mForcePresent && !cursorMoved;
    if (nothingToShow || platform::ms_difference(mEarliestNextDrawTime, now) > 0) {
        mPendingDraw = false;
        mLastDrawSkipped = true;
        return false;
    }

    mLastDrawSkipped = false;
    ++mDrawCount;
    mTotalDrawTime += platform::ms_difference(now, start);

    // A present never waits for the screen's refresh here, as a flip does: frames are spaced by the
    // refresh period instead, in a window when asked to wait for it, and in full screen, whose
    // updates are synchronised to the frames and would otherwise follow each other as fast as
    // frames can be drawn, every frame a whole core's work.
    mLastPresentOffPace = (!mIsPhysWindowed || mWaitForVSync) && mDDInterface != nullptr && !WaitForRefresh(now);

    mLastPresentTime = Now();
    // Only what the widgets drew since the last present can differ from what the window shows: the
    // rest of the frame is neither compared nor sent again. Overlays, and presents made for
    // something other than the widgets' drawing, go out whole.
    const Rect drawnArea = mWidgetManager->mDrawnArea;
    const bool partial = drawnArea.mWidth > 0 && drawnArea.mHeight > 0 && !mForcePresent && !OverlaysPlaced();
    PresentFrame(partial ? &drawnArea : nullptr);
    if (!mDisplayLost) mWidgetManager->mDrawnArea = Rect();
    AccumulateLag();
    now = Now();
    mLastPresentDuration = platform::ms_difference(now, mLastPresentTime);

    if (mLoadingStarted && !mLoadingFinished) {
        // Leave the loader time between frames.
        const int drawMs = std::max(platform::ms_difference(now, start), kLoadingMinDrawMs);
        std::uint32_t earliest = mEarliestNextDrawTime + static_cast<std::uint32_t>(drawMs + kLoadingDrawGapMs);
        if (platform::ms_difference(earliest, now) < 0) earliest = now;
        mEarliestNextDrawTime = earliest;
    } else {
        mEarliestNextDrawTime = now;
    }

    mPendingDraw = false;
    mForcePresent = false;
    return true;
}

bool LyraAppBase::WaitForRefresh(std::uint32_t now) {
    const std::uint32_t rate = std::max(mDDInterface->mRefreshRate.load(), 1u);
    const auto refresh = [&](std::uint32_t count) {
        return mRefreshPaceStart + static_cast<std::uint32_t>(static_cast<std::uint64_t>(count) * 1000u / rate);
    };
    const int late = mRefreshPaceStarted ? platform::ms_difference(now, refresh(mRefreshesPaced + 1)) : 0;
    if (!mRefreshPaceStarted || late > static_cast<int>(1000u / rate)) {
        mRefreshPaceStart = now;
        mRefreshesPaced = 0;
        mRefreshPaceStarted = true;
        return false;
    }
    // The next refresh not yet passed (a frame a little late is shown at the one after it).
    do {
        ++mRefreshesPaced;
    } while (platform::ms_difference(refresh(mRefreshesPaced), now) < 0);
    const int wait = platform::ms_difference(refresh(mRefreshesPaced), now);
    if (wait > 0) platform::clock().sleep_ms(static_cast<std::uint32_t>(wait));
    return true;
}

void LyraAppBase::AccumulateLag() {
    const std::uint32_t now = Now();
    if (mHasLastLagTime) {
        const int elapsed = std::max(platform::ms_difference(now, mLastLagTime), 0);
        mLag = std::min(mLag + elapsed, kMaxLagMs);
        if (mRelaxCountdown > 0) mRelaxCountdown = std::max(mRelaxCountdown - elapsed, 0);
    }
    mLastLagTime = now;
    mHasLastLagTime = true;
}

void LyraAppBase::ClearUpdateBacklog(bool relax) {
    mLastLagTime = Now();
    mHasLastLagTime = true;
    mLag = 0.0;
    if (relax) mRelaxCountdown = kRelaxMs;
}

void LyraAppBase::ProcessDeferredDeletes() {
    // An object deferred inside a nested loop goes once control is back at that depth or outside.
    std::vector<Widget*> due;
    for (auto entry = mDeferredDeletes.begin(); entry != mDeferredDeletes.end();) {
        if (entry->first >= mNestingDepth) {
            due.push_back(entry->second);
            entry = mDeferredDeletes.erase(entry);
        } else {
            ++entry;
        }
    }
    for (Widget* widget : due) delete widget;
}

}  // namespace Lyra
