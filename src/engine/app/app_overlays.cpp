// The developer overlays: a small box in the bottom right corner of every frame with the frame
// rate or the mouse position, and above it, while a demo plays, the time the demo still runs.
// Each text is rendered into an opaque display image of its own in "Tahoma" 8 point.
#include <algorithm>
#include <memory>

#include "engine/support/high_res_timer.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/support/strings.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/sys_font.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"

namespace Lyra {

namespace {

constexpr int kOverlayWidth = 50;
constexpr int kOverlayPadding = 4;
constexpr int kTextInset = 2;
constexpr int kEdgeGap = 10;
constexpr int kStackGap = 15;
constexpr double kFpsPeriodMs = 1000.0;

}  // namespace

// The fonts, images and counters of the overlays, made when first drawn.
class DebugOverlays {
public:
    struct Text {
        std::unique_ptr<SysFont> mFont;
        std::unique_ptr<DDImage> mImage;
        bool mShownThisFrame = false;
    };

    // Renders `text` into the overlay's image (made on first use) with white on opaque black. The
    // image is 50 pixels wide, or as wide as the text needs where the font on this system draws it
    // wider, so that its end is never cut off.
    void Render(LyraAppBase& app, Text& overlay, const std::string& text) {
        if (overlay.mFont == nullptr) overlay.mFont = std::make_unique<SysFont>("Tahoma", 8, false, false, false);
        const std::wstring wide = StringToWString(text);
        const int width = std::max(kOverlayWidth, overlay.mFont->StringWidth(wide) + 2 * kTextInset);
        if (overlay.mImage == nullptr || overlay.mImage->GetWidth() < width) {
            overlay.mImage = std::make_unique<DDImage>(app.mDDInterface.get());
            overlay.mImage->Create(width, overlay.mFont->GetHeight() + kOverlayPadding);
            overlay.mImage->mVolatile = true;
            overlay.mImage->mPurgeWanted = false;
        }
        Graphics graphics(overlay.mImage.get());
        graphics.SetFont(overlay.mFont.get());
        graphics.SetColor(Color(0, 0, 0));
        graphics.FillRect(0, 0, overlay.mImage->GetWidth(), overlay.mImage->GetHeight());
        graphics.SetColor(Color(255, 255, 255));
        graphics.DrawString(wide, kTextInset, overlay.mFont->GetAscent());
        // Opaque whatever the text left: no colour key, no alpha.
        overlay.mImage->mHasTrans = false;
        overlay.mImage->mHasAlpha = false;
        // Counted as changed, so that a texture of it is uploaded again; the surface keeps the text.
        ++overlay.mImage->mChangeCount;
        overlay.mShownThisFrame = true;
    }

    Text mFpsText;
    Text mMouse;
    Text mDemoTime;
    int mFrames = 0;
    int mFps = 0;
    HighResTimer mTimer;
    bool mRestart = true;
    std::uint32_t mLastDemoTimeRefresh = 0;
    bool mDemoTimeRendered = false;
};

void LyraAppBase::RestartFPSOverlay() {
    if (mOverlays == nullptr) mOverlays = std::make_shared<DebugOverlays>();
    mOverlays->mTimer.Start();
    mOverlays->mFrames = 0;
    mOverlays->mFps = 0;
    mOverlays->mRestart = true;
}

void LyraAppBase::DrawFPSOverlay() {
    if (mOverlays == nullptr) RestartFPSOverlay();
    DebugOverlays& overlays = *mOverlays;
    ++overlays.mFrames;
    const double elapsed = overlays.mTimer.GetDuration();
    if (overlays.mFpsText.mImage != nullptr && elapsed < kFpsPeriodMs && !overlays.mRestart) {
        overlays.mFpsText.mShownThisFrame = true;
        return;
    }
    overlays.mTimer.Start();
    // A restarted count shows 0 until a whole second has been counted.
    if (overlays.mRestart || elapsed <= 0.0) {
        overlays.mRestart = false;
        overlays.mFps = 0;
    } else {
        overlays.mFps = static_cast<int>(overlays.mFrames * 1000 / elapsed + 0.5);
    }
    overlays.mFrames = 0;
    overlays.Render(*this, overlays.mFpsText, FormatString("FPS: %d", overlays.mFps));
}

void LyraAppBase::DrawMouseOverlay(int x, int y) {
    if (mOverlays == nullptr) RestartFPSOverlay();
    mOverlays->Render(*this, mOverlays->mMouse, FormatString("%d,%d", x, y));
}

void LyraAppBase::DrawDemoTimeOverlay() {
    if (mOverlays == nullptr) RestartFPSOverlay();
    DebugOverlays& overlays = *mOverlays;
    const std::uint32_t now = platform::clock().now_ms();
    const double refreshMs = 1000.0 / (mSpeedFactor > 0.0 ? mSpeedFactor : 1.0);
    overlays.mDemoTime.mShownThisFrame = overlays.mDemoTime.mImage != nullptr;
    if (overlays.mDemoTimeRendered && platform::ms_difference(now, overlays.mLastDemoTimeRefresh) < refreshMs) return;
    overlays.mDemoTimeRendered = true;
    overlays.mLastDemoTimeRefresh = now;
    const long long left = static_cast<long long>(mDemoLength) - mUpdateCount;
    const long long seconds = std::max(0LL, left * mUpdatePeriod / 1000);
    overlays.Render(*this, overlays.mDemoTime,
                    FormatString("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                                 static_cast<int>(seconds % 60)));
}

void LyraAppBase::RenderOverlays() {
    if (mOverlays != nullptr) {
        mOverlays->mFpsText.mShownThisFrame = false;
        mOverlays->mMouse.mShownThisFrame = false;
        mOverlays->mDemoTime.mShownThisFrame = false;
    }
    if (mDDInterface == nullptr) return;
    if (mShowOverlay) {
        if (mOverlayKind == 0) {
            DrawFPSOverlay();
        } else {
            DrawMouseOverlay(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
        }
    }
    if (mPlayingDemo) DrawDemoTimeOverlay();
}

bool LyraAppBase::OverlaysPlaced() const {
    if (mOverlays == nullptr || mWidgetManager->mScreenImage == nullptr) return false;
    return mOverlays->mFpsText.mShownThisFrame || mOverlays->mMouse.mShownThisFrame ||
           mOverlays->mDemoTime.mShownThisFrame;
}

void LyraAppBase::PlaceOverlays() {
    if (mOverlays == nullptr || mWidgetManager->mScreenImage == nullptr) return;
    DebugOverlays& overlays = *mOverlays;
    Graphics graphics(mWidgetManager->mScreenImage);
    DDImage* overlay = nullptr;
    if (overlays.mFpsText.mShownThisFrame) overlay = overlays.mFpsText.mImage.get();
    if (overlays.mMouse.mShownThisFrame) overlay = overlays.mMouse.mImage.get();
    int overlayHeight = 0;
    if (overlay != nullptr) {
        overlayHeight = overlay->GetHeight();
        graphics.DrawImage(overlay, mWidth - overlay->GetWidth() - kEdgeGap, mHeight - overlayHeight - kEdgeGap);
    }
    if (overlays.mDemoTime.mShownThisFrame) {
        DDImage* demoTime = overlays.mDemoTime.mImage.get();
        graphics.DrawImage(demoTime, mWidth - demoTime->GetWidth() - kEdgeGap,
                           mHeight - overlayHeight - demoTime->GetHeight() - kStackGap);
    }
}

}  // namespace Lyra
