// Setting the display up: the primary surface the platform display shows and the draw surface in
// the desktop's pixel format, in a window or full screen, the aspect correction, the refresh rate,
// the result codes and the set of live surface images.
#include "engine/display/dd_interface.hpp"

#include <optional>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/d3d_interface.hpp"
#include "engine/display/d3d_tester.hpp"
#include "platform/headless/headless_display.hpp"

namespace Lyra {

namespace {

constexpr unsigned kLowestRefreshHz = 60;
constexpr unsigned kHighestRefreshHz = 100;

// What a desktop of this depth draws in; nullopt for depths the engine has no blitters for.
std::optional<platform::PixelLayout> LayoutForDepth(int bitsPerPixel, platform::PixelLayout sixteenBitLayout) {
    if (bitsPerPixel == 16) return sixteenBitLayout;
    if (bitsPerPixel == 32) return platform::PixelLayout::xrgb8888;
    return std::nullopt;
}

void TraceSize(const wchar_t* format, int width, int height, const Ratio& aspect) {
    OutputDebugFormat(format, static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                      aspect.mNumerator, aspect.mDenominator);
}

}  // namespace

DDInterface::DDInterface(LyraAppBase* app) : mApp(app), mD3DInterface(std::make_unique<D3DInterface>()) {}

DDInterface::~DDInterface() { DDInterface::ReleaseSurfaces(); }

platform::Display& DDInterface::ActiveDisplay() {
    if (mApp != nullptr && mApp->GetDisplay() != nullptr) return *mApp->GetDisplay();
    if (mStandInDisplay == nullptr) mStandInDisplay = std::make_unique<platform::HeadlessDisplay>();
    return *mStandInDisplay;
}

int DDInterface::Init(platform::WindowId window, bool windowed) {
    ScopedLock lock(mSurfaceLock);
    mSurfacesReady = false;
    ReleaseSurfaces();
    mDisplay = &ActiveDisplay();
    // 3D hardware test hook: a test with new findings tells the application.
    if (RunHardwareTest(window) && mD3DTester->mFreshResults && mApp != nullptr) mApp->On3DTestDone();

    const platform::DisplayMode desktop = mDisplay->desktop_mode();
    mWindow = window;
    mWidth = mApp != nullptr ? mApp->mWidth : 0;
    mHeight = mApp != nullptr ? mApp->mHeight : 0;
    mAspect.Set(mWidth, mHeight);
    mDesktopWidth = desktop.width;
    mDesktopHeight = desktop.height;
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    mLetterboxed = false;
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mPresentRect = Rect(0, 0, mWidth, mHeight);
    mFullScreenBits = mApp != nullptr ? mApp->mFullScreenBitDepth : 32;
    mWindowed = windowed;
    mCursorShown = false;
    TraceSize(L"Application requests %4lu x %4lu [%2d:%2d]\n", mWidth, mHeight, mAspect);

    const std::optional<platform::PixelLayout> layout = LayoutForDepth(desktop.bits_per_pixel, mSixteenBitLayout);
    if (!layout.has_value()) {
        // The engine has no blitters for such a desktop: a window cannot draw on it, and full
        // screen (at the desktop's depth) gets no primary surface.
        if (windowed) return RESULT_INVALID_COLORDEPTH;
        mLastError = "CreateSurface FullScreen Primary: " + std::to_string(desktop.bits_per_pixel) +
                     " bits per pixel cannot be drawn";
        return RESULT_SURFACE_FAIL;
    }
    const int made = windowed ? InitWindowed(*layout) : InitFullScreen(*layout);
    if (made != RESULT_OK) return made;
    TraceSize(L"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", mWidth, mHeight, mAspect);

    TakeRefreshRate(desktop.refresh_hz);

    std::string error;
    mOldCursorArea = platform::Surface::create({mCursorCellWidth, mCursorCellHeight, *layout, 0}, &error);
    if (mOldCursorArea == nullptr) {
        mLastError = "CreateSurface OldCursorArea: " + error;
        return RESULT_SURFACE_FAIL;
    }
    mNewCursorArea = platform::Surface::create({mCursorCellWidth, mCursorCellHeight, *layout, 0}, &error);
    if (mNewCursorArea == nullptr) {
        mLastError = "CreateSurface NewCursorArea: " + error;
        return RESULT_SURFACE_FAIL;
    }

    SetPixelFormat(mPrimarySurface->format());
    if (mIs3D && !mD3DInterface->Init(this)) {
        mLastError = "3D init error: " + gD3DErrorText;
        return RESULT_3D_FAIL;
    }
    // The screen image over the draw surface comes with the surface images.
    mSurfacesReady = true;
    return RESULT_OK;
}

// 3D hardware test hook.
bool DDInterface::RunHardwareTest(platform::WindowId window) {
    if (mD3DTester != nullptr || mApp == nullptr || (!mApp->mRun3DTest && !mApp->mAutoEnable3D)) return false;
    mD3DTester = std::make_unique<D3DTester>(mApp);
    mD3DTester->SetVidMemoryRequirements(mApp->mMinVideoMemory3D, mApp->mRecommendedVideoMemory3D);
    // The platform's reference device stands for the hardware (null: the tester makes one).
    mD3DTester->RunTest(window, nullptr);
    const bool failed = !mD3DTester->mFailureReason.empty();
    const bool warned = !mD3DTester->mWarning.empty();
    if (mApp->mAutoEnable3D) mIs3D = !failed && !warned;
    if (failed) mIs3D = false;
    // A cached warning leaves the decision above standing; a new one switches 3D off.
    if (mD3DTester->mFreshResults && (failed || warned)) mIs3D = false;
    return true;
}

int DDInterface::InitWindowed(platform::PixelLayout layout) {
    if (mApp != nullptr) {
        OutputDebugFormat(L"Hack aspect is                   [%2d:%2d]\n", mApp->mAspectRatio.mNumerator,
                          mApp->mAspectRatio.mDenominator);
    }
    TraceSize(L"Window is            %4lu x %4lu [%2d:%2d]\n", mDisplayWidth, mDisplayHeight, mDisplayAspect);
    // Back from full screen; the new window is windowed already, so a refusal changes nothing.
    if (mDisplayIsFullScreen) RestoreDisplayMode();
    mPrimarySurface = mDisplay->create_primary(mWindow, layout, {mDisplayWidth, mDisplayHeight});
    if (mPrimarySurface == nullptr) {
        mLastError = "CreateSurface Windowed Primary: " + mDisplay->last_error();
        return RESULT_SURFACE_FAIL;
    }
    std::string error;
    mDrawSurface = platform::Surface::create({mWidth, mHeight, layout, 0}, &error);
    if (mDrawSurface == nullptr) {
        mLastError = "CreateSurface Windowed DrawSurface: " + error;
        return RESULT_SURFACE_FAIL;
    }
    return RESULT_OK;
}

int DDInterface::InitFullScreen(platform::PixelLayout layout) {
    TraceSize(L"Desktop is           %4lu x %4lu [%2d:%2d]\n", mDesktopWidth, mDesktopHeight, mDesktopAspect);
    CorrectFullScreenAspect();
    TraceSize(L"Display is           %4lu x %4lu [%2d:%2d]\n", mDisplayWidth, mDisplayHeight, mDisplayAspect);
    const platform::SurfaceResult switched = mDisplay->set_full_screen(mWindow, true);
    if (switched == platform::SurfaceResult::refused) {
        mLastError = "SetDisplayMode FullScreen: " + mDisplay->last_error();
        return RESULT_DISPCHANGE_FAIL;
    }
    if (switched != platform::SurfaceResult::ok) {
        mLastError = "SetCooperativeLevel FullScreen: " + mDisplay->last_error();
        return RESULT_EXCLUSIVE_FAIL;
    }
    mDisplayIsFullScreen = true;
    // A new primary starts zeroed, so letterbox bars are black without clearing.
    mPrimarySurface = mDisplay->create_primary(mWindow, layout, {mDisplayWidth, mDisplayHeight});
    if (mPrimarySurface == nullptr) {
        mLastError = "CreateSurface FullScreen Primary: " + mDisplay->last_error();
        return RESULT_SURFACE_FAIL;
    }
    std::string error;
    mDrawSurface = platform::Surface::create({mWidth, mHeight, layout, 0}, &error);
    if (mDrawSurface == nullptr) {
        mLastError = "CreateSurface FullScreen DrawSurface: " + error;
        return RESULT_SURFACE_FAIL;
    }
    return RESULT_OK;
}

void DDInterface::CorrectFullScreenAspect() {
    // Only the 3D renderer stretches the picture; a plain blit keeps the playfield's own mode.
    if (!mIs3D) return;
    const Ratio& a = mAspect;
    const Ratio& d = mDesktopAspect;
    const bool narrower = a.mNumerator * d.mDenominator / a.mDenominator < d.mNumerator ||
                          a.mNumerator < d.mNumerator * a.mDenominator / d.mDenominator;
    if (!narrower || mHeight <= 0 || mDesktopHeight <= 0) return;
    mLetterboxed = true;
    mDisplayWidth = mDesktopWidth;
    mDisplayHeight = mDesktopHeight;
    mDisplayAspect = mDesktopAspect;
    const int shownWidth = mWidth * mDisplayHeight / mHeight;
    mPresentRect = Rect((mDisplayWidth - shownWidth) / 2, 0, shownWidth, mDisplayHeight);
}

void DDInterface::TakeRefreshRate(int refresh_hz) {
    unsigned rate = refresh_hz > 0 ? static_cast<unsigned>(refresh_hz) : 0;
    bool broken = false;
    if (rate < kLowestRefreshHz) {
        rate = kLowestRefreshHz;
        broken = true;
    } else if (rate > kHighestRefreshHz) {
        rate = kHighestRefreshHz;
        broken = true;
    }
    if (broken && mApp != nullptr) mApp->mVSyncBroken = true;
    mRefreshRate = rate;
    mMsPerFrame = 1000 / rate;
}

void DDInterface::RestoreDisplayMode() {
    ScopedLock lock(mSurfaceLock);
    if (!mDisplayIsFullScreen || mDisplay == nullptr) return;
    mDisplay->set_full_screen(mWindow, false);
    mDisplayIsFullScreen = false;
}

void DDInterface::ReleaseSurfaces() {
    ScopedLock lock(mSurfaceLock);
    mSurfacesReady = false;
    // The renderer draws into the draw surface and holds the images' textures: it goes first.
    if (mD3DInterface != nullptr) mD3DInterface->ReleaseAll();
    mCursorShown = false;
    // The screen image wraps the draw surface, so it must not outlive it.
    mScreenImage = nullptr;
    mScreenImageOwner.reset();
    mNewCursorArea.reset();
    mOldCursorArea.reset();
    mDrawSurface.reset();
    mPrimarySurface.reset();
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

bool DDInterface::RecordDisplayError(platform::SurfaceResult result, const char* call) {
    if (result == platform::SurfaceResult::ok) return false;
    mLastError = std::string(call) + ": " + platform::result_name(result);
    return true;
}

void DDInterface::AddDDImage(DDImage* image) {
    ScopedLock lock(mSurfaceLock);
    mImageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image) {
    ScopedLock lock(mSurfaceLock);
    mImageSet.erase(image);
}

void DDInterface::Remove3DData(MemoryImage* image) {
    if (mD3DInterface != nullptr) mD3DInterface->RemoveImage(image);
}

}  // namespace Lyra
