// The slider's track (two caps and a tiled middle), its thumb, and the value clicks and drags give it.
#include "engine/widgets/slider.hpp"

#include <algorithm>
#include <memory>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace Lyra {

// Maps a value from 0 to 1 onto the thumb's free travel, which is the slider's length less the
// thumb's, and maps the mouse back. A press on the thumb records where it was grabbed, and
// MouseDrag works only after such a press; a press elsewhere sets the value without starting a
// drag. Drags report changes as they happen, and MouseUp reports the final value in either case.
// The images are borrowed, and without a thumb image the slider still takes clicks but cannot be
// dragged.
Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage) {}

bool Slider::HasTransparencies() {
    return true;
}

void Slider::SetValue(double value) {
    mValue = std::clamp(value, 0.0, 1.0);
    // The thumb's old place has to show what lies behind it again, so the widgets overlapping the
    // slider are redrawn too.
    InvalidateWithOverlaps();
}

int Slider::ThumbX() const {
    if (mThumbImage == nullptr) return 0;
    // With a slider 200 wide, a thumb 20 wide and value 0.5, the left edge is at 180 * 0.5 = 90;
    // at value 1 the thumb ends flush with the slider.
    return mHorizontal ? static_cast<int>((mWidth - mThumbImage->GetWidth()) * mValue)
                       : (mWidth - mThumbImage->GetWidth()) / 2;
}

int Slider::ThumbY() const {
    if (mThumbImage == nullptr) return 0;
    return mHorizontal ? (mHeight - mThumbImage->GetHeight()) / 2
                       : static_cast<int>((mHeight - mThumbImage->GetHeight()) * mValue);
}

bool Slider::IsOnThumb(int x, int y) const {
    if (mThumbImage == nullptr) return false;
    // Only the axis of travel is tested, so a press beside the thumb across that axis grabs it as
    // well.
    if (mHorizontal) return x >= ThumbX() && x < ThumbX() + mThumbImage->GetWidth();
    return y >= ThumbY() && y < ThumbY() + mThumbImage->GetHeight();
}

void Slider::SetCursorKind(int kind) {
    if (mManager != nullptr && mManager->mApp != nullptr) mManager->mApp->SetCursorKind(kind);
}

void Slider::Draw(Graphics* graphics) {
    if (mTrackImage != nullptr) {
        if (mHorizontal) {
            const int capWidth = mTrackImage->GetWidth() / 3;
            const int capHeight = mTrackImage->GetHeight();
            const int top = (mHeight - capHeight) / 2;
            graphics->DrawImage(mTrackImage, 0, top, Rect(0, 0, capWidth, capHeight));
            // A track image under three pixels wide has caps of width 0, and the tile count below
            // would divide by zero.
            if (capWidth > 0) {
                std::unique_ptr<Graphics> middle(graphics->Create());
                // Clipping a context of its own cuts the last tile at the right cap without
                // limiting the cap and thumb drawn through the original one.
                middle->ClipRect(capWidth, top, mWidth - 2 * capWidth, capHeight);
                // The count is the middle's width in tiles, rounded up: width 95 with 10-pixel
                // caps leaves 75 pixels, and 84 / 10 gives 8 tiles.
                for (int i = 0; i < (mWidth - capWidth - 1) / capWidth; ++i) {
                    middle->DrawImage(mTrackImage, capWidth + i * capWidth, top,
                                      Rect(capWidth, 0, capWidth, capHeight));
                }
            }
            graphics->DrawImage(mTrackImage, mWidth - capWidth, top,
                                Rect(2 * capWidth, 0, capWidth, capHeight));
        } else {
            const int capWidth = mTrackImage->GetWidth();
            const int capHeight = mTrackImage->GetHeight() / 3;
            graphics->DrawImage(mTrackImage, 0, 0, Rect(0, 0, capWidth, capHeight));
            if (capHeight > 0) {
                std::unique_ptr<Graphics> middle(graphics->Create());
                middle->ClipRect(0, capHeight, capWidth, mHeight - 2 * capHeight);
                for (int j = 0; j < (mHeight - capHeight - 1) / capHeight; ++j) {
                    middle->DrawImage(mTrackImage, 0, capHeight + j * capHeight,
                                      Rect(0, capHeight, capWidth, capHeight));
                }
            }
            graphics->DrawImage(mTrackImage, 0, mHeight - capHeight,
                                Rect(0, 2 * capHeight, capWidth, capHeight));
        }
    }
    if (mThumbImage != nullptr) graphics->DrawImage(mThumbImage, ThumbX(), ThumbY());
}

void Slider::MouseDown(int x, int y, int) {
    if (!IsOnThumb(x, y)) {
        // The value jumps at once; the listener hears of it at the release.
        if (mHorizontal) {
            // Dividing by the full width puts the thumb under the pointer: x = 50 of 200 gives
            // 0.25, and a 20-pixel thumb then covers 45 to 64.
            if (mWidth > 0) SetValue(static_cast<double>(x) / mWidth);
        } else if (mHeight > 0) {
            SetValue(static_cast<double>(y) / mHeight);
        }
        return;
    }
    SetCursorKind(2);
    mDragging = true;
    if (mHorizontal) {
        // Keeps the thumb from jumping to the pointer: MouseDrag subtracts this offset to get the
        // thumb's edge back.
        mGrabX = x - ThumbX();
    } else {
        mGrabY = y - ThumbY();
    }
}

void Slider::MouseMove(int x, int y) {
    SetCursorKind(IsOnThumb(x, y) ? 2 : 0);
}

void Slider::MouseDrag(int x, int y) {
    if (!mDragging || mThumbImage == nullptr) return;
    const int span = mHorizontal ? mWidth - mThumbImage->GetWidth() : mHeight - mThumbImage->GetHeight();
    // A thumb as long as the track cannot move.
    if (span <= 0) return;
    const double raw =
        mHorizontal ? static_cast<double>(x - mGrabX) / span : static_cast<double>(y - mGrabY) / span;
    const double value = std::clamp(raw, 0.0, 1.0);
    // Pushing on past an end clamps to the same value, so the listener is not told again and
    // nothing is redrawn.
    if (value == mValue) return;
    mValue = value;
    if (mListener != nullptr) mListener->SliderValueChanged(mId, mValue);
    InvalidateWithOverlaps();
}

void Slider::MouseUp(int, int) {
    mDragging = false;
    SetCursorKind(0);
    if (mListener != nullptr) mListener->SliderValueChanged(mId, mValue);
}

void Slider::MouseLeave() {
    // A drag may leave the slider's area, so its cursor stays until MouseUp resets it.
    if (!mDragging) SetCursorKind(0);
}

}  // namespace Lyra
