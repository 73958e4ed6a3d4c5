// The start file and the exit actions: only an http or https address of "play.url" is opened, and
// the launcher starts only when it is an executable regular file inside the program folder, with
// no signal blocked and no standard signal ignored.
#include "gui/support/exit_actions.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
