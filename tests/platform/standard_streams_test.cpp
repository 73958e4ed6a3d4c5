// The standard descriptors a starter closed are held open on /dev/null, for reading (0) or writing
// (1 and 2), and the ones it left open are kept as they were; the next file the program opens then
// takes a number past them. Each case closes descriptors in a child process of its own, which tells
// by its exit code which check failed.
#include "platform/standard_streams.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct ClosedCase {
    const char* name;
    std::vector<int> closed;
};
void PrintTo(const ClosedCase& row, std::ostream* out) { *out << row.name; }

bool is_closed(const std::vector<int>& closed, int fd) {
    for (const int one : closed) {
        if (one == fd) return true;
    }
    return false;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// In the child: 0 when every check held; else 10 + the descriptor found wrong, 20 when the call
// failed, 30 when a new file took a standard number.
[[noreturn]] void close_and_check(const std::vector<int>& closed) {
    struct stat before[3] = {};
    for (int fd = 0; fd < 3; ++fd) {
        if (fstat(fd, &before[fd]) != 0) _exit(40 + fd);  // the test's own descriptors are open
    }
    for (const int fd : closed) close(fd);
    if (!platform::open_closed_standard_streams()) _exit(20);
    struct stat null_device {};
    if (stat("/dev/null", &null_device) != 0) _exit(41);
    for (int fd = 0; fd < 3; ++fd) {
        struct stat now {};
        const int flags = fcntl(fd, F_GETFL);
        if (flags == -1 || fstat(fd, &now) != 0) _exit(10 + fd);
        if (is_closed(closed, fd)) {
            const int wanted = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            if (!same_file(now, null_device) || (flags & O_ACCMODE) != wanted) _exit(10 + fd);
            if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0) _exit(10 + fd);
        } else if (!same_file(now, before[fd])) {
            _exit(10 + fd);
        }
    }
    const int next = open("/dev/null", O_RDONLY);
    _exit(next > STDERR_FILENO ? 0 : 30);
}

class ClosedStandardStreams : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedStandardStreams, AreOpenedOnTheNullDeviceAndTheOthersKept) {
    const pid_t child = fork();
    if (child == 0) close_and_check(GetParam().closed);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 + n: descriptor n is wrong; 20: the call failed; 30: a file took "
                                         "a standard number";
}

INSTANTIATE_TEST_SUITE_P(
    Platform, ClosedStandardStreams,
    ::testing::Values(ClosedCase{"NoneClosed", {}}, ClosedCase{"InputClosed", {0}},
                      ClosedCase{"OutputAndErrorClosed", {1, 2}}, ClosedCase{"ErrorAloneClosed", {2}},
                      ClosedCase{"AllThreeClosed", {0, 1, 2}}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

}  // namespace
