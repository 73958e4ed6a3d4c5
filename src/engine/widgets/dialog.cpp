// The dialog's answers, its preferred height and its wait for a result on the application's loop.
#include "engine/widgets/dialog.hpp"

#include "engine/app/lyra_app_base.hpp"

namespace Lyra {

Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal, const std::wstring& header,
               const std::wstring& lines, const std::wstring& footer, int buttonMode)
    : mComponentImage(componentImage),
      mButtonComponentImage(buttonComponentImage),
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
}

Dialog::~Dialog() = default;

bool Dialog::HasButtons() const {
    return mButtonMode == kButtonsYesNo || mButtonMode == kButtonsOkCancel || mButtonMode == kButtonFooter;
}

int Dialog::GetPreferredHeight(int) {
    int height = mContentInsets.mTop + mContentInsets.mBottom + mBackgroundInsets.mTop + mBackgroundInsets.mBottom;
    // Header, lines and footer are measured with the dialog's fonts once fonts exist; until then
    // they take no height, so nothing lies above the button row and its leading gap of 8 is not
    // added.
    if (HasButtons()) height += mButtonHeight + 8;
    return height;
}

bool Dialog::IsModal() { return mIsModal; }

int Dialog::WaitForResult(bool closeWhenDone) {
    LyraAppBase* app = gApplication;
    if (app != nullptr) {
        do {
            if (!app->ProcessOneStep(nullptr)) break;
        } while (mManager != nullptr && mResult == kNoResult);
    }
    // Closing defers the dialog's deletion, but the result is taken first all the same.
    const int result = mResult;
    if (closeWhenDone && app != nullptr) app->CloseDialog(mId);
    return result;
}

void Dialog::OnButtonDown(int id) {
    if (id != DialogListener::kYesButton && id != DialogListener::kNoButton) return;
    if (mDialogListener != nullptr) mDialogListener->OnDialogButtonDown(mId, id);
}

void Dialog::OnButtonUp(int id) {
    if (id != DialogListener::kYesButton && id != DialogListener::kNoButton) return;
    // The result is there before the listener hears of it.
    mResult = id;
    if (mDialogListener != nullptr) mDialogListener->OnDialogButtonUp(mId, id);
}

}  // namespace Lyra
