// The push button's hover fading, listener calls and its two ways of drawing: image looks (whole
// images, or regions of the one button image) and the bevelled box of its colour table.
#include "engine/widgets/button_widget.hpp"

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/sys_font.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace Lyra {

namespace {
// One row per colour index, in the order of the enum. Both label colours are black, so with these
// defaults and no hover image HoverChangesLook is true only while the button is down.
constexpr int kDefaultColors[ButtonWidget::NUM_COLORS][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};
}  // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mButtonListener(listener) {
    mHasAlpha = true;
    SetColors(kDefaultColors, NUM_COLORS);
}

ButtonWidget::~ButtonWidget() {
    // The font is the only thing owned here; the images and the listener belong to others.
    delete mFont;
}

bool ButtonWidget::HaveButtonImage(const Image* image, const Rect& rect) {
    return image != nullptr || rect.mWidth != 0;
}

bool ButtonWidget::IsButtonDown() {
    return mIsDown && mMouseOver && !mDisabled;
}

// After a null font, the next Draw with a label makes the default font again.
void ButtonWidget::SetFont(Font* font) {
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
}

void ButtonWidget::Update() {
    Widget::Update();
    if (mIsDown && mMouseOver && mButtonListener != nullptr) mButtonListener->OnButtonHeld(mId);
    // A button held down with the mouse moved off it meets neither branch, so its highlight stays
    // as it is until the release. At a fade-out speed of 0.25 a full highlight is gone after four
    // updates.
    if (!mIsDown && !mMouseOver && mOverAlpha > 0.0) {
        mOverAlpha = mFadeOutSpeed > 0.0 ? mOverAlpha - mFadeOutSpeed : 0.0;
        if (mOverAlpha < 0.0) mOverAlpha = 0.0;
        Invalidate();
    } else if (mMouseOver && mFadeInSpeed > 0.0 && mOverAlpha < 1.0) {
        // Clamped because the steps need not add up to 1: a speed of 0.4 gives 0.4, 0.8 and then
        // 1.0 instead of 1.2.
        mOverAlpha += mFadeInSpeed;
        if (mOverAlpha > 1.0) mOverAlpha = 1.0;
        Invalidate();
    }
}

void ButtonWidget::SetDisabled(bool disabled) {
    Widget::SetDisabled(disabled);
    if (HaveButtonImage(mDisabledImage, mDisabledRect)) Invalidate();
}

bool ButtonWidget::HoverChangesLook() {
    return mIsDown || HaveButtonImage(mOverImage, mOverRect) ||
           GetColor(COLOR_LABEL) != GetColor(COLOR_LABEL_HILITE);
}

void ButtonWidget::MouseEnter() {
    // Without fading in, what is left of an earlier fade-out is dropped, so Draw shows the hovered
    // look at full strength rather than blended at the old value.
    if (mFadeInSpeed == 0.0 && mOverAlpha > 0.0) mOverAlpha = 0.0;
    if (HoverChangesLook()) Invalidate();
    if (mButtonListener != nullptr) mButtonListener->OnButtonHoverEnter(mId);
}

void ButtonWidget::MouseLeave() {
    // With no fade-out speed the highlight goes at once instead of waiting for the next Update.
    if (mFadeOutSpeed == 0.0 && mOverAlpha > 0.0) mOverAlpha = 0.0;
    // Fading out starts from full strength when the highlight never faded in.
    if (mFadeOutSpeed > 0.0 && mOverAlpha == 0.0) mOverAlpha = 1.0;
    if (HoverChangesLook()) Invalidate();
    if (mButtonListener != nullptr) mButtonListener->OnButtonHoverLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y) {
    if (mButtonListener != nullptr) mButtonListener->OnButtonHoverMove(mId, x, y);
}

void ButtonWidget::MouseDown(int, int, int, int clicks) {
    if (mButtonListener != nullptr) mButtonListener->OnButtonDown(mId, clicks);
    Invalidate();
}

void ButtonWidget::MouseUp(int, int, int, int) {
    // A release away from the button, or while the window is inactive, is no click.
    const bool appActive = mManager == nullptr || mManager->mAppHasFocus;
    // A button without a manager counts as active, so it still reports its clicks.
    if (mMouseOver && appActive && mButtonListener != nullptr) mButtonListener->OnButtonUp(mId);
    Invalidate();
}

void ButtonWidget::DrawButtonImage(Graphics* graphics, Image* image, const Rect& sourceRect, int x, int y) {
    // The rect's width decides before the image does: a region is cut from mButtonImage whatever
    // image was passed, and nothing is drawn when there is no button image to cut from.
    if (sourceRect.mWidth != 0) {
        if (mButtonImage != nullptr) graphics->DrawImage(mButtonImage, x, y, sourceRect);
    } else if (image != nullptr) {
        graphics->DrawImage(image, x, y);
    }
}

void ButtonWidget::Draw(Graphics* graphics) {
    if (mNoDraw) return;
    // Made at the first draw that has a label, when the manager is more likely to be set than in
    // the constructor. A button with neither font nor label goes on without one.
    if (mFont == nullptr && !mLabel.empty()) {
        LyraAppBase* app = mManager != nullptr && mManager->mApp != nullptr ? mManager->mApp : gApplication;
        mFont = new SysFont(app, "Arial Unicode MS", 10, 0, false, false, false);
    }
    // Comparing with != flips the look when mInverted is set: such a button looks pressed at rest
    // and released while held.
    const bool pressedLook = IsButtonDown() != mInverted;
    int labelX = 0;
    int labelY = 0;
    if (mFont != nullptr) {
        const int labelWidth = mFont->StringWidth(mLabel);
        // For a width of 100 and a label of 40, centred starts at 30 and right-justified at 60;
        // any other value keeps 0.
        if (mLabelJustify == 0) {
            labelX = (mWidth - labelWidth) / 2;
        } else if (mLabelJustify == 1) {
            labelX = mWidth - labelWidth;
        }
        const int ascent = mFont->GetAscent();
        // Centres the label by its ascent, less a sixth of it: a height of 30 and an ascent of 12
        // give (30 + 12 - 2 - 1) / 2 = 19.
        labelY = (mHeight + ascent - ascent / 6 - 1) / 2;
    }
    graphics->SetFont(mFont);
    const Color& labelColor = GetColor(mMouseOver ? COLOR_LABEL_HILITE : COLOR_LABEL);

    // An over image or a disabled image alone does not leave the box; only a normal or a pressed
    // image does.
    if (mButtonImage == nullptr && mDownImage == nullptr) {
        if (!mNoFrame) {
            graphics->SetColor(GetColor(COLOR_BKG));
            graphics->FillRect(0, 0, mWidth, mHeight);
        }
        // The pressed box swaps the light and dark edges and moves the label by one pixel.
        const Color& topLeft = GetColor(pressedLook ? COLOR_DARK_OUTLINE : COLOR_LIGHT_OUTLINE);
        const Color& bottomRight = GetColor(pressedLook ? COLOR_LIGHT_OUTLINE : COLOR_DARK_OUTLINE);
        if (!mNoFrame) {
            graphics->SetColor(topLeft);
            // The top and left edges stop one pixel short, leaving the two shared corners to the
            // bottom and right edges. At a width of 10 the top line covers columns 0 to 8.
            graphics->FillRect(0, 0, mWidth - 1, 1);
            graphics->FillRect(0, 0, 1, mHeight - 1);
            graphics->SetColor(bottomRight);
            graphics->FillRect(0, mHeight - 1, mWidth, 1);
            graphics->FillRect(mWidth - 1, 0, 1, mHeight);
            graphics->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
            // The medium line lies just inside the darker edge, which is top and left when
            // pressed, bottom and right otherwise.
            if (pressedLook) {
                graphics->FillRect(1, 1, mWidth - 3, 1);
                graphics->FillRect(1, 1, 1, mHeight - 3);
            } else {
                graphics->FillRect(1, mHeight - 2, mWidth - 2, 1);
                graphics->FillRect(mWidth - 2, 1, 1, mHeight - 2);
            }
        }
        graphics->SetColor(labelColor);
        const int shift = pressedLook ? 1 : 0;
        graphics->DrawString(mLabel, labelX + shift, labelY + shift);
        return;
    }

    const bool haveNormal = HaveButtonImage(mButtonImage, mNormalRect);
    const bool haveOver = HaveButtonImage(mOverImage, mOverRect);
    const bool haveDown = HaveButtonImage(mDownImage, mDownRect);
    if (!pressedLook) {
        // The disabled look comes before the hover looks, so a highlight still fading does not
        // cover it.
        if (mDisabled && HaveButtonImage(mDisabledImage, mDisabledRect)) {
            DrawButtonImage(graphics, mDisabledImage, mDisabledRect, 0, 0);
        } else if (mOverAlpha > 0.0 && haveOver) {
            // The normal look is needed underneath only while the highlight is partly transparent;
            // together they make the cross-fade.
            if (haveNormal && mOverAlpha < 1.0) DrawButtonImage(graphics, mButtonImage, mNormalRect, 0, 0);
            // Colour and tint are shared by later drawing on the same graphics, so both are put
            // back after the blended image.
            const Color savedColor = graphics->GetColor();
            const bool savedTint = graphics->GetTintImages();
            graphics->SetTintImages(true);
            // White leaves the image's colours alone and passes on only the alpha: 0.5 becomes
            // 127.
            graphics->SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255)));
            DrawButtonImage(graphics, mOverImage, mOverRect, 0, 0);
            graphics->SetTintImages(savedTint);
            graphics->SetColor(savedColor);
        } else if ((mMouseOver || mIsDown) && haveOver) {
            DrawButtonImage(graphics, mOverImage, mOverRect, 0, 0);
        } else if (haveNormal) {
            DrawButtonImage(graphics, mButtonImage, mNormalRect, 0, 0);
        }
        graphics->SetColor(labelColor);
        graphics->DrawString(mLabel, labelX, labelY);
        return;
    }
    // Without a pressed look of its own, the hovered or else the normal one is shifted by a pixel
    // to show the press.
    if (haveDown) {
        DrawButtonImage(graphics, mDownImage, mDownRect, 0, 0);
    } else if (haveOver) {
        DrawButtonImage(graphics, mOverImage, mOverRect, 1, 1);
    } else if (haveNormal) {
        DrawButtonImage(graphics, mButtonImage, mNormalRect, 1, 1);
    }
    // The pressed label takes the highlight colour even without the mouse over it, as when an
    // inverted button rests.
    graphics->SetColor(GetColor(COLOR_LABEL_HILITE));
    graphics->DrawString(mLabel, labelX + 1, labelY + 1);
}

}  // namespace Lyra
