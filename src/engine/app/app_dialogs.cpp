// The engine's stock dialogs kept by id, system message boxes bracketed as popups (so they show in
// full screen and their time does not count as lag), deferred deletion of widgets, web addresses
// opened once while the browser comes up, and the product version of a file.
#include <algorithm>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/widgets/dialog.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "platform/clock.hpp"
#include "platform/codepage.hpp"
#include "platform/open_url.hpp"

namespace Lyra {

namespace {

constexpr int kErrorBoxStyle = MB_OK | MB_ICONHAND;

platform::MessageButtons ButtonsOf(int type) {
    switch (type & 0x0F) {
        case MB_OKCANCEL: return platform::MessageButtons::OkCancel;
        case MB_ABORTRETRYIGNORE: return platform::MessageButtons::AbortRetryIgnore;
        case MB_YESNOCANCEL: return platform::MessageButtons::YesNoCancel;
        case MB_YESNO: return platform::MessageButtons::YesNo;
        case MB_RETRYCANCEL: return platform::MessageButtons::RetryCancel;
        default: return platform::MessageButtons::Ok;
    }
}

platform::MessageIcon IconOf(int type) {
    switch (type & 0xF0) {
        case MB_ICONHAND: return platform::MessageIcon::Error;
        case MB_ICONQUESTION: return platform::MessageIcon::Question;
        case MB_ICONEXCLAMATION: return platform::MessageIcon::Warning;
        case MB_ICONASTERISK: return platform::MessageIcon::Information;
        default: return platform::MessageIcon::None;
    }
}

int ResultOf(platform::MessageAnswer answer) {
    switch (answer) {
        case platform::MessageAnswer::Ok: return IDOK;
        case platform::MessageAnswer::Cancel: return IDCANCEL;
        case platform::MessageAnswer::Abort: return IDABORT;
        case platform::MessageAnswer::Retry: return IDRETRY;
        case platform::MessageAnswer::Ignore: return IDIGNORE;
        case platform::MessageAnswer::Yes: return IDYES;
        case platform::MessageAnswer::No: return IDNO;
        default: return 0;  // the box could not be shown
    }
}

// Message boxes separate lines with '\n' alone.
std::string BoxText(const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines += text[i];
    }
    return lines;
}

}  // namespace

Dialog* LyraAppBase::MakeDialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines,
                                const std::wstring& footer, int buttonMode) {
    return new Dialog(nullptr, nullptr, id, isModal, header, lines, footer, buttonMode);
}

Dialog* LyraAppBase::ShowDialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines,
                                const std::wstring& footer, int buttonMode) {
    CloseDialog(id);
    Dialog* dialog = MakeDialog(id, isModal, header, lines, footer, buttonMode);
    AddDialogWithId(id, dialog);
    return dialog;
}

Dialog* LyraAppBase::GetDialog(int id) {
    const auto found = mDialogMap.find(id);
    return found != mDialogMap.end() ? found->second : nullptr;
}

void LyraAppBase::AddDialog(Dialog* dialog) { AddDialogWithId(dialog->mId, dialog); }

void LyraAppBase::AddDialogWithId(int id, Dialog* dialog) {
    CloseDialog(id);
    if (dialog->mWidth == 0) {
        // An unsized dialog takes half the playfield's width, centred, a fifth of the way down.
        const int width = mWidth / 2;
        const int height = dialog->GetPreferredHeight(width);
        dialog->Resize((mWidth - width) / 2, mHeight / 5, width, height);
    }
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddWidget(dialog);
    if (dialog->IsModal()) {
        mWidgetManager->PushModal(dialog);
        DialogAddedHook(dialog);
    }
}

bool LyraAppBase::CloseDialogObject(Dialog* dialog) { return CloseDialog(dialog->mId); }

bool LyraAppBase::CloseDialog(int id) { return CloseDialogEx(id, true, true); }

bool LyraAppBase::CloseDialogEx(int id, bool removeWidget, bool deleteWidget) {
    const auto found = mDialogMap.find(id);
    if (found == mDialogMap.end()) return false;
    Dialog* dialog = found->second;
    mDialogList.erase(std::find(mDialogList.begin(), mDialogList.end(), dialog));
    mDialogMap.erase(found);
    if (removeWidget || deleteWidget) mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        DialogRemovedHook(dialog);
        mWidgetManager->PopModal(dialog);
    }
    // The dialog may be on the call stack (its own button closed it): it goes later.
    if (deleteWidget) DeferDelete(dialog);
    return true;
}

int LyraAppBase::GetDialogCount() { return static_cast<int>(mDialogMap.size()); }

void LyraAppBase::BeginPopup() {
    if (mIsPhysWindowed || mDDInterface == nullptr) return;
    // Showing the system's window over the full-screen picture comes with the display driver;
    // meanwhile no input is queued.
    mInPopup = true;
}

void LyraAppBase::EndPopup() {
    if (!mIsPhysWindowed) mInPopup = false;
    // The time the popup was up must not be caught up afterwards.
    ClearUpdateBacklog(false);
    ClearKeyState();
    if (mWidgetManager->mDownButtons != 0) {
        mWidgetManager->ReleaseDownWidget();
        if (mWindowSystem != nullptr) mWindowSystem->release_capture();
    }
}

int LyraAppBase::MessageBoxWide(const std::wstring& text, const std::wstring& caption, int type) {
    return MessageBoxNarrow(platform::wide_to_utf8(text), platform::wide_to_utf8(caption), type);
}

int LyraAppBase::MessageBoxNarrow(const std::string& text, const std::string& caption, int type) {
    if (mIsScreenSaver) {
        LogScreenSaverError(text);
        return IDOK;
    }
    BeginPopup();
    platform::MessageBoxRequest request;
    request.title = caption;
    request.text = BoxText(text);
    request.buttons = ButtonsOf(type);
    request.icon = IconOf(type);
    request.topmost = !mIsPhysWindowed;
    const platform::MessageAnswer answer = mMessageBoxBackend->show(request);
    EndPopup();
    return ResultOf(answer);
}

void LyraAppBase::ShowErrorWide(const std::wstring& text) { ShowErrorNarrow(platform::wide_to_utf8(text)); }

void LyraAppBase::ShowErrorNarrow(const std::string& text) {
    if (mIsScreenSaver) {
        LogScreenSaverError(text);
        return;
    }
    BeginPopup();
    // Once shutdown has begun the box is not shown, but the bracket still runs.
    if (!mShutdown) {
        platform::MessageBoxRequest request;
        request.title = platform::wide_to_utf8(mTitle);
        request.text = BoxText(text);
        request.buttons = ButtonsOf(kErrorBoxStyle);
        request.icon = IconOf(kErrorBoxStyle);
        request.topmost = !mIsPhysWindowed;
        mMessageBoxBackend->show(request);
    }
    EndPopup();
}

void LyraAppBase::DeferDelete(Widget* widget) { mDeferredDeletes.emplace_back(mNestingDepth, widget); }

bool LyraAppBase::OpenUrl(const std::string& url, bool quitAfterwards) {
    // The browser is still coming up: the same address is not opened twice.
    if (mWaitingForUrl && url == mOpenedUrl) return true;
    mQuitAfterUrl = quitAfterwards;
    mWaitingForUrl = true;
    mOpenedUrl = url;
    mUrlOpenTime = platform::clock().now_ms();
    if (!platform::open_url(url)) {
        OnUrlOpenFailed(url);
        return false;
    }
    return true;
}

void LyraAppBase::OnUrlOpenFailed(const std::string& url) {
    (void)url;
    mWaitingForUrl = false;
}

void LyraAppBase::OnUrlOpenSucceeded(const std::string& url) {
    (void)url;
    mWaitingForUrl = false;
    if (mQuitAfterUrl) Shutdown();
}

std::string LyraAppBase::GetProductVersion(const std::string& path) {
    (void)path;
    // Programs here carry no version block to read one from; applications set their version.
    return std::string();
}

}  // namespace Lyra
