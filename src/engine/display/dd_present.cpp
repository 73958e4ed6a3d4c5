// Presenting a frame and the software cursor. Where the draw surface shows what the primary would
// (same size and format, no letterbox), each frame goes to the platform display from the draw
// surface itself: the cursor is drawn into it just for the present, its background saved first
// and put back at once, so the cursor never stays in the draw surface and the primary is not
// used. Otherwise each frame is stretched onto the primary, the cursor drawn over it there, and
// the primary goes out; between frames the cursor thread moves it on the primary (the old
// background back, the new one saved, the picture drawn). Either way a move shows with the next
// present, which the main loop makes for a moved cursor even on a still screen
// (CursorAwaitsPresent).
#include "engine/display/dd_interface.hpp"

#include <optional>

#include "engine/app/lyra_app_base.hpp"
#include "engine/display/cursor_painter.hpp"
#include "engine/display/d3d_interface.hpp"
#include "platform/clock.hpp"

namespace Lyra {

namespace {

platform::Rect ToPlatform(const Rect& rect) {
    return {rect.mX, rect.mY, rect.mX + rect.mWidth, rect.mY + rect.mHeight};
}

bool IsEmpty(const Rect& rect) { return rect.mWidth <= 0 || rect.mHeight <= 0; }

}  // namespace

bool DDInterface::Redraw(const Rect* rect) {
    ScopedLock lock(mSurfaceLock);
    if (!mSurfacesReady) return false;
    mRedrawing = true;
    if (mIs3D && !gD3DErrorText.empty()) {
        // A 3D call of this frame failed: the application sets the display up again without 3D.
        // The scene still lets go of the draw surface, which the next frames draw into.
        mD3DInterface->CloseScene();
        mRedrawing = false;
        mIs3D = false;
        return false;
    }
    // Also when 3D was switched off during the frame: the scene holds the draw surface locked.
    mD3DInterface->EndFrame();

    // The frame overwrites whatever cursor the primary showed, or leaves the primary behind: the
    // saved background is stale now.
    mCursorShown = false;
    mDrawnCursorX = mPendingCursorX.load();
    mDrawnCursorY = mPendingCursorY.load();
    const platform::SurfaceResult result = FrameIsThePrimarysPicture() ? PresentFromDrawSurface(rect)
                                                                       : PresentThroughPrimary(rect);
    if (result == platform::SurfaceResult::ok) {
        mPresentedCursorX = mDrawnCursorX.load();
        mPresentedCursorY = mDrawnCursorY.load();
    }
    mRedrawing = false;
    return !RecordDisplayError(result, PresentCallName());
}

platform::SurfaceResult DDInterface::PresentFromDrawSurface(const Rect* rect) {
    // A copy of the whole frame onto the primary for every present would cost more than the
    // cursor itself: the cursor is drawn into the frame for the present and taken out again. The
    // rest of the window keeps what was shown, so a part goes out alone only while no cursor is
    // drawn and none shows there from the frame before.
    std::optional<platform::Rect> part;
    if (rect != nullptr && mCursorImage == nullptr && !mCursorPresented) part = ToPlatform(*rect);
    DrawCursorTo(*mDrawSurface);
    const bool withCursor = mCursorShown;
    const platform::SurfaceResult result = mDisplay->present(mWindow, *mDrawSurface, part);
    RestoreCursorArea(*mDrawSurface);
    if (result == platform::SurfaceResult::ok) mCursorPresented = withCursor;
    return result;
}

platform::SurfaceResult DDInterface::PresentThroughPrimary(const Rect* rect) {
    Rect source(0, 0, mWidth, mHeight);
    Rect destination = mPresentRect;
    if (rect != nullptr && !mLetterboxed) {
        source = *rect;
        destination = *rect;
    }
    platform::Surface& primary = *mPrimarySurface;
    platform::SurfaceResult result = platform::SurfaceResult::ok;
    if (source.mWidth == destination.mWidth && source.mHeight == destination.mHeight) {
        result = primary.blit(*mDrawSurface, ToPlatform(source), {destination.mX, destination.mY});
    } else {
        result = primary.blit_scaled(*mDrawSurface, ToPlatform(source), ToPlatform(destination));
    }
    if (result != platform::SurfaceResult::ok) return result;
    DrawCursorTo(primary);
    // The whole primary goes out even for a partial frame: the cursor may have moved outside it.
    result = mDisplay->present(mWindow, primary);
    if (result == platform::SurfaceResult::ok) mCursorPresented = mCursorShown;
    return result;
}

bool DDInterface::FrameIsThePrimarysPicture() const {
    const platform::Surface& primary = *mPrimarySurface;
    return !mLetterboxed && mPresentRect == Rect(0, 0, mWidth, mHeight) && primary.width() == mWidth &&
           primary.height() == mHeight && mDrawSurface->width() == mWidth && mDrawSurface->height() == mHeight &&
           mDrawSurface->format().layout == primary.format().layout;
}

const char* DDInterface::PresentCallName() const {
    if (mWindowed) return "Redraw Windowed";
    // Over a system popup, or where page flipping is not allowed, full screen is one blit.
    const bool blitted = mApp != nullptr && (mApp->mInPopup || !mApp->mFlipAllowed);
    return blitted ? "Redraw FullScreen Blt" : "Redraw FullScreen Flip";
}

bool DDInterface::SetCursorImage(Image* image) {
    ScopedLock lock(mSurfaceLock);
    const bool changed = image != mCursorImage;
    if (changed && mPrimarySurface != nullptr) RestoreCursorArea(*mPrimarySurface);
    mCursorImage = image;
    if (image == nullptr) mCursorShown = false;
    // The cursor thread sleeps while there is no picture to move: the first one wakes it.
    const bool had = mHasCursorImage.exchange(image != nullptr);
    if (image != nullptr && !had) platform::clock().wake_waiters();
    return changed;
}

void DDInterface::SetCursorPainter(const CursorPainter* painter) {
    ScopedLock lock(mSurfaceLock);
    mCursorPainter = painter;
}

void DDInterface::SetCursorPos(int x, int y) {
    mPendingCursorX = x;
    mPendingCursorY = y;
    // The present in progress draws the cursor at the pending position; waiting for its lock
    // would stall the cursor thread for the whole present.
    if (mRedrawing) return;
    ScopedLock lock(mSurfaceLock);
    if (mCursorImage == nullptr || !mSurfacesReady) return;
    // Frames that go out from the draw surface get the cursor drawn in at their present; the
    // primary, which no one sees then, is left alone.
    const bool onThePrimary = !FrameIsThePrimarysPicture();
    if (onThePrimary) RestoreCursorArea(*mPrimarySurface);
    mDrawnCursorX = x;
    mDrawnCursorY = y;
    if (onThePrimary) DrawCursorTo(*mPrimarySurface);
}

bool DDInterface::CursorAwaitsPresent() const {
    return mCursorImage != nullptr && (mPendingCursorX != mPresentedCursorX || mPendingCursorY != mPresentedCursorY);
}

Rect DDInterface::VisibleCursorCell() const {
    const Rect cell(mDrawnCursorX - mCursorCellWidth / 2, mDrawnCursorY - mCursorCellHeight / 2, mCursorCellWidth,
                    mCursorCellHeight);
    Rect visible = cell.Intersection(mPresentRect);
    if (mPrimarySurface != nullptr) {
        visible = visible.Intersection(Rect(0, 0, mPrimarySurface->width(), mPrimarySurface->height()));
    }
    return visible;
}

void DDInterface::DrawCursorTo(platform::Surface& target) {
    if (mCursorImage == nullptr || mPrimarySurface == nullptr || mOldCursorArea == nullptr) {
        mCursorShown = false;
        return;
    }
    const Rect visible = VisibleCursorCell();
    if (IsEmpty(visible)) {
        mCursorShown = false;
        return;
    }
    const int cellX = mDrawnCursorX - mCursorCellWidth / 2;
    const int cellY = mDrawnCursorY - mCursorCellHeight / 2;
    const Rect part(visible.mX - cellX, visible.mY - cellY, visible.mWidth, visible.mHeight);
    mCursorShown = mOldCursorArea->blit(target, ToPlatform(visible), {part.mX, part.mY}) == platform::SurfaceResult::ok;
    // Without a saved background the picture could never be taken away again.
    if (!mCursorShown || mCursorPainter == nullptr) return;
    // Composed in the scratch cell, so a picture larger than the cell cannot spill past the part
    // that RestoreCursorArea puts back.
    mNewCursorArea->blit(*mOldCursorArea, ToPlatform(part), {part.mX, part.mY});
    const platform::Point size = mCursorPainter->PictureSize(mCursorImage);
    mCursorPainter->Draw(mCursorImage, *mNewCursorArea,
                         {(mCursorCellWidth - size.x) / 2, (mCursorCellHeight - size.y) / 2});
    target.blit(*mNewCursorArea, ToPlatform(part), {visible.mX, visible.mY});
}

void DDInterface::RestoreCursorArea(platform::Surface& target) {
    if (!mCursorShown || mPrimarySurface == nullptr || mOldCursorArea == nullptr) return;
    // The same clipping as when the background was saved, so exactly the saved part goes back.
    const Rect visible = VisibleCursorCell();
    const int cellX = mDrawnCursorX - mCursorCellWidth / 2;
    const int cellY = mDrawnCursorY - mCursorCellHeight / 2;
    const Rect part(visible.mX - cellX, visible.mY - cellY, visible.mWidth, visible.mHeight);
    target.blit(*mOldCursorArea, ToPlatform(part), {visible.mX, visible.mY});
    mCursorShown = false;
}

}  // namespace Lyra
