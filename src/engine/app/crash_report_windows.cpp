// The report-mode windows as the application's dialogs: buttons relabelled with the windows'
// own words, the report's lines in the error window, an input box inside the details window,
// and the window's title following the window shown. Answers come by the dialog loop.
#include "engine/app/crash_report_windows.hpp"

#include "engine/app/dialog_wait.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/widgets/dialog.hpp"
#include "engine/widgets/edit_widget.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/codepage.hpp"

namespace Lyra {
namespace {

const std::wstring kErrorHeading = L"An unexpected error has occured!";
const std::wstring kDetailsHeading = L"Please help out by providing as much information as you can about this crash.";
constexpr int kMargin = 8;

// Dialogs break lines at '\n' alone.
std::wstring DialogLines(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return platform::utf8_to_wide(lines);
}

// The input box reports nothing back: its text is read when "Continue" is pressed.
class SilentEditListener : public EditListener {};
SilentEditListener gSilentEditListener;

}  // namespace

CrashReportWindows::~CrashReportWindows() { CloseProgressWindow(); }

void CrashReportWindows::SetWindowTitle(const std::string& title) {
    if (mApp.GetWindowSystem() != nullptr && mApp.mMainWindow != 0)
        mApp.GetWindowSystem()->set_title(mApp.mMainWindow, title);
}

int CrashReportWindows::WaitFor(Dialog* dialog) { return WaitForDialogAnswer(mApp, dialog, UnderDialog::runs); }

bool CrashReportWindows::RunErrorWindow(const std::string& text, bool offerSend) {
    SetWindowTitle("Fatal Error!");
    // The report fills the playfield: it is read, not glanced at.
    Dialog* dialog = mApp.MakeDialog(kErrorWindowId, true, kErrorHeading, DialogLines(text),
                                     offerSend ? L"" : L"Close Now",
                                     offerSend ? Dialog::kButtonsYesNo : Dialog::kButtonFooter);
    if (offerSend) {
        dialog->mYesButton->mLabel = L"Send Report";
        dialog->mNoButton->mLabel = L"Close Now";
    }
    // A report is read line by line: ranged left and set close, so that it fits the window.
    dialog->mLinesJustify = -1;
    dialog->mLineSpacingOffset = -4;
    dialog->mContentInsets = Insets{16, 16, 16, 16};
    dialog->Resize(kMargin, kMargin, mApp.mWidth - 2 * kMargin, mApp.mHeight - 2 * kMargin);
    mApp.AddDialogWithId(kErrorWindowId, dialog);
    const int answer = WaitFor(dialog);
    mApp.CloseDialog(kErrorWindowId);
    return offerSend && answer == DialogListener::kYesButton;
}

bool CrashReportWindows::RunDetailsWindow(std::string& userText) {
    SetWindowTitle("Error Details");
    Dialog* dialog = mApp.MakeDialog(kDetailsWindowId, true, kDetailsHeading, L"", L"", Dialog::kButtonsYesNo);
    dialog->mYesButton->mLabel = L"Continue";
    dialog->mNoButton->mLabel = L"Abort";
    const int width = mApp.mWidth / 2;
    const int height = mApp.mHeight / 2;
    dialog->Resize((mApp.mWidth - width) / 2, (mApp.mHeight - height) / 2, width, height);
    mInput = new EditWidget(kDetailsInputId, &gSilentEditListener);
    mInput->mMaxChars = kMaxUserText;
    // Between the heading and the buttons, inside the dialog's insets.
    mInput->Resize(dialog->mContentInsets.mLeft, height / 3,
                   width - dialog->mContentInsets.mLeft - dialog->mContentInsets.mRight, 24);
    dialog->AddWidget(mInput);
    mApp.AddDialogWithId(kDetailsWindowId, dialog);
    mApp.mWidgetManager->SetFocus(mInput);

    const int answer = WaitFor(dialog);
    userText = platform::wide_to_utf8(mInput->mText.substr(0, kMaxUserText));
    dialog->RemoveWidget(mInput);
    // The input box may be on the call stack no more than the dialog is: it goes with it.
    mApp.DeferDelete(mInput);
    mInput = nullptr;
    mApp.CloseDialog(kDetailsWindowId);
    return answer == DialogListener::kYesButton;
}

void CrashReportWindows::OpenProgressWindow() {
    SetWindowTitle("Submitting Report");
    mProgress = mApp.MakeDialog(kProgressWindowId, true, L"Submitting Report", L"Please Wait", L"Abort",
                                Dialog::kButtonFooter);
    const int width = 240;
    const int height = mProgress->GetPreferredHeight(width);
    mProgress->Resize((mApp.mWidth - width) / 2, (mApp.mHeight - height) / 2, width, height);
    mApp.AddDialogWithId(kProgressWindowId, mProgress);
}

bool CrashReportWindows::RunProgressStep(const std::string& status) {
    if (mProgress == nullptr || mApp.GetDialog(kProgressWindowId) != mProgress) return false;
    const std::wstring lines = platform::utf8_to_wide(status);
    if (mProgress->mLines != lines) {
        mProgress->mLines = lines;
        mProgress->Invalidate();
    }
    mApp.ProcessOneStep(nullptr);
    return mApp.GetDialog(kProgressWindowId) == mProgress && mProgress->mResult == Dialog::kNoResult;
}

void CrashReportWindows::CloseProgressWindow() {
    if (mProgress != nullptr && mApp.GetDialog(kProgressWindowId) == mProgress) mApp.CloseDialog(kProgressWindowId);
    mProgress = nullptr;
}

}  // namespace Lyra
