// The lock carried from a crashed copy to its report, across real processes: the report's copy
// holds it from the crashed process's descriptors after that process is gone, a start meanwhile ends
// with a line that names the report's process, and the lock is free once the report ends. Without a
// lock passed on, the report takes a free one, and runs beside a copy that holds it. Children are
// forked before this process starts any thread.
#include "platform/crash_report_lock.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths.hpp"
#include "platform/single_instance.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using platform::SingleInstance;

constexpr const char* kProduct = "ZarvokTest";

struct Pipe {
    int read_end = -1, write_end = -1;
    Pipe() {
        int ends[2];
        if (::pipe(ends) == 0) {
            read_end = ends[0];
            write_end = ends[1];
        }
    }
    ~Pipe() {
        ::close(read_end);
        ::close(write_end);
    }
    void say() const { [[maybe_unused]] const ssize_t ignored = ::write(write_end, "!", 1); }
    bool hear() const {
        char byte;
        return ::read(read_end, &byte, 1) == 1;
    }
};

// The exit code, or -signal.
int wait_for_end(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The lock as the crashed copy held it: the lock file and its folder, both locked, offered on.
bool hold_the_lock_as_a_game_does(int& lock_fd, int& folder_fd) {
    const std::string folder = platform::user_data_folder();
    if (!platform::create_folders(folder)) return false;
    lock_fd = ::open((folder + kProduct + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return lock_fd >= 0 && folder_fd >= 0 && ::flock(lock_fd, LOCK_EX | LOCK_NB) == 0 &&
           ::flock(folder_fd, LOCK_EX | LOCK_NB) == 0;
}

TEST(CrashReportLock, TheReportHoldsTheCrashedCopysLockUntilItEndsAndAStartMeanwhileSaysSo) {
    // The report is the crashed copy's child, and this process's once that has ended.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    struct NoLongerReaper {
        ~NoLongerReaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0); }
    } no_longer_reaper;
    Pipe report_holds, report_may_end;
    // The crashed copy: it holds the lock, starts its report and ends as a crash ends it.
    const pid_t crashed = ::fork();
    if (crashed == 0) {
        int lock_fd = -1, folder_fd = -1;
        if (!hold_the_lock_as_a_game_does(lock_fd, folder_fd)) _exit(20);
        platform::offer_lock_to_crash_report(lock_fd, folder_fd);
        char passed[32];
        if (!platform::keep_lock_across_exec(passed, sizeof passed)) _exit(21);
        if (::fcntl(lock_fd, F_GETFD) & FD_CLOEXEC) _exit(22);
        const pid_t report = ::fork();
        if (report == 0) {
            ::close(report_may_end.write_end);  // the test's end alone tells it to end
            int code = 0;
            {
                const platform::CrashReportLock lock(kProduct, passed);
                if (!lock.holds() || !lock.is_listening()) code = 30;
                report_holds.say();
                report_may_end.hear();
            }
            _exit(code);
        }
        report_holds.hear();
        ::raise(SIGKILL);
    }
    ASSERT_GT(crashed, 0);
    ASSERT_EQ(wait_for_end(crashed), -SIGKILL);
    pid_t report = 0;
    {
        SingleInstance start(kProduct, {});
        ASSERT_EQ(start.status(), SingleInstance::Status::another_running) << "no lock held after the crash";
        ASSERT_EQ(start.meet_running_copy(), SingleInstance::Outcome::holder_is_silent) << start.error();
        const std::string said = start.error();
        const std::string prefix = std::string(kProduct) + ": a copy that crashed is showing its report (process ";
        ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
        report = static_cast<pid_t>(std::stol(said.substr(prefix.size())));
        EXPECT_EQ(said, platform::crash_report_holder_line(kProduct, report));
        report_may_end.say();
        EXPECT_EQ(wait_for_end(report), 0) << "the report's copy held no lock or did not listen";
    }
    SingleInstance next(kProduct, {});
    EXPECT_EQ(next.status(), SingleInstance::Status::holder) << "the lock stayed held after the report ended";
}

TEST(CrashReportLock, WithoutALockPassedOnTheReportTakesAFreeOneOrRunsBesideItsHolder) {
    {
        const platform::CrashReportLock lock(kProduct, "");
        EXPECT_TRUE(lock.holds()) << lock.error();
        EXPECT_TRUE(lock.is_listening()) << lock.error();
        SingleInstance start(kProduct, {});
        EXPECT_EQ(start.status(), SingleInstance::Status::another_running);
    }
    // Numbers that name no lock are left alone: standard input is no lock file.
    SingleInstance game(kProduct, {});
    ASSERT_EQ(game.status(), SingleInstance::Status::holder) << game.error();
    const platform::CrashReportLock beside(kProduct, "0,-1");
    EXPECT_FALSE(beside.holds());
    EXPECT_FALSE(beside.is_listening());
    EXPECT_NE(::fcntl(0, F_GETFD), -1) << "standard input was closed";
}

}  // namespace
