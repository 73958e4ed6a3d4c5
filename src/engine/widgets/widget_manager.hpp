// The root of the widget tree and its one link to the application: it takes the window's input
// (already in logical coordinates) and routes it to the hovered, pressed and focus widgets, runs
// one update walk per engine update and a fractional walk between them, keeps the modal stack and
// the mouse mapping, records the held keys and buttons the application reads, and redraws the
// dirty top-level widgets onto the screen image once per frame.
#pragma once

#include <array>
#include <vector>

#include "engine/support/rect.hpp"
#include "engine/widgets/widget.hpp"

namespace Lyra {

class Graphics;
class Image;
class LyraAppBase;

struct ModalStackEntry {
    Widget* mWidget = nullptr;
    Widget* mPrevModalWidget = nullptr;
    Widget* mPrevFocusWidget = nullptr;
    FlagsModifier mPrevBelowModalFlagsModifier;
};

class WidgetManager : public WidgetContainer {
public:
    static constexpr int kKeyCount = 255;
    // Held-button mask bits.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;

    explicit WidgetManager(LyraAppBase* app);
    ~WidgetManager() override;

    void DropWidgetRefs(Widget* widget) override;
    void SetFocus(Widget* widget) override;

    // Input from the application, in logical coordinates.
    bool MouseMove(int x, int y);
    // Click codes: 1 left, 2 left double click, -1 right, -2 right double click, 3 middle.
    bool MouseDown(int x, int y, int clickCount);
    bool MouseUp(int x, int y, int clickCount);
    // The mouse left the window; the point where it left is not needed by the manager.
    bool MouseExit(int x, int y);
    void MouseWheel(int steps);
    bool KeyDown(int keyCode);
    bool KeyUp(int keyCode);
    bool CharInput(wchar_t character);
    void AppGotFocus();
    // Releases every held key (in ascending code order) and forgets the held buttons.
    void AppLostFocus();
    void ReleaseDownWidget();

    // Window to logical coordinates through the two rectangles of SetLogicalArea.
    void MapMouseToLogical(int& x, int& y) const;
    void SetLogicalArea(const Rect& destRect, const Rect& sourceRect);

    bool UpdateFrame();
    bool UpdateFrameFraction(float fraction);
    // Redraws each dirty, visible top-level widget with its subtree onto mScreenImage (clipped to
    // its marked part where only a part was marked), but none under the topmost one that draws
    // opaquely over the whole screen; true when anything was drawn. What was drawn joins
    // mDrawnArea.
    bool DrawFrame();
    // The topmost visible top-level widget that promises to draw opaquely over the whole screen
    // (Widget::mDrawsOpaque); null when none does.
    const Widget* TopOpaqueCover() const;
    // The whole tree into a caller's context, dirty or not, marks untouched.
    void DrawAllTo(Graphics* graphics);

    void PushModal(Widget* widget, const FlagsModifier& belowModalFlagsModifier);
    void PushModal(Widget* widget);
    void PopModal(Widget* widget);
    void SetPopupWidget(Widget* widget);
    void RemovePopupWidget();
    bool IsLeftButtonDown() const;

    void MakeModalWalkFlags(ModalWalkFlags& walk) const;
    int GetEffectiveFlags() const;
    Widget* GetAnyWidgetAt(int x, int y, int* localX, int* localY);
    // As GetAnyWidgetAt, but a disabled widget hit yields null.
    Widget* GetWidgetAt(int x, int y, int* localX, int* localY);

    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    void SendMouseUps(Widget* widget, int buttonMask);
    void TrackMouse(int x, int y);
    void RefreshMouseOver();
    void MouseDrag(int x, int y);
    void SetModalState(Widget* widget, const FlagsModifier& belowModalFlagsModifier);
    // Adds a part of the logical area to mDrawnArea, in the screen image's pixels.
    void NoteDrawn(const Rect& logicalArea);

    Widget* mDefaultTabWidget = nullptr;
    LyraAppBase* mApp = nullptr;
    Image* mScreenImage = nullptr;
    // The pixels of mScreenImage the draws have touched since the application last cleared it (as
    // it presents them); empty when none.
    Rect mDrawnArea;
    Widget* mPopupWidget = nullptr;
    bool mAppHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mPressedWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mModalWidget = nullptr;
    FlagsModifier mLostFocusFlagsModifier;
    FlagsModifier mBelowModalFlagsModifier;
    FlagsModifier mDefaultBelowModalFlagsModifier{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};
    std::vector<ModalStackEntry> mModalStack;  // newest last
    Rect mMouseDestRect;
    Rect mMouseSourceRect;
    bool mMouseIn = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mDownButtons = 0;        // buttons whose press went to mPressedWidget
    int mActualDownButtons = 0;  // buttons physically held
    std::array<bool, kKeyCount> mKeyDown{};
    int mWidgetFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP | WIDGETFLAGS_ALLOW_MOUSE |
                       WIDGETFLAGS_ALLOW_FOCUS;
};

}  // namespace Lyra
