// The termination handlers: each of SIGTERM, SIGINT and SIGHUP is noted instead of ending the
// process, the note is taken once and the request stays counted; a thread may keep them out.
#include "platform/termination_signals.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/forked_helpers.hpp"

namespace {

// The handlers for the scope of a test, and the ones before them back afterwards.
class TerminationSignals : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
        ASSERT_TRUE(platform::install_termination_signals());
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    }

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction saved_[3] = {};
};

// Each request is taken once, and stays counted once taken.
TEST_F(TerminationSignals, EachSignalIsNotedAndTakenOnceAndStaysCounted) {
    EXPECT_EQ(platform::take_termination_request(), 0);
    const unsigned before = platform::termination_requests_so_far();
    for (const int signal : kSignals) {
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(platform::take_termination_request(), signal);
        EXPECT_EQ(platform::take_termination_request(), 0);
    }
    EXPECT_EQ(platform::termination_requests_so_far(), before + 3);
}

// Kept from a thread, a signal sent to it waits, and is noted once the thread lets it in.
TEST_F(TerminationSignals, ASignalKeptFromTheThreadWaitsUntilItIsLetIn) {
    EXPECT_TRUE(platform::let_termination_signals_reach_this_thread(false));
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_FALSE(platform::is_termination_requested());
    EXPECT_FALSE(platform::let_termination_signals_reach_this_thread(true));
    EXPECT_EQ(platform::take_termination_request(), SIGTERM);
}

// The handler runs between any two steps of the program: the errno the interrupted step was about
// to read is the one it left, whatever the handler's own calls (ending a box's helper that is gone
// already) set.
TEST_F(TerminationSignals, TheHandlerLeavesErrnoAsItFoundIt) {
    {
        const platform::ForkedHelperScope box;
        const pid_t helper = ::fork();
        if (helper == 0) _exit(0);
        ASSERT_GT(helper, 0);
        ASSERT_EQ(::waitpid(helper, nullptr, 0), helper);
        // The helper is gone: ending it fails.
        errno = EDOM;
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_EQ(errno, EDOM);
    }
    EXPECT_EQ(platform::take_termination_request(), SIGTERM);
}

}  // namespace
