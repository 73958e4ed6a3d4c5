// Visibility, enabled state, colours, geometry and focus of a widget, the translation of the
// manager's click counts into buttons, leaving the manager with a whole subtree, and the text and
// digit drawing services.
#include "engine/widgets/widget.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace Lyra {

namespace {
// Gives widgets their default behaviour, to be overridden where needed. State changes follow a
// pattern: return early if nothing changes, store the new state, ask for redrawing, and let the
// manager look again at what the mouse is over. The manager pointer is null while a widget is
// outside a tree, so each use of it is guarded. Mouse presses and releases arrive with a click
// count and are passed on as button and clicks, so a subclass can override whichever form suits
// it. LeaveManager undoes the attachment for a whole subtree.
constexpr int kTabKey = 9;
constexpr int kShiftKey = 16;

// The manager's click count as (button, clicks): 3 is the middle button, negative counts the right.
void TranslateClickCount(int clickCount, int& button, int& clicks) {
    // Tested before the other cases, so 3 never means a triple left click. A count of 2 becomes
    // (0, 2) and -2 becomes (1, 2).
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

void Widget::Update() {
    WidgetContainer::Update();
}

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
    // The widget under a resting mouse can change without any mouse movement, so the manager has
    // to look again.
    if (mManager != nullptr) mManager->RefreshMouseOver();
}

void Widget::SetColors(const int (*colors)[4], int count) {
    // Clearing first drops colours beyond the new count, so those indices fall back to GetColor's
    // defaults.
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    Invalidate();
}

void Widget::SetColors(const int (*colors)[3], int count) {
    mColors.clear();
    for (int i = 0; i < count; ++i) SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], 255));
    Invalidate();
}

void Widget::SetColor(int index, const Color& color) {
    if (index < 0) return;
    // Setting an index past the end grows the list, and the entries in between become default
    // colours. GetColor then returns those instead of the caller's default.
    if (static_cast<std::size_t>(index) >= mColors.size())
        mColors.resize(static_cast<std::size_t>(index) + 1);
    mColors[static_cast<std::size_t>(index)] = color;
    Invalidate();
}

Color Widget::GetColor(int index, const Color& defaultColor) {
    if (index >= 0 && static_cast<std::size_t>(index) < mColors.size())
        return mColors[static_cast<std::size_t>(index)];
    return defaultColor;
}

const Color& Widget::GetColor(int index) {
    // Static because a reference is returned. A reference to a stored colour, by contrast, lasts
    // only until SetColors clears the list or SetColor grows it.
    static const Color kBlack;
    if (index >= 0 && static_cast<std::size_t>(index) < mColors.size())
        return mColors[static_cast<std::size_t>(index)];
    return kBlack;
}

void Widget::SetDisabled(bool disabled) {
    if (mDisabled == disabled) return;
    mDisabled = disabled;
    // A disabled widget must not stay the target of input, so the manager lets go of it as soon as
    // the flag is set.
    if (disabled && mManager != nullptr) mManager->DropWidgetRefs(this);
    Invalidate();
    // If the mouse already rests on the widget, replaying its last position lets the manager
    // notice the widget without waiting for a move.
    if (!disabled && mManager != nullptr && Contains(mManager->mLastMouseX, mManager->mLastMouseY)) {
        mManager->TrackMouse(mManager->mLastMouseX, mManager->mLastMouseY);
    }
}

void Widget::ShowHandCursor(bool show) {
    // Outside a manager the request is dropped, not remembered for later.
    if (mManager == nullptr || mManager->mApp == nullptr) return;
    mManager->mApp->SetCursorKind(show ? 1 : 0);
}

void Widget::Resize(const Rect& rect) {
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

// The Rect form and Move both end here, so a subclass that lays out its content needs to override
// only this form.
void Widget::Resize(int x, int y, int width, int height) {
    if (x == mX && y == mY && width == mWidth && height == mHeight) return;
    // Has to come before the new geometry is stored, because the area being left must be redrawn;
    // the Invalidate further down covers the new one.
    InvalidateWithOverlaps();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    Invalidate();
    if (mManager != nullptr) mManager->RefreshMouseOver();
}

void Widget::Move(int x, int y) {
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus() {
    return mWantsFocus;
}

void Widget::DrawOnTop(Graphics* graphics, int) {
    DrawOnTop(graphics);
}

void Widget::DrawOnTop(Graphics*) {}

void Widget::GotFocus() {
    mHasFocus = true;
}

void Widget::LostFocus() {
    mHasFocus = false;
}

void Widget::CharInput(wchar_t) {}

bool Widget::AnswerKey(int) { return false; }

void Widget::KeyDown(int keyCode) {
    // Tab is the only key handled here, so an override that does not call this method loses Tab
    // navigation.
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
    // A release reaches both the two-argument and the four-argument form, in that order. Slider
    // listens to the first and ScrollbarWidget to the second; overriding both means handling each
    // release twice.
    MouseUp(x, y);
    int button = 0;
    int clicks = 0;
    TranslateClickCount(clickCount, button, clicks);
    MouseUp(x, y, button, clicks);
}

void Widget::MouseUp(int, int) {}
void Widget::MouseDrag(int, int) {}
void Widget::MouseWheel(int) {}

bool Widget::HitsPoint(int, int) {
    // The whole rectangle counts as hit; a widget of another shape can override this.
    return true;
}

bool Widget::Contains(int x, int y) {
    // The right and bottom edges are outside: mX = 10 and width 20 cover 10 to 29, so neighbours
    // sharing an edge never both contain a point, and an empty widget contains none.
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInnerRect() {
    // Stays in the coordinates of mX and mY, not the widget's own. Insets larger than the widget
    // give a negative size, which is not clamped.
    return Rect(mX + mInsets.mLeft, mY + mInsets.mTop, mWidth - mInsets.mLeft - mInsets.mRight,
                mHeight - mInsets.mTop - mInsets.mBottom);
}

Rect Widget::DrawCenteredLine(Graphics* graphics, int y, const std::wstring& text) {
    Font* font = graphics->GetFont();
    if (font == nullptr) return Rect();
    const int width = font->StringWidth(text);
    // Relative to the widget's own left edge: a text 80 wide in a widget 200 wide starts at 60,
    // and one wider than the widget starts at a negative x.
    const int x = (mWidth - width) / 2;
    graphics->DrawString(text, x, y);
    // The y passed in is the baseline, so the covered area starts one ascent above it.
    return Rect(x, y - font->GetAscent(), width, font->GetHeight());
}

Rect Widget::DrawCenteredLine(Graphics* graphics, int y, const std::wstring& text, const Color& textColor,
                              const Color& shadowColor, const Point& shadowOffset) {
    Font* font = graphics->GetFont();
    if (font == nullptr) return Rect();
    const int width = font->StringWidth(text);
    const int x = (mWidth - width) / 2;
    // The shadow goes first so that the text lies over it; the context is left set to the text
    // colour.
    graphics->SetColor(shadowColor);
    graphics->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
    graphics->SetColor(textColor);
    graphics->DrawString(text, x, y);
    // The area covers text and shadow together. An offset of (2, -1) keeps x, moves the top up by
    // 1, and adds 2 to the width and 1 to the height.
    return Rect(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0) - font->GetAscent(),
                width + std::abs(shadowOffset.mX), font->GetHeight() + std::abs(shadowOffset.mY));
}

namespace {
// Turns the context's colour codes on for one call and restores the switch afterwards.
class ColorCodesOn {
public:
    explicit ColorCodesOn(Graphics* graphics) : mGraphics(graphics), mWere(graphics->mColorCodes) {
        graphics->mColorCodes = true;
    }
    // Running in the destructor restores the switch on every way out, after the return value has
    // been computed. The context must outlive this object.
    ~ColorCodesOn() { mGraphics->mColorCodes = mWere; }
    ColorCodesOn(const ColorCodesOn&) = delete;
    ColorCodesOn& operator=(const ColorCodesOn&) = delete;

private:
    Graphics* mGraphics;
    bool mWere;
};
}  // namespace

int Widget::DrawCodedString(Graphics* graphics, const std::wstring& text, int x, int y, int width,
                            int justification, bool draw, int start, int length) {
    ColorCodesOn codes(graphics);
    return graphics->DrawCodedString(text, x, y, width, justification, draw, start, length, -1);
}

int Widget::DrawWrappedText(Graphics* graphics, const Rect& rect, const std::wstring& text, int lineSpacing,
                            int justification) {
    ColorCodesOn codes(graphics);
    return graphics->DrawWrappedText(rect, text, lineSpacing, justification);
}

int Widget::GetWrappedTextHeight(Graphics* graphics, int width, const std::wstring& text, int lineSpacing) {
    return graphics->GetWrappedTextHeight(width, text, lineSpacing);
}

int Widget::CountDigits(int number) {
    // The power of ten is kept wide so that numbers of a billion and more still count right.
    int digits = 1;
    // The comparison includes equality so that exact powers count right: 1000 passes 10, 100 and
    // 1000 and gives 4. Anything below 10, negative numbers included, gives 1.
    for (std::int64_t power = 10; power <= number; power *= 10) ++digits;
    return digits;
}

void Widget::DrawNumberFromStrip(Graphics* graphics, int number, int x, int y, Image* strip, int spacing) {
    if (strip == nullptr) return;
    const int digitWidth = strip->GetWidth() / 10;
    // Negative numbers are drawn by their magnitude: the strip holds no sign.
    const std::int64_t value = number < 0 ? -static_cast<std::int64_t>(number) : number;
    const int digits = CountDigits(value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value));
    std::int64_t divisor = 1;
    for (int i = 0; i < digits; ++i) divisor *= 10;
    for (int i = 0; i < digits; ++i) {
        divisor /= 10;
        // Digits come out from the left: 407 starts with divisor 100 and gives 4, then 40 % 10 =
        // 0, then 7.
        const int digit = static_cast<int>((value / divisor) % 10);
        const int digitX = x + i * (spacing + digitWidth);
        std::unique_ptr<Graphics> digitGraphics(graphics->Create());
        digitGraphics->ClipRect(digitX, y, digitWidth, strip->GetHeight());
        // The strip is shifted left until the wanted digit lies in the clipped cell: with digits
        // 12 wide, a 3 moves it by 36 pixels.
        digitGraphics->DrawImage(strip, digitX - digitWidth * digit, y);
    }
}

void Widget::LeaveManager() {
    if (mManager == nullptr) return;
    // Children leave first, while this widget is still attached; each clears its own manager
    // pointer.
    for (Widget* child : mChildren) child->LeaveManager();
    WidgetManager* manager = mManager;
    manager->DropWidgetRefs(this);
    // A modal entry never restores a widget that has left the tree.
    for (ModalStackEntry& entry : manager->mModalStack) {
        if (entry.mPrevModalWidget == this) entry.mPrevModalWidget = nullptr;
        if (entry.mPrevFocusWidget == this) entry.mPrevFocusWidget = nullptr;
    }
    DetachFromManager(manager);
    // Runs before the pointer is cleared, while the manager can still be reached to redraw the
    // uncovered area. With the pointer null, a second LeaveManager does nothing.
    InvalidateWithOverlaps();
    mManager = nullptr;
}

}  // namespace Lyra
