// The display driver as the application object uses it: Init for the main window in a window or
// full screen with its result codes, the primary surface the platform display shows and the draw
// surface every frame is drawn into (both in the desktop's pixel format), the pixel format and
// its per-channel tables, aspect correction, the refresh rate, presenting a frame (Redraw) and
// the software cursor that the cursor thread moves under the display lock.
//
// It leans on a platform::Display handed to the application (LyraAppBase::SetDisplay); without
// one it stands in a headless display, so that an application without a screen still runs. The
// 3D renderer is its own subsystem; the 3D hardware test (D3DTester) may switch mIs3D off, or on
// when the application asks for automatic 3D.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/support/critical_section.hpp"
#include "engine/support/ratio.hpp"
#include "engine/support/rect.hpp"
#include "engine/display/native_display.hpp"
#include "platform/display.hpp"
#include "platform/messages.hpp"

namespace Lyra {

class CursorPainter;
class D3DInterface;
class D3DTester;
class DDImage;
class Image;
class LyraAppBase;
class MemoryImage;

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

    // Sets the display up for the window; one of the results above, with the failing call's text
    // in mLastError. Virtual so that a display that refuses (a test's) can stand in.
    virtual int Init(platform::WindowId window, bool windowed);
    virtual void ReleaseSurfaces();
    // Presents the drawn frame (all of it when rect is null); false when nothing was presented,
    // which the application takes for a lost display.
    virtual bool Redraw(const Rect* rect);

    // Puts the desktop back in a window after full screen (at shutdown); unchecked, as nothing
    // more can be done about a refusal then.
    void RestoreDisplayMode();

    // 3D hardware test hook: runs the test once when the application asks for it or for automatic
    // 3D, and decides mIs3D from its outcome; false when no test ran.
    bool RunHardwareTest(platform::WindowId window);

    static std::string ResultToString(int result);
    // False for ok; otherwise mLastError := "<call>: <result name>" and true.
    bool RecordDisplayError(platform::SurfaceResult result, const char* call);

    // Publishes the format through NativeDisplay and rebuilds the clamp and to-native tables.
    void SetPixelFormat(const platform::PixelFormat& format);

    Image* GetScreenImage() { return mScreenImage; }
    // The surface every frame is drawn into; null before a successful Init.
    platform::Surface* GetDrawSurface() { return mDrawSurface.get(); }
    platform::Surface* GetPrimarySurface() { return mPrimarySurface.get(); }
    // The draw surface taken out of the driver and put back, under mSurfaceLock: while it is out,
    // an image over it is not the 3D renderer's target, so its pixels can be read back.
    std::unique_ptr<platform::Surface> LendDrawSurface() { return std::move(mDrawSurface); }
    void ReturnDrawSurface(std::unique_ptr<platform::Surface> surface) { mDrawSurface = std::move(surface); }

    // The live surface images; their constructor and destructor register them.
    void AddDDImage(DDImage* image);
    void RemoveDDImage(DDImage* image);
    // The 3D renderer forgets the image's textures.
    void Remove3DData(MemoryImage* image);

    // The software cursor's picture (null: none); whether it differed from the previous one.
    bool SetCursorImage(Image* image);
    void SetCursorPainter(const CursorPainter* painter);
    // The cursor thread's move, in client coordinates. While a present runs only the wanted
    // position is stored; the present draws the cursor there.
    void SetCursorPos(int x, int y);
    // The software cursor is wanted elsewhere than the last presented frame shows it. The primary
    // reaches the screen only through a present, so the main loop presents for it even when
    // nothing else changed.
    bool CursorAwaitsPresent() const;

    LyraAppBase* mApp = nullptr;
    // Written by the application before Init.
    std::atomic<bool> mIs3D{false};
    CriticalSection mSurfaceLock;
    // Read by the cursor thread without the lock.
    std::atomic<bool> mRedrawing{false};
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
    // Saturation tables: entry i of a channel's table is min(i, channel maximum), for sums of two
    // channel values.
    std::vector<int> mRedClamp;
    std::vector<int> mGreenClamp;
    std::vector<int> mBlueClamp;
    // An 8-bit channel value scaled into the screen's channel field.
    std::array<std::uint32_t, 256> mRedToNative{};
    std::array<std::uint32_t, 256> mGreenToNative{};
    std::array<std::uint32_t, 256> mBlueToNative{};
    bool mSurfacesReady = false;
    platform::WindowId mWindow = 0;
    bool mWindowed = true;
    // A desktop mode says only its bits per pixel; a 16-bit desktop is taken to be this layout.
    platform::PixelLayout mSixteenBitLayout = platform::PixelLayout::rgb565;
    Image* mScreenImage = nullptr;
    // The screen image (a surface image over mDrawSurface, made by WrapDrawSurface in the graphics
    // library, which sits above this one, and deleted by the deleter it hands in); it goes before
    // the draw surface it wraps.
    std::unique_ptr<Image, void (*)(Image*)> mScreenImageOwner{nullptr, [](Image*) {}};
    std::set<DDImage*> mImageSet;
    int mCursorCellWidth = 64;
    int mCursorCellHeight = 64;
    std::atomic<int> mPendingCursorX{0};
    std::atomic<int> mPendingCursorY{0};
    // Where the cursor was last drawn; where frames go out from the draw surface, where the
    // cursor thread's last move wants the next present to draw it.
    std::atomic<int> mDrawnCursorX{0};
    std::atomic<int> mDrawnCursorY{0};
    // Where the last presented frame shows the cursor.
    std::atomic<int> mPresentedCursorX{0};
    std::atomic<int> mPresentedCursorY{0};
    Image* mCursorImage = nullptr;
    // Whether mCursorImage is set, for the cursor thread, which reads it without the lock: with
    // no picture to move it sleeps, and SetCursorImage wakes it.
    std::atomic<bool> mHasCursorImage{false};
    // The cursor is drawn on the primary (or, during a present, on the draw surface) and
    // mOldCursorArea holds the background under it.
    bool mCursorShown = false;
    // The window shows a cursor that the last present drew.
    bool mCursorPresented = false;
    std::string mLastError;
    // The 3D hardware test, made by the first Init that runs it; kept for its outcome.
    std::unique_ptr<D3DTester> mD3DTester;
    // The 3D renderer, kept for the driver's life; it draws while mIs3D holds.
    std::unique_ptr<D3DInterface> mD3DInterface;

private:
    platform::Display& ActiveDisplay();
    int InitWindowed(platform::PixelLayout layout);
    int InitFullScreen(platform::PixelLayout layout);
    void CorrectFullScreenAspect();
    void TakeRefreshRate(int refresh_hz);
    // The call a failed present is reported under.
    const char* PresentCallName() const;
    // Whether the draw surface shows exactly what the primary would after the frame's copy: same
    // size and format, the whole screen, no letterbox.
    bool FrameIsThePrimarysPicture() const;
    // Redraw's two ways out: the frame as it stands with the cursor drawn in for the present, or
    // the frame stretched onto the primary with the cursor drawn over it there.
    platform::SurfaceResult PresentFromDrawSurface(const Rect* rect);
    platform::SurfaceResult PresentThroughPrimary(const Rect* rect);

    // The cursor cell at the drawn position, clipped to the presented area.
    Rect VisibleCursorCell() const;
    void DrawCursorTo(platform::Surface& target);
    void RestoreCursorArea(platform::Surface& target);

    platform::Display* mDisplay = nullptr;
    // This driver switched the display to full screen and has not switched it back.
    bool mDisplayIsFullScreen = false;
    // Used when the application has no display of its own.
    std::unique_ptr<platform::Display> mStandInDisplay;
    std::unique_ptr<platform::Surface> mPrimarySurface;
    std::unique_ptr<platform::Surface> mDrawSurface;
    // The background under the drawn cursor, and scratch space the picture is composed in.
    std::unique_ptr<platform::Surface> mOldCursorArea;
    std::unique_ptr<platform::Surface> mNewCursorArea;
    const CursorPainter* mCursorPainter = nullptr;
};

}  // namespace Lyra
