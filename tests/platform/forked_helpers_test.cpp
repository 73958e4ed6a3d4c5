// The helper copies a library forks while a box stands (the X message box is drawn by one): a
// termination signal to the program ends the helper, so the program is not held up behind it, and
// a program killed outright takes its helper with it, so nothing outlives it holding its lock.
#include "platform/forked_helpers.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/termination_signals.hpp"

namespace {

// Stands as a box does until someone answers it: never, here.
[[noreturn]] void stand_forever() {
    for (;;) ::pause();
}

// The wait status of the child once it ended; nothing when it did not within the limit, which
// only bounds a hang. The child is killed then, so that no test leaves it behind.
std::optional<int> wait_for_end(pid_t child) {
    for (int i = 0; i < 2000; ++i) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return std::nullopt;
}

TEST(ForkedHelpers, ATerminationSignalEndsTheHelperOfTheBoxThatStands) {
    struct sigaction saved[3] = {};
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
    ASSERT_TRUE(platform::install_termination_signals());
    for (const int signal : signals) {
        SCOPED_TRACE(signal);
        std::optional<int> status;
        {
            const platform::ForkedHelperScope box;
            const pid_t helper = ::fork();
            if (helper == 0) stand_forever();
            ASSERT_GT(helper, 0);
            ASSERT_EQ(std::raise(signal), 0);
            status = wait_for_end(helper);
        }
        EXPECT_TRUE(status.has_value()) << "the helper stands on after the signal";
        EXPECT_EQ(platform::take_termination_request(), signal) << "the program still gets the request";
    }
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
}

// The lock's holder keeps the termination signals from the thread that shows a box: its helper,
// forked there, still ends on one sent to it (a logout's hang-up to the whole session, `pkill`).
TEST(ForkedHelpers, AHelperForkedWhereTheSignalsAreKeptOutStillEndsOnOne) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const bool reached = platform::let_termination_signals_reach_this_thread(false);
        std::optional<int> status;
        {
            const platform::ForkedHelperScope box;
            const pid_t helper = ::fork();
            if (helper == 0) stand_forever();
            ASSERT_GT(helper, 0);
            ASSERT_EQ(::kill(helper, signal), 0);
            status = wait_for_end(helper);
        }
        platform::let_termination_signals_reach_this_thread(reached);
        ASSERT_TRUE(status.has_value()) << "the helper stands on after the signal";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << *status;
    }
}

TEST(ForkedHelpers, AHelperEndsWhenTheProgramIsKilled) {
    // The helper, orphaned, is handed to this process, which can then wait for it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    int link[2];
    ASSERT_EQ(::pipe(link), 0);
    const pid_t program = ::fork();
    if (program == 0) {
        const platform::ForkedHelperScope box;
        const pid_t helper = ::fork();
        if (helper == 0) stand_forever();
        [[maybe_unused]] const ssize_t told = ::write(link[1], &helper, sizeof helper);
        stand_forever();
    }
    ASSERT_GT(program, 0);
    pid_t helper = 0;
    ASSERT_EQ(::read(link[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    ::close(link[0]);
    ::close(link[1]);
    ASSERT_EQ(::kill(program, SIGKILL), 0);
    ASSERT_EQ(::waitpid(program, nullptr, 0), program);
    const std::optional<int> status = wait_for_end(helper);
    EXPECT_TRUE(status.has_value()) << "the helper outlives the program";
    ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
}

}  // namespace
