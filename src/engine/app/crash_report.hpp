// The crash catcher: when the process dies of a fatal signal it writes a readable report
// ("crash.txt" in the per-user folder) from the signal handler, with nothing but prepared buffers
// and system calls, writes the demo being recorded so that it goes with the report (or takes the
// application's own attachment), and then starts a fresh copy of the program in report mode,
// which reads the report back, shows it and offers to send it. A crashed process cannot safely draw or allocate,
// so everything the player sees happens in that second process.
#pragma once

#include <cstdint>
#include <string>

#include "platform/crash_report_lock.hpp"
#include "platform/crash_signals.hpp"

namespace Lyra {

class LyraAppBase;
class HTTPTransfer;

// The options that start report mode, followed by "=" and their value in the same word.
using platform::kCrashReportOption;  // the report file; a start tells a report's process by it
inline constexpr char kCrashHostOption[] = "-crashhost";        // the submit host
inline constexpr char kCrashAttachOption[] = "-crashattach";    // the attachment file
inline constexpr char kCrashHadAppOption[] = "-crashhadapp";    // the crashed process had an application
inline constexpr char kCrashLockOption[] = "-crashlock";        // the lock's descriptors, kept open for it
// Set in tests: report mode only writes this file (the report's title) and ends.
inline constexpr char kCrashReportProbeVariable[] = "ZARVOK_CRASH_REPORT_PROBE";
inline constexpr char kCrashFileName[] = "crash.txt";
// Report files larger than this are not a report of ours.
inline constexpr std::size_t kMaxCrashFileBytes = 4 * 1024 * 1024;

// What report mode reads back from a report file.
struct CrashReportText {
    std::string title;  // "Exception at SSSS:OOOOOOOO"
    std::string text;   // the report without the file's closing line feed
};

class CrashCatcher {
public:
    // Prepares everything the handler needs (the report's path, the program to start, the
    // system's description) and installs the handler; `first` runs before the report is written
    // (the core library's own listing). False when the signals could not be taken.
    static bool Install(platform::CrashHandler first = nullptr);
    // The application whose information goes into the report; its name, version and start are
    // taken now, so that the handler reads only prepared bytes. Null when it goes away.
    static void SetApplication(LyraAppBase* application);
    // The crash-report server; empty (the default) offers no sending.
    static void SetSubmitHost(const std::string& host);
    static std::string GetSubmitHost();
    // Where the report goes (default: the per-user folder's crash.txt) and which program report
    // mode runs in (default: this one). Taken by the handler as they are when it runs.
    static void SetCrashFilePath(const std::string& path);
    static std::string GetCrashFilePath();
    static void SetReportProgram(const std::string& path);

    // The handler: writes the report, then starts report mode. Signal-safe.
    static void OnCrashSignal(const platform::CrashContext& context);
    // The report itself into a descriptor. Signal-safe.
    static void WriteReport(const platform::CrashContext& context, int fd);

    // The name of an exception code, or null when the table has none.
    static const char* GetExceptionName(std::uint32_t code);
    // The exception code a fatal signal stands for; codes without a name are the signal number.
    static std::uint32_t ExceptionCodeOfSignal(int signal, int signalCode);
    static std::string StripDirectory(const std::string& path);
    static bool HexToUInt(const std::string& text, std::uint32_t& value);

    // Reads a report file's bytes; false when they are not a report.
    static bool ParseCrashText(const std::string& bytes, CrashReportText& out);

    // ---- report mode: app_crash_report.cpp ----
    // Whether the command line asks for report mode, with its values.
    struct ReportModeOptions {
        std::string crashFile;
        std::string submitHost;
        std::string attachmentPath;
        bool hadApplication = false;
        std::string passedLock;  // the crashed copy's lock descriptors, "L,F"
    };
    static bool FindReportModeOptions(int argc, const char* const* argv, ReportModeOptions& out);
    static bool ReadCrashFile(const std::string& path, CrashReportText& report);
    // With the probe variable set (tests): writes the report's title, the submit host, whether
    // the crashed process had an application and the attachment's path into the file it names,
    // one line each; the exit code. -1 without.
    static int RunReportModeProbe(const ReportModeOptions& options);
    // Shows the report and sends it when asked; the process's exit code.
    static int RunReportMode(LyraAppBase& application, const ReportModeOptions& options);
    // Builds the request from the report's state and posts it on the process's transfer.
    static void UploadThread(LyraAppBase* application);
    static HTTPTransfer& Transfer();

    // The report's state in report mode, shared with the upload thread.
    static std::string sErrorTitle;
    static std::string sErrorText;
    static std::string sUserText;
    static std::string sAttachmentPath;
    static bool sHasAttachment;
};

// The progress window's status after a number of seconds: "Please Wait" and one " ." per second,
// starting again after nine.
std::string CrashProgressStatus(int seconds);

}  // namespace Lyra
