// The cursor model (thirteen kinds, each a system cursor or, with custom cursors on, a picture the
// display draws as the software cursor) and the two worker threads: the cursor thread, which
// moves the software cursor every 10 ms while the main thread is busy and the pointer moves, and
// the loading thread, which runs the application's loading work once. Neither thread touches the
// window system: the main thread stores the mouse position for the cursor thread.
#include <atomic>
#include <string_view>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "platform/clock.hpp"
#include "platform/thread.hpp"

namespace Lyra {

namespace {

constexpr std::uint32_t kCursorThreadPeriodMs = 10;
// How long the cursor thread sleeps at most while no software cursor is shown, or while it rests
// where the pointer does.
constexpr std::uint32_t kIdleCursorCheckMs = 1000;
// The cursor thread leaves the cursor to a present due within a frame and this much.
constexpr std::uint32_t kPresentSlackMs = 5;
constexpr int kHiddenCursorKind = 11;
constexpr int kImageOnlyCursorKind = 12;

// 32 x 32 pictures: 'X' black outline, 'o' white, anything else clear.
constexpr int kCursorSize = 32;
constexpr std::string_view kHandPicture[] = {
    "", "", "", "",
    "           XX",
    "          XooX",
    "          XooX",
    "          XooX",
    "          XooX",
    "          XooXXX",
    "          XooXooXXX",
    "          XooXooXooXX",
    "          XooXooXooXoX",
    "       XX XooXooXooXooX",
    "       XoXXooooooooXooX",
    "       XooXoooooooooooX",
    "        XoXoooooooooooX",
    "        XooooooooooooX",
    "         XoooooooooooX",
    "         XooooooooooX",
    "          XoooooooooX",
    "          XoooooooooX",
    "           XooooooooX",
    "           XXXXXXXXXX",
};
constexpr std::string_view kDragPicture[] = {
    "", "", "", "", "", "", "",
    "          XX XX XX",
    "         XooXooXooXX",
    "        XXooooooooXoX",
    "       XooXoooooooooX",
    "       XoooooooooooooX",
    "        XooooooooooooX",
    "        XoooooooooooX",
    "         XooooooooooX",
    "          XoooooooooX",
    "          XoooooooooX",
    "           XXXXXXXXX",
};

// Whether the point stored differs from the one before.
bool StorePoint(std::atomic<int>& x, std::atomic<int>& y, int newX, int newY) {
    const bool movedAcross = x.exchange(newX) != newX;
    return y.exchange(newY) != newY || movedAcross;
}

template <std::size_t Rows>
platform::ArgbPicture DrawCursor(const std::string_view (&rows)[Rows]) {
    platform::ArgbPicture picture;
    picture.width = kCursorSize;
    picture.height = kCursorSize;
    picture.pixels.assign(static_cast<std::size_t>(kCursorSize * kCursorSize), 0u);
    for (std::size_t y = 0; y < Rows && y < static_cast<std::size_t>(kCursorSize); ++y) {
        for (std::size_t x = 0; x < rows[y].size() && x < static_cast<std::size_t>(kCursorSize); ++x) {
            std::uint32_t& pixel = picture.pixels[y * kCursorSize + x];
            if (rows[y][x] == 'X') pixel = 0xFF000000u;
            if (rows[y][x] == 'o') pixel = 0xFFFFFFFFu;
        }
    }
    return picture;
}

}  // namespace

void LyraAppBase::MakeSystemCursors() {
    mHandCursor = mWindowSystem->create_cursor(DrawCursor(kHandPicture), platform::Point{11, 4});
    mDragCursor = mWindowSystem->create_cursor(DrawCursor(kDragPicture), platform::Point{15, 10});
}

platform::CursorId LyraAppBase::SystemCursorOfKind(int kind) {
    using platform::StandardCursor;
    platform::WindowSystem& windows = *mWindowSystem;
    switch (kind) {
        case 0: return windows.standard_cursor(StandardCursor::arrow);
        // Without the drawn hands (the system refused them), the system's own hand stands in.
        case 1: return mHandCursor != 0 ? mHandCursor : windows.standard_cursor(StandardCursor::hand);
        case 2: return mDragCursor != 0 ? mDragCursor : windows.standard_cursor(StandardCursor::hand);
        case 3: return windows.standard_cursor(StandardCursor::ibeam);
        case 4: return windows.standard_cursor(StandardCursor::no);
        case 5: return windows.standard_cursor(StandardCursor::size_all);
        case 6: return windows.standard_cursor(StandardCursor::size_nesw);
        case 7: return windows.standard_cursor(StandardCursor::size_ns);
        case 8: return windows.standard_cursor(StandardCursor::size_nwse);
        case 9: return windows.standard_cursor(StandardCursor::size_we);
        case 10: return windows.standard_cursor(StandardCursor::wait);
        case kHiddenCursorKind:
        case kImageOnlyCursorKind: return 0;
        default: return windows.standard_cursor(StandardCursor::arrow);
    }
}

void LyraAppBase::ApplyCursor() {
    if (mDDInterface == nullptr || mWindowSystem == nullptr) return;
    platform::WindowSystem& windows = *mWindowSystem;
    bool systemCursor = true;
    if (mHiddenForCrash || !mMouseInWindow) {
        windows.set_cursor(windows.standard_cursor(platform::StandardCursor::arrow));
        // The present that follows wipes the last drawn software cursor.
        if (mDDInterface->SetCursorImage(nullptr)) mForcePresent = true;
    } else {
        Image* image = mCursorKind >= 0 && mCursorKind < kCursorKinds ? mCursorImages[mCursorKind] : nullptr;
        if (image != nullptr && (mPlayingDemo || mCustomCursorsEnabled || mCursorKind == kImageOnlyCursorKind)) {
            if (!mDDInterface->mHasCursorImage) {
                // The cursor thread slept while the system's pointer was in use: the picture's
                // first frame shows it where the pointer is now, not where it was then.
                mDDInterface->mPendingCursorX = mPlayingDemo ? mDemoMouseX.load() : mMouseClientX.load();
                mDDInterface->mPendingCursorY = mPlayingDemo ? mDemoMouseY.load() : mMouseClientY.load();
            }
            if (mDDInterface->SetCursorImage(image)) mForcePresent = true;
            if (!mPlayingDemo) {
                windows.set_cursor(0);
            } else {
                // The real mouse has no say while a demo plays: "no" over the playfield.
                const platform::Point mouse = windows.cursor_position();
                const platform::Rect client = windows.client_rect_on_screen(mMainWindow);
                const bool inside = mouse.x >= client.left && mouse.y >= client.top &&
                                    mouse.x < client.left + mWidth && mouse.y < client.top + mHeight;
                windows.set_cursor(windows.standard_cursor(inside ? platform::StandardCursor::no
                                                                  : platform::StandardCursor::arrow));
            }
            systemCursor = false;
        } else {
            windows.set_cursor(mOverrideCursor != 0 ? mOverrideCursor : SystemCursorOfKind(mCursorKind));
            if (mDDInterface->SetCursorImage(nullptr)) mForcePresent = true;
        }
    }
    mSysCursorShown = systemCursor;
}

void LyraAppBase::SetCursorKind(int kind) {
    mCursorKind = kind;
    ApplyCursor();
}

void LyraAppBase::EnableCustomCursors(bool enabled) {
    mCustomCursorsEnabled = enabled;
    ApplyCursor();
}

void LyraAppBase::SetCursorImage(int kind, Image* image) {
    if (kind < 0 || kind >= kCursorKinds) return;
    mCursorImages[static_cast<std::size_t>(kind)] = image;
    ApplyCursor();
}

void LyraAppBase::StoreMousePosition(int clientX, int clientY) {
    if (StorePoint(mMouseClientX, mMouseClientY, clientX, clientY) && mCursorThreadResting) {
        platform::clock().wake_waiters();
    }
}

void LyraAppBase::StoreDemoMousePosition(int x, int y) {
    if (StorePoint(mDemoMouseX, mDemoMouseY, x, y) && mCursorThreadResting) platform::clock().wake_waiters();
}

platform::Point LyraAppBase::WantedCursorPoint() const {
    if (mPlayingDemo) return {mDemoMouseX.load(), mDemoMouseY.load()};
    return {mMouseClientX.load(), mMouseClientY.load()};
}

void LyraAppBase::StartCursorThread() {
    if (mCursorThreadRunning || mShutdown || mCursorThread.joinable()) return;
    mCursorThreadRunning = true;
    // The main thread keeps ahead of the game's other work while the cursor thread runs.
    platform::set_current_thread_priority(platform::ThreadPriority::above_normal);
    mCursorThread = std::thread(&LyraAppBase::CursorThreadProc, this);
}

void LyraAppBase::CursorThreadProc() {
    platform::set_current_thread_name("cursor");
    platform::set_current_thread_priority(platform::ThreadPriority::above_normal);
    platform::Clock& clock = platform::clock();
    int lastX = 0;
    int lastY = 0;
    // The display driver is made before Run starts this thread and deleted after Shutdown ends it.
    DDInterface* display = mDDInterface.get();
    bool resumed = false;
    while (!mShutdown) {
        if (display != nullptr && !display->mHasCursorImage) {
            // The system's pointer is in use and there is no picture to move: a wake every 10 ms
            // would cost as much as a frame's drawing on some machines. The display wakes this
            // thread when it is given a picture; the deadline is only a safety net.
            clock.wait_until_ms(clock.now_ms() + kIdleCursorCheckMs,
                                [this, display] { return mShutdown.load() || display->mHasCursorImage.load(); });
            resumed = true;
            continue;
        }
        // A picture just shown follows the pointer at once.
        if (!resumed) clock.wait_until_ms(clock.now_ms() + kCursorThreadPeriodMs, [this] { return mShutdown.load(); });
        resumed = false;
        if (mShutdown || display == nullptr) continue;
        const platform::Point wanted = WantedCursorPoint();
        if (mDrawCount != 0) {
            lastX = display->mDrawnCursorX;
            lastY = display->mDrawnCursorY;
        }
        if (wanted == platform::Point{lastX, lastY}) {
            // The picture is where the pointer rests: a wake every 10 ms would find the same until
            // it moves, at a cost like the frame's drawing on a still menu. Storing another point
            // wakes this thread; the flag goes up before the wait looks at the point, so a store
            // in between is seen either way.
            mCursorThreadResting = true;
            clock.wait_until_ms(clock.now_ms() + kIdleCursorCheckMs, [this, display, wanted] {
                return mShutdown.load() || !display->mHasCursorImage.load() || WantedCursorPoint() != wanted;
            });
            mCursorThreadResting = false;
            // The pointer's first move is wanted at the next frame, not a period later.
            const platform::Point moved = WantedCursorPoint();
            if (moved != wanted) {
                display->mPendingCursorX = moved.x;
                display->mPendingCursorY = moved.y;
            }
            continue;
        }
        // Unsigned on purpose: an earliest draw time still ahead counts as long passed.
        const std::uint32_t sinceDraw = clock.now_ms() - mEarliestNextDrawTime.load();
        if (sinceDraw > display->mMsPerFrame + kPresentSlackMs) {
            display->SetCursorPos(wanted.x, wanted.y);
            lastX = wanted.x;
            lastY = wanted.y;
        } else {
            // A present is due anyway, or the main loop makes one for the moved cursor, and it
            // draws the cursor where it is wanted.
            display->mPendingCursorX = wanted.x;
            display->mPendingCursorY = wanted.y;
        }
    }
    mCursorThreadRunning = false;
}

void LyraAppBase::StartLoadingThread() {
    if (mLoadingStarted) return;
    mYieldToLoader = true;
    platform::set_current_thread_priority(platform::ThreadPriority::above_normal);
    mLoadingStarted = true;
    mLoadingThread = std::thread(&LyraAppBase::LoadingThreadProc, this);
}

void LyraAppBase::LoadingThreadProc() {
    platform::set_current_thread_name("loading");
    LoadingThreadBody();
    OutputDebugFormat(L"Resource Loading Time: %d\r\n", platform::ms_difference(platform::clock().now_ms(), mStartTick));
    mLoadingFinished = true;
}

void LyraAppBase::WaitForLoadingThread() {
    if (mLoadingThread.joinable() && mLoadingThread.get_id() != std::this_thread::get_id()) mLoadingThread.join();
}

}  // namespace Lyra
