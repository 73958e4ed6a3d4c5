// The display driver as the application object uses it: Init for the main window in a window or
// full screen with its result codes, the draw buffer and presentation sizes, the refresh rate, the
// 3D flag, presenting a frame, and the software cursor that the cursor thread moves under the
// display lock. This is still the do-nothing display: Init accepts any window and the playfield
// size, nothing is drawn or shown. The surfaces, pixel format, clamp tables, aspect correction,
// the 3D decision and real presentation are filled in with the display driver proper.
#pragma once

#include <atomic>
#include <set>
#include <string>

#include "engine/app/critical_section.hpp"
#include "engine/app/ratio.hpp"
#include "engine/app/rect.hpp"
#include "platform/messages.hpp"

namespace Lyra {

class Image;
class LyraAppBase;

// The screen's pixel format, published for the fills and blitters.
class NativeDisplay {
public:
    virtual ~NativeDisplay() = default;

    int mPixelBits = 0;
    unsigned mRedMask = 0;
    unsigned mGreenMask = 0;
    unsigned mBlueMask = 0;
    int mRedBitCount = 0;
    int mGreenBitCount = 0;
    int mBlueBitCount = 0;
    int mRedShift = 0;
    int mGreenShift = 0;
    int mBlueShift = 0;
};

class DDInterface : public NativeDisplay {
public:
    // Init results.
    enum {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };

    explicit DDInterface(LyraAppBase* app);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // Sets the display up for the window; one of the results above. Virtual so that a display
    // that refuses (a test's, or one without a usable mode) can stand in.
    virtual int Init(platform::WindowId window, bool windowed);
    virtual void ReleaseSurfaces();
    // Presents the drawn frame (all of it when rect is null); false when nothing was presented.
    virtual bool Redraw(const Rect* rect);

    static std::string ResultToString(int result);

    Image* GetScreenImage() { return mScreenImage; }

    // The software cursor's picture (null: none); whether it differed from the previous one.
    bool SetCursorImage(Image* image);
    // The cursor thread's move: draws the cursor at (x, y), client coordinates, under the lock.
    void SetCursorPos(int x, int y);

    LyraAppBase* mApp = nullptr;
    // Written by the application before Init; the Direct3D renderer draws while it is set.
    std::atomic<bool> mIs3D{false};
    CriticalSection mSurfaceLock;
    bool mRedrawing = false;
    int mWidth = 0;
    int mHeight = 0;
    Ratio mAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    Ratio mDesktopAspect;
    bool mLetterboxed = false;
    int mDisplayWidth = 0;
    int mDisplayHeight = 0;
    Ratio mDisplayAspect;
    Rect mPresentRect;
    int mFullScreenBits = 32;
    // Read by the cursor thread while the main thread may re-initialise the display.
    std::atomic<unsigned> mRefreshRate{60};
    std::atomic<unsigned> mMsPerFrame{16};
    bool mSurfacesReady = false;
    platform::WindowId mWindow = 0;
    bool mWindowed = true;
    Image* mScreenImage = nullptr;
    std::set<Image*> mImageSet;
    int mCursorCellWidth = 64;
    int mCursorCellHeight = 64;
    // The cursor thread stores the wanted position here while a present runs; the present reads it.
    std::atomic<int> mPendingCursorX{0};
    std::atomic<int> mPendingCursorY{0};
    std::atomic<int> mDrawnCursorX{0};
    std::atomic<int> mDrawnCursorY{0};
    Image* mCursorImage = nullptr;
    bool mCursorShown = false;
    std::string mLastError;
};

}  // namespace Lyra
