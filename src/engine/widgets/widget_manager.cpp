// Input routing of the widget manager: hover tracking, the pressed widget that holds the mouse
// while buttons are down, keyboard focus, the modal stack, the mouse mapping and the frame walks.
#include "engine/widgets/widget_manager.hpp"

#include <cstdint>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"

namespace Lyra {

namespace {
// Turns mouse, keyboard and application focus events into calls on single widgets, and runs the
// update and draw passes over the tree. The methods share pointers to the hovered, pressed,
// focused and modal widgets; a widget that loses the hover, press or focus is taken out of its
// pointer before its handler hears of it, so a handler calling back does not find it there. While
// buttons are down the pressed widget gets the mouse, otherwise TrackMouse follows the hover.
// Modal widgets are stacked, and their flags steer hits, updates and drawing beneath them.
constexpr int kTabKey = 9;
constexpr int kControlKey = 17;

int ButtonBitOf(int clickCount) {
    if (clickCount < 0) return WidgetManager::kRightButton;
    if (clickCount == 3) return WidgetManager::kMiddleButton;
    return WidgetManager::kLeftButton;
}

bool IsRecordedKey(int keyCode) {
    return keyCode >= 0 && keyCode < WidgetManager::kKeyCount;
}
}  // namespace

WidgetManager::WidgetManager(LyraAppBase* app) : mApp(app) {
    // Being its own manager lets the inherited AddWidget attach top-level widgets and lets
    // UpdateTree pass its null test at the root.
    mManager = this;
}

WidgetManager::~WidgetManager() = default;

// A held press is ended with releases for its buttons, so the widget is not left pressed. The real
// release that comes later finds no pressed widget and only clears its bit.
void WidgetManager::DropWidgetRefs(Widget* widget) {
    if (widget == mOverWidget) {
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (widget == mPressedWidget) {
        mPressedWidget = nullptr;
        const int buttons = mDownButtons;
        mDownButtons = 0;
        SendMouseUps(widget, buttons);
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mModalWidget) mModalWidget = nullptr;
}

// A widget that belongs to another manager, or to none, is not taken, which leaves the focus
// empty. While the application is in the background the widget is only remembered, and AppGotFocus
// tells it later.
void WidgetManager::SetFocus(Widget* widget) {
    if (widget == mFocusWidget) return;
    Widget* previous = mFocusWidget;
    mFocusWidget = nullptr;
    if (previous != nullptr) previous->LostFocus();
    if (widget != nullptr && widget->mManager == this) {
        mFocusWidget = widget;
        if (mAppHasFocus) widget->GotFocus();
    }
}

// mDownButtons decides, not the physical state: after ReleaseDownWidget moves hover again even if
// the button is still held.
bool WidgetManager::MouseMove(int x, int y) {
    if (mDownButtons == 0) {
        mMouseIn = true;
        TrackMouse(x, y);
    } else {
        MouseDrag(x, y);
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int clickCount) {
    const int button = ButtonBitOf(clickCount);
    // Two masks are kept: mActualDownButtons follows the mouse itself, while mDownButtons holds
    // the buttons of the current press and is zeroed when that press is cut short.
    mActualDownButtons |= button;
    TrackMouse(x, y);
    if (mPopupWidget != nullptr && !mPopupWidget->Contains(x, y)) RemovePopupWidget();
    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // Further buttons go to the widget that took the first press.
    if (mPressedWidget != nullptr) widget = mPressedWidget;
    // Set even when no widget was hit; the moves up to the release are then drags without a
    // target, and nothing hovers. Both members are set before the handlers, so a widget removed by
    // one of them is released through DropWidgetRefs.
    mDownButtons |= button;
    mPressedWidget = widget;
    if (widget != nullptr) {
        if (widget->WantsFocus()) SetFocus(widget);
        widget->mIsDown = true;
        widget->MouseDown(localX, localY, clickCount);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCount) {
    const int button = ButtonBitOf(clickCount);
    mActualDownButtons &= ~button;
    // The pressed widget gets the release wherever the mouse is. With two buttons held, the first
    // release keeps mPressedWidget for the second. The last one clears it ahead of the handler, so
    // a widget removed in its own MouseUp is not released twice.
    if (mPressedWidget != nullptr && (mDownButtons & button) != 0) {
        mDownButtons &= ~button;
        Widget* widget = mPressedWidget;
        if (mDownButtons == 0) mPressedWidget = nullptr;
        widget->mIsDown = false;
        // Local to the widget at any depth, as drags are (for a top-level widget the same as its
        // place within its parent).
        const Point absolute = widget->GetAbsolutePosition();
        // The point may lie outside the widget: a release at (90, 60) for one at (100, 50) arrives
        // as (-10, 10).
        widget->MouseUp(x - absolute.mX, y - absolute.mY, clickCount);
    } else {
        mDownButtons &= ~button;
    }
    // After the release the widget under the mouse is hovered again.
    TrackMouse(x, y);
    return true;
}

bool WidgetManager::MouseExit(int, int) {
    // Keeps RefreshMouseOver from hovering a widget at the last known point after the mouse has
    // left.
    mMouseIn = false;
    if (mOverWidget != nullptr) {
        Widget* widget = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    return true;
}

void WidgetManager::MouseWheel(int steps) {
    if (mFocusWidget != nullptr) mFocusWidget->MouseWheel(steps);
}

bool WidgetManager::KeyDown(int keyCode) {
    // Recorded first, so the key counts as held even when the modal widget answers it. The
    // Ctrl+Tab tests depend on this.
    if (IsRecordedKey(keyCode)) mKeyDown[keyCode] = true;
    if (mModalWidget != nullptr && mModalWidget->AnswerKey(keyCode)) return true;
    if (mFocusWidget != nullptr) mFocusWidget->KeyDown(keyCode);
    return true;
}

bool WidgetManager::KeyUp(int keyCode) {
    if (IsRecordedKey(keyCode)) mKeyDown[keyCode] = false;
    // Ctrl+Tab belongs to the default tab widget, which takes it as a character only.
    const bool controlTab = keyCode == kTabKey && mKeyDown[kControlKey];
    if (!controlTab && mFocusWidget != nullptr) mFocusWidget->KeyUp(keyCode);
    return true;
}

bool WidgetManager::CharInput(wchar_t character) {
    if (character == kTabKey && mKeyDown[kControlKey]) {
        if (mDefaultTabWidget != nullptr) mDefaultTabWidget->CharInput(character);
    } else if (mFocusWidget != nullptr) {
        mFocusWidget->CharInput(character);
    }
    return true;
}

void WidgetManager::AppGotFocus() {
    if (mAppHasFocus) return;
    mAppHasFocus = true;
    if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
}

void WidgetManager::AppLostFocus() {
    if (!mAppHasFocus) return;
    mActualDownButtons = 0;
    // Held keys are released now, since their real releases may go to another application.
    // mFocusWidget stays set, so AppGotFocus can hand the focus back to the same widget.
    for (int key = 0; key < kKeyCount; ++key) {
        if (mKeyDown[key]) KeyUp(key);
    }
    mAppHasFocus = false;
    if (mFocusWidget != nullptr) mFocusWidget->LostFocus();
}

void WidgetManager::ReleaseDownWidget() {
    if (mPressedWidget == nullptr || mDownButtons == 0) return;
    Widget* widget = mPressedWidget;
    const int buttons = mDownButtons;
    mDownButtons = 0;
    mPressedWidget = nullptr;
    SendMouseUps(widget, buttons);
}

void WidgetManager::MapMouseToLogical(int& x, int& y) const {
    // Before the first logical area is set there is no mapping, and an empty source would divide
    // by zero: the point stays as it is.
    if (mMouseSourceRect.mWidth == 0 || mMouseSourceRect.mHeight == 0) return;
    // The product of two ints fits in 64 bits, and the division cuts toward zero. A source of 1600
    // by 1200 at (100, 0) and a destination of 800 by 600 at (0, 0) turn (500, 300) into (200,
    // 150).
    const std::int64_t mappedX =
        static_cast<std::int64_t>(x - mMouseSourceRect.mX) * mMouseDestRect.mWidth / mMouseSourceRect.mWidth +
        mMouseDestRect.mX;
    const std::int64_t mappedY = static_cast<std::int64_t>(y - mMouseSourceRect.mY) * mMouseDestRect.mHeight /
                                     mMouseSourceRect.mHeight +
                                 mMouseDestRect.mY;
    x = static_cast<int>(mappedX);
    y = static_cast<int>(mappedY);
}

void WidgetManager::SetLogicalArea(const Rect& destRect, const Rect& sourceRect) {
    mMouseDestRect = destRect;
    mMouseSourceRect = sourceRect;
    // Counts the margin on both sides: a destination 640 wide at 80 gives a width of 800.
    // MarkBelow and TopOpaqueCover take the screen's size from here.
    mWidth = destRect.mWidth + 2 * destRect.mX;
    mHeight = destRect.mHeight + 2 * destRect.mY;
}

bool WidgetManager::UpdateFrame() {
    ModalWalkFlags walk;
    MakeModalWalkFlags(walk);
    // Advanced before the walk, so the count stored in each node is behind and its Update can run.
    ++mUpdateCount;
    // The manager's own Update is never called: its count is always current.
    mLastManagerUpdateCount = mUpdateCount;
    UpdateTree(walk);
    return mDirty;
}

bool WidgetManager::UpdateFrameFraction(float fraction) {
    ModalWalkFlags walk;
    MakeModalWalkFlags(walk);
    UpdateTreeFraction(walk, fraction);
    return mDirty;
}

// Makes no overlap test of its own: it relies on the invalidation calls having marked the
// neighbours above and below a changed widget.
bool WidgetManager::DrawFrame() {
    ModalWalkFlags walk;
    MakeModalWalkFlags(walk);
    int dirtyCount = 0;
    for (const Widget* widget : mChildren) {
        if (widget->mDirty) ++dirtyCount;
    }
    Graphics graphics(mScreenImage);
    auto* surfaceImage = dynamic_cast<DDImage*>(mScreenImage);
    // One lock for the whole frame instead of one per drawing call.
    const bool locked = surfaceImage != nullptr && surfaceImage->LockSurface();
    bool drawn = false;
    if (dirtyCount > 0) {
        Graphics logical(graphics);
        // With a destination at (80, 0), a widget at (100, 10) is drawn at (20, 10) of the screen
        // image.
        logical.Translate(-mMouseDestRect.mX, -mMouseDestRect.mY);
        const bool accelerated = mApp != nullptr && mApp->Is3DAccelerated();
        // Nothing under an opaque widget over the whole screen can show: the widgets there keep
        // their dirty marks and are drawn once uncovered.
        const Widget* cover = TopOpaqueCover();
        bool covered = cover != nullptr;
        for (Widget* widget : mChildren) {
            // Tested ahead of the skips, so the flags switch over even when the modal widget
            // itself needs no drawing.
            if (widget == mModalWidget) walk.mIsOver = true;
            if (widget == cover) covered = false;
            if (covered || !widget->mDirty || !widget->mVisible) continue;
            const Rect area = widget->mDirtyPartOnly ? widget->mDirtyPart : widget->GetRect();
            Graphics widgetGraphics(logical);
            // Everything outside the marked part is as the last draw left it.
            if (widget->mDirtyPartOnly) widgetGraphics.LimitClip(area.mX, area.mY, area.mWidth, area.mHeight);
            widgetGraphics.SetCoarseStretch(!accelerated);
            widgetGraphics.SetSmoothBlend(accelerated);
            widgetGraphics.Translate(widget->mX, widget->mY);
            widget->DrawTree(walk, &widgetGraphics);
            widget->mDirty = false;
            widget->mDirtyPartOnly = false;
            NoteDrawn(area);
            drawn = true;
        }
    }
    if (locked) surfaceImage->UnlockSurface();
    return drawn;
}

void WidgetManager::NoteDrawn(const Rect& logicalArea) {
    if (mScreenImage == nullptr) return;
    const Rect area = Rect(logicalArea.mX - mMouseDestRect.mX, logicalArea.mY - mMouseDestRect.mY, logicalArea.mWidth,
                           logicalArea.mHeight)
                          .Intersection(Rect(0, 0, mScreenImage->GetWidth(), mScreenImage->GetHeight()));
    if (area.mWidth <= 0 || area.mHeight <= 0) return;
    mDrawnArea = mDrawnArea.Covering(area);
}

const Widget* WidgetManager::TopOpaqueCover() const {
    if (mWidth <= 0 || mHeight <= 0) return nullptr;
    const Rect screen(0, 0, mWidth, mHeight);
    for (auto widget = mChildren.rbegin(); widget != mChildren.rend(); ++widget) {
        if (!(*widget)->mVisible || !(*widget)->mDrawsOpaque) continue;
        // One widget has to cover the screen alone; two halves side by side do not count.
        if ((*widget)->GetRect().Intersection(screen) == screen) return *widget;
    }
    return nullptr;
}

// Paints visible widgets whether marked or not and leaves the top-level marks for DrawFrame.
// Positions are logical, without the shift by the destination's corner.
void WidgetManager::DrawAllTo(Graphics* graphics) {
    ModalWalkFlags walk;
    MakeModalWalkFlags(walk);
    for (Widget* widget : mChildren) {
        if (!widget->mVisible) continue;
        Graphics widgetGraphics(*graphics);
        widgetGraphics.SetCoarseStretch(true);
        widgetGraphics.Translate(widget->mX, widget->mY);
        widget->DrawTree(walk, &widgetGraphics);
    }
}

void WidgetManager::PushModal(Widget* widget, const FlagsModifier& belowModalFlagsModifier) {
    // Saved before SetModalState runs, as that may take the focus from the very widget the entry
    // has to remember.
    mModalStack.push_back(ModalStackEntry{widget, mModalWidget, mFocusWidget, mBelowModalFlagsModifier});
    SetModalState(widget, belowModalFlagsModifier);
}

void WidgetManager::PushModal(Widget* widget) {
    PushModal(widget, mDefaultBelowModalFlagsModifier);
}

void WidgetManager::PopModal(Widget* widget) {
    if (mModalStack.empty() || mModalStack.back().mWidget != widget) return;
    for (;;) {
        // Say a menu and then a dialog were pushed, and the menu has left the tree. Popping the
        // dialog finds no modal widget to restore, so the loop goes on to the menu's entry and
        // restores what was there before the menu.
        const ModalStackEntry entry = mModalStack.back();
        // A saved modal widget that left the tree meanwhile is null: fall back to the entry before.
        const bool last = entry.mPrevModalWidget != nullptr || mModalStack.size() == 1;
        SetModalState(entry.mPrevModalWidget, entry.mPrevBelowModalFlagsModifier);
        if (mFocusWidget == nullptr) {
            mFocusWidget = entry.mPrevFocusWidget;
            if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
        }
        mModalStack.pop_back();
        if (last || mModalStack.empty()) return;
    }
}

void WidgetManager::SetPopupWidget(Widget* widget) {
    mPopupWidget = widget;
    AddWidget(widget);
}

// The pointer is cleared first, so a handler run by the removal cannot start it again. The widget
// is unlinked, not deleted.
void WidgetManager::RemovePopupWidget() {
    if (mPopupWidget == nullptr) return;
    Widget* widget = mPopupWidget;
    mPopupWidget = nullptr;
    RemoveWidget(widget);
}

bool WidgetManager::IsLeftButtonDown() const {
    return (mActualDownButtons & kLeftButton) != 0;
}

void WidgetManager::MakeModalWalkFlags(ModalWalkFlags& walk) const {
    walk.mIsOver = mModalWidget == nullptr;
    walk.mOverFlags = GetEffectiveFlags();
    walk.mUnderFlags = mBelowModalFlagsModifier.Apply(walk.mOverFlags);
}

int WidgetManager::GetEffectiveFlags() const {
    return mAppHasFocus ? mWidgetFlags : mLostFocusFlagsModifier.Apply(mWidgetFlags);
}

Widget* WidgetManager::GetAnyWidgetAt(int x, int y, int* localX, int* localY) {
    bool found = false;
    return FindWidgetAt(x, y, GetEffectiveFlags(), &found, localX, localY);
}

// A disabled widget still shields what lies beneath it: the hit test has stopped there, and the
// answer is null, not the next widget down.
Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY) {
    Widget* widget = GetAnyWidgetAt(x, y, localX, localY);
    return widget != nullptr && widget->mDisabled ? nullptr : widget;
}

void WidgetManager::EnterWidget(Widget* widget) {
    widget->mMouseOver = true;
    widget->MouseEnter();
    if (widget->mHandCursor) widget->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget) {
    widget->mMouseOver = false;
    widget->MouseLeave();
    if (widget->mHandCursor) widget->ShowHandCursor(false);
}

void WidgetManager::SendMouseUps(Widget* widget, int buttonMask) {
    static constexpr struct {
        int mBit;
        int mClickCount;
    } kButtons[] = {{kLeftButton, 1}, {kRightButton, -1}, {kMiddleButton, 3}};
    // Needs the parent links, which is one reason RemoveWidget cuts mParent only after the
    // references are dropped.
    const Point absolute = widget->GetAbsolutePosition();
    for (const auto& button : kButtons) {
        if ((buttonMask & button.mBit) == 0) continue;
        widget->mIsDown = false;
        widget->MouseUp(mLastMouseX - absolute.mX, mLastMouseY - absolute.mY, button.mClickCount);
    }
}

void WidgetManager::TrackMouse(int x, int y) {
    const int previousX = mLastMouseX;
    const int previousY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // An unmoved mouse sends no MouseMove here, so RefreshMouseOver can repeat the last point
    // without a false move.
    if (widget == mOverWidget) {
        if ((x != previousX || y != previousY) && widget != nullptr) widget->MouseMove(localX, localY);
        return;
    }
    if (mOverWidget != nullptr) {
        Widget* previous = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(previous);
    }
    mOverWidget = widget;
    if (widget != nullptr) {
        EnterWidget(widget);
        widget->MouseMove(localX, localY);
    }
}

// Corrects the hover after the tree has changed under a resting mouse. During a press no new
// widget is hovered; the hover is only taken away once the pressed widget is no longer at the
// point.
void WidgetManager::RefreshMouseOver() {
    if (mPressedWidget == nullptr) {
        if (mMouseIn) TrackMouse(mLastMouseX, mLastMouseY);
        return;
    }
    if (mOverWidget != nullptr && GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mPressedWidget) {
        Widget* previous = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(previous);
    }
}

void WidgetManager::MouseDrag(int x, int y) {
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    // While dragging only the pressed widget can be hovered.
    if (mOverWidget != nullptr && mOverWidget != mPressedWidget) {
        Widget* previous = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(previous);
    }
    if (mPressedWidget == nullptr) return;
    const Point absolute = mPressedWidget->GetAbsolutePosition();
    mPressedWidget->MouseDrag(x - absolute.mX, y - absolute.mY);
    if (mPressedWidget == nullptr) return;  // the drag handler may have removed it
    // The pressed widget gains and loses the hover as the drag enters and leaves it.
    if (GetWidgetAt(x, y, nullptr, nullptr) == mPressedWidget) {
        if (mOverWidget == nullptr) {
            mOverWidget = mPressedWidget;
            EnterWidget(mPressedWidget);
        }
    } else if (mOverWidget != nullptr) {
        Widget* previous = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(previous);
    }
}

// Takes hover, press and focus from widgets drawn before the new modal one, but only where the
// modifier removes the matching flag: removing WIDGETFLAGS_ALLOW_MOUSE alone leaves the focus in
// place. The modal widget and its subtree keep theirs.
void WidgetManager::SetModalState(Widget* widget, const FlagsModifier& belowModalFlagsModifier) {
    mModalWidget = widget;
    mBelowModalFlagsModifier = belowModalFlagsModifier;
    const bool shutsMouse = (belowModalFlagsModifier.mRemoveFlags & WIDGETFLAGS_ALLOW_MOUSE) != 0;
    const bool shutsFocus = (belowModalFlagsModifier.mRemoveFlags & WIDGETFLAGS_ALLOW_FOCUS) != 0;
    if (mOverWidget != nullptr && shutsMouse && IsDrawnBefore(mOverWidget, mModalWidget)) {
        Widget* previous = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(previous);
    }
    if (mPressedWidget != nullptr && shutsMouse && IsDrawnBefore(mPressedWidget, mModalWidget)) {
        Widget* pressed = mPressedWidget;
        const int buttons = mDownButtons;
        mPressedWidget = nullptr;
        mDownButtons = 0;
        SendMouseUps(pressed, buttons);
    }
    if (mFocusWidget != nullptr && shutsFocus && IsDrawnBefore(mFocusWidget, mModalWidget)) {
        Widget* focus = mFocusWidget;
        mFocusWidget = nullptr;
        focus->LostFocus();
    }
}

}  // namespace Lyra
