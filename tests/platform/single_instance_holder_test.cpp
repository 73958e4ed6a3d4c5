// The process a start names when the lock's holder does not answer, read from the kernel's lock
// table: the line of the very file (its device and inode), never a waiter's, a record lock's or
// another file's.
#include "platform/single_instance_io.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "test_support/temp_home.hpp"

namespace io = platform::single_instance_io;

namespace {

struct TableCase {
    const char* name;
    const char* table;
    pid_t holder;
};

// The file looked for: device 254:0 (listed "fe:00"), inode 10953426.
const TableCase kTables[] = {
    {"the file's flock line", "1: FLOCK  ADVISORY  WRITE 4321 fe:00:10953426 0 EOF\n", 4321},
    {"among other files' lines",
     "1: POSIX  ADVISORY  WRITE 77 fe:00:10953426 0 EOF\n"
     "2: FLOCK  ADVISORY  WRITE 88 fe:00:10953427 0 EOF\n"
     "3: FLOCK  ADVISORY  WRITE 99 fe:01:10953426 0 EOF\n"
     "4: FLOCK  ADVISORY  WRITE 4321 fe:00:10953426 0 EOF\n",
     4321},
    {"a waiter listed before the holder",
     "1: FLOCK  ADVISORY  WRITE 4321 fe:00:10953426 0 EOF\n1: -> FLOCK  ADVISORY  WRITE 555 fe:00:10953426 0 EOF\n",
     4321},
    {"only a waiter", "1: -> FLOCK  ADVISORY  WRITE 555 fe:00:10953426 0 EOF\n", 0},
    {"a record lock on the file", "1: POSIX  ADVISORY  WRITE 4321 fe:00:10953426 0 EOF\n", 0},
    {"an empty table", "", 0},
    {"a number past any process", "1: FLOCK  ADVISORY  WRITE 4294971688 fe:00:10953426 0 EOF\n", 0},
    {"a negative number", "1: FLOCK  ADVISORY  WRITE -1 fe:00:10953426 0 EOF\n", 0},
    {"an inode with more after it", "1: FLOCK  ADVISORY  WRITE 4321 fe:00:10953426x 0 EOF\n", 0},
    {"a line cut short", "1: FLOCK  ADVISORY  WRITE 4321", 0},
};

TEST(SingleInstanceHolder, TheLockTableNamesTheProcessHoldingTheFileAndNoOther) {
    for (const TableCase& row : kTables) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(io::flock_holder_in(row.table, makedev(254, 0), 10953426), row.holder);
    }
}

// The kernel's own table, as a start reads it: a child holds the lock, this process names it.
TEST(SingleInstanceHolder, AChildHoldingTheLockIsNamedByItsProcessNumber) {
    const std::string path = (test_support::current_home().tmp() / "held.lock").string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(io::flock_holder(fd), 0) << "nobody holds it yet";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int own = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (own < 0 || ::flock(own, LOCK_EX) != 0) _exit(1);
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "!", 1);
        ::pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(io::flock_holder(fd), child);
    EXPECT_EQ(io::process_name(child), io::process_name(::getpid())) << "a forked child runs this program";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(io::flock_holder(fd), 0) << "the lock goes with its holder";
    ::close(fd);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
