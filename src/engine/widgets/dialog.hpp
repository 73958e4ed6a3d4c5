// The engine's message box as a widget: a header line, word-wrapped lines and a footer line over a
// component image or a plain shadowed box, up to two buttons (yes/no, ok/cancel, or one labelled
// with the footer) that live beside it as top-level widgets, dragging, and a wait for the answer
// that keeps the application's loop running. DialogButton is its button, which can draw itself as
// a stretched box from a component image.
#pragma once

#include <string>

#include "engine/widgets/button_listener.hpp"
#include "engine/widgets/button_widget.hpp"
#include "engine/widgets/dialog_listener.hpp"
#include "engine/widgets/widget.hpp"

namespace Lyra {

class Font;
class Image;

class DialogButton : public ButtonWidget {
public:
    DialogButton(Image* componentImage, int id, ButtonListener* listener);

    void Draw(Graphics* graphics) override;

    Image* mComponentImage = nullptr;  // not owned
    int mPressedOffsetX = 1;
    int mPressedOffsetY = 1;
    int mTextOffsetX = 0;
    int mTextOffsetY = 0;
};

class Dialog : public Widget, public ButtonListener {
public:
    static constexpr int kNoResult = 0x7FFFFFFF;
    // Button modes; any other mode has no buttons.
    static constexpr int kButtonsYesNo = 1;
    static constexpr int kButtonsOkCancel = 2;
    static constexpr int kButtonFooter = 3;
    // Colour table indices.
    enum {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
        COLOR_BKG = 5,
        COLOR_OUTLINE = 6,
        NUM_COLORS = 7,
    };

    Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal,
           const std::wstring& header, const std::wstring& lines, const std::wstring& footer, int buttonMode);
    // Deletes the buttons and fonts; the application removes the dialog from the tree first.
    ~Dialog() override;

    // The buttons join and leave the manager with the dialog, as top-level widgets just above it.
    void AttachToManager(WidgetManager* manager) override;
    void DetachFromManager(WidgetManager* manager) override;
    void OnZOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    using Widget::SetColor;
    void Resize(int x, int y, int width, int height) override;
    using Widget::Resize;
    void Draw(Graphics* graphics) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDrag(int x, int y) override;
    void Update() override;
    // Modal, with buttons: Return presses the first button (yes, OK or the footer's), Escape the
    // second (no, Cancel) or, where there is only one, that one.
    bool AnswerKey(int keyCode) override;

    virtual void SetButtonFont(Font* font);
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    // The height the dialog wants at the given width.
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    // Runs the application's loop one step at a time until a step fails, the dialog leaves the
    // widget tree or a button ended it (at least one step runs); then closes it through the
    // application when asked. Returns the result.
    virtual int WaitForResult(bool closeWhenDone);

    // The dialog's own buttons report here; only 1000 and 1001 count.
    void OnButtonDown(int id) override;
    void OnButtonUp(int id) override;
    using ButtonListener::OnButtonDown;

    bool HasButtons() const { return mYesButton != nullptr; }

    DialogListener* mDialogListener = nullptr;
    Image* mComponentImage = nullptr;    // not owned
    DialogButton* mYesButton = nullptr;  // owned
    DialogButton* mNoButton = nullptr;   // owned
    std::wstring mHeader;
    std::wstring mFooter;
    std::wstring mLines;
    int mButtonMode = 0;
    Font* mHeaderFont = nullptr;  // owned
    Font* mLinesFont = nullptr;   // owned
    int mLinesJustify = 0;
    int mLineSpacingOffset = 0;
    int mButtonHeight = 24;
    Insets mBackgroundInsets;
    Insets mContentInsets{24, 24, 24, 24};
    int mSpaceAfterHeader = 10;
    bool mDragging = false;
    int mDragMouseX = 0;
    int mDragMouseY = 0;
    int mId = 0;
    bool mIsModal = false;
    int mResult = kNoResult;
    int mButtonSpacing = 8;
    int mButtonSidePadding = 0;

private:
    void EnsureFonts();
    void LayoutButtons();
    int InnerWidth() const;
    void SetCursorKind(int kind);
};

}  // namespace Lyra
