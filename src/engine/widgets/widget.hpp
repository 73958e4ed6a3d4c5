// The interactive rectangle of the widget tree: visibility, enabled state, focus, the pressed and
// hovered marks the manager keeps, insets for the hit test, tab neighbours, and the virtual input
// handlers the manager calls. The base draws nothing and ignores most input. Colour tables, the
// hand cursor and the text and number drawing services arrive with the drawing context.
#pragma once

#include "engine/widgets/widget_container.hpp"

namespace Lyra {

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
    virtual void SetDisabled(bool disabled);
    virtual void Resize(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void GotFocus();
    virtual void LostFocus();
    // One whole character (surrogate pairs of the window's input are joined before they get here).
    virtual void CharInput(wchar_t character);
    // Tab moves the focus to mTabNext, Shift+Tab to mTabPrev; other keys are ignored.
    virtual void KeyDown(int keyCode);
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
    Insets mInsets;
    bool mHandCursor = false;
    bool mWantsFocus = false;
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;
};

}  // namespace Lyra
