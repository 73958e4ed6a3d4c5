// The crash catcher: the report's text as the handler writes it, a real crash of a child process
// ("-crash") leaving crash.txt in the per-user folder and starting report mode, and report mode's
// windows and upload answered from the message-box script.
#include "engine/app/crash_report.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "engine/app/crash_report_windows.hpp"
#include "engine/app/crash_upload.hpp"
#include "engine/app/demo_file.hpp"
#include "engine/widgets/dialog.hpp"
#include "engine/widgets/edit_widget.hpp"
#include "engine/widgets/list_widget.hpp"
#include "engine/graphics/font.hpp"
#include "platform/codepage.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "http_test_server.hpp"
#include "platform/message_box.hpp"

namespace {

// A crash in a test starts this test program again in report mode; it answers as the probe and
// ends before any test runs.
const int gReportModeHook = [] {
    // This initializer runs before main and is given no argc or argv, so the command line is read
    // back from /proc, where a NUL byte ends each argument.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Cutting at the NUL keeps arguments with blanks whole. For "a\0-b\0" the cuts come at i =
        // 1 and i = 4 and give "a" and "-b".
        if (all[i] != '\0') continue;
        words.push_back(all.substr(start, i - start));
        start = i + 1;
    }
    // These pointers lead into the strings held by `words`, so `words` must not change from here
    // on.
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    Lyra::CrashCatcher::ReportModeOptions options;
    // An ordinary test run has no report-mode options and leaves here. The value 0 means nothing;
    // only the side effect of the initializer counts.
    if (!Lyra::CrashCatcher::FindReportModeOptions(static_cast<int>(argv.size()), argv.data(), options)) return 0;
    // _Exit skips static destructors and never returns to the start-up code, so no test can run in
    // the report-mode process. Status 2 marks a probe that failed.
    std::_Exit(Lyra::CrashCatcher::RunReportModeProbe(options) == 0 ? 0 : 2);
}();

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty string, so a missing report shows up as a failed
// comparison in the test and not as an exception.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The forked children hold a copy of this object, but they end by a signal or by _Exit, which run
// no destructors. The folder therefore stays until the parent has read it. A child that returned
// normally from the test body would delete it too early.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/zarvok-crash-XXXXXX";
        // mkdtemp writes the unique name over the X's, which is why the pattern is a writable
        // array and not a pointer to a literal.
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() {
        // With an error code given, remove_all reports a failure there and does not throw file
        // system errors out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The report of a signal as the handler writes it, without a machine context.
std::string ReportOf(int signal, int code, const fs::path& file) {
    platform::CrashContext context;
    context.signal = signal;
    context.code = code;
    // The address 0x10 lies in no module, so the report's text is predictable: "address 00000010",
    // an empty module name and the logical address 0000:00000000.
    context.fault_address = reinterpret_cast<const void*>(std::uintptr_t{0x10});
    const int fd = platform::create_for_writing(file.c_str());
    Lyra::CrashCatcher::WriteReport(context, fd);
    // The descriptor is closed before the file is read back by name through a stream of its own.
    platform::close_descriptor(fd);
    return ReadFile(file);
}

// In a child that is about to crash: the per-user folders and the current folder in `folder`,
// report mode answering into `probe`, and the catcher installed.
void ReadyChildForCrash(const fs::path& folder, const fs::path& probe, const char* submitHost) {
    // All three variables point to the one folder, so the place of crash.txt does not depend on
    // which of them the catcher consults. They are set before Install and only in the child, which
    // leaves the parent's environment as it was.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) setenv(name, folder.c_str(), 1);
    // The report-mode process gets the probe's path through the environment, since the probe run
    // is handed nothing but the parsed options.
    setenv(Lyra::kCrashReportProbeVariable, probe.c_str(), 1);
    // The current folder must stay clean: the report goes to the per-user folder only.
    if (chdir(folder.c_str()) != 0) std::_Exit(3);
    Lyra::CrashCatcher::SetCrashFilePath("");  // chosen afresh from the per-user folder
    Lyra::CrashCatcher::SetSubmitHost(submitHost);
    // Exit codes 3, 4 and 5 tell apart a failed chdir, a failed installation and a "-crash" option
    // that did nothing. Each is a normal exit, so the parent's WIFSIGNALED check fails on it.
    if (!Lyra::CrashCatcher::Install()) std::_Exit(4);
}

// What report mode answered. It runs as its own process after the crash; it is given time to start,
// and its answer counts once all four of its lines are there, however slowly they were written.
std::string AwaitProbe(const fs::path& probe) {
    // The parent cannot wait for the report-mode process, which is not its own child, so it polls
    // the file. When the minute runs out, whatever was read so far is returned and the caller's
    // comparison fails with that text.
    const auto end = std::chrono::steady_clock::now() + 60s;
    std::string text;
    while (std::chrono::steady_clock::now() < end) {
        text = fs::exists(probe) ? ReadFile(probe) : std::string();
        // Line feeds are counted, not non-empty lines: "title\nhost\napp\n\n" has four and is
        // complete although its last line is blank.
        if (std::count(text.begin(), text.end(), '\n') >= 4) break;
        std::this_thread::sleep_for(20ms);
    }
    return text;
}

// Code 0 has a name of its own, so zero cannot serve as a mark for "not found". Unknown codes give
// a null pointer, which a caller has to check before printing.
TEST(CrashCatcherText, ExceptionNamesComeFromTheTableAndUnknownCodesHaveNone) {
    EXPECT_STREQ(Lyra::CrashCatcher::GetExceptionName(0xC0000005), "Access Violation");
    EXPECT_STREQ(Lyra::CrashCatcher::GetExceptionName(0x00000000), "Wait 0");
    EXPECT_STREQ(Lyra::CrashCatcher::GetExceptionName(0xC000013A), "Ctrl+C Exit");
    EXPECT_EQ(Lyra::CrashCatcher::GetExceptionName(0xFFFFFFFF), nullptr);
    EXPECT_EQ(Lyra::CrashCatcher::GetExceptionName(0x12345678), nullptr);
}

// Signal and signal code together choose the exception: SIGFPE with FPE_INTDIV becomes 0xc0000094.
// SIGABRT has no counterpart here, so the report prints the bare signal number, 6, as the code.
TEST(CrashCatcherText, FirstLineNamesTheSignalAsItsException) {
    TempFolder folder;
    struct Case {
        int signal;
        int code;
        const char* firstLine;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, "Exception: Access Violation (code 0xc0000005) at address 00000010 in thread "},
        {SIGFPE, FPE_INTDIV, "Exception: Integer Divide by Zero (code 0xc0000094) at address 00000010 in thread "},
        {SIGILL, ILL_ILLOPC, "Exception: Illegal Instruction (code 0xc000001d) at address 00000010 in thread "},
        {SIGBUS, BUS_ADRALN, "Exception: Data Type Misalignment (code 0x80000002) at address 00000010 in thread "},
        {SIGTRAP, TRAP_BRKPT, "Exception: Breakpoint (code 0x80000003) at address 00000010 in thread "},
        {SIGABRT, 0, "Unknown exception: (code 0x6) at address 00000010 in thread "},
    };
    for (const Case& c : cases) {
        const std::string report = ReportOf(c.signal, c.code, folder.path() / "report.txt");
        // A search with rfind from position 0 can match only at the start, so this is a "starts
        // with" test. The thread number that follows the prefix differs from run to run and is
        // left out.
        EXPECT_EQ(report.rfind(c.firstLine, 0), 0u) << report.substr(0, report.find('\n'));
        // An address outside every module: no module name, section 0 and offset 0.
        EXPECT_NE(report.find("\r\nModule: \r\nLogical Address: 0000:00000000\r\n\r\nCallStack:\r\n"), std::string::npos);
        // The text and one line feed after it.
        EXPECT_EQ(report.substr(report.size() - 3), "\r\n\n");
    }
}

TEST(CrashCatcherText, HexDigitsAndFileNames) {
    struct Hex {
        const char* text;
        bool ok;
        std::uint32_t value;
    };
    for (const Hex& h : {Hex{"", true, 0}, Hex{"1F", true, 31}, Hex{"00001010", true, 0x1010}, Hex{"aBc", true, 0xABC},
                         Hex{"g1", false, 0}, Hex{"12 ", false, 0}}) {
        // The starting value 99 is expected by no case, so a conversion that claims success
        // without storing a number is caught.
        std::uint32_t value = 99;
        EXPECT_EQ(Lyra::CrashCatcher::HexToUInt(h.text, value), h.ok) << h.text;
        // The value is compared only after success; what a refused text leaves in it is not part
        // of the contract tested here.
        if (h.ok) {
            EXPECT_EQ(value, h.value) << h.text;
        }
    }
    // Both kinds of separator are cut whatever the platform, and a name without one comes back
    // unchanged.
    EXPECT_EQ(Lyra::CrashCatcher::StripDirectory("C:\\games\\zarvok.exe"), "zarvok.exe");
    EXPECT_EQ(Lyra::CrashCatcher::StripDirectory("/usr/lib/libc.so.6"), "libc.so.6");
    EXPECT_EQ(Lyra::CrashCatcher::StripDirectory("zarvok"), "zarvok");
}

TEST(CrashCatcherText, ReportFilesAreReadBackWithTheirTitleAndOthersRefused) {
    Lyra::CrashReportText report;
    // The handler ends the file with one extra line feed after the text. Parsing takes that single
    // character off, so "...\r\n\r\n\n" becomes "...\r\n\r\n", and builds the title from the
    // logical address.
    ASSERT_TRUE(Lyra::CrashCatcher::ParseCrashText("Exception: x\r\nModule: m\r\nLogical Address: 0002:00ABCDEF\r\n\r\n\n", report));
    EXPECT_EQ(report.title, "Exception at 0002:00ABCDEF");
    EXPECT_EQ(report.text, "Exception: x\r\nModule: m\r\nLogical Address: 0002:00ABCDEF\r\n\r\n");
    // The refused texts include one with no address line, one with a letter that is no hex digit,
    // one with a dash in place of the colon and one whose offset has four digits where eight are
    // due.
    for (const std::string& bad : {std::string(), std::string("hello\n"), std::string("\r\nLogical Address: 00x2:00000000\r\n"),
                                  std::string("\r\nLogical Address: 0002-00000000\r\n"), std::string("\r\nLogical Address: 0002:0000")}) {
        EXPECT_FALSE(Lyra::CrashCatcher::ParseCrashText(bad, report)) << bad;
    }
    // The filler alone is as long as the limit, so the address line put in front takes the text
    // over it. That line is well formed, which leaves the size as the point of this case.
    std::string huge(Lyra::kMaxCrashFileBytes, 'x');
    huge.insert(0, "\r\nLogical Address: 0001:00000000\r\n");
    EXPECT_FALSE(Lyra::CrashCatcher::ParseCrashText(huge, report));
}

TEST(CrashCatcherText, ProgressGrowsByADotEachSecondUpToNine) {
    EXPECT_EQ(Lyra::CrashProgressStatus(0), "Please Wait");
    EXPECT_EQ(Lyra::CrashProgressStatus(3), "Please Wait . . .");
    EXPECT_EQ(Lyra::CrashProgressStatus(9), "Please Wait . . . . . . . . .");
    // The row of dots starts again after nine: second 10 looks like second 0.
    EXPECT_EQ(Lyra::CrashProgressStatus(10), "Please Wait");
}

TEST(CrashCatcher, DeliberateCrashLeavesCrashTxtInTheUserFolderAndStartsReportMode) {
    TempFolder folder;
    const fs::path probe = folder.path() / "probe.txt";
    // The crash has to kill a process, so it happens in a fork, and the parent judges it from the
    // wait status and from the files left in the folder.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ReadyChildForCrash(folder.path(), probe, "reports.example:8080");
        Lyra::LyraAppBase app;
        app.mProductName = "CrashProbe";
        app.mProductVersion = "7.1";
        // The application is handed over before the crash, because the report takes the product
        // name and version from it.
        Lyra::CrashCatcher::SetApplication(&app);
        app.SetCommandLine("zarvok -crash");
        // The crash is raised from inside the ordinary parsing of the options, so this call does
        // not return when "-crash" works.
        app.ParseCommandLine();
        std::_Exit(5);  // the option did not crash
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The raw wait status is printed, not the exit code: on Linux a child that left with code 4
    // shows as 1024 (4 * 256).
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    // After writing the report the catcher must still let the process die of the original signal,
    // so that whoever started the program sees a crash and not a normal exit.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const fs::path crashFile = folder.path() / "Tolvarin/Zarvok/crash.txt";
    const std::string report = ReadFile(crashFile);
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_NE(report.find("\r\nCallStack:\r\n"), std::string::npos);
    // The time is matched only up to its last digit, which allows the child up to nine seconds
    // between loading and crashing.
    EXPECT_NE(report.find("\r\nProduct: CrashProbe\r\nVersion: 7.1\r\nTime Loaded: 00:00:0"), std::string::npos);
    EXPECT_NE(report.find("\r\nFullscreen: No\r\n"), std::string::npos);
    // The child's current folder is this same folder, so a report written by a relative name would
    // turn up here.
    EXPECT_FALSE(fs::exists(folder.path() / "crash.txt"));

    Lyra::CrashReportText parsed;
    ASSERT_TRUE(Lyra::CrashCatcher::ParseCrashText(report, parsed));
    // The crash address changes with each build, so the expected title is taken from the report
    // file itself. The other lines are the submit host, the mark that an application was
    // registered and the attachment's path, blank here.
    EXPECT_EQ(AwaitProbe(probe), parsed.title + "\nreports.example:8080\napp\n\n");
}

// The application's own attachment, which it may name at any time before a crash.
class AttachingApp : public Lyra::LyraAppBase {
public:
    // The path is asked for through this virtual call, so the value that counts is the one `own`
    // holds at the crash.
    std::string GetCrashAttachmentPath() override { return own; }
    std::string own;
};

TEST(CrashCatcher, ADemoRecordedAtTheCrashIsWrittenAndAttachedUnlessTheApplicationNamesItsOwn) {
    for (const bool ownAttachment : {false, true}) {
        SCOPED_TRACE(ownAttachment ? "the application's own" : "the demo");
        // Each pass has a new folder; otherwise the probe file of the first pass would satisfy the
        // wait of the second at once.
        TempFolder folder;
        const fs::path probe = folder.path() / "probe.txt";
        const fs::path demo = folder.path() / "rec.dmo";
        const fs::path own = folder.path() / "own.txt";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ReadyChildForCrash(folder.path(), probe, "");
            AttachingApp app;
            app.mProductName = "CrashProbe";
            app.mProductVersion = "7.1";
            // Recording is switched on by setting the members directly, so the demo contains just
            // what the next lines put in it: one marker, added before the update count moves on to
            // 20.
            app.mRecordingDemo = true;
            app.mDemoFileName = demo.string();
            app.AddDemoMarker("start");
            app.mUpdateCount = 20;
            Lyra::CrashCatcher::SetApplication(&app);
            // Named after the application was handed to the catcher: read at the crash.
            if (ownAttachment) app.own = own.string();
            app.SetCommandLine("zarvok -crash");
            app.ParseCommandLine();
            std::_Exit(5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;

        const std::string answer = AwaitProbe(probe);
        // The search starts just before the final line feed and so finds the one that ends the
        // third line; what follows is the fourth line. For an empty answer the subtraction wraps
        // to a huge position, nothing is found, and the assertion below stops the test.
        const std::size_t lastLine = answer.rfind('\n', answer.size() - 2);
        ASSERT_NE(lastLine, std::string::npos) << answer;
        EXPECT_EQ(answer.substr(lastLine + 1), (ownAttachment ? own : demo).string() + "\n");

        // The demo is written either way, whole, with the updates up to the crash.
        const std::string bytes = ReadFile(demo);
        Lyra::DemoFileContents contents;
        std::string error;
        // The version passed here is the one the child gave its application. A full parse proves
        // that the file was finished before the process died.
        ASSERT_TRUE(Lyra::ParseDemoFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "7.1",
                                        contents, error))
            << error;
        // No record was written after the marker, so a length of 20 shows that the crash itself
        // brought the demo up to the current update.
        EXPECT_EQ(contents.demoLength, 20);
        ASSERT_EQ(contents.markers.size(), 1u);
        EXPECT_EQ(contents.markers[0].first, "start");
    }
}

// Both files come from one recording. The crash writer goes first, then the filler record is added
// by hand and the ordinary writer runs; equal bytes mean that a crash demo can be read like any
// other.
TEST(CrashDemo, TheDemoWrittenAtACrashIsTheOneTheRecordingWouldWriteClosedByAFiller) {
    TempFolder folder;
    struct Case {
        const char* name;
        int recordAt;  // a key record at this update; -1: none
        int crashAt;
    };
    for (const Case& c : {Case{"no records, a long gap", -1, 40}, Case{"a record, then a long gap", 3, 40},
                          Case{"a record in the crash's update", 5, 5}}) {
        SCOPED_TRACE(c.name);
        Lyra::LyraAppBase app;
        app.mProductVersion = "7.1";
        app.mRandSeed = 1234;
        app.mRecordingDemo = true;
        app.AddDemoMarker("start");
        if (c.recordAt >= 0) {
            // The update count is set before the header is written, so the key record belongs to
            // update 3 or 5 and the rest of the gap, 37 updates or none, is left for the crash to
            // close.
            app.mUpdateCount = c.recordAt;
            app.WriteDemoRecordHeader();
            app.mDemoBuffer.WriteBits(0, 1);
            app.mDemoBuffer.WriteBits(Lyra::DEMO_KEY_DOWN, Lyra::kDemoLongKindBits);
            app.mDemoBuffer.WriteBits(65, 8);
        }
        app.mUpdateCount = c.crashAt;
        // Separators of the other platform are turned.
        app.mDemoFileName = folder.path().string() + "\\crash.dmo";
        // The path comes back in a buffer owned by the caller, because a signal handler cannot
        // count on allocating memory.
        char path[512];
        ASSERT_TRUE(app.WriteDemoFileAtCrash(path, sizeof path));
        EXPECT_EQ(std::string(path), (folder.path() / "crash.dmo").string());
        // The demo must end up under its final name with no temporary file left beside it.
        EXPECT_FALSE(fs::exists(folder.path() / "crash.dmo.tmp"));

        // This continues the same buffer after the crash write. The files can match only if
        // WriteDemoFileAtCrash left the buffer and the record state untouched.
        app.WriteDemoRecordHeader();
        app.mDemoBuffer.WriteBits(0, 1);
        app.mDemoBuffer.WriteBits(Lyra::DEMO_FILLER, Lyra::kDemoLongKindBits);
        app.mDemoFileName = (folder.path() / "ordinary.dmo").string();
        app.WriteDemoFile();
        EXPECT_EQ(ReadFile(folder.path() / "crash.dmo"), ReadFile(folder.path() / "ordinary.dmo"));
        // With recording off there is nothing to write, and the false result tells the caller that
        // no path was delivered.
        app.mRecordingDemo = false;
        EXPECT_FALSE(app.WriteDemoFileAtCrash(path, sizeof path));
    }
}

// A dialog of report mode answered from the test's script: after a few updates it types the
// scripted text into its input box (when it has one) and presses the scripted button.
class ScriptedDialog : public Lyra::Dialog {
public:
    ScriptedDialog(int id, const std::wstring& header, const std::wstring& lines, const std::wstring& footer, int mode,
                   int answer, std::wstring typed)
        : Dialog(nullptr, nullptr, id, true, header, lines, footer, mode), answer_(answer), typed_(std::move(typed)) {}
    void Update() override {
        Dialog::Update();
        // The counter passes 3 once, so the button is pressed a single time. An answer of 0 leaves
        // the window open until something else closes it.
        if (++updates_ != 3 || answer_ == 0) return;
        for (Lyra::Widget* child : mChildren) {
            if (auto* input = dynamic_cast<Lyra::EditWidget*>(child)) {
                // The text goes in one character at a time, as typing would. Each window is given
                // the same text, and those without an input box ignore it.
                for (wchar_t c : typed_) input->CharInput(c);
            }
        }
        OnButtonUp(answer_);
    }

private:
    int answer_;
    std::wstring typed_;
    int updates_ = 0;
};

// The application of report mode: one field of its own, and dialogs from the script.
class ReportingApp : public app_test::TestApp {
public:
    ReportingApp() {
        mProductName = "Zarvok";
        mProductVersion = "2.5";
    }
    void AddCrashReportFields(std::map<std::string, std::string>& fields) override { fields["level"] = "3"; }
    Lyra::Dialog* MakeDialog(int id, bool, const std::wstring& header, const std::wstring& lines,
                             const std::wstring& footer, int mode) override {
        // A window missing from the script gets answer 0. The sending test relies on this: its
        // progress window must close because the transfer ended, not because a button was pressed.
        const auto found = answers.find(id);
        return new ScriptedDialog(id, header, lines, footer, mode, found == answers.end() ? 0 : found->second, typed);
    }
    // Each window as it comes up: its heading and its buttons' labels.
    void DialogAddedHook(Lyra::Dialog* dialog) override {
        // The entry looks like "Heading [Yes label] [No label]". A window without a second button
        // has one pair of brackets, which is how the tests tell a close-only error window from one
        // that offers sending.
        std::wstring entry = dialog->mHeader + L" [" + (dialog->mYesButton ? dialog->mYesButton->mLabel : L"") + L"]";
        if (dialog->mNoButton) entry += L" [" + dialog->mNoButton->mLabel + L"]";
        shownWindows.push_back(platform::wide_to_utf8(entry));
        if (dialog->mId != Lyra::CrashReportWindows::kErrorWindowId) return;
        // The report's rows are in the window's list, one line of the report or a part of one each.
        for (Lyra::Widget* child : dialog->mChildren) {
            auto* list = dynamic_cast<Lyra::ListWidget*>(child);
            if (list == nullptr) continue;
            for (int i = 0; i < list->GetLineCount(); ++i) {
                // Rows are joined with line feeds, so a test can look for a whole row, as in
                // "\nCallStack:\n", and a text split over two rows is not found in one piece.
                errorLines += (i > 0 ? L"\n" : L"") + list->GetLineText(i);
                // The width is measured with the list's own font, so it can be compared with the
                // room that the list leaves for a row.
                widestRow = std::max(widestRow, list->mFont->StringWidth(list->GetLineText(i)));
            }
            rowRoom = list->mWidth - 8;  // the list's margin on either side
        }
    }

    std::map<int, int> answers;  // window id to the button it presses; none: never answered
    std::wstring typed;
    std::vector<std::string> shownWindows;
    std::wstring errorLines;
    int widestRow = 0;
    int rowRoom = 0;
};

// These are button positions, not meanings: kYes presses Send Report, Close Now, Continue or, in
// the progress window, Abort, depending on which label that window gives its first button.
constexpr int kYes = Lyra::DialogListener::kYesButton;
constexpr int kNo = Lyra::DialogListener::kNoButton;
constexpr int kErrorWindow = Lyra::CrashReportWindows::kErrorWindowId;
constexpr int kDetailsWindow = Lyra::CrashReportWindows::kDetailsWindowId;
constexpr int kProgressWindow = Lyra::CrashReportWindows::kProgressWindowId;
const std::string kErrorWithSend = "An unexpected error has occurred! [Send Report] [Close Now]";
const std::string kErrorCloseOnly = "An unexpected error has occurred! [Close Now]";
const std::string kDetails =
    "Please help out by providing as much information as you can about this crash. [Continue] [Abort]";
const std::string kProgress = "Submitting Report [Abort]";

class ReportMode : public ::testing::Test {
protected:
    ReportMode() {
        // The empty sink keeps the boxes' text out of the test output; the requests themselves are
        // still recorded for shown().
        boxes.set_sink([](const std::string&) {});
        platform::set_message_box_backend(&boxes);
        auto windows = std::make_unique<app_test::FakeTimeDesktop>(clock);
        // The plain pointer is taken before the application receives ownership, and it is valid
        // only while `app` lives.
        desktop = windows.get();
        app = std::make_unique<ReportingApp>();
        app->SetWindowSystem(std::move(windows));
        crashFile = folder.path() / "crash.txt";
        // The crash file is a real report from the handler's own writer, and the same bytes are
        // kept in `report` for comparison.
        report = ReportOf(SIGSEGV, SEGV_MAPERR, crashFile);
        options.crashFile = crashFile.string();
        options.hadApplication = true;
    }
    ~ReportMode() override {
        // The application goes first, while the clock and the message boxes it may use still
        // exist. The backend is a program-wide pointer to a member of this fixture, so it has to
        // be cleared before the members are destroyed.
        app.reset();
        platform::set_message_box_backend(nullptr);
        Lyra::CrashCatcher::SetSubmitHost("");
    }
    std::vector<std::string> BoxTitles() const {
        std::vector<std::string> titles;
        for (const auto& box : boxes.shown()) titles.push_back(box.title);
        return titles;
    }

    // Members are destroyed in reverse order, so the clock must stay declared before the
    // ScopedClock that refers to it.
    platform::FakeClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    TempFolder folder;
    fs::path crashFile;
    std::string report;
    platform::HeadlessMessageBoxes boxes;
    Lyra::CrashCatcher::ReportModeOptions options;
    app_test::FakeTimeDesktop* desktop = nullptr;
    std::unique_ptr<ReportingApp> app;
};

TEST_F(ReportMode, WithoutASubmitHostTheErrorWindowOnlyClosesAndTheClipboardHoldsTheReport) {
    app->answers = {{kErrorWindow, kYes}};
    EXPECT_EQ(Lyra::CrashCatcher::RunReportMode(*app, options), 0);
    EXPECT_EQ(app->shownWindows, std::vector<std::string>{kErrorCloseOnly});
    const std::wstring lines = app->errorLines;
    EXPECT_EQ(lines.rfind(L"Exception: Access Violation (code 0xc0000005)", 0), 0u);
    EXPECT_NE(lines.find(L"\nCallStack:\n"), std::wstring::npos);
    // The file's line ends are CR LF; the carriage returns must not reach the rows, while the
    // clipboard below keeps them.
    EXPECT_EQ(lines.find(L'\r'), std::wstring::npos);
    // The clipboard gets the parsed text, which is the file without the single line feed at its
    // end.
    EXPECT_EQ(app->GetClipboardText(), report.substr(0, report.size() - 1));
    ASSERT_TRUE(desktop->desktop().window(app->mMainWindow).has_value());
    EXPECT_EQ(desktop->desktop().window(app->mMainWindow)->title, "Fatal Error!");
}

// A line wider than the window (a long symbol, a path) breaks into rows that each fit, at blanks
// where it has them, and nothing of it is lost.
TEST_F(ReportMode, LongLinesBreakIntoRowsThatFitTheWindow) {
    // Forty words make 310 characters (10 of 7 and 30 of 8, blanks included), which can break at
    // blanks. The 300 x's after them have no blank and must be cut inside the word.
    std::string words;
    for (int i = 0; i < 40; ++i) words += "frame" + std::to_string(i) + " ";
    const std::string longLine = words + std::string(300, 'x');
    // Appending leaves the valid report in front, so the file still parses and the long line is
    // simply its last one.
    std::ofstream(crashFile, std::ios::binary | std::ios::app) << longLine << "\r\n";
    app->answers = {{kErrorWindow, kYes}};
    EXPECT_EQ(Lyra::CrashCatcher::RunReportMode(*app, options), 0);
    ASSERT_GT(app->rowRoom, 0);
    EXPECT_LE(app->widestRow, app->rowRoom);
    // A break may use up the blank it falls on, so blanks and line ends are removed from both
    // sides. If the rest is equal, no other character was lost or doubled.
    auto withoutBreaks = [](std::wstring text) {
        std::erase_if(text, [](wchar_t c) { return c == L' ' || c == L'\n' || c == L'\r'; });
        return text;
    };
    EXPECT_EQ(withoutBreaks(app->errorLines), withoutBreaks(platform::utf8_to_wide(ReadFile(crashFile))));
    EXPECT_NE(app->errorLines.find(L"frame0 "), std::wstring::npos);
    EXPECT_EQ(app->errorLines.find(std::wstring(300, L'x')), std::wstring::npos) << "a word wider than the window is cut";
}

TEST_F(ReportMode, SendReportAndContinuePostTheReportWithTheTypedText) {
    app_test::HttpTestServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    const fs::path attachment = folder.path() / "last.dmo";
    // The explicit length of 4 keeps the NUL bytes, which would otherwise end the literal after
    // "D". The attachment must arrive with them.
    std::ofstream(attachment, std::ios::binary) << std::string("D\0M\0", 4);
    options.submitHost = server.host();
    options.attachmentPath = attachment.string();
    app->answers = {{kErrorWindow, kYes}, {kDetailsWindow, kYes}};
    app->typed = L"it froze";
    EXPECT_EQ(Lyra::CrashCatcher::RunReportMode(*app, options), 0);
    EXPECT_EQ(app->shownWindows, (std::vector<std::string>{kErrorWithSend, kDetails, kProgress}));
    EXPECT_TRUE(boxes.shown().empty());

    ASSERT_TRUE(server.served());
    Lyra::CrashReportForm form;
    form.extraFields["level"] = "3";
    form.productName = "Zarvok";
    form.productVersion = "2.5";
    form.userText = "it froze";
    form.errorTitle = "Exception at 0000:00000000";
    form.errorText = report.substr(0, report.size() - 1);
    form.hasAttachment = true;
    form.attachmentBytes = std::string("D\0M\0", 4);
    // The expected request is built by the same function the program uses, so this checks which
    // values reach the form; the exact bytes are pinned down by the request test of the upload.
    EXPECT_EQ(server.request(), Lyra::BuildCrashReportRequest(form, server.host()));
}

TEST_F(ReportMode, CloseNowAndAbortSendNothing) {
    app_test::HttpTestServer server("HTTP/1.1 200 OK\r\n\r\n");
    options.submitHost = server.host();
    app->answers = {{kErrorWindow, kNo}};
    EXPECT_EQ(Lyra::CrashCatcher::RunReportMode(*app, options), 0);
    EXPECT_EQ(app->shownWindows, std::vector<std::string>{kErrorWithSend});

    // The hook only appends to this list, so it is emptied before the same application runs a
    // second time.
    app->shownWindows.clear();
    app->answers = {{kErrorWindow, kYes}, {kDetailsWindow, kNo}};
    EXPECT_EQ(Lyra::CrashCatcher::RunReportMode(*app, options), 0);
    EXPECT_EQ(app->shownWindows, (std::vector<std::string>{kErrorWithSend, kDetails}));
    // A transfer works in the background, so one started by mistake is given a moment to reach the
    // server before the check.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(server.served());
}

TEST_F(ReportMode, AFailedConnectionOffersRetryUntilCancelled) {
    app_test::RefusingPort refusing;
    options.submitHost = "127.0.0.1:" + std::to_string(refusing.port());
    app->answers = {{kErrorWindow, kYes}, {kDetailsWindow, kYes}};
    // One Retry is scripted: the first failure leads to a second attempt, and the second failure
    // finds the script used up.
    boxes.script_answers({platform::MessageAnswer::Retry});
    // The script ends at the second failure: the box's default must be Cancel, or this never ends.
    EXPECT_EQ(Lyra::CrashCatcher::RunReportMode(*app, options), 0);
    // A retry goes straight back to the progress window; the details are not asked for again.
    EXPECT_EQ(app->shownWindows, (std::vector<std::string>{kErrorWithSend, kDetails, kProgress, kProgress}));
    const std::vector<platform::MessageBoxRequest> shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.title, "Connection Failed");
        EXPECT_EQ(box.text, "Failed to connect to server.");
        EXPECT_EQ(box.buttons, platform::MessageButtons::RetryCancel);
    }
}

TEST_F(ReportMode, AbortInTheProgressWindowCancelsASilentServer) {
    app_test::HttpTestServer server("", true);
    options.submitHost = server.host();
    app->answers = {{kErrorWindow, kYes}, {kDetailsWindow, kYes}, {kProgressWindow, kYes}};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Lyra::CrashCatcher::RunReportMode(*app, options), 0);
    // Real time is measured here, not the fixture's fake clock, so a run that waited for the
    // silent server to time out would be noticed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // The transfer is shared by the whole program and keeps its result after report mode has
    // returned.
    EXPECT_EQ(Lyra::CrashCatcher::Transfer().GetResult(), Lyra::TRANSFER_ABORTED);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ReportMode, ACrashWithoutAnApplicationOffersNoSending) {
    // A host alone is not enough: sending is offered only if the crashed program also had an
    // application registered.
    options.submitHost = "reports.example";
    options.hadApplication = false;
    app->answers = {{kErrorWindow, kYes}};
    EXPECT_EQ(Lyra::CrashCatcher::RunReportMode(*app, options), 0);
    EXPECT_EQ(app->shownWindows, std::vector<std::string>{kErrorCloseOnly});
    EXPECT_EQ(app->GetClipboardText(), "");
}

TEST_F(ReportMode, AFileThatIsNotAReportEndsWithAnError) {
    // Truncating replaces the valid report written by the fixture. Report mode then returns 1
    // before any window comes up, so no answers are scripted.
    std::ofstream(crashFile, std::ios::binary | std::ios::trunc) << "not a report";
    EXPECT_EQ(Lyra::CrashCatcher::RunReportMode(*app, options), 1);
    EXPECT_TRUE(app->shownWindows.empty());
}

}  // namespace
