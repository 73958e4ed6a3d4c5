// The start file and the exit actions: only an http or https address with a host, in a small
// regular "play.url", is opened, and the launcher starts only when it is an executable regular
// file inside the program folder, with no signal blocked and no standard signal ignored.
#include "gui/support/exit_actions.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../core/log_lines.hpp"
#include "pipe_nobody_writes_to.hpp"
#include "platform/broken_pipes.hpp"
#include "platform/open_url.hpp"
#include "platform/termination_signals.hpp"
#include "signal_state.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

TEST(StartFile, WebAddressOfShortcut) {
    const struct {
        const char* text;
        const char* address;
    } cases[] = {
        {"[InternetShortcut]\r\nURL=https://example.org/play\r\n", "https://example.org/play"},
        {"[InternetShortcut]\nurl = http://example.org \n", "http://example.org"},
        {"[InternetShortcut]\r\n", ""},
        {"", ""},
        {"URL=file:///bin/sh\r\n", ""},
        {"URL=mailto:someone@example.org\r\n", ""},
        {"URL=javascript:alert(1)\r\n", ""},
        {"URL=HTTPS://EXAMPLE.ORG\r\n", "HTTPS://EXAMPLE.ORG"},
        {"URL=https://example.org/\x01x\r\n", ""},
        {"URL=http://\r\n", ""},
        {"URL=https://:8080/play\r\n", ""},
        {"URL=http://[::1]:8080/play\r\n", "http://[::1]:8080/play"},
        {"URL=http://[::1\r\n", ""},
        {"URL=http:// /\r\n", ""},
        {"URL=http://.\r\n", ""},
        {"URL=http://[1:2]/\r\n", ""},
        {"URL=http://example.com:abc/\r\n", ""},
        {"url=Http://[::FFFF:192.0.2.1]:8080/\r\n", "Http://[::FFFF:192.0.2.1]:8080/"},
        // The address alone, on no "URL=" line, is no shortcut's address.
        {"https://example.org/play\r\n", ""},
        // A UTF-8 byte-order mark at the start, whatever follows it.
        {"\xEF\xBB\xBFURL=https://example.org/play\r\n", "https://example.org/play"},
        {"\xEF\xBB\xBF[InternetShortcut]\r\nURL=https://example.org/play\r\n", "https://example.org/play"},
        {"\xEF\xBB\xBF\r\n\r\nURL=https://example.org/play\r\n", "https://example.org/play"},
    };
    for (const auto& c : cases) EXPECT_EQ(tolva::orx::web_address_of_shortcut(c.text), c.address) << c.text;
}

class ExitActions : public ::testing::Test {
protected:
    ExitActions() {
        folder = test_support::current_home().root() / "game";
        fs::create_directories(folder / "fscommand");
        platform::set_url_launcher_for_tests([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    ~ExitActions() override { platform::set_url_launcher_for_tests({}); }

    fs::path folder;
    std::vector<std::vector<std::string>> launched;
};

TEST_F(ExitActions, StartFilePresenceAndItsAddress) {
    EXPECT_FALSE(tolva::orx::start_file_present(folder.string()));
    EXPECT_FALSE(tolva::orx::open_start_file_address(folder.string()));
    write_file(folder / "play.url", "[InternetShortcut]\r\n");
    EXPECT_TRUE(tolva::orx::start_file_present(folder.string()));
    EXPECT_FALSE(tolva::orx::open_start_file_address(folder.string())) << "no address, nothing opens";
    EXPECT_TRUE(launched.empty());
    write_file(folder / "play.url", "[InternetShortcut]\r\nURL=https://example.org/more\r\n");
    EXPECT_TRUE(tolva::orx::open_start_file_address(folder.string() + "/"));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.org/more"}));
}

// Only a small regular file under the shortcut's name is read, and at once: anything else names
// no address, and the log says which file and why. A missing one is usual and says nothing. Whatever
// is there counts as the installation's start file; a link that leads nowhere is not there.
struct StartFileCase {
    const char* name;
    enum Kind { none, file, folder, pipe, dangling_link, link_loop } kind;
    std::string content;  // of the file; for a pipe, what a reader stuck on it gets in the end
    const char* address;  // opened; none when empty
    const char* logged;   // the end of the log line about the file; none when empty
    bool counts_as_there = true;
};
void PrintTo(const StartFileCase& row, std::ostream* out) { *out << row.name; }

// Warnings and infos let into the log for a scope, as a settings file beside the program lets
// them: a program run earlier in this process (ProgramRun) closes every level until one does.
class LogOpen {
public:
    LogOpen() {
        std::lock_guard<std::recursive_mutex> guard(tolva::log_lock());
        for (int i = 0; i < 2; ++i) {
            for (int level = 0; level < 3; ++level) {
                kept_[i][level] = record(i).limit(level);
                if (level != tolva::kLogError) record(i).set_limit(level, INT_MAX);
            }
        }
        tolva::log_settings_table().refresh_quick_limits(tolva::log_settings_table().is_loaded());
    }
    ~LogOpen() {
        std::lock_guard<std::recursive_mutex> guard(tolva::log_lock());
        for (int i = 0; i < 2; ++i) {
            for (int level = 0; level < 3; ++level) record(i).set_limit(level, kept_[i][level]);
        }
        tolva::log_settings_table().refresh_quick_limits(tolva::log_settings_table().is_loaded());
    }
    LogOpen(const LogOpen&) = delete;
    LogOpen& operator=(const LogOpen&) = delete;

private:
    static tolva::LogSettings& record(int i) {
        return i == 0 ? tolva::log_settings_table().gate() : tolva::log_settings_table().default_record();
    }
    int kept_[2][3] = {};
};

const std::string kShortcut = "[InternetShortcut]\r\nURL=https://example.org/more\r\n";

class ExitActionsWithAStartFile : public ExitActions, public ::testing::WithParamInterface<StartFileCase> {};

TEST_P(ExitActionsWithAStartFile, OpensOnlyTheAddressOfASmallRegularFile) {
    const StartFileCase& row = GetParam();
    const fs::path start_file = folder / "play.url";
    std::unique_ptr<game_test::PipeNobodyWritesTo> pipe;
    if (row.kind == StartFileCase::file) write_file(start_file, row.content);
    if (row.kind == StartFileCase::folder) fs::create_directory(start_file);
    if (row.kind == StartFileCase::pipe) {
        pipe = std::make_unique<game_test::PipeNobodyWritesTo>(start_file, row.content);
        ASSERT_TRUE(pipe->is_made());
    }
    if (row.kind == StartFileCase::dangling_link) fs::create_symlink("nowhere.url", start_file);
    if (row.kind == StartFileCase::link_loop) fs::create_symlink("play.url", start_file);
    EXPECT_EQ(tolva::orx::start_file_present(folder.string()), row.counts_as_there);
    bool opened = false;
    const LogOpen log_open;
    const std::vector<std::string> lines = tolva::orx::core::testing::logged_lines(
        [&] { opened = tolva::orx::open_start_file_address(folder.string()); });
    EXPECT_EQ(opened, *row.address != '\0');
    if (*row.address != '\0') {
        EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", row.address}}));
    } else {
        EXPECT_TRUE(launched.empty());
    }
    const std::string about_it = "\"" + start_file.string() + "\" ";
    std::vector<std::string> said;
    for (const std::string& line : lines) {
        if (const std::size_t at = line.find(about_it); at != std::string::npos)
            said.push_back(line.substr(at + about_it.size()));
    }
    EXPECT_EQ(said, *row.logged != '\0' ? std::vector<std::string>{row.logged} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    StartFile, ExitActionsWithAStartFile,
    ::testing::Values(
        StartFileCase{"ARegularFile", StartFileCase::file, kShortcut, "https://example.org/more", ""},
        StartFileCase{"None", StartFileCase::none, "", "", "", false},
        StartFileCase{"AFolder", StartFileCase::folder, "", "", "is a folder; it names no address"},
        StartFileCase{"APipe", StartFileCase::pipe, kShortcut, "",
                      "is not a regular file; it names no address"},
        StartFileCase{"TooLarge", StartFileCase::file, kShortcut + std::string(16 * 1024, ';'), "",
                      "is larger than 16 KiB; it names no address"},
        StartFileCase{"AnAddressWithoutAHost", StartFileCase::file, "[InternetShortcut]\r\nURL=http://\r\n",
                      "", ""},
        StartFileCase{"AnAddressWhoseBracketNeverCloses", StartFileCase::file,
                      "[InternetShortcut]\r\nURL=http://[::1\r\n", "", ""},
        StartFileCase{"AByteOrderMarkBeforeTheAddress", StartFileCase::file,
                      "\xEF\xBB\xBFURL=https://example.org/more\r\n", "https://example.org/more", ""},
        StartFileCase{"ADanglingLink", StartFileCase::dangling_link, "", "", "", false},
        StartFileCase{"ALinkLoop", StartFileCase::link_loop, "", "",
                      "cannot be opened: Too many levels of symbolic links; it names no address", false}),
    [](const ::testing::TestParamInfo<StartFileCase>& info) { return std::string(info.param.name); });

TEST_F(ExitActions, LauncherOnlyAsExecutableRegularFileInsideTheFolder) {
    const fs::path launcher = folder / "fscommand" / "qamex";
    EXPECT_EQ(tolva::orx::launcher_path(folder.string()), "") << "none installed";
    EXPECT_FALSE(tolva::orx::start_launcher(folder.string()));

    const fs::path marker = folder / "started";
    write_file(launcher, "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    fs::permissions(launcher, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(tolva::orx::launcher_path(folder.string()), "") << "not executable";

    fs::permissions(launcher, fs::perms::owner_all);
    EXPECT_EQ(tolva::orx::launcher_path(folder.string()), fs::canonical(launcher).string());
    ASSERT_TRUE(tolva::orx::start_launcher(folder.string()));
    // The launcher runs on its own; a loaded machine may take its time to start it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(marker)) << "the launcher ran";

    // A link that leads out of the program folder does not count, nor does a folder.
    const fs::path outside = test_support::current_home().root() / "outside";
    write_file(outside, "#!/bin/sh\n");
    fs::permissions(outside, fs::perms::owner_all);
    fs::remove(launcher);
    fs::create_symlink(outside, launcher);
    EXPECT_EQ(tolva::orx::launcher_path(folder.string()), "");
    fs::remove(launcher);
    fs::create_directory(launcher);
    EXPECT_EQ(tolva::orx::launcher_path(folder.string()), "");
}

// The launcher starts as every program the game starts: while the game ignores broken pipes and
// keeps the termination signals from the thread that starts it, the launcher begins with no signal
// blocked and no standard signal ignored, so that a closed pipe or a kill ends it. The probe stands
// in for the launcher and writes what it started with beside itself.
TEST_F(ExitActions, TheLauncherStartsWithNoSignalBlockedAndNoStandardSignalIgnored) {
    const fs::path launcher = folder / "fscommand" / "qamex";
    fs::copy_file(ZARVOK_SIGNAL_STATE_PROBE, launcher);
    fs::permissions(launcher, fs::perms::owner_all);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &before), 0);
    ASSERT_TRUE(platform::ignore_broken_pipes());
    const bool reached = platform::let_termination_signals_reach_this_thread(false);
    const bool started = tolva::orx::start_launcher(folder.string());
    platform::let_termination_signals_reach_this_thread(reached);
    ::sigaction(SIGPIPE, &before, nullptr);
    ASSERT_TRUE(started);
    const fs::path said = fs::path(tolva::orx::launcher_path(folder.string()) + ".signals");
    EXPECT_EQ(signal_state::faults_in(signal_state::read_when_written(said)), "");
}

}  // namespace
