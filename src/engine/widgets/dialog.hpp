// The engine's stock message box as a widget: id, modal flag, header, lines and footer, a button
// mode, the result of the button that ended it, its preferred height and a wait for the result
// that keeps the application's loop running. Still to come with the drawing context, fonts and
// the button widget: drawing, the two dialog buttons and their layout, text measurement (texts
// take no height until fonts exist) and dragging.
#pragma once

#include <string>

#include "engine/widgets/button_listener.hpp"
#include "engine/widgets/dialog_listener.hpp"
#include "engine/widgets/widget.hpp"

namespace Lyra {

class Image;

class Dialog : public Widget, public ButtonListener {
public:
    static constexpr int kNoResult = 0x7FFFFFFF;
    // Button modes.
    static constexpr int kButtonsYesNo = 1;
    static constexpr int kButtonsOkCancel = 2;
    static constexpr int kButtonFooter = 3;

    Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal, const std::wstring& header,
           const std::wstring& lines, const std::wstring& footer, int buttonMode);
    ~Dialog() override;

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

    bool HasButtons() const;

    DialogListener* mDialogListener = nullptr;
    Image* mComponentImage = nullptr;
    Image* mButtonComponentImage = nullptr;
    std::wstring mHeader;
    std::wstring mFooter;
    std::wstring mLines;
    int mButtonMode = 0;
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
};

}  // namespace Lyra
