// The report-mode windows as the application's dialogs: buttons relabelled with the windows'
// own words, the report's lines in the error window, an input box inside the details window,
// and the window's title following the window shown. Answers come by the dialog loop.
#include "engine/app/crash_report_windows.hpp"

#include <vector>

#include "engine/app/dialog_wait.hpp"
#include "engine/graphics/font.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/widgets/dialog.hpp"
#include "engine/widgets/edit_widget.hpp"
#include "engine/widgets/list_widget.hpp"
#include "engine/widgets/scrollbar.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/codepage.hpp"

namespace Lyra {
namespace {

const std::wstring kErrorHeading = L"An unexpected error has occurred!";
const std::wstring kDetailsHeading = L"Please help out by providing as much information as you can about this crash.";
constexpr int kMargin = 8;

constexpr int kDialogInset = 16;
constexpr int kButtonHeight = 24;
constexpr int kScrollbarWidth = 16;
constexpr int kReportListId = 9104;
constexpr int kReportScrollId = 9105;
// The report list's own margin around its rows.
constexpr int kListMargin = 4;

// Dialogs break lines at '\n' alone.
std::wstring DialogLines(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return platform::utf8_to_wide(lines);
}

// The report's lines as rows no wider than the width: a long line breaks after its last blank
// that fits, or inside a word that alone is too wide (a decorated name, a path).
std::vector<std::wstring> WrappedRows(Font& font, const std::wstring& text, int width) {
    std::vector<std::wstring> rows;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        while (font.StringWidth(line) > width) {
            std::size_t fits = 1;
            while (fits < line.size() && font.StringWidth(line.substr(0, fits + 1)) <= width) ++fits;
            const std::size_t blank = line.rfind(L' ', fits);
            const std::size_t cut = blank != std::wstring::npos && blank > 0 ? blank : fits;
            rows.push_back(line.substr(0, cut));
            line.erase(0, line[cut < line.size() ? cut : 0] == L' ' ? cut + 1 : cut);
        }
        rows.push_back(line);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return rows;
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

int CrashReportWindows::ErrorWindowButtonTop(int windowHeight) {
    return windowHeight - kMargin - kDialogInset - kButtonHeight;
}

int CrashReportWindows::ErrorWindowTextRight(int windowWidth) {
    return windowWidth - kMargin - kDialogInset - kScrollbarWidth;
}

bool CrashReportWindows::RunErrorWindow(const std::string& text, bool offerSend) {
    SetWindowTitle("Fatal Error!");
    // The report fills the playfield: it is read, not glanced at. Its lines sit in a box of their
    // own with a scroll bar, since a call stack is longer than any window is high.
    Dialog* dialog = mApp.MakeDialog(kErrorWindowId, true, kErrorHeading, L"", offerSend ? L"" : L"Close Now",
                                     offerSend ? Dialog::kButtonsYesNo : Dialog::kButtonFooter);
    if (offerSend) {
        dialog->mYesButton->mLabel = L"Send Report";
        dialog->mNoButton->mLabel = L"Close Now";
    }
    dialog->mContentInsets = Insets{kDialogInset, kDialogInset, kDialogInset, kDialogInset};
    dialog->mBackgroundInsets = Insets{};
    dialog->mButtonHeight = kButtonHeight;
    dialog->Resize(kMargin, kMargin, mApp.mWidth - 2 * kMargin, mApp.mHeight - 2 * kMargin);
    // Measured with the dialog's own fonts, which this makes.
    const int headerBottom = dialog->GetPreferredHeight(dialog->mWidth) - (8 + kButtonHeight + 8) - kDialogInset;
    const int top = headerBottom + dialog->mSpaceAfterHeader;
    const int bottom = ErrorWindowButtonTop(mApp.mHeight) - kMargin - 8;
    const int listWidth = ErrorWindowTextRight(mApp.mWidth) - kMargin - kDialogInset;

    auto* list = new ListWidget(kReportListId, dialog->mLinesFont, nullptr);
    // Read, not chosen: no row lights up or changes the cursor.
    list->mHandWhenHighlighted = false;
    const Color lines = dialog->GetColor(Dialog::COLOR_LINES);
    list->SetColor(ListWidget::COLOR_TEXT, lines);
    list->SetColor(ListWidget::COLOR_HILITE, lines);
    list->SetColor(ListWidget::COLOR_BKG, dialog->GetColor(Dialog::COLOR_BKG));
    list->SetColor(ListWidget::COLOR_OUTLINE, dialog->GetColor(Dialog::COLOR_OUTLINE));
    auto* bar = new ScrollbarWidget(kReportScrollId, list);
    list->mScrollbar = bar;
    bar->ResizeScrollbar(kDialogInset + listWidth, top, kScrollbarWidth, bottom - top);
    list->Resize(kDialogInset, top, listWidth, bottom - top);
    for (const std::wstring& row : WrappedRows(*dialog->mLinesFont, DialogLines(text), listWidth - 2 * kListMargin))
        list->AddLine(row, false);
    dialog->AddWidget(list);
    dialog->AddWidget(bar);
    mApp.AddDialogWithId(kErrorWindowId, dialog);
    // The wheel goes to the widget with the focus: the report scrolls with it.
    if (mApp.mWidgetManager != nullptr) mApp.mWidgetManager->SetFocus(list);
    const int answer = WaitFor(dialog);

    // List and bar are deleted later, each on its own, so neither may reach the other meanwhile.
    list->mScrollbar = nullptr;
    bar->mListener = nullptr;
    dialog->RemoveWidget(bar);
    dialog->RemoveWidget(list);
    mApp.DeferDelete(bar);
    mApp.DeferDelete(list);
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
