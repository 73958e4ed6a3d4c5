// The log as the game uses it, end to end: a program that closes every level at start, a settings
// file beside it that opens some, its log file beside it with the previous run kept as ".prev",
// and the raise point's entries in it.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/errors/crash_dump.hpp"
#include "platform/paths.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

class LogProbe : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = test_support::current_home().root() / "game";
        fs::create_directories(folder_);
        fs::copy_file(ZARVOK_LOG_PROBE, folder_ / "probe");
    }

    void write_settings(const std::string& text) { write_file(folder_ / "probe.log.ini", text); }

    // Runs the probe and returns the log path it printed; it must end normally, or by the signal
    // named.
    std::string run(const std::string& scenario, int ending_signal = 0) {
        const std::string command = "cd / && '" + (folder_ / "probe").string() + "' " + scenario + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 512> chunk{};
        while (pipe && std::fgets(chunk.data(), chunk.size(), pipe)) output += chunk.data();
        const int status = pclose(pipe);
        if (ending_signal == 0) {
            EXPECT_EQ(status, 0);
        } else {
            // The shell either hands on the signal or reports it as 128 + its number.
            const bool ended_by_signal = (WIFSIGNALED(status) && WTERMSIG(status) == ending_signal) ||
                                         (WIFEXITED(status) && WEXITSTATUS(status) == 128 + ending_signal);
            EXPECT_TRUE(ended_by_signal) << "status " << status;
        }
        while (!output.empty() && output.back() == '\n') output.pop_back();
        return output;
    }

    fs::path log_path() const { return folder_ / "probe.log"; }

    fs::path folder_;
};

const std::string kOpenSettings = "[!] +*\n[*] +*\n[game.probe] info -3\n";

TEST_F(LogProbe, TaggedEntriesCarryLevelWordsAndIndentedContinuationLines) {
    write_settings(kOpenSettings);
    EXPECT_EQ(run("entries"), log_path().string());
    EXPECT_EQ(read_file(log_path()),
              "[] error: untagged error\n"
              "[tolva.io] warning: first line\n"
              "                    second line\n"
              "[game.probe] info at verbosity 2\n");
}

TEST_F(LogProbe, OpeningOnlyTheGateLeavesUntaggedChannelsSilentAndTaggedOnesOpen) {
    // Tag records made at start-up copied the default before the program entry closed it.
    write_settings("[!] +*\r\n");
    run("entries");
    EXPECT_EQ(read_file(log_path()),
              "[tolva.io] warning: first line\n"
              "                    second line\n"
              "[game.probe] info at verbosity 2\n"
              "[game.probe] info at verbosity 7\n");
}

TEST_F(LogProbe, RaisePointLogsTypeLocationAndMessage) {
    write_settings(kOpenSettings);
    run("raise");
    const std::string indent(19, ' ');
    EXPECT_EQ(read_file(log_path()),
              "[exception] error: class std::runtime_error\n" + indent +
                  "    src/game/probe.cpp(42) : tolva::probe::load : \n" + indent + "    the probe failed\n");
}

TEST_F(LogProbe, WithoutSettingsFileNothingIsLoggedAndNoFileMade) {
    EXPECT_EQ(run("all"), "");
    EXPECT_FALSE(fs::exists(log_path()));
}

TEST_F(LogProbe, PreviousRunsLogIsKeptAsPrev) {
    write_settings(kOpenSettings);
    run("raise");
    const std::string first_log = read_file(log_path());
    run("entries");
    EXPECT_EQ(read_file(folder_ / "probe.prev.log"), first_log);
    EXPECT_EQ(read_file(log_path()).rfind("[] error: untagged error\n", 0), 0u);
}

// A copy of the game holds its log until it knows whether it runs, since the file beside it may be
// a running copy's: ended or crashed before it knows, it leaves that file as it is.
TEST_F(LogProbe, ACopyThatEndsBeforeItKnowsWhetherItRunsLeavesTheLogThereAsItIs) {
    const struct {
        const char* scenario;
        int ending_signal;
    } cases[] = {{"held-exit", 0}, {"held-crash", SIGSEGV}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        write_settings(kOpenSettings);
        write_file(log_path(), "the running copy's log\n");
        fs::remove(folder_ / "probe.prev.log");
        EXPECT_EQ(run(c.scenario, c.ending_signal), "");
        EXPECT_EQ(read_file(log_path()), "the running copy's log\n");
        EXPECT_FALSE(fs::exists(folder_ / "probe.prev.log"));
    }
}

// A run whose log has written nothing yet (nothing logged, or no settings file) crashes into a log
// of its own, never after the previous run's.
TEST_F(LogProbe, ACrashBeforeTheRunLoggedAnythingStartsALogOfItsOwn) {
    for (const bool has_settings : {true, false}) {
        SCOPED_TRACE(has_settings ? "with settings" : "without settings");
        fs::remove(folder_ / "probe.log.ini");
        if (has_settings) write_settings(kOpenSettings);
        write_file(log_path(), "the previous run's log\n");
        fs::remove(folder_ / "probe.prev.log");
        run("quiet-crash", SIGSEGV);
        EXPECT_EQ(read_file(folder_ / "probe.prev.log"), "the previous run's log\n");
        EXPECT_EQ(read_file(log_path()).rfind("\nCallStack:\n", 0), 0u) << read_file(log_path());
    }
}

// Where the log opens: beside the program; under a numbered name when its own is taken; in the
// user folder when the program folder takes none of the names tried (folders are put in their way).
struct LogPlace {
    const char* name;
    std::size_t blocked_names;
    bool in_program_folder;
    const char* log_name;
};
const LogPlace kLogPlaces[] = {
    {"the log beside the program", 0, true, "probe.log"},
    {"a numbered log when its own name is taken", 1, true, "probe_1.log"},
    {"the user folder when the program folder takes no log", 102, false, "probe.log"},
};

// Names the log may take in the program folder: its own, then "probe_1.log" up to "probe_2t.log".
std::string log_name_in_the_program_folder(unsigned n) {
    if (n == 0) return "probe.log";
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string number = n >= 36 ? std::string(1, digits[n / 36]) + digits[n % 36] : std::string(1, digits[n]);
    return "probe_" + number + ".log";
}

class LogPlaces : public LogProbe {
protected:
    // A fresh program folder for the place, with the settings that open the log; returns where
    // the log is to be found.
    fs::path prepare(const LogPlace& place) {
        folder_ = test_support::current_home().root() / ("game_" + std::to_string(place.blocked_names));
        fs::create_directories(folder_);
        fs::copy_file(ZARVOK_LOG_PROBE, folder_ / "probe");
        write_settings(kOpenSettings);
        for (unsigned n = 0; n < place.blocked_names; ++n) fs::create_directory(folder_ / log_name_in_the_program_folder(n));
        return (place.in_program_folder ? folder_ : fs::path(platform::user_data_folder())) / place.log_name;
    }
};

const std::string kProbeEntries =
    "[] error: untagged error\n"
    "[tolva.io] warning: first line\n"
    "                    second line\n"
    "[game.probe] info at verbosity 2\n";

TEST_F(LogPlaces, ACrashWritesItsListingIntoTheLogOpenedAndItsDumpBesideIt) {
    for (const LogPlace& place : kLogPlaces) {
        SCOPED_TRACE(place.name);
        const fs::path expected_log = prepare(place);
        EXPECT_EQ(run("crash", SIGSEGV), expected_log.string());

        const std::string log = read_file(expected_log);
        EXPECT_EQ(log.rfind(kProbeEntries + "\nCallStack:\n\n", 0), 0u) << log;
        EXPECT_NE(log.find("();\n", kProbeEntries.size()), std::string::npos) << log;

        const std::string dump = read_file(expected_log.parent_path() / "probe.dmp");
        ASSERT_GE(dump.size(), sizeof tolva::kCrashDumpMagic);
        EXPECT_EQ(std::memcmp(dump.data(), tolva::kCrashDumpMagic, sizeof tolva::kCrashDumpMagic), 0);
        if (!place.in_program_folder) {
            EXPECT_FALSE(fs::exists(folder_ / "probe.dmp"));
        }
    }
}

TEST_F(LogPlaces, TheErrorBoxShowsTheLinesOfTheLogOpened) {
    for (const LogPlace& place : kLogPlaces) {
        SCOPED_TRACE(place.name);
        const fs::path expected_log = prepare(place);
        EXPECT_EQ(run("box"), "probe box\n\nRecent log entries (\"" + expected_log.string() + "\"):\n" + kProbeEntries +
                                  "[] before the box\n\n\n" + expected_log.string());
    }
}

TEST_F(LogProbe, BadSettingsFileIsLoggedAndWhatWasAppliedStays) {
    // "[exception] -*" is applied before the fault; the closing "[*] -*" after it is not.
    write_settings("[!] +*\n[*] +*\n[exception] -*\n[x] +=\n[*] -*\n");
    run("all");
    const std::string log = read_file(log_path());
    EXPECT_NE(log.find("[tolva.io] error: log settings file 'probe.log.ini' not applied past a fault: NOT IMPLEMENTED\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[] error: untagged error\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("[exception]"), std::string::npos) << log;
}

}  // namespace
