// The scroll bar: a value within 0 .. maximum - page size, two arrow buttons that step by one
// unit (repeating while held), a thumb to drag, and paging by holding the track (repeating until
// the thumb reaches the mouse), reported to its listener. ScrollbuttonWidget is its arrow button.
#pragma once

#include "engine/widgets/button_listener.hpp"
#include "engine/widgets/button_widget.hpp"
#include "engine/widgets/widget.hpp"

namespace Lyra {

class ScrollListener {
public:
    virtual ~ScrollListener() = default;
    virtual void ScrollPositionChanged(int id, double value) {
        (void)id;
        (void)value;
    }
};

class ScrollbuttonWidget : public ButtonWidget {
public:
    // Arrow types: 0 the arrow follows the id (0 up or left, otherwise down or right); 1 up;
    // 3 left; 2 and 4 force no direction.
    ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType);

    void Draw(Graphics* graphics) override;

    bool mHorizontal = false;
    int mArrowType = 0;
};

class ScrollbarWidget : public Widget, public ButtonListener {
public:
    // Paging modes.
    enum { PAGING_NONE = 0, PAGING_BACK = 1, PAGING_FORWARD = 2 };
    // Updates from a press of the track to the first repeated page, and the interval afterwards.
    static constexpr int kPageRepeatFirst = 25;
    static constexpr int kPageRepeatInterval = 5;
    // Held updates of an arrow before it steps on every update.
    static constexpr int kArrowRepeatDelay = 24;

    ScrollbarWidget(int id, ScrollListener* listener);
    // Deletes the arrow buttons.
    ~ScrollbarWidget() override;

    void Update() override;
    void Draw(Graphics* graphics) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDrag(int x, int y) override;

    // The arrows report here.
    void OnButtonDown(int id) override;
    void OnButtonHeld(int id) override;
    using ButtonListener::OnButtonDown;

    virtual void SetInvisibleIfNoScroll(bool on);
    virtual void SetMaxValue(double maxValue);
    virtual void SetPageSize(double pageSize);
    // Always tells the listener, changed or not.
    virtual void SetValue(double value);
    virtual void SetHorizontal(bool horizontal);
    // The bar, with its arrows as squares at the two ends.
    virtual void ResizeScrollbar(int x, int y, int width, int height);
    // The window's end lies within one unit of the maximum.
    virtual bool AtBottom();
    virtual void GoToBottom();
    virtual void DrawThumb(Graphics* graphics, int x, int y, int width, int height);
    virtual int GetTrackSize();
    virtual int GetThumbSize();
    // Measured from the bar's start along its axis.
    virtual int GetThumbPosition();
    virtual void ClampValue();
    virtual void SetThumbPosition(int position);
    // -1 before the thumb, 1 at or after its end, 0 on it.
    virtual int ThumbCompare(int x, int y);

    ScrollbuttonWidget* mUpButton = nullptr;    // owned
    ScrollbuttonWidget* mDownButton = nullptr;  // owned
    bool mInvisibleIfNoScroll = false;
    int mId = 0;
    double mValue = 0.0;
    double mMaxValue = 0.0;
    double mPageSize = 0.0;
    bool mHorizontal = false;
    bool mThumbDragging = false;
    int mThumbPositionAtPress = 0;
    int mPressX = 0;
    int mPressY = 0;
    int mPagingMode = PAGING_NONE;
    int mPageRepeatCounter = 0;
    int mArrowRepeatCounter = 0;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    ScrollListener* mListener = nullptr;

private:
    void StepArrow(int id);
};

}  // namespace Lyra
