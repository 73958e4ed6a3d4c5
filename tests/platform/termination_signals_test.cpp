// The termination handlers: each of SIGTERM, SIGINT and SIGHUP is noted instead of ending the
// process, and the note is taken once.
#include "platform/termination_signals.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(TerminationSignals, EachSignalIsNotedAndTakenOnce) {
    struct sigaction saved[3] = {};
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
    ASSERT_TRUE(platform::install_termination_signals());
    EXPECT_EQ(platform::take_termination_request(), 0);
    for (const int signal : signals) {
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(platform::take_termination_request(), signal);
        EXPECT_EQ(platform::take_termination_request(), 0);
    }
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
}

}  // namespace
