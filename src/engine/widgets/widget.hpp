// The interactive rectangle of the widget tree: visibility, enabled state, focus, the pressed and
// hovered marks the manager keeps, a colour table, insets for the hit test, tab neighbours, and
// the virtual input handlers the manager calls. The base draws nothing and ignores most input; it
// offers centred, coded and wrapped text and digit strips to the widgets built on it.
#pragma once

#include <string>
#include <vector>

#include "engine/graphics/color.hpp"
#include "engine/widgets/widget_container.hpp"

namespace Lyra {

class Image;

struct Insets {
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
};

class Widget : public WidgetContainer {
public:
    Widget();
    // Does not remove the widget from its parent: its owner removes it before deleting it.
    ~Widget() override;

    void Update() override;

    virtual void OnZOrderChanged();
    virtual void SetVisible(bool visible);
    // Rows of red, green, blue, alpha (or red, green, blue, opaque) replace the whole table.
    virtual void SetColors(const int (*colors)[4], int count);
    virtual void SetColors(const int (*colors)[3], int count);
    // Grows the table as needed, new entries opaque black.
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColor(int index, const Color& defaultColor);
    // A shared opaque black for an index past the table.
    virtual const Color& GetColor(int index);
    virtual void SetDisabled(bool disabled);
    virtual void ShowHandCursor(bool show);
    virtual void Resize(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    // Extra drawing above the tree; the toolkit itself never calls it.
    virtual void DrawOnTop(Graphics* graphics, int priority);
    virtual void DrawOnTop(Graphics* graphics);
    virtual void GotFocus();
    virtual void LostFocus();
    // One whole character (surrogate pairs of the window's input are joined before they get here).
    virtual void CharInput(wchar_t character);
    // Tab moves the focus to mTabNext, Shift+Tab to mTabPrev; other keys are ignored.
    virtual void KeyDown(int keyCode);
    // Asked of the modal widget before the focus hears a key: true when it answered the key itself,
    // as a box answers Return and Escape whichever of its widgets has the focus. None does here.
    virtual bool AnswerKey(int keyCode);
    virtual void KeyUp(int keyCode);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    // Buttons: 0 left, 1 right, 2 middle.
    virtual void MouseDown(int x, int y, int button, int clickCount);
    // The manager's click count: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
    virtual void MouseDown(int x, int y, int clickCount);
    virtual void MouseUp(int x, int y, int button, int clickCount);
    virtual void MouseUp(int x, int y, int clickCount);
    virtual void MouseUp(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int steps);
    // (x, y) in the widget's own coordinates.
    virtual bool HitsPoint(int x, int y);
    // (x, y) in the parent's coordinates.
    virtual bool Contains(int x, int y);
    virtual Rect GetInnerRect();

    // Text services for derived widgets. y is the baseline; the widget's width centres the line.
    // Both return the rectangle the text covers.
    virtual Rect DrawCenteredLine(Graphics* graphics, int y, const std::wstring& text, const Color& textColor,
                                  const Color& shadowColor, const Point& shadowOffset);
    virtual Rect DrawCenteredLine(Graphics* graphics, int y, const std::wstring& text);
    // The context's DrawCodedString with colour codes on for the call; returns the width.
    virtual int DrawCodedString(Graphics* graphics, const std::wstring& text, int x, int y, int width,
                                int justification, bool draw, int start, int length);
    // Word-wrapped into rect's width with colour codes on; returns the height used.
    virtual int DrawWrappedText(Graphics* graphics, const Rect& rect, const std::wstring& text,
                                int lineSpacing, int justification);
    virtual int GetWrappedTextHeight(Graphics* graphics, int width, const std::wstring& text,
                                     int lineSpacing);
    // Digits of a number from 0 up; 1 for anything below 10.
    virtual int CountDigits(int number);
    // The number's digits cut from a strip of the ten digits 0 to 9, each a tenth of its width.
    virtual void DrawNumberFromStrip(Graphics* graphics, int number, int x, int y, Image* strip, int spacing);

    // The widget and its subtree leave the manager: references to them are dropped, the modal
    // stack forgets them and what lay under and over them is repainted.
    void LeaveManager();

    bool mVisible = true;
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mMouseOver = false;
    bool mHasTransparencies = false;
    // A promise, made only by a widget that keeps it: its drawing covers every pixel of its
    // rectangle opaquely. A top-level widget that keeps it over the whole screen spares the
    // manager drawing anything under it.
    bool mDrawsOpaque = false;
    std::vector<Color> mColors;
    Insets mInsets;
    bool mHandCursor = false;
    bool mWantsFocus = false;
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;
};

}  // namespace Lyra
