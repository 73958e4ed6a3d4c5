// The do-nothing display: Init takes the playfield size as draw buffer and display, presents
// succeed without showing anything, and the software cursor only records where it would be drawn.
#include "engine/display/dd_interface.hpp"

#include "engine/app/lyra_app_base.hpp"

namespace Lyra {

DDInterface::DDInterface(LyraAppBase* app) : mApp(app) {}

DDInterface::~DDInterface() { DDInterface::ReleaseSurfaces(); }

int DDInterface::Init(platform::WindowId window, bool windowed) {
    ScopedLock lock(mSurfaceLock);
    mSurfacesReady = false;
    ReleaseSurfaces();
    mWindow = window;
    mWidth = mApp != nullptr ? mApp->mWidth : 0;
    mHeight = mApp != nullptr ? mApp->mHeight : 0;
    mAspect.Set(mWidth, mHeight);
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mPresentRect = Rect(0, 0, mWidth, mHeight);
    mFullScreenBits = mApp != nullptr ? mApp->mFullScreenBitDepth : 32;
    mWindowed = windowed;
    mCursorShown = false;
    mRefreshRate = 60;
    mMsPerFrame = 1000 / mRefreshRate;
    mSurfacesReady = true;
    return RESULT_OK;
}

void DDInterface::ReleaseSurfaces() {
    ScopedLock lock(mSurfaceLock);
    mSurfacesReady = false;
    mCursorShown = false;
}

bool DDInterface::Redraw(const Rect*) {
    ScopedLock lock(mSurfaceLock);
    if (!mSurfacesReady) return false;
    // A present draws the cursor where the cursor thread last asked for it.
    if (mCursorImage != nullptr) {
        mDrawnCursorX = mPendingCursorX.load();
        mDrawnCursorY = mPendingCursorY.load();
        mCursorShown = true;
    }
    return true;
}

std::string DDInterface::ResultToString(int result) {
    switch (result) {
        case RESULT_OK: return "RESULT_OK";
        case RESULT_FAIL: return "RESULT_FAIL";
        case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
        case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
        case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
        case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
        case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
        default: return "RESULT_UNKNOWN";
    }
}

bool DDInterface::SetCursorImage(Image* image) {
    ScopedLock lock(mSurfaceLock);
    const bool changed = image != mCursorImage;
    mCursorImage = image;
    if (image == nullptr) mCursorShown = false;
    return changed;
}

void DDInterface::SetCursorPos(int x, int y) {
    ScopedLock lock(mSurfaceLock);
    mPendingCursorX = x;
    mPendingCursorY = y;
    if (mCursorImage == nullptr || !mSurfacesReady) return;
    mDrawnCursorX = x;
    mDrawnCursorY = y;
    mCursorShown = true;
}

}  // namespace Lyra
