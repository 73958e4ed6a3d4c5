// The engine's push button: an id, a label in an optional font of its own, normal, hovered,
// pressed and disabled looks as whole images or regions of one button image (or a bevelled box
// drawn from its colour table), a hover highlight that can fade, and a listener told of presses,
// clicks, holding and hovering. The scroll bar's arrows and the dialog's buttons build on it.
#pragma once

#include <string>

#include "engine/support/rect.hpp"
#include "engine/widgets/button_listener.hpp"
#include "engine/widgets/widget.hpp"

namespace Lyra {

class Font;
class Image;

class ButtonWidget : public Widget {
public:
    // Colour table indices.
    enum {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE = 1,
        COLOR_DARK_OUTLINE = 2,
        COLOR_LIGHT_OUTLINE = 3,
        COLOR_MEDIUM_OUTLINE = 4,
        COLOR_BKG = 5,
        NUM_COLORS = 6,
    };

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    void Update() override;
    void Draw(Graphics* graphics) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    using Widget::MouseDown;
    using Widget::MouseUp;

    // A region of buttonImage when the rect has a width, else the given image whole.
    virtual void DrawButtonImage(Graphics* graphics, Image* image, const Rect& sourceRect, int x, int y);
    // Keeps a duplicate; the caller keeps its own font.
    virtual void SetFont(Font* font);
    // Held down with the mouse over it and enabled.
    virtual bool IsButtonDown();

    static bool HaveButtonImage(const Image* image, const Rect& rect);

    int mId = 0;
    std::wstring mLabel;
    int mLabelJustify = 0;  // 0 centred, 1 right, otherwise left
    Font* mFont = nullptr;  // owned
    Image* mButtonImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    bool mInverted = false;
    bool mNoDraw = false;
    bool mNoFrame = false;
    ButtonListener* mButtonListener = nullptr;
    double mOverAlpha = 0.0;
    double mFadeOutSpeed = 0.0;  // 0: the highlight vanishes at once
    double mFadeInSpeed = 0.0;   // 0: no fading in

protected:
    // Whether the looks should be redrawn when the hover changes.
    bool HoverChangesLook();
};

}  // namespace Lyra
