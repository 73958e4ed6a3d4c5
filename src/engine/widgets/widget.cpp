// Visibility, enabled state, geometry and focus of a widget, the translation of the manager's
// click counts into buttons, and leaving the manager with a whole subtree.
#include "engine/widgets/widget.hpp"

#include "engine/widgets/widget_manager.hpp"

namespace Lyra {

namespace {
constexpr int kTabKey = 9;
constexpr int kShiftKey = 16;

// The manager's click count as (button, clicks): 3 is the middle button, negative counts the right.
void TranslateClickCount(int clickCount, int& button, int& clicks) {
    if (clickCount == 3) {
        button = 2;
        clicks = 1;
    } else if (clickCount < 0) {
        button = 1;
        clicks = -clickCount;
    } else {
        button = 0;
        clicks = clickCount;
    }
}
}  // namespace

Widget::Widget() = default;

Widget::~Widget() = default;

void Widget::Update() { WidgetContainer::Update(); }

void Widget::OnZOrderChanged() {}

void Widget::SetVisible(bool visible) {
    if (mVisible == visible) return;
    mVisible = visible;
    // A hidden widget uncovers what lay under it; a shown one only needs itself drawn.
    if (visible) {
        Invalidate();
    } else {
        InvalidateWithOverlaps();
    }
    if (mManager != nullptr) mManager->RefreshMouseOver();
}

void Widget::SetDisabled(bool disabled) {
    if (mDisabled == disabled) return;
    mDisabled = disabled;
    if (disabled && mManager != nullptr) mManager->DropWidgetRefs(this);
    Invalidate();
    if (!disabled && mManager != nullptr && Contains(mManager->mLastMouseX, mManager->mLastMouseY)) {
        mManager->TrackMouse(mManager->mLastMouseX, mManager->mLastMouseY);
    }
}

void Widget::Resize(const Rect& rect) { Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }

void Widget::Resize(int x, int y, int width, int height) {
    if (x == mX && y == mY && width == mWidth && height == mHeight) return;
    InvalidateWithOverlaps();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    Invalidate();
    if (mManager != nullptr) mManager->RefreshMouseOver();
}

void Widget::Move(int x, int y) { Resize(x, y, mWidth, mHeight); }

bool Widget::WantsFocus() { return mWantsFocus; }

void Widget::GotFocus() { mHasFocus = true; }

void Widget::LostFocus() { mHasFocus = false; }

void Widget::CharInput(wchar_t) {}

void Widget::KeyDown(int keyCode) {
    if (keyCode != kTabKey || mManager == nullptr) return;
    // Shift+Tab never falls back to the next widget.
    if (mManager->mKeyDown[kShiftKey]) {
        if (mTabPrev != nullptr) mManager->SetFocus(mTabPrev);
    } else if (mTabNext != nullptr) {
        mManager->SetFocus(mTabNext);
    }
}

void Widget::KeyUp(int) {}
void Widget::MouseEnter() {}
void Widget::MouseLeave() {}
void Widget::MouseMove(int, int) {}
void Widget::MouseDown(int, int, int, int) {}

void Widget::MouseDown(int x, int y, int clickCount) {
    int button = 0;
    int clicks = 0;
    TranslateClickCount(clickCount, button, clicks);
    MouseDown(x, y, button, clicks);
}

void Widget::MouseUp(int, int, int, int) {}

void Widget::MouseUp(int x, int y, int clickCount) {
    MouseUp(x, y);
    int button = 0;
    int clicks = 0;
    TranslateClickCount(clickCount, button, clicks);
    MouseUp(x, y, button, clicks);
}

void Widget::MouseUp(int, int) {}
void Widget::MouseDrag(int, int) {}
void Widget::MouseWheel(int) {}

bool Widget::HitsPoint(int, int) { return true; }

bool Widget::Contains(int x, int y) { return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight; }

Rect Widget::GetInnerRect() {
    return Rect(mX + mInsets.mLeft, mY + mInsets.mTop, mWidth - mInsets.mLeft - mInsets.mRight,
                mHeight - mInsets.mTop - mInsets.mBottom);
}

void Widget::LeaveManager() {
    if (mManager == nullptr) return;
    for (Widget* child : mChildren) child->LeaveManager();
    WidgetManager* manager = mManager;
    manager->DropWidgetRefs(this);
    // A modal entry never restores a widget that has left the tree.
    for (ModalStackEntry& entry : manager->mModalStack) {
        if (entry.mPrevModalWidget == this) entry.mPrevModalWidget = nullptr;
        if (entry.mPrevFocusWidget == this) entry.mPrevFocusWidget = nullptr;
    }
    DetachFromManager(manager);
    InvalidateWithOverlaps();
    mManager = nullptr;
}

}  // namespace Lyra
