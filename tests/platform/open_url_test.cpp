// Opening web addresses: good ones reach the launcher as exactly {"xdg-open", address}; addresses
// that could start local programs or pass as options, and web addresses that name no host (which a
// browser may take for a search or a local file), are refused without launching anything; and
// the real launcher starts programs without a shell, with no signal blocked and no standard signal
// ignored.
#include "platform/open_url.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>

#include "platform/broken_pipes.hpp"
#include "platform/termination_signals.hpp"
#include "signal_state.hpp"
#include "test_support/temp_home.hpp"

namespace {

const std::string kPage = "https://example.org/";

class OpenUrl : public ::testing::Test {
protected:
    void SetUp() override {
        platform::set_url_launcher_for_tests([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return answer;
        });
    }
    void TearDown() override { platform::set_url_launcher_for_tests({}); }

    std::vector<std::vector<std::string>> launched;
    bool answer = true;
};

TEST_F(OpenUrl, AGoodAddressIsHandedToXdgOpenAsOneArgument) {
    const std::string addresses[] = {
        "http://www.example.com/zarvok",
        "HTTPS://example.com/a b?c=\"d\"&e=$(f);g",
        "mailto:support@example.com?subject=Zarvok",
        "https://пример.рф/",
        "http://user@[::1]:8080/zarvok",
        "http://[2001:DB8::192.0.2.1]/zarvok",
        "http://[::ffff:192.0.2.1]/zarvok",
        // A port of digits up to the largest there is, with zeros before them or none at all.
        "http://example.com:65535/zarvok",
        "http://[::1]:08080/zarvok",
        "http://example.com:/zarvok",
        // The longest address taken: 8 KiB.
        kPage + std::string(8 * 1024 - kPage.size(), 'a'),
    };
    for (const std::string& address : addresses) {
        launched.clear();
        EXPECT_TRUE(platform::open_url(address)) << address;
        EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", address}})) << address;
    }
    answer = false;
    EXPECT_FALSE(platform::open_url(addresses[0])) << "a launch that failed is reported";
}

TEST_F(OpenUrl, AddressesThatCouldDoMoreThanBrowseAreRefused) {
    const std::string refused[] = {
        "",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "FILE:///bin/sh",
        "ftp://example.com/",
        "x-scheme-handler://run",
        "--help",
        "-http://example.com",
        " http://example.com",
        "http://example.com/\nsecond line",
        std::string("http://example.com/\0hidden", 26),
        "http://example.com/\x7f",
        "http:",
        // No host: nothing, or only a port or a path, after the scheme.
        "http://",
        "HTTPS://",
        "https://:8080/zarvok",
        "http:///zarvok",
        "https://user@/zarvok",
        "http://[]/zarvok",
        // Nothing that is a host: a bracket that never closes, a space, a dot alone, a character no
        // host name holds, brackets round no IPv6 address or followed by more than a port.
        "http://[::1",
        "http:// /",
        "http://.",
        "http://exa_mple.com/zarvok",
        "http://[example.com]/zarvok",
        "http://[::1]x/zarvok",
        // Brackets round text the system reads as no IPv6 address, or round one with a zone.
        "http://[1:2]/zarvok",
        "http://[:]/zarvok",
        "http://[1.2.3.4:]/zarvok",
        "http://[fe80::1%25eth0]/zarvok",
        // A port that is not digits, or past the largest there is.
        "http://example.com:abc/zarvok",
        "http://example.com:80:80/zarvok",
        "http://[::1]:abc/zarvok",
        "http://example.com:65536/zarvok",
        "http://[::1]:99999999999999999999/zarvok",
        "http:example.com",
        "www.example.com",
        "https://example.com/" + std::string(9000, 'a'),
        kPage + std::string(8 * 1024 - kPage.size() + 1, 'a'),  // a byte past the longest
    };
    for (const std::string& address : refused) {
        EXPECT_FALSE(platform::open_url(address)) << address;
        EXPECT_FALSE(platform::is_openable_url(address)) << address;
    }
    EXPECT_TRUE(launched.empty());
}

TEST(LaunchDetached, StartsAProgramFromThePathAndReportsOneThatIsMissing) {
    EXPECT_TRUE(platform::launch_detached({"true", "ignored argument"}));
    EXPECT_FALSE(platform::launch_detached({"zarvok-no-such-program-anywhere"}));
    EXPECT_FALSE(platform::launch_detached({}));
}

// A program started while the termination signals are kept from the starting thread (as they are
// while the game holds its lock), and while broken pipes are ignored (as they are in the game),
// still ends on them and on a closed pipe: it starts with no signal blocked and no standard signal
// ignored. The probe reads its own mask and actions as it starts; a shell between would show the
// shell's.
TEST(LaunchDetached, TheProgramStartsWithNoSignalBlockedAndNoStandardSignalIgnored) {
    const std::filesystem::path said = test_support::current_home().tmp() / "signals.txt";
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &before), 0);
    ASSERT_TRUE(platform::ignore_broken_pipes());
    const bool reached = platform::let_termination_signals_reach_this_thread(false);
    const bool launched = platform::launch_detached({ZARVOK_SIGNAL_STATE_PROBE, said.string()});
    platform::let_termination_signals_reach_this_thread(reached);
    ::sigaction(SIGPIPE, &before, nullptr);
    ASSERT_TRUE(launched);
    EXPECT_EQ(signal_state::faults_in(signal_state::read_when_written(said)), "");
}

// The probe sees what a program really starts with, the C library's internal signals among it: a
// signal ignored in the starter comes through exec ignored, and so does a blocked one.
TEST(LaunchDetached, TheProbeSeesWhatAProgramInheritsThroughExec) {
    const std::filesystem::path said = test_support::current_home().tmp() / "inherited.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        // From a known start, whatever the test's own starter left ignored.
        for (int signal = 1; signal < 32; ++signal) ::signal(signal, SIG_DFL);
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        sigprocmask(SIG_SETMASK, &usr1, nullptr);
        ::signal(SIGQUIT, SIG_IGN);
        ::execl(ZARVOK_SIGNAL_STATE_PROBE, ZARVOK_SIGNAL_STATE_PROBE, said.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string lines = test_support::read_file(said);
    EXPECT_EQ(lines, "blocked: " + std::to_string(SIGUSR1) + "\nignored: " + std::to_string(SIGQUIT) + "\n");
    EXPECT_NE(signal_state::faults_in(lines), "");
    EXPECT_NE(signal_state::faults_in("blocked: none\nignored: 32 33 " + std::to_string(SIGRTMIN) + "\n"), "")
        << "a real-time signal of the program's own";
    EXPECT_EQ(signal_state::faults_in("blocked: none\nignored: 32 33\n"), "") << "the C library's own";
}

}  // namespace
