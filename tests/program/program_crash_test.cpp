// The real program crashed on purpose ("-crash"): the crashed run writes its call stack into a log
// of its own, the previous run's kept as ".prev" with or without log settings, and the copy of the
// program that then shows the report leaves that log as it is; its error window shows the report's
// lines inside their box, none under the "Close Now" button or past the window's edge, before and
// after scrolling; closing it ends that copy with 0.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/app/crash_report_windows.hpp"
#include "program_process.hpp"
#include "report_close.hpp"
#include "screen_pictures.hpp"
#include "screen_watch.hpp"
#include "x_session.hpp"

namespace {

using namespace program_test;

// The colour of the report's lines.
constexpr std::uint32_t kLinesColour = 0xFFFF00;

// A child of this process that runs the program, other than `except`: the report's copy, handed
// to this process when the crashed one ended.
std::optional<pid_t> ProgramChild(pid_t except) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string pid, command, state;
        pid_t parent = 0;
        if (!(stat >> pid >> command >> state >> parent) || parent != getpid()) continue;
        const auto child = static_cast<pid_t>(std::stol(name));
        std::error_code ignored;
        if (child != except && fs::equivalent(entry.path() / "exe", ZARVOK_PROGRAM, ignored))
            return child;
    }
    return std::nullopt;
}

struct LinesSpread {
    int count = 0, bottom = -1, right = -1;  // the lowest row and the rightmost column holding them
};

LinesSpread SpreadOfLines(const Picture& picture) {
    LinesSpread spread;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if ((picture.at(x, y) & 0xFFFFFF) != kLinesColour) continue;
            ++spread.count;
            spread.bottom = std::max(spread.bottom, y);
            spread.right = std::max(spread.right, x);
        }
    }
    return spread;
}

class ProgramCrash : public ::testing::Test {
protected:
    void SetUp() override {
        RequireVirtualDisplay(x);
        if (IsSkipped() || HasFatalFailure()) return;
        // The report's copy is started by the crashed process; once that has ended, it becomes a
        // child of this one, which can then wait for it.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
        folder = output_folder() / "program-crash";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
    }
    void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0); }

    // The window's picture once the report's lines show in it.
    Picture ReportPicture(const WindowPlace& place) {
        Picture picture;
        for (int i = 0; i < 600; ++i) {
            picture = x.picture(place);
            if (SpreadOfLines(picture).count > 0) {
                // One more frame, so that the whole report is drawn.
                std::this_thread::sleep_for(200ms);
                return x.picture(place);
            }
            std::this_thread::sleep_for(100ms);
        }
        return picture;
    }

    void ExpectLinesInTheirBox(const Picture& picture, const std::string& name) {
        ASSERT_TRUE(write_png(picture, folder / (name + ".png")));
        const LinesSpread spread = SpreadOfLines(picture);
        ASSERT_GT(spread.count, 0) << name << ": no report lines in the window";
        EXPECT_LT(spread.bottom, Lyra::CrashReportWindows::ErrorWindowButtonTop(picture.height))
            << name << ": a line lies under the button";
        EXPECT_LT(spread.right, Lyra::CrashReportWindows::ErrorWindowTextRight(picture.width))
            << name << ": a line runs under the scroll bar or past the window's edge";
    }

    XSession x;
    fs::path folder;
    fs::path mOutput = test_support::current_home().root() / "terminal.txt";
    fs::path mLog = fs::path(ZARVOK_PROGRAM).parent_path() / "zarvok.log";
};

TEST_F(ProgramCrash, TheReportKeepsTheCrashedRunsLogAndShowsEveryLineInsideItsBox) {
    std::error_code ignored;
    fs::remove(mLog, ignored);
    ProgramProcess crashing({}, mOutput, {"-crash"});
    const std::optional<int> crashed = crashing.WaitForEnd(120s);
    ASSERT_TRUE(crashed.has_value()) << "still running after -crash\n" << ReadIfThere(mOutput);
    EXPECT_TRUE(WIFSIGNALED(*crashed) && WTERMSIG(*crashed) == SIGSEGV) << *crashed << "\n" << ReadIfThere(mOutput);
    EXPECT_NE(ReadIfThere(mLog).find("CallStack:"), std::string::npos) << "the crash's call stack is not in " << mLog;

    std::optional<pid_t> report;
    for (int i = 0; i < 600 && !report; ++i) {
        report = ProgramChild(crashing.Pid());
        if (!report) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(report.has_value()) << "no report started\n" << ReadIfThere(mOutput);
    std::optional<WindowPlace> window;
    for (int i = 0; i < 600 && !window; ++i) {
        window = x.window_of(*report);
        if (!window) std::this_thread::sleep_for(100ms);
    }
    // Whatever happens below, the report's copy does not outlive the test.
    struct Ender {
        pid_t pid;
        bool reaped = false;
        ~Ender() {
            if (reaped) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } ender{*report};
    ASSERT_TRUE(window.has_value()) << "the report shows no window";

    const Picture first = ReportPicture(*window);
    ExpectLinesInTheirBox(first, "report");
    // The rest of the report, brought up with the wheel over it.
    x.wheel(*window, window->width / 2, window->height / 2, 40);
    std::this_thread::sleep_for(500ms);
    const Picture scrolled = x.picture(*window);
    ExpectLinesInTheirBox(scrolled, "report-scrolled");
    EXPECT_NE(first.rgb, scrolled.rgb) << "the report does not scroll";

    const std::optional<int> status = CloseTheReport(x, *window, *report);
    ASSERT_TRUE(status.has_value()) << "Close Now did not end the report";
    ender.reaped = true;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << ReadIfThere(mOutput);
    // The crashed run's log is still the log, call stack and all.
    EXPECT_NE(ReadIfThere(mLog).find("CallStack:"), std::string::npos) << "the report's run replaced " << mLog;
}

// Whether the program's log settings file opens the log for the crashed run.
class CrashedRunsLog : public ProgramCrash, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        std::error_code ignored;
        fs::remove(mSettings, ignored);
        ProgramCrash::TearDown();
    }
    fs::path mSettings = fs::path(ZARVOK_PROGRAM).parent_path() / "zarvok.log.ini";
};

TEST_P(CrashedRunsLog, IsItsOwnWithThePreviousRunsKeptAsPrev) {
    const std::string previous_run = "[Engine.Trace] the previous run, ended normally\n";
    const fs::path previous_log = mLog.parent_path() / "zarvok.prev.log";
    std::error_code ignored;
    fs::remove(previous_log, ignored);
    test_support::write_file(mLog, previous_run);
    if (GetParam()) test_support::write_file(mSettings, "[!] +*\n[*] +*\n");

    ProgramProcess crashing({}, mOutput, {"-crash"});
    const std::optional<int> crashed = crashing.WaitForEnd(120s);
    ASSERT_TRUE(crashed.has_value()) << "still running after -crash\n" << ReadIfThere(mOutput);
    EXPECT_TRUE(WIFSIGNALED(*crashed) && WTERMSIG(*crashed) == SIGSEGV) << *crashed << "\n" << ReadIfThere(mOutput);
    // The report's copy adds to the crashed run's log; it is not needed here.
    for (int i = 0; i < 600; ++i) {
        if (const std::optional<pid_t> report = ProgramChild(crashing.Pid())) {
            kill(*report, SIGKILL);
            waitpid(*report, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(100ms);
    }

    const std::string log = ReadIfThere(mLog);
    EXPECT_NE(log.find("CallStack:"), std::string::npos) << "the crash's call stack is not in " << mLog;
    EXPECT_EQ(log.find(previous_run), std::string::npos) << "the crash wrote into the previous run's log\n" << log;
    EXPECT_EQ(ReadIfThere(previous_log), previous_run) << "the previous run's log is not kept as " << previous_log;
}

INSTANTIATE_TEST_SUITE_P(Program, CrashedRunsLog, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithLogSettings" : "WithoutLogSettings");
                         });

}  // namespace
