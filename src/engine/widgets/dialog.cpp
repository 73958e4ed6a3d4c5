// The dialog's buttons and their layout, its fonts, measuring and drawing, dragging within the
// screen, its answers, and its wait for a result on the application's loop.
#include "engine/widgets/dialog.hpp"

#include <algorithm>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/sys_font.hpp"
#include "engine/widgets/widget_manager.hpp"

namespace Lyra {

namespace {
const std::wstring kYesLabel = L"YES";
const std::wstring kNoLabel = L"NO";
const std::wstring kOkLabel = L"OK";
const std::wstring kCancelLabel = L"CANCEL";

// The plain button's table with white instead of black labels.
constexpr int kButtonColors[ButtonWidget::NUM_COLORS][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};
// How far a dragged dialog may leave the screen, and how far inside it the grab point stays.
constexpr int kDragMargin = 8;

// Falls back to the global application so that fonts can be made before the dialog or button has a
// manager.
LyraAppBase* AppOf(const WidgetManager* manager) {
    return manager != nullptr && manager->mApp != nullptr ? manager->mApp : gApplication;
}
}  // namespace

DialogButton::DialogButton(Image* componentImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage) {
    mHandCursor = true;
    SetColors(kButtonColors, NUM_COLORS);
}

void DialogButton::Draw(Graphics* graphics) {
    if (mNoDraw) return;
    // Without a component image the button is the base class's bevelled box, which makes its own
    // font and shifts its label by its own rule.
    if (mComponentImage == nullptr) {
        ButtonWidget::Draw(graphics);
        return;
    }
    // Needed even for an empty label, since the placement below reads the font's metrics without a
    // test.
    if (mFont == nullptr)
        mFont = new SysFont(AppOf(mManager), "Arial Unicode MS", 12, 1, false, false, false);
    const bool pressed = IsButtonDown();
    const Rect whole(0, 0, mWidth, mHeight);
    // A normal region without width means the component image holds a single frame used for every
    // state. Otherwise each state has its own region of that image.
    if (mNormalRect.mWidth == 0) {
        // The whole box moves with the press.
        if (pressed) graphics->Translate(mPressedOffsetX, mPressedOffsetY);
        graphics->DrawImageFrame(whole, mComponentImage);
    } else {
        // The first state that applies wins: disabled, pressed, fading, hovered, normal. A
        // disabled button without a region of its own falls through to the others.
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
            graphics->DrawImageFrame(mDisabledRect, whole, mComponentImage);
        } else if (pressed) {
            graphics->DrawImageFrame(mDownRect, whole, mComponentImage);
        } else if (mOverAlpha > 0.0) {
            // The same cross-fade as in the base class: the normal frame lies underneath until the
            // highlight is opaque.
            if (mOverAlpha < 1.0) graphics->DrawImageFrame(mNormalRect, whole, mComponentImage);
            const Color savedColor = graphics->GetColor();
            const bool savedTint = graphics->GetTintImages();
            graphics->SetTintImages(true);
            graphics->SetColor(Color(255, 255, 255, static_cast<int>(mOverAlpha * 255)));
            graphics->DrawImageFrame(mOverRect, whole, mComponentImage);
            graphics->SetTintImages(savedTint);
            graphics->SetColor(savedColor);
        } else if (mMouseOver) {
            graphics->DrawImageFrame(mOverRect, whole, mComponentImage);
        } else {
            graphics->DrawImageFrame(mNormalRect, whole, mComponentImage);
        }
        // Here only the label moves with the press.
        if (pressed) graphics->Translate(mPressedOffsetX, mPressedOffsetY);
    }
    graphics->SetFont(mFont);
    graphics->SetColor(GetColor(mMouseOver ? COLOR_LABEL_HILITE : COLOR_LABEL));
    const int ascent = mFont->GetAscent();
    const int x = (mWidth - mFont->StringWidth(mLabel)) / 2 + mTextOffsetX;
    // A height of 24, an ascent of 14 and a padding of 2 give (24 + 14 - 2 - 2 - 1) / 2 = 16,
    // before the button's own offset.
    const int y = (mHeight + ascent - mFont->GetAscentPadding() - ascent / 6 - 1) / 2 + mTextOffsetY;
    graphics->DrawString(mLabel, x, y);
    // Both branches above translate exactly once when pressed, so one opposite step restores the
    // origin for what is drawn next.
    if (pressed) graphics->Translate(-mPressedOffsetX, -mPressedOffsetY);
}

Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal,
               const std::wstring& header, const std::wstring& lines, const std::wstring& footer,
               int buttonMode)
    : mComponentImage(componentImage),
      mHeader(header),
      mFooter(footer),
      mLines(lines),
      mButtonMode(buttonMode),
      mId(id),
      mIsModal(isModal) {
    // Every dialog answers the one application object.
    mDialogListener = gApplication;
    mHasTransparencies = true;
    mHasAlpha = true;
    // The component image sets the button height; plain boxes use 24 pixels. LayoutButtons and
    // GetPreferredHeight both rely on this value.
    mButtonHeight = buttonComponentImage != nullptr ? buttonComponentImage->GetHeight() : 24;
    // Yes and OK share one id, as do No and Cancel, so answers are handled alike in both modes.
    // The dialog is the listener of its own buttons, which is how a click becomes a result in
    // OnButtonUp.
    if (buttonMode == kButtonsYesNo || buttonMode == kButtonsOkCancel) {
        mYesButton = new DialogButton(buttonComponentImage, DialogListener::kYesButton, this);
        mYesButton->mLabel = buttonMode == kButtonsYesNo ? kYesLabel : kOkLabel;
        mNoButton = new DialogButton(buttonComponentImage, DialogListener::kNoButton, this);
        mNoButton->mLabel = buttonMode == kButtonsYesNo ? kNoLabel : kCancelLabel;
    } else if (buttonMode == kButtonFooter) {
        // The footer text becomes the label of the single button, which is why measuring and
        // drawing leave the footer out in this mode.
        mYesButton = new DialogButton(buttonComponentImage, DialogListener::kYesButton, this);
        mYesButton->mLabel = footer;
    }
    // Labels are black on the plain grey buttons, white on component images; each dialog decides
    // for itself, so one without images never changes the labels of later ones.
    const int label = buttonComponentImage != nullptr ? 255 : 0;
    const int colors[NUM_COLORS][3] = {
        {255, 255, 255},       {255, 255, 0}, {255, 255, 255}, {label, label, label},
        {label, label, label}, {80, 80, 80},  {255, 255, 255},
    };
    SetColors(colors, NUM_COLORS);
}

Dialog::~Dialog() {
    // The dialog owns its buttons even while they are registered with the manager, and the font
    // duplicates made by its setters. The component image is not deleted here.
    delete mYesButton;
    delete mNoButton;
    delete mHeaderFont;
    delete mLinesFont;
}

void Dialog::AttachToManager(WidgetManager* manager) {
    Widget::AttachToManager(manager);
    // The buttons are added as widgets beside the dialog, not inside it, so the dialog must also
    // remove them, restack them and place them itself.
    if (mYesButton != nullptr) manager->AddWidget(mYesButton);
    if (mNoButton != nullptr) manager->AddWidget(mNoButton);
}

void Dialog::DetachFromManager(WidgetManager* manager) {
    Widget::DetachFromManager(manager);
    // Uses the manager passed in rather than mManager, so it does not depend on what the base call
    // leaves in that field.
    if (mYesButton != nullptr) manager->RemoveWidget(mYesButton);
    if (mNoButton != nullptr) manager->RemoveWidget(mNoButton);
}

// Raising the dialog alone could leave its buttons behind it, so each one is placed above it
// again.
void Dialog::OnZOrderChanged() {
    if (mManager == nullptr) return;
    if (mYesButton != nullptr) mManager->PlaceAbove(mYesButton, this);
    if (mNoButton != nullptr) mManager->PlaceAbove(mNoButton, this);
}

// Only the two button text colours have a counterpart on the buttons; -1 marks the rest, which
// stay with the dialog.
void Dialog::SetColor(int index, const Color& color) {
    Widget::SetColor(index, color);
    const int buttonIndex = index == COLOR_BUTTON_TEXT          ? ButtonWidget::COLOR_LABEL
                            : index == COLOR_BUTTON_TEXT_HILITE ? ButtonWidget::COLOR_LABEL_HILITE
                                                                : -1;
    if (buttonIndex < 0) return;
    if (mYesButton != nullptr) mYesButton->SetColor(buttonIndex, color);
    if (mNoButton != nullptr) mNoButton->SetColor(buttonIndex, color);
}

void Dialog::Resize(int x, int y, int width, int height) {
    Widget::Resize(x, y, width, height);
    // After the base call, because the layout reads the new position and size.
    LayoutButtons();
}

// The width left for content between both pairs of insets: 400 wide with content insets of 24 and
// background insets of 16 on each side leaves 320.
int Dialog::InnerWidth() const {
    return mWidth - mContentInsets.mLeft - mContentInsets.mRight - mBackgroundInsets.mLeft -
           mBackgroundInsets.mRight;
}

void Dialog::LayoutButtons() {
    // The constructor makes a no button only together with a yes button, so without the latter
    // there is nothing to place.
    if (mYesButton == nullptr) return;
    // The buttons are top-level widgets: their places are in the manager's coordinates.
    const int buttonY = mY + mHeight - mContentInsets.mBottom - mBackgroundInsets.mBottom - mButtonHeight;
    if (mNoButton != nullptr) {
        // Two equal buttons share what padding and spacing leave: 320 inside with side padding 10
        // and spacing 8 gives (320 - 20 - 8) / 2 = 146 each, the second starting 154 after the
        // first. An odd pixel is left over at the right.
        const int buttonWidth = (InnerWidth() - 2 * mButtonSidePadding - mButtonSpacing) / 2;
        const int yesX = mX + mBackgroundInsets.mLeft + mContentInsets.mLeft + mButtonSidePadding;
        mYesButton->Resize(yesX, buttonY, buttonWidth, mButtonHeight);
        mNoButton->Resize(yesX + buttonWidth + mButtonSpacing, buttonY, buttonWidth, mButtonHeight);
    } else {
        // A single button fills the whole inner width; the side padding applies only to a pair.
        mYesButton->Resize(mX + mContentInsets.mLeft + mBackgroundInsets.mLeft, buttonY, InnerWidth(),
                           mButtonHeight);
    }
}

// Called by both measuring and drawing, since either may come first. A font set earlier is kept,
// and one cleared with null is replaced by the default here.
void Dialog::EnsureFonts() {
    if (mHeaderFont == nullptr)
        mHeaderFont = new SysFont(AppOf(mManager), "Arial Unicode MS", 14, 0, false, false, false);
    if (mLinesFont == nullptr)
        mLinesFont = new SysFont(AppOf(mManager), "Arial Unicode MS", 12, 0, false, false, false);
}

// Each button keeps its own duplicate, so the caller's font is not tied to either of them.
void Dialog::SetButtonFont(Font* font) {
    if (mYesButton != nullptr) mYesButton->SetFont(font);
    if (mNoButton != nullptr) mNoButton->SetFont(font);
}

void Dialog::SetHeaderFont(Font* font) {
    delete mHeaderFont;
    mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* font) {
    delete mLinesFont;
    mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

// Adds up the same blocks that Draw lays out, so a change of spacing in one has to be made in the
// other. It works from the width given, not mWidth, and can be asked before the dialog is resized.
int Dialog::GetPreferredHeight(int width) {
    EnsureFonts();
    int height =
        mContentInsets.mTop + mContentInsets.mBottom + mBackgroundInsets.mTop + mBackgroundInsets.mBottom;
    bool placed = false;
    if (!mHeader.empty()) {
        height += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        placed = true;
    }
    if (!mLines.empty()) {
        // Gaps are added only between blocks: a dialog that starts with its lines has no space for
        // a header.
        if (placed) height += mSpaceAfterHeader;
        const int innerWidth = width - mContentInsets.mLeft - mContentInsets.mRight -
                               mBackgroundInsets.mLeft - mBackgroundInsets.mRight;
        // Only wraps and measures text, so it is given no image to draw on.
        Graphics measure(nullptr);
        measure.SetFont(mLinesFont);
        // The 4 is the 2 pixels Draw leaves free on each side of the lines. With another width
        // here the text could wrap differently and the height would not match.
        height += GetWrappedTextHeight(&measure, innerWidth - 4, mLines,
                                       mLinesFont->GetLineSpacing() + mLineSpacingOffset);
        placed = true;
    }
    if (!mFooter.empty() && mButtonMode != kButtonFooter) {
        if (placed) height += 8;
        // The footer is drawn in the header's font, so that font gives its height.
        height += mHeaderFont->GetLineSpacing();
        placed = true;
    }
    if (mYesButton != nullptr) {
        if (placed) height += 8;
        // Eight more pixels go with the button row besides the gap above it: a 24 pixel button
        // under some text adds 40 in all.
        height += mButtonHeight + 8;
    }
    return height;
}

void Dialog::Draw(Graphics* graphics) {
    EnsureFonts();
    if (mComponentImage != nullptr) {
        const Rect box(mBackgroundInsets.mLeft, mBackgroundInsets.mTop,
                       mWidth - mBackgroundInsets.mLeft - mBackgroundInsets.mRight,
                       mHeight - mBackgroundInsets.mTop - mBackgroundInsets.mBottom);
        graphics->DrawImageFrame(box, mComponentImage);
    } else {
        graphics->SetColor(GetColor(COLOR_OUTLINE, Color(255, 255, 255)));
        graphics->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        graphics->SetColor(GetColor(COLOR_BKG, Color(80, 80, 80)));
        // Without a component image the box stays 12 pixels clear of each edge, and the right and
        // bottom margins hold the shadow. At a width of 200 the fill covers columns 13 to 186.
        graphics->FillRect(13, 13, mWidth - 26, mHeight - 26);
        graphics->SetColor(Color(0, 0, 0, 128));
        // The two half-transparent strips meet without overlapping, as an overlap would come out
        // darker: at a height of 150 the right strip covers rows 24 to 137 and the bottom one 138
        // to 149.
        graphics->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        graphics->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }
    int y = mContentInsets.mTop + mBackgroundInsets.mTop;
    if (!mHeader.empty()) {
        // Moves y down to the header's baseline; after drawing, the rest of the font height and
        // the gap are added. With ascent 14, padding 2 and height 18 that is 12, then 4 and the
        // gap, matching the 16 and the gap in GetPreferredHeight.
        y += mHeaderFont->GetAscent() - mHeaderFont->GetAscentPadding();
        graphics->SetFont(mHeaderFont);
        graphics->SetColor(GetColor(COLOR_HEADER));
        DrawCenteredLine(graphics, y, mHeader);
        y += mHeaderFont->GetHeight() - mHeaderFont->GetAscent() + mSpaceAfterHeader;
    }
    graphics->SetFont(mLinesFont);
    graphics->SetColor(GetColor(COLOR_LINES));
    // The lines start 2 pixels inside the content on each side, and the value returned moves y on
    // to where the footer is counted from.
    y += DrawWrappedText(graphics,
                         Rect(mBackgroundInsets.mLeft + mContentInsets.mLeft + 2, y, InnerWidth() - 4, 0),
                         mLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset, mLinesJustify);
    if (!mFooter.empty() && mButtonMode != kButtonFooter) {
        y += 8 + mHeaderFont->GetLineSpacing();
        graphics->SetFont(mHeaderFont);
        graphics->SetColor(GetColor(COLOR_FOOTER));
        DrawCenteredLine(graphics, y, mFooter);
    }
}

void Dialog::SetCursorKind(int kind) {
    if (mManager != nullptr && mManager->mApp != nullptr) mManager->mApp->SetCursorKind(kind);
}

void Dialog::MouseDown(int x, int y, int, int clicks) {
    // A double click does not start a drag.
    if (clicks != 1) return;
    SetCursorKind(2);
    mDragging = true;
    // The grab point is kept in the dialog's own coordinates; MouseDrag moves the dialog so that
    // this point follows the mouse.
    mDragMouseX = x;
    mDragMouseY = y;
}

void Dialog::MouseDrag(int x, int y) {
    if (!mDragging) return;
    // Without a manager the dialog is measured against its own size, which lets it move only
    // within the margin.
    const int managerWidth = mManager != nullptr ? mManager->mWidth : mWidth;
    const int managerHeight = mManager != nullptr ? mManager->mHeight : mHeight;
    // mX + x is the mouse in the manager's coordinates. On a screen 800 wide a dialog of 300 may
    // go from -8 to 508: at 500, grabbed at 20 and dragged to x = 50, it wants 530 and stops at
    // 508. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow, when the dialog is much larger than the screen.
    const int newX = std::clamp(mX + x - mDragMouseX, -kDragMargin,
                                std::max(-kDragMargin, managerWidth - mWidth + kDragMargin));
    const int newY = std::clamp(mY + y - mDragMouseY, -kDragMargin,
                                std::max(-kDragMargin, managerHeight - mHeight + kDragMargin));
    // Where the stopped dialog holds the mouse now, kept inside the dialog.
    mDragMouseX = std::clamp(mX + x - newX, kDragMargin, std::max(kDragMargin, mWidth - kDragMargin - 1));
    mDragMouseY = std::clamp(mY + y - newY, kDragMargin, std::max(kDragMargin, mHeight - kDragMargin - 1));
    // Comes last because the grab point above is worked out from the old mX and mY; in the example
    // it becomes 500 + 50 - 508 = 42.
    Move(newX, newY);
}

void Dialog::MouseUp(int, int, int, int) {
    // A release that ends no drag, as after a double click, leaves the cursor alone.
    if (!mDragging) return;
    SetCursorKind(0);
    mDragging = false;
}

void Dialog::Update() {
    Widget::Update();
}

bool Dialog::IsModal() {
    return mIsModal;
}

// Runs the application's loop from inside this call until a button stores a result. It also ends
// when a step reports false or the dialog has lost its manager, and then kNoResult may be
// returned. Without an application it returns the current result at once.
int Dialog::WaitForResult(bool closeWhenDone) {
    LyraAppBase* app = gApplication;
    if (app != nullptr) {
        // At least one step runs even if a result is already there, and both conditions are read
        // anew after each step because the step may change them.
        do {
            if (!app->ProcessOneStep(nullptr)) break;
        } while (mManager != nullptr && mResult == kNoResult);
    }
    // Closing defers the dialog's deletion, but the result is taken first all the same.
    const int result = mResult;
    if (closeWhenDone && app != nullptr) app->CloseDialog(mId);
    return result;
}

// Returns false for other keys and for a dialog without buttons, so the caller can tell that the
// key was not used.
bool Dialog::AnswerKey(int keyCode) {
    constexpr int kReturnKey = 13;
    constexpr int kEscapeKey = 27;
    if (mYesButton == nullptr || (keyCode != kReturnKey && keyCode != kEscapeKey)) return false;
    // Escape means no where there is such a button; with a single button both keys give its
    // answer.
    const int button = keyCode == kEscapeKey && mNoButton != nullptr ? DialogListener::kNoButton : DialogListener::kYesButton;
    // Press and release are both sent, so the listener hears the same pair of calls as for a mouse
    // click.
    OnButtonDown(button);
    OnButtonUp(button);
    return true;
}

void Dialog::OnButtonDown(int id) {
    if (id != DialogListener::kYesButton && id != DialogListener::kNoButton) return;
    // The listener gets the dialog's id first and the button's second. A press alone does not set
    // a result; only the release does.
    if (mDialogListener != nullptr) mDialogListener->OnDialogButtonDown(mId, id);
}

void Dialog::OnButtonUp(int id) {
    if (id != DialogListener::kYesButton && id != DialogListener::kNoButton) return;
    // The result is there before the listener hears of it.
    mResult = id;
    if (mDialogListener != nullptr) mDialogListener->OnDialogButtonUp(mId, id);
}

}  // namespace Lyra
