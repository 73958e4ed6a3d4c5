// Screensaver mode and the desktop's own screen saver. In screensaver mode the program ends on
// the first real input (a few small mouse moves are forgiven) and writes its error texts into
// "ScrError.txt" in the per-user folder instead of showing them. In a window, the game stops
// updating and drawing while the desktop's saver would run; the platform's monitor says when.
#include <cstdio>
#include <ctime>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"
#include "platform/paths.hpp"
#include "platform/screen_saver.hpp"

namespace Lyra {

namespace {

constexpr int kSettingsRefreshMs = 10000;
// The desktop's saver is anticipated by this much, but never to less than a second.
constexpr int kSaverLeadSeconds = 2;
// Mouse moves to distinct places that a running screensaver forgives.
constexpr int kForgivenMoves = 4;
// A monitor switched off or on wiggles the mouse and the activation; those do not end the run.
constexpr int kMonitorPowerGraceMs = 1000;
constexpr const char* kErrorFileName = "ScrError.txt";

}  // namespace

void LyraAppBase::SetScreenSaverMonitor(std::unique_ptr<platform::ScreenSaverMonitor> monitor) {
    mScreenSaverMonitor = std::move(monitor);
}

void LyraAppBase::LogScreenSaverError(const std::string& text) {
    const bool first = mSaverErrorFirstWrite;
    mSaverErrorFirstWrite = false;
    // The first line of a run starts the file afresh; later ones are appended.
    // The screensaver takes no lock, which would have made the per-user folder of a fresh home.
    platform::create_folders(platform::user_data_folder());
    const std::string path = platform::user_data_folder() + kErrorFileName;
    std::FILE* file = std::fopen(path.c_str(), first ? "w" : "a+");
    if (file == nullptr) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char timeOfDay[16];
    std::strftime(timeOfDay, sizeof timeOfDay, "%H:%M:%S", &local);
    std::fprintf(file, "%s %s %u\n", text.c_str(), timeOfDay, static_cast<unsigned>(platform::clock().now_ms()));
    std::fclose(file);
}

bool LyraAppBase::ScreenSaverWindowProc(const platform::Message& message, std::intptr_t& result) {
    namespace wm = platform::wm;
    if (mSaverClosing) return false;
    if (!mSaverInputStarted) {
        // Moves are counted from where the mouse was when the saver came up. Password-protected
        // savers of old systems have no counterpart here, so no password is asked.
        mSaverInputStarted = true;
        mSaverReferenceX = message.pointer.x;
        mSaverReferenceY = message.pointer.y;
    }
    bool ends = false;
    switch (message.msg) {
        case wm::kSysCommand: {
            const auto command = message.wparam & 0xFFF0;
            if (command == platform::kScClose || command == platform::kScScreenSave) {
                result = 0;
                return true;
            }
            return false;
        }
        case wm::kMouseMove: {
            // By the pointer's place on the screen, not in the window: a window that comes or
            // moves under the resting pointer (a switch of mode, the window manager placing it)
            // reports it at another point of its own, and a move of one screen pixel may not
            // change the point of a scaled-up full screen.
            const int x = message.pointer.x;
            const int y = message.pointer.y;
            if (x != mSaverReferenceX || y != mSaverReferenceY) {
                mSaverReferenceX = x;
                mSaverReferenceY = y;
                ++mSaverMoveCount;
            }
            if (mSaverMoveCount < kForgivenMoves) {
                result = 0;
                return true;
            }
            ends = true;
            break;
        }
        case wm::kActivate:
        case wm::kActivateApp:
            ends = message.wparam == 0;
            break;
        case wm::kClose:
        case wm::kKeyDown:
        case wm::kSysKeyDown:
        case wm::kLeftButtonDown:
        case wm::kRightButtonDown:
        case wm::kMiddleButtonDown:
            ends = true;
            break;
        default:
            break;
    }
    if (!ends || message.window != mMainWindow) return false;
    const bool powerWiggle = message.msg == wm::kActivateApp || message.msg == wm::kActivate ||
                             message.msg == wm::kClose || message.msg == wm::kMouseMove;
    if (powerWiggle && mLastMonitorPowerCommand != 0 &&
        platform::ms_difference(platform::clock().now_ms(), mLastMonitorPowerCommand) < kMonitorPowerGraceMs) {
        return false;
    }
    mSaverClosing = true;
    if (mWindowSystem != nullptr) mWindowSystem->post_message(platform::Message{mMainWindow, wm::kClose, 0, 0, 0});
    return false;
}

void LyraAppBase::CheckSystemScreenSaver() {
    if (mIsScreenSaver || !mIsPhysWindowed) return;
    if (mScreenSaverMonitor == nullptr) mScreenSaverMonitor = platform::make_desktop_screen_saver_monitor();
    const std::uint32_t now = platform::clock().now_ms();
    if (!mSystemSaverRefreshed || platform::ms_difference(now, mSystemSaverRefreshTime) > kSettingsRefreshMs) {
        mSystemSaverRefreshed = true;
        mSystemSaverRefreshTime = now;
        const platform::ScreenSaverSettings settings = mScreenSaverMonitor->settings();
        mSystemSaverTimeoutMs = std::max(settings.timeout_seconds - kSaverLeadSeconds, 1) * 1000;
        mSystemSaverActive = settings.active;
        if (!mSystemSaverActive) mSystemScreenSaverRunning = false;
    }
    if (const auto lastInput = mScreenSaverMonitor->last_input_ms()) {
        mLastInputTime = platform::ms_difference(*lastInput, now) > 0 ? now : *lastInput;
    }
    if (!mSystemSaverActive) return;
    const int idle = platform::ms_difference(now, mLastInputTime);
    if (mSystemScreenSaverRunning) {
        if (mScreenSaverMonitor->is_running() || idle >= mSystemSaverTimeoutMs) return;
        mSystemScreenSaverRunning = false;
        mWidgetManager->InvalidateAll();
    } else if (idle > mSystemSaverTimeoutMs) {
        mSystemScreenSaverRunning = true;
    }
}

}  // namespace Lyra
