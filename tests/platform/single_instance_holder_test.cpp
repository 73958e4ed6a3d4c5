// The process a start names when the lock's holder does not answer, read from the kernel's lock
// table: the line of the very file (its device and inode), never a waiter's, a record lock's or
// another file's; when the process that took the lock is gone, the one that carries it now; its
// state; and the line the start says for each.
#include "platform/single_instance_io.hpp"
#include "platform/single_instance_holder.hpp"
#include "platform/single_instance_lines.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "test_support/temp_home.hpp"

namespace io = platform::single_instance_io;

namespace {

// One lock table, as text, and the process number to be read from it for the one file that all
// rows ask about.
struct TableCase {
    const char* name;
    const char* table;
    // 0 stands for no holder found. The row with 4294971688 guards the width of the number: it is
    // 2^32 + 4392, so a parse cut to 32 bits would name process 4392 instead of nobody.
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

// Feeds fixed text to the parser, so no real lock is needed. In the row with four lines the first
// has the right file but is a POSIX lock, the second has an inode one higher, and the third has
// minor number 01, so 4321 on the fourth is the one right answer.
TEST(SingleInstanceHolder, TheLockTableNamesTheProcessHoldingTheFileAndNoOther) {
    for (const TableCase& row : kTables) {
        // All rows fail at the same line of code, so the row's name is added to the message to
        // tell them apart.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(io::flock_holder_in(row.table, makedev(254, 0), 10953426), row.holder);
    }
}

// The kernel's own table, as a start reads it: a child holds the lock, this process names it.
TEST(SingleInstanceHolder, AChildHoldingTheLockIsNamedByItsProcessNumber) {
    // The lock file lies in the test's temporary home, away from any lock of a real player.
    const std::string path = (test_support::current_home().tmp() / "held.lock").string();
    // This descriptor only points at the file, and this process never locks it. O_CREAT makes the
    // file here, so the child can open it without creating it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(io::flock_holder(fd), 0) << "nobody holds it yet";
    // The pipe must exist before the fork, so that parent and child share its two ends.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens the file anew instead of using the inherited fd. A flock belongs to the
        // open file description, which fork shares, so a lock taken through fd would stay with the
        // parent's descriptor after the child is killed, and the last check would not see 0.
        const int own = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The child leaves through _exit, so it runs neither the exit handlers nor the rest of the
        // test program that it copied from its parent.
        if (own < 0 || ::flock(own, LOCK_EX) != 0) _exit(1);
        // Sent only after flock has returned, so the parent cannot look at the lock table before
        // the child's lock is in it.
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "!", 1);
        ::pause();
        // Reached only if a handled signal ends the pause; the child must not fall through into
        // the parent's half of the test.
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child reports its lock, which makes the next check free of any race.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The lookup goes through the parent's own descriptor, which shares nothing with the child's
    // but the file itself, so the match has to be made by file.
    EXPECT_EQ(io::flock_holder(fd), child);
    EXPECT_EQ(io::process_name(child), io::process_name(::getpid())) << "a forked child runs this program";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // No polling is needed here: the kernel closes a process's files before waitpid can report its
    // end, so the lock is already released.
    EXPECT_EQ(io::flock_holder(fd), 0) << "the lock goes with its holder";
    ::close(fd);
    ::close(ready[0]);
    ::close(ready[1]);
}

// One line as /proc/<pid>/stat gives it, and the state to be read from it.
struct StateCase {
    const char* stat_line;
    io::ProcessState state;
};

// S, R and D all count as running, T is stopped and the small t is traced, so case matters. Z, X
// and a line without a state letter give unknown. In "4321 (a) T (b) S 1" a search for the first
// ')' would find T, but the last one leads to S, hence running. The row "(zarvok)T" shows that the
// letter counts only after a space.
const StateCase kStates[] = {
    {"4321 (zarvok) S 1 4321 4321 0 -1", io::ProcessState::running},
    {"4321 (zarvok) R 1", io::ProcessState::running},
    {"4321 (zarvok) D 1", io::ProcessState::running},
    {"4321 (zarvok) T 1 4321", io::ProcessState::stopped},
    {"4321 (zarvok) t 1 4321", io::ProcessState::traced},
    // A name may hold spaces and parentheses: the state follows the last ')'.
    {"4321 (a) T (b) S 1", io::ProcessState::running},
    {"4321 (a) S (b) T 1", io::ProcessState::stopped},
    {"4321 (zarvok) Z 1", io::ProcessState::unknown},
    {"4321 (zarvok) X 1", io::ProcessState::unknown},
    {"4321 (zarvok)", io::ProcessState::unknown},
    {"4321 (zarvok)T", io::ProcessState::unknown},
    {"", io::ProcessState::unknown},
};

// Works on text alone, so states that are hard to bring about on demand, such as D or X, can be
// checked as well.
TEST(SingleInstanceHolder, TheStateOfAProcessIsTheLetterAfterItsName) {
    for (const StateCase& row : kStates) {
        SCOPED_TRACE(row.stat_line);
        EXPECT_EQ(io::process_state_in(row.stat_line), row.state);
    }
}

// The text of one /proc/<pid>/fdinfo entry, and whether that open file carries the flock looked
// for. The process number in the lock line does not decide it: 27958 and 2 both occur in rows that
// expect true, as the line may still name the process that first took the lock.
struct FdinfoCase {
    const char* name;
    const char* fdinfo;
    bool carries;
};

// The file looked for: device 254:0 (listed "fe:00"), inode 10953426.
const FdinfoCase kFdinfos[] = {
    {"the file's flock",
     "pos:\t0\nflags:\t0100000\nmnt_id:\t27\nino:\t10953426\n"
     "lock:\t1: FLOCK  ADVISORY  WRITE 27958 fe:00:10953426 0 EOF\n",
     true},
    {"no lock", "pos:\t0\nflags:\t0100000\nmnt_id:\t27\nino:\t10953426\n", false},
    {"another file's flock", "pos:\t0\nlock:\t1: FLOCK  ADVISORY  WRITE 27958 fe:00:10953427 0 EOF\n", false},
    {"the same inode on a device of another minor number",
     "pos:\t0\nlock:\t1: FLOCK  ADVISORY  WRITE 27958 fe:01:10953426 0 EOF\n", false},
    {"the same inode on a device of another major number",
     "pos:\t0\nlock:\t1: FLOCK  ADVISORY  WRITE 27958 08:00:10953426 0 EOF\n", false},
    {"a record lock", "pos:\t0\nlock:\t1: POSIX  ADVISORY  WRITE 27958 fe:00:10953426 0 EOF\n", false},
    {"waited for, not held", "pos:\t0\nlock:\t1: -> FLOCK  ADVISORY  WRITE 27958 fe:00:10953426 0 EOF\n", false},
    {"second of two lines",
     "pos:\t0\nlock:\t1: POSIX  ADVISORY  WRITE 1 fe:00:10953426 0 EOF\n2: FLOCK  ADVISORY  WRITE 2 fe:00:10953426 0 EOF\n",
     true},
    {"a field that only looks like a lock", "pos:\t0\n1: FLOCK  ADVISORY  WRITE 2 fe:00:10953426 0 EOF\n", false},
};

// Inode numbers are unique only within one device, so the rows vary major, minor and inode one at
// a time, and one difference is enough for false. In the row with two locks the flock stands on a
// line without its own "lock:" and still counts, because a "lock:" line comes before it; in the
// last row there is no "lock:" at all, so a similar line does not count.
TEST(SingleInstanceHolder, AnOpenFileCarriesTheLockOnlyWhereItsInfoListsItsFlock) {
    for (const FdinfoCase& row : kFdinfos) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(io::carries_flock_in(row.fdinfo, makedev(254, 0), 10953426), row.carries);
    }
}

// A process takes the lock and hands the locked file to a child, then ends, as `flock FILE sleep`
// whose flock is killed does: the lock table lists the process that is gone, the start names the
// child that holds the lock, in its state.
TEST(SingleInstanceHolder, TheChildThatCarriesTheLockIsNamedWhenTheProcessThatTookItIsGone) {
    // Three processes take part: this one looks, the taker locks the file and ends, and the
    // taker's child keeps the lock alive.
    const std::string path = (test_support::current_home().tmp() / "handed.lock").string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The taker is a process of its own because it has to end while the test goes on.
    const pid_t taker = ::fork();
    if (taker == 0) {
        // A fresh open gives the taker its own file description, one that this process has no
        // descriptor for. The lock can then live on only through the taker's child.
        const int own = ::open(path.c_str(), O_RDONLY);
        if (own < 0 || ::flock(own, LOCK_EX) != 0) _exit(1);
        // The fork comes after the flock. The child inherits the same open file description, so
        // the lock stays when the taker exits, though the child never calls flock itself.
        const pid_t child = ::fork();
        if (child == 0) {
            ::raise(SIGSTOP);
            ::pause();
            // Keeps the child from running on into the taker's code, should it be continued and
            // its pause end.
            _exit(0);
        }
        // The test process did not fork this child and so does not know its number; the taker
        // passes it on through the pipe.
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &child, sizeof child);
        // The taker's descriptor closes here, but the child's copy keeps the file description
        // open, and the lock with it.
        _exit(0);
    }
    pid_t child = 0;
    ASSERT_EQ(::read(ready[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    // Waiting reaps the taker, so it is neither running nor a zombie when the holder is looked up.
    // Without this the lookup could still find the process that the lock table names.
    ASSERT_EQ(::waitpid(taker, nullptr, 0), taker);
    // The child stops itself; it is no child of this process, so its state is read from /proc.
    for (int i = 0; i < 20000 && io::process_state(child) != io::ProcessState::stopped; ++i) ::usleep(1000);
    // Unlike flock_holder, this lookup gives a whole record: who took the lock, who carries it
    // now, and that process's name and state.
    const io::LockHolder holder = io::lock_holder(fd);
    // took_it keeps the number from the lock table although that process is gone, while pid names
    // the one to act on.
    EXPECT_EQ(holder.took_it, taker);
    EXPECT_EQ(holder.pid, child);
    // Neither fork is followed by an exec, so the child still bears this test program's name.
    EXPECT_EQ(holder.name, io::process_name(::getpid()));
    EXPECT_EQ(holder.state, io::ProcessState::stopped);
    ::kill(child, SIGKILL);
    // The child is not this process's own, so waitpid cannot tell when it has ended. The loop
    // polls the lock table instead, for about 20 seconds at least before it gives up. SIGKILL
    // takes effect on a stopped process too, so no SIGCONT is needed.
    for (int i = 0; i < 20000 && io::flock_holder(fd) != 0; ++i) ::usleep(1000);
    EXPECT_EQ(io::lock_holder(fd).pid, 0) << "the lock goes with its last carrier";
    ::close(fd);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A holder as the lookup finds it.
io::LockHolder held(pid_t pid, pid_t took_it, const char* name, io::ProcessState state) {
    // Fields not set below keep their defaults. The rows built with held alone expect lines that
    // offer `kill`, so they rely on a default that lets this user signal the holder and shows no
    // crash report.
    io::LockHolder holder;
    holder.pid = pid;
    // Differs from pid when the lock was handed on: 43 and 42 for a child that carries it, 0 and
    // 42 when the taker is known but its heir is not.
    holder.took_it = took_it;
    holder.name = name;
    holder.state = state;
    return holder;
}

// Takes the holder by value and returns the changed copy, so it can be wrapped around held()
// inside a table's initializer.
io::LockHolder showing_report(io::LockHolder holder) {
    holder.shows_crash_report = true;
    return holder;
}

// Marks the holder as one this user may not signal and says whose it is. An empty owner_name
// stands for a user the system has no name for; the line then falls back on the number, as with
// 1002.
io::LockHolder of_another_user(io::LockHolder holder, long long owner, const char* owner_name) {
    holder.may_signal = false;
    holder.owner = owner;
    holder.owner_name = owner_name;
    return holder;
}

// A holder, the reason it cannot be asked, and the exact line expected. Comparing whole lines pins
// the wording and the commands in it, process number included.
struct LineCase {
    const char* name;
    io::LockHolder holder;
    // This reason does not always show in the line: a stopped copy gets the same text with
    // folder_at_socket as with unknown, because its state is the first thing to put right.
    io::NoListener why;
    const char* line;
};

// A stopped process acts on a plain kill only once it is continued, hence `kill 42; kill -CONT
// 42`. "Saving as it ends" is promised for a stopped copy named zarvok, but not for sleep nor for
// a crash report. Holders with pid 0 get no command: 0 with taker 42 tells that the lock was
// handed on, while 0 with 0 allows for another machine.
const LineCase kLines[] = {
    {"a stopped copy", held(42, 42, "zarvok", io::ProcessState::stopped), io::NoListener::unknown,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) is stopped, so this start ends; "
     "`kill -CONT 42` lets it go on, `kill 42; kill -CONT 42` ends it, saving as it ends"},
    {"a stopped process of another program", held(42, 42, "sleep", io::ProcessState::stopped), io::NoListener::unknown,
     "Zarvok: the process that holds the player's files (process 42, sleep) is stopped, so this start ends; "
     "`kill -CONT 42` lets it go on, `kill 42; kill -CONT 42` ends it"},
    {"a stopped copy that also cannot listen", held(42, 42, "zarvok", io::ProcessState::stopped),
     io::NoListener::folder_at_socket,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) is stopped, so this start ends; "
     "`kill -CONT 42` lets it go on, `kill 42; kill -CONT 42` ends it, saving as it ends"},
    {"a traced copy, which may also have been stopped", held(42, 42, "zarvok", io::ProcessState::traced),
     io::NoListener::unknown,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) is held by a debugger, so this start "
     "ends; it goes on when the debugger lets it go, or, should it stay stopped then, after `kill -CONT 42`"},
    {"another user's traced copy", of_another_user(held(42, 42, "zarvok", io::ProcessState::traced), 0, "root"),
     io::NoListener::unknown,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) is held by a debugger, so this start "
     "ends; it goes on when the debugger lets it go; should it stay stopped then, it belongs to root, so only "
     "root can let it go on"},
    {"a copy that runs and does not answer", held(42, 42, "zarvok", io::ProcessState::running), io::NoListener::unknown,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) runs but does not answer, so this start "
     "ends; `kill 42` asks it to end"},
    {"a child that was handed the lock", held(43, 42, "sleep", io::ProcessState::running), io::NoListener::unknown,
     "Zarvok: the process that holds the player's files (process 43, sleep) runs but does not answer, so this "
     "start ends; `kill 43` asks it to end"},
    {"a holder whose state is gone", held(42, 42, "", io::ProcessState::unknown), io::NoListener::unknown,
     "Zarvok: the process that holds the player's files (process 42) does not answer, so this start ends; "
     "`kill 42` asks it to end"},
    {"a copy in a folder it cannot write", held(42, 42, "zarvok", io::ProcessState::running),
     io::NoListener::folder_not_writable,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) runs but cannot be asked to come to "
     "the front, as it cannot make its socket in \"/d/\", which cannot be written; this start ends"},
    {"a copy with a folder at its socket's name", held(42, 42, "zarvok", io::ProcessState::running),
     io::NoListener::folder_at_socket,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) runs but cannot be asked to come to "
     "the front, as a folder stands at \"/d/Zarvok.sock\", where it would listen; this start ends"},
    {"a stopped crash report", showing_report(held(42, 42, "zarvok", io::ProcessState::stopped)),
     io::NoListener::unknown,
     "Zarvok: the crash report that holds the player's files (process 42, zarvok) is stopped, so this start ends; "
     "`kill -CONT 42` lets it go on, `kill 42; kill -CONT 42` ends it"},
    {"a crash report that runs and does not answer", showing_report(held(42, 42, "zarvok", io::ProcessState::running)),
     io::NoListener::unknown,
     "Zarvok: the crash report that holds the player's files (process 42, zarvok) runs but does not answer, so "
     "this start ends; `kill 42` asks it to end"},
    {"root's process that runs", of_another_user(held(42, 42, "flock", io::ProcessState::running), 0, "root"),
     io::NoListener::unknown,
     "Zarvok: the process that holds the player's files (process 42, flock) runs but does not answer, so this "
     "start ends; it belongs to root, so only root can end it"},
    {"another user's stopped copy", of_another_user(held(42, 42, "zarvok", io::ProcessState::stopped), 1001, "lea"),
     io::NoListener::unknown,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) is stopped, so this start ends; it "
     "belongs to the user lea, so only lea or root can let it go on or end it"},
    {"a process of a user the system does not name",
     of_another_user(held(42, 42, "sleep", io::ProcessState::running), 1002, ""),
     io::NoListener::unknown,
     "Zarvok: the process that holds the player's files (process 42, sleep) runs but does not answer, so this "
     "start ends; it belongs to the user with number 1002, so only that user or root can end it"},
    {"another user's copy whose socket this user may not reach",
     of_another_user(held(42, 42, "zarvok", io::ProcessState::running), 65534, "nobody"),
     io::NoListener::not_permitted,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) belongs to the user nobody, and this "
     "user cannot ask it to come to the front; this start ends"},
    {"a copy of this user's whose socket this start may not reach", held(42, 42, "zarvok", io::ProcessState::running),
     io::NoListener::not_permitted,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) runs but this start may not reach its "
     "socket \"/d/Zarvok.sock\" to ask it to come to the front; this start ends"},
    // The folder this start may not write tells nothing of what another user may.
    {"another user's copy in a folder this user cannot write",
     of_another_user(held(42, 42, "zarvok", io::ProcessState::running), 1001, "lea"),
     io::NoListener::folder_not_writable,
     "Zarvok: the copy that holds the player's files (process 42, zarvok) runs but does not answer, so this start "
     "ends; it belongs to the user lea, so only lea or root can end it"},
    {"a holder that cannot be named", held(0, 42, "", io::ProcessState::unknown), io::NoListener::unknown,
     "Zarvok: a process this start cannot name holds the player's files in \"/d/\" (process 42, which took the "
     "lock, has ended and handed it on); this start ends"},
    {"none listed on this machine", held(0, 0, "", io::ProcessState::unknown), io::NoListener::unknown,
     "Zarvok: another copy holds the player's files in \"/d/\" and cannot be asked to come to the front (it may "
     "run on another machine sharing that folder); this start ends"},
};

// Every line names only commands the player who reads it can carry out: none for a process the
// start may not signal.
TEST(SingleInstanceHolder, TheLineOfAStartSaysWhatIsTrueOfTheHoldersState) {
    for (const LineCase& row : kLines) {
        SCOPED_TRACE(row.name);
        // The strings go by position: the title that opens the line, the program name, the folder
        // and the socket's path. The program name is compared with the holder's, which makes the
        // line say "the copy" for zarvok and "the process" for sleep.
        EXPECT_EQ(io::silent_holder_line({"Zarvok", "zarvok", "/d/", "/d/Zarvok.sock", row.holder, row.why}), row.line);
    }
}

// The lines of a start that waits for a copy that said it ends, and of one that has waited the
// longest and ends: the copy named as the process that answered, and the advice true of its state:
// for a stopped one the command that lets it close with its saves, for one that runs the one that
// ends a copy that takes no request to end any more, or none for another user's copy.
TEST(SingleInstanceHolder, TheLinesOfAWaitSayHowLongAndNameTheCopyThatEnds) {
    // Shared by the waiting lines and the give-up lines below, so both speak of the same process
    // 42.
    const io::LockHolder ending = held(42, 42, "zarvok", io::ProcessState::running);
    // The limit is passed in milliseconds: 5 * 60 * 1000 is 300000, told as 5 minutes.
    EXPECT_EQ(io::waiting_line("Zarvok", ending, 5 * 60 * 1000),
              "Zarvok: waiting up to 5 minutes for the copy that is ending (process 42, zarvok) to close; then this "
              "start runs, or hands over to the copy that runs by then");
    // A default LockHolder names no process, so the part in parentheses is left out. The limit of
    // 1000 also checks the singular, "1 second".
    EXPECT_EQ(io::waiting_line("Zarvok", io::LockHolder{}, 1000),
              "Zarvok: waiting up to 1 second for the copy that is ending to close; then this start runs, or hands "
              "over to the copy that runs by then");
    // The limit is not part of a row, as the loop below gives all of them the same 5 minutes.
    struct GiveUpCase {
        const char* name;
        io::LockHolder ending;
        const char* line;
    };
    const io::LockHolder stopped = held(42, 42, "zarvok", io::ProcessState::stopped);
    // The advice turns on state and owner. A running copy may hang, so `kill -9 42` is offered
    // with its cost. A stopped one needs only `kill -CONT 42`, since it is already ending and
    // saves once it goes on. For another user's copy the command gives way to who can act, and a
    // holder without a number gets no advice.
    const GiveUpCase give_ups[] = {
        {"a copy that runs, and may hang", ending,
         "Zarvok: the copy that is ending (process 42, zarvok) has not closed within 5 minutes, so this start ends; if "
         "it hangs, `kill -9 42` ends it, and what it has not saved is lost"},
        {"another user's copy that runs", of_another_user(ending, 1001, "lea"),
         "Zarvok: the copy that is ending (process 42, zarvok) has not closed within 5 minutes, so this start ends; if "
         "it hangs, it belongs to the user lea, so only lea or root can end it"},
        {"a stopped copy, which a kill -9 would cost its saves", stopped,
         "Zarvok: the copy that is ending (process 42, zarvok) has not closed within 5 minutes: it is stopped, so this "
         "start ends; `kill -CONT 42` lets it go on and close, saving as it ends"},
        {"another user's stopped copy", of_another_user(stopped, 0, "root"),
         "Zarvok: the copy that is ending (process 42, zarvok) has not closed within 5 minutes: it is stopped, so this "
         "start ends; it belongs to root, so only root can let it go on"},
        {"a copy held by a debugger, which may also have been stopped", held(42, 42, "zarvok", io::ProcessState::traced),
         "Zarvok: the copy that is ending (process 42, zarvok) has not closed within 5 minutes: it is held by a "
         "debugger, so this start ends; it goes on closing when the debugger lets it go, or, should it stay stopped "
         "then, after `kill -CONT 42`"},
        {"another user's copy held by a debugger",
         of_another_user(held(42, 42, "zarvok", io::ProcessState::traced), 1001, "lea"),
         "Zarvok: the copy that is ending (process 42, zarvok) has not closed within 5 minutes: it is held by a "
         "debugger, so this start ends; it goes on closing when the debugger lets it go; should it stay stopped "
         "then, it belongs to the user lea, so only lea or root can let it go on"},
        {"a copy that cannot be named", io::LockHolder{},
         "Zarvok: the copy that is ending has not closed within 5 minutes, so this start ends"},
    };
    for (const GiveUpCase& row : give_ups) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(io::ending_copy_not_closed_line("Zarvok", row.ending, 5 * 60 * 1000), row.line);
    }
    // 90 seconds is no whole number of minutes, so the line keeps to seconds and does not round to
    // 1 or 2 minutes.
    EXPECT_EQ(io::ending_copy_not_closed_line("Zarvok", ending, 90 * 1000),
              "Zarvok: the copy that is ending (process 42, zarvok) has not closed within 90 seconds, so this start "
              "ends; if it hangs, `kill -9 42` ends it, and what it has not saved is lost");
    // The second argument is a phrase set into the sentence after "may not", so it has to start
    // with a bare verb. With false as the last argument the reason given is the owner, and number
    // 0 is told as root.
    EXPECT_EQ(io::shut_out_line("Zarvok", "enter the folder \"/d/\"", 0, false),
              "Zarvok: this start cannot look for a copy that runs on the player's files, as this user may not enter "
              "the folder \"/d/\" (it belongs to root), so this start ends");
    // With true the reason is the folder's modes, and the owner's number 1000 does not appear in
    // the line.
    EXPECT_EQ(io::shut_out_line("Zarvok", "enter the folder \"/d/\"", 1000, true),
              "Zarvok: this start cannot look for a copy that runs on the player's files, as this user may not enter "
              "the folder \"/d/\" (its modes keep this user out), so this start ends");
}

// The text of a /proc/<pid>/status file and the user number to be read from it, -1 when there is
// none.
struct UserCase {
    const char* status;
    // Wider than the kernel's 32-bit user numbers, so -1 cannot be confused with the largest of
    // them, 4294967295.
    long long user;
};

// A Uid line lists the real, effective, saved and file system numbers in that order, so "1001 0 0
// 0" gives 1001. The row with only a Gid line must give -1 and not 1001, and so must a Uid line
// without a number. That last one also puts the field at the very start of the text.
const UserCase kUsers[] = {
    {"Name:\tflock\nState:\tS (sleeping)\nUid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\n", 0},
    // A program whose set-user-ID made it another user's runs for the user who started it.
    {"Name:\tpasswd\nUid:\t1001\t0\t0\t0\n", 1001},
    {"Name:\tzarvok\nGid:\t1001\t1001\t1001\t1001\n", -1},
    {"Uid:\tnone\n", -1},
    {"", -1},
};

// User 0 is a valid answer here, which is why failure is told by -1 and not by 0.
TEST(SingleInstanceHolder, TheUserWhoRunsAProcessIsTheRealNumberOfItsUidLine) {
    for (const UserCase& row : kUsers) {
        SCOPED_TRACE(row.status);
        EXPECT_EQ(io::real_user_in(row.status), row.user);
    }
}

// One command line and whether it belongs to a process that shows a crash report.
struct CommandLineCase {
    // A std::string carries its length, so it can hold '\0' between arguments; a plain char
    // pointer would end at the first one.
    std::string command_line;  // arguments ended by '\0', as /proc lays them out
    bool is_report;
};

// The word must begin an argument and must include the '='. It may follow other arguments, as it
// does after -crashhadapp, but "-crashreport" alone is not enough, and inside
// "-play=-crashreport=x" it is only another argument's value.
TEST(SingleInstanceHolder, AReportIsToldByTheWordThatStartsReportMode) {
    using namespace std::string_literals;
    // The s suffix builds each string from the literal's full length. Without it
    // "zarvok\0-crashreport=..." would shrink to "zarvok", and the rows that expect true would
    // fail.
    const CommandLineCase cases[] = {
        {"zarvok\0-crashreport=/home/p/.local/share/Tolvarin/Zarvok/crash.txt\0-crashlock=3,4\0"s, true},
        {"zarvok\0-crashhadapp\0-crashreport=/c.txt\0"s, true},
        {"zarvok\0"s, false},
        {"zarvok\0-crashreport\0"s, false},
        {"zarvok\0-play=-crashreport=x\0"s, false},
        {"sleep\0600\0"s, false},
        {""s, false},
    };
    for (const CommandLineCase& row : cases) {
        SCOPED_TRACE(row.command_line);
        EXPECT_EQ(io::is_report_command_line(row.command_line), row.is_report);
    }
}

}  // namespace
