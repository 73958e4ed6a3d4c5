// Report mode: the fresh copy of the program that a crash starts. It reads the report back, puts
// it on the clipboard, asks the player through the error and details windows whether to send it,
// sends it on an upload thread while it polls the transfer, and offers a retry when that fails.
// The windows are the engine's own dialogs; the retry question is a message box.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/app/crash_report.hpp"
#include "engine/app/crash_report_windows.hpp"
#include "engine/app/crash_upload.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/support/debug_trace.hpp"
#include "platform/codepage.hpp"
#include "platform/crash_report_lock.hpp"
#include "platform/message_box.hpp"

namespace Lyra {
namespace {

constexpr char kConnectFailedText[] = "Failed to connect to server.";
constexpr int kPollMs = 20;

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

platform::MessageAnswer Ask(const std::string& title, const std::string& text, platform::MessageButtons buttons,
                            platform::MessageIcon icon, std::size_t defaultButton = 0) {
    platform::MessageBoxRequest request;
    request.default_button = defaultButton;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    request.topmost = true;
    return platform::show_message_box(request);
}

}  // namespace

// The progress window's status after a number of seconds.
std::string CrashProgressStatus(int seconds) {
    std::string status = "Please Wait";
    for (int i = 0; i < seconds % 10; ++i) status += " .";
    return status;
}

bool CrashCatcher::FindReportModeOptions(int argc, const char* const* argv, ReportModeOptions& out) {
    out = ReportModeOptions();
    bool found = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i] ? argv[i] : "";
        auto valueOf = [&word](const char* option, std::string& value) {
            const std::size_t length = std::strlen(option);
            if (word.compare(0, length, option) != 0 || word.size() <= length || word[length] != '=') return false;
            value = word.substr(length + 1);
            return true;
        };
        if (valueOf(kCrashReportOption, out.crashFile)) found = true;
        else if (valueOf(kCrashHostOption, out.submitHost)) continue;
        else if (valueOf(kCrashAttachOption, out.attachmentPath)) continue;
        else if (valueOf(kCrashLockOption, out.passedLock)) continue;
        else if (word == kCrashHadAppOption) out.hadApplication = true;
    }
    return found && !out.crashFile.empty();
}

bool CrashCatcher::ReadCrashFile(const std::string& path, CrashReportText& report) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes) || !ParseCrashText(bytes, report)) {
        std::fprintf(stderr, "zarvok: %s is not a crash report\n", path.c_str());
        return false;
    }
    return true;
}

int CrashCatcher::RunReportModeProbe(const ReportModeOptions& options) {
    const char* probe = std::getenv(kCrashReportProbeVariable);
    if (probe == nullptr || *probe == '\0') return -1;
    CrashReportText report;
    if (!ReadCrashFile(options.crashFile, report)) return 1;
    std::ofstream marker(probe, std::ios::binary | std::ios::trunc);
    marker << report.title << "\n" << options.submitHost << "\n" << (options.hadApplication ? "app" : "no app") << "\n"
           << options.attachmentPath << "\n";
    return marker.good() ? 0 : 1;
}

HTTPTransfer& CrashCatcher::Transfer() {
    static HTTPTransfer transfer;
    return transfer;
}

void CrashCatcher::UploadThread(LyraAppBase* application) {
    CrashReportForm form;
    application->AddCrashReportFields(form.extraFields);
    form.productName = application->mProductName;
    form.productVersion = application->mProductVersion;
    form.userText = sUserText;
    form.errorTitle = sErrorTitle;
    form.errorText = sErrorText;
    form.hasAttachment = sHasAttachment;
    if (sHasAttachment) {
        Buffer attachment;
        // An unreadable file is sent empty.
        if (application->ReadBufferFromFile(sAttachmentPath, attachment, true) && attachment.GetData() != nullptr) {
            form.attachmentBytes.assign(reinterpret_cast<const char*>(attachment.GetData()),
                                        static_cast<std::size_t>(attachment.GetDataLength()));
        }
    }
    const std::string host = GetSubmitHost();
    Transfer().PostRequestText(host, BuildCrashReportRequest(form, host));
}

int CrashCatcher::RunReportMode(LyraAppBase& application, const ReportModeOptions& options) {
    if (const int probed = RunReportModeProbe(options); probed >= 0) return probed;
    CrashReportText report;
    if (!ReadCrashFile(options.crashFile, report)) return 1;

    sErrorTitle = report.title;
    sErrorText = report.text;
    sUserText.clear();
    sAttachmentPath = options.attachmentPath;
    sHasAttachment = !options.attachmentPath.empty();
    SetSubmitHost(options.submitHost);
    if (options.hadApplication) application.CopyToClipboard(report.text);

    // The crashed copy's lock, kept open for this copy, is held until the report ends, so no game
    // runs beside it however long the crashed process takes to end; a start meanwhile hears that a
    // report stands and ends.
    const platform::CrashReportLock lock(application.mProductName, options.passedLock);
    if (!lock.error().empty()) {
        OutputDebugFormat(L"Crash report: %ls\n", platform::utf8_to_wide(lock.error()).c_str());
    }
    // Report mode draws in a window of its own. It takes no lock of its own and owns none of the
    // player's files: the settings it reads stay as the player has them.
    if (!application.mInitialized) {
        application.mSingleInstance = false;
        application.Init();
    }
    CrashReportWindows windows(application);
    // Sending needs the application that crashed: without one there is nothing to send it as.
    const bool offerSend = !options.submitHost.empty() && options.hadApplication;
    if (!windows.RunErrorWindow(report.text, offerSend)) return 0;
    if (!windows.RunDetailsWindow(sUserText)) return 0;

    for (;;) {
        windows.OpenProgressWindow();
        std::thread upload([&application] { UploadThread(&application); });
        upload.join();
        const auto started = std::chrono::steady_clock::now();
        int result = TRANSFER_RUNNING;
        for (;;) {
            result = Transfer().GetResult();
            if (result != TRANSFER_IDLE && result != TRANSFER_RUNNING) break;
            const auto elapsed = std::chrono::steady_clock::now() - started;
            const int seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
            if (!windows.RunProgressStep(CrashProgressStatus(seconds))) Transfer().Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        windows.CloseProgressWindow();
        if (result == TRANSFER_DONE || result == TRANSFER_ABORTED) return 0;
        Transfer().Clear();
        // Cancel is the default, so a box nobody answers (a headless run) cannot retry for ever.
        if (Ask("Connection Failed", kConnectFailedText, platform::MessageButtons::RetryCancel,
                platform::MessageIcon::Warning, 1) != platform::MessageAnswer::Retry)
            return 0;
    }
}

}  // namespace Lyra
