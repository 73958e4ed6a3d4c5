// The scroll bar's geometry (track, thumb size and position), its value clamping with the enabled
// and visible state that follows it, paging and arrow auto-repeat, thumb dragging, and the drawn
// look of the bar and its arrow buttons.
#include "engine/widgets/scrollbar.hpp"

#include "engine/graphics/graphics.hpp"

namespace Lyra {

namespace {
// Turns a value, a maximum and a page size into a thumb on a pixel track, and mouse input back
// into values. Presses, drags and arrow steps end in SetValue, where ClampValue brings the value
// into range and updates the enabled state before the final report to the listener. Thumb size and
// position are computed afresh from those three numbers, so no cached geometry can go stale.
// Paging spans several calls: MouseDown turns the first page, Update repeats it and MouseUp ends
// it. ResizeScrollbar has to come first, because the track length depends on the arrows' width.
const Color kFace(212, 212, 212);
const Color kShadow(132, 132, 132);
const Color kTrack(232, 232, 232);
const Color kTrackPressed(48, 48, 48);
const Color kWhite(255, 255, 255);
const Color kBlack(0, 0, 0);
// The thumb never shrinks below this many pixels while scrolling is possible.
constexpr int kMinThumbSize = 8;
}  // namespace

ScrollbuttonWidget::ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType)
    : ButtonWidget(id, listener), mArrowType(arrowType) {}

void ScrollbuttonWidget::Draw(Graphics* graphics) {
    const int w = mWidth;
    const int h = mHeight;
    // The pressed look needs the pointer still over the button, so dragging off a held arrow
    // raises it again; p also shifts the arrow by one pixel.
    const int p = mIsDown && mMouseOver && !mDisabled ? 1 : 0;
    graphics->SetColor(kFace);
    graphics->FillRect(0, 0, w, h);
    if (p != 0) {
        graphics->SetColor(kShadow);
        graphics->DrawRect(0, 0, w - 1, h - 1);
    } else {
        graphics->SetColor(kWhite);
        graphics->FillRect(1, 1, w - 2, 1);
        graphics->FillRect(1, 1, 1, h - 2);
        graphics->SetColor(kBlack);
        graphics->FillRect(0, h - 1, w, 1);
        graphics->FillRect(w - 1, 0, 1, h);
        graphics->SetColor(kShadow);
        graphics->FillRect(1, h - 2, w - 2, 1);
        graphics->FillRect(w - 2, 1, 1, h - 2);
    }
    graphics->SetColor(mDisabled ? kShadow : kBlack);
    // Types 3 and 4 take the sideways branch even on a vertical bar. Id 0 points up or left
    // whatever the type, because both direction tests require a nonzero id.
    if (!mHorizontal && mArrowType != 3 && mArrowType != 4) {
        const bool down = mId != 0 && mArrowType != 1;
        for (int b = 0; b < 4; ++b) {
            // Four rows of 1, 3, 5 and 7 pixels form the arrow. With h = 16 and p = 0 the up arrow
            // runs from row 6 to row 9, while the down arrow starts its one-pixel tip at row 9 and
            // widens upwards to row 6.
            const int y = down ? (h - 4) / 2 + p - b + 3 : (h - 4) / 2 + b + p;
            graphics->FillRect(w / 2 + p - b - 1, y, 2 * b + 1, 1);
        }
        return;
    }
    const bool right = mId != 0 && mArrowType != 3;
    for (int a = 0; a < 4; ++a) {
        const int x = right ? (w - 4) / 2 + p - a + 3 : (w - 4) / 2 + a + p;
        graphics->FillRect(x, h / 2 + p - a - 1, 1, 2 * a + 1);
    }
}

ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener) : mId(id), mListener(listener) {
    // Maximum and page size both start at 0, so there is nothing to scroll and the bar begins
    // disabled; ClampValue enables it and the arrows once the maximum exceeds the page size.
    SetDisabled(true);
    mUpButton = new ScrollbuttonWidget(0, this, 0);
    // The ids carry meaning: StepArrow adds for 1 and subtracts otherwise, and the arrow's drawing
    // picks its direction from the same id.
    mDownButton = new ScrollbuttonWidget(1, this, 0);
    mUpButton->SetDisabled(true);
    mDownButton->SetDisabled(true);
    AddWidget(mUpButton);
    AddWidget(mDownButton);
}

ScrollbarWidget::~ScrollbarWidget() {
    RemoveAllWidgets(true, false);
}

void ScrollbarWidget::SetInvisibleIfNoScroll(bool on) {
    mInvisibleIfNoScroll = on;
    if (!on) return;
    // Hidden at once, whatever the current range; the next ClampValue decides whether the bar and
    // arrows show again.
    SetVisible(false);
    mUpButton->SetVisible(false);
    mDownButton->SetVisible(false);
}

void ScrollbarWidget::SetMaxValue(double maxValue) {
    mMaxValue = maxValue;
    ClampValue();
    Invalidate();
}

void ScrollbarWidget::SetPageSize(double pageSize) {
    mPageSize = pageSize;
    ClampValue();
    Invalidate();
}

void ScrollbarWidget::SetValue(double value) {
    mValue = value;
    // An out-of-range value is reported twice, both times clamped: with maximum 100 and page size
    // 25, setting 90 makes ClampValue report 75 and the line below report it again.
    ClampValue();
    if (mListener != nullptr) mListener->ScrollPositionChanged(mId, mValue);
    Invalidate();
}

void ScrollbarWidget::SetHorizontal(bool horizontal) {
    mHorizontal = horizontal;
    mUpButton->mHorizontal = horizontal;
    mDownButton->mHorizontal = horizontal;
}

void ScrollbarWidget::ResizeScrollbar(int x, int y, int width, int height) {
    Resize(x, y, width, height);
    if (mHorizontal) {
        mUpButton->Resize(0, 0, height, height);
        mDownButton->Resize(width - height, 0, height, height);
    } else {
        mUpButton->Resize(0, 0, width, width);
        mDownButton->Resize(0, height - width, width, width);
    }
}

bool ScrollbarWidget::AtBottom() {
    return mMaxValue - mPageSize - mValue <= 1.0;
}

void ScrollbarWidget::GoToBottom() {
    mValue = mMaxValue - mPageSize;
    ClampValue();
    SetValue(mValue);
}

int ScrollbarWidget::GetTrackSize() {
    // The arrows are squares, so their width is also their length along the axis in either
    // orientation.
    return (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth;
}

int ScrollbarWidget::GetThumbSize() {
    if (mMaxValue < mPageSize) return 0;
    const int track = GetTrackSize();
    // Nothing to scroll through at all: the thumb fills the track.
    if (mMaxValue <= 0.0) return track;
    // With a track of 168, page size 25 and maximum 100 the thumb is 42 pixels long, the share of
    // the content that one page covers.
    const int size = static_cast<int>(track * mPageSize / mMaxValue + 0.5);
    return size < kMinThumbSize ? kMinThumbSize : size;
}

int ScrollbarWidget::GetThumbPosition() {
    const double range = mMaxValue - mPageSize;
    // With nothing to scroll (range 0) the thumb fills the track from its start.
    if (range <= 0.0) return mUpButton->mWidth;
    // The value is scaled onto the track left free by the thumb, then moved past the first arrow.
    // Track 168, thumb 42, range 75 and value 50 give 126 * 50 / 75 = 84, plus a 16-pixel arrow =
    // 100.
    return static_cast<int>((GetTrackSize() - GetThumbSize()) * mValue / range + 0.5) + mUpButton->mWidth;
}

void ScrollbarWidget::ClampValue() {
    const double oldValue = mValue;
    // The upper limit goes first: when the page exceeds the maximum it is negative, and the zero
    // test afterwards lifts the value back to 0.
    if (mMaxValue - mPageSize < mValue) mValue = mMaxValue - mPageSize;
    if (mValue < 0.0) mValue = 0.0;
    const bool scrollable = mMaxValue > mPageSize;
    SetDisabled(!scrollable);
    mUpButton->SetDisabled(!scrollable);
    mDownButton->SetDisabled(!scrollable);
    if (mInvisibleIfNoScroll) {
        SetVisible(scrollable);
        mDownButton->SetVisible(scrollable);
        mUpButton->SetVisible(scrollable);
    }
    if (mValue != oldValue && mListener != nullptr) mListener->ScrollPositionChanged(mId, mValue);
}

void ScrollbarWidget::SetThumbPosition(int position) {
    const int free = GetTrackSize() - GetThumbSize();
    // A thumb that fills the track cannot be moved.
    if (free <= 0) return;
    // The inverse of GetThumbPosition: in its example, position 100 gives (100 - 16) * 75 / 126 =
    // 50. Positions beyond the track need no check here, since SetValue clamps the result.
    SetValue(static_cast<double>(position - mUpButton->mWidth) * (mMaxValue - mPageSize) / free);
}

int ScrollbarWidget::ThumbCompare(int x, int y) {
    const int p = mHorizontal ? x : y;
    const int start = GetThumbPosition();
    if (p < start) return -1;
    if (p >= start + GetThumbSize()) return 1;
    return 0;
}

void ScrollbarWidget::DrawThumb(Graphics* graphics, int x, int y, int width, int height) {
    graphics->SetColor(kFace);
    graphics->FillRect(x, y, width, height);
    graphics->SetColor(kWhite);
    graphics->FillRect(x + 1, y + 1, width - 2, 1);
    graphics->FillRect(x + 1, y + 1, 1, height - 2);
    graphics->SetColor(kBlack);
    graphics->FillRect(x, y + height - 1, width, 1);
    graphics->FillRect(x + width - 1, y, 1, height);
    // Drawn after the white lines so that the shadow covers their far ends at the corners.
    graphics->SetColor(kShadow);
    graphics->FillRect(x + 1, y + height - 2, width - 2, 1);
    graphics->FillRect(x + width - 2, y + 1, 1, height - 2);
}

void ScrollbarWidget::Draw(Graphics* graphics) {
    const int size = GetThumbSize();
    const int position = GetThumbPosition();
    graphics->SetColor(mPagingMode == PAGING_BACK ? kTrackPressed : kTrack);
    if (mHorizontal) {
        // The two track fills meet the thumb without overlapping it; at thumb size 0 they meet
        // each other, leaving no gap.
        graphics->FillRect(0, 0, position, mHeight);
        if (size > 0) DrawThumb(graphics, position, 0, size, mHeight);
        graphics->SetColor(mPagingMode == PAGING_FORWARD ? kTrackPressed : kTrack);
        graphics->FillRect(position + size, 0, mWidth - position - size, mHeight);
    } else {
        graphics->FillRect(0, 0, mWidth, position);
        if (size > 0) DrawThumb(graphics, 0, position, mWidth, size);
        graphics->SetColor(mPagingMode == PAGING_FORWARD ? kTrackPressed : kTrack);
        graphics->FillRect(0, position + size, mWidth, mHeight - position - size);
    }
}

void ScrollbarWidget::MouseDown(int x, int y, int, int) {
    if (!mDisabled) {
        const int where = ThumbCompare(x, y);
        if (where < 0) {
            SetValue(mValue - mPageSize);
            mPagingMode = PAGING_BACK;
            mPageRepeatCounter = 0;
        } else if (where > 0) {
            SetValue(mValue + mPageSize);
            mPagingMode = PAGING_FORWARD;
            mPageRepeatCounter = 0;
        } else {
            mThumbDragging = true;
            // Dragging measures from this position and the press point, not from the previous
            // drag, so rounding does not build up and the thumb stays under the grab point after
            // overshooting an end.
            mThumbPositionAtPress = GetThumbPosition();
            mPressX = x;
            mPressY = y;
        }
    }
    // Update compares the thumb with this point while paging, so a drag during a held track press
    // moves the place where paging stops.
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseDrag(int x, int y) {
    if (mThumbDragging) SetThumbPosition(mThumbPositionAtPress + (mHorizontal ? x - mPressX : y - mPressY));
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseUp(int, int, int, int) {
    mPagingMode = PAGING_NONE;
    mThumbDragging = false;
    Invalidate();
}

void ScrollbarWidget::Update() {
    Widget::Update();
    if (mPagingMode == PAGING_NONE) return;
    const int towardMouse = mPagingMode == PAGING_BACK ? -1 : 1;
    // Paging ends once the thumb has reached the mouse.
    if (ThumbCompare(mLastMouseX, mLastMouseY) != towardMouse) {
        mPagingMode = PAGING_NONE;
        Invalidate();
        return;
    }
    if (++mPageRepeatCounter >= kPageRepeatFirst) {
        SetValue(mValue + towardMouse * mPageSize);
        // Winding back to 20 rather than 0 makes the later pages come sooner: the repeats fall on
        // updates 25, 30, 35 and so on after the press.
        mPageRepeatCounter = kPageRepeatFirst - kPageRepeatInterval;
    }
}

void ScrollbarWidget::StepArrow(int id) {
    SetValue(id == 1 ? mValue + 1.0 : mValue - 1.0);
}

void ScrollbarWidget::OnButtonDown(int id) {
    mArrowRepeatCounter = 0;
    StepArrow(id);
}

void ScrollbarWidget::OnButtonHeld(int id) {
    if (++mArrowRepeatCounter > kArrowRepeatDelay) {
        StepArrow(id);
        // The 25th held update steps first; keeping the counter at 24 lets each further one step
        // too, until OnButtonDown resets it.
        mArrowRepeatCounter = kArrowRepeatDelay;
    }
}

}  // namespace Lyra
