// The log as the game uses it, end to end: a program that closes every level at start, a settings
// file beside it that opens some, its log file beside it with the previous run kept as ".prev",
// and the raise point's entries in it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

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

    // Runs the probe and returns the log path it printed.
    std::string run(const std::string& scenario) {
        const std::string command = "cd / && '" + (folder_ / "probe").string() + "' " + scenario;
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 512> chunk{};
        while (pipe && std::fgets(chunk.data(), chunk.size(), pipe)) output += chunk.data();
        EXPECT_EQ(pclose(pipe), 0);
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
