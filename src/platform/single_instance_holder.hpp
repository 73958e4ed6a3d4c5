// Who holds the single-instance lock, and in what state, as far as this machine's kernel tells: the
// process listed in the lock table may have ended while a child it passed the locked file to holds
// the lock on, so the holders are looked up by the open files that carry the lock.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform::single_instance_io {

enum class ProcessState {
    unknown,  // not readable: gone, or hidden from this process
    running,  // running or waiting, as any live process does
    stopped,  // stopped by a signal (kill -STOP, Ctrl+Z): it acts on nothing until continued
    traced,   // held by a debugger or tracer
};

// The state in a line laid out as /proc/<pid>/stat: the letter after the program's name, which is
// in parentheses and may itself hold any character.
ProcessState process_state_in(std::string_view stat_line);
ProcessState process_state(pid_t pid);

// Whether a text laid out as /proc/<pid>/fdinfo/<fd> shows a flock(2) lock (held, not waited for)
// on the file of `device` and `inode` carried by that open file.
bool carries_flock_in(std::string_view fdinfo, dev_t device, ino_t inode);
// The processes whose open files carry a flock(2) lock on that file, in increasing order; only
// those whose descriptors this process may read are seen.
std::vector<pid_t> processes_carrying_flock(dev_t device, ino_t inode);

// The user who runs a process: the first (real) number of the "Uid:" line in a text laid out as
// /proc/<pid>/status; -1 when there is none.
long long real_user_in(std::string_view status);
// Whether a command line laid out as /proc/<pid>/cmdline (arguments ended by '\0') is report mode's.
bool is_report_command_line(std::string_view command_line);

// The holder of the lock on the file open at `fd`, as a start names it.
struct LockHolder {
    pid_t pid = 0;         // the process that holds it now; 0 when none can be named
    pid_t took_it = 0;     // the process the lock table lists as having taken it; 0 for none listed
    std::string name;      // the short name of pid's program; "" when unknown
    ProcessState state = ProcessState::unknown;
    bool shows_crash_report = false;  // a copy in report mode, which writes none of the player's files
    // Whether this start may signal it: a process of another user only that user or root may.
    bool may_signal = true;
    long long owner = -1;    // the user who runs it, where this start may not signal it
    std::string owner_name;  // that user's name; "" where the system names none
};
LockHolder lock_holder(int fd);
// A process known by its number (the one that answered a start, say) as a start names it: pid,
// name, state and whose it is; took_it is pid too.
LockHolder named_process(pid_t pid);
// The name the system gives a user; "" where it names none.
std::string user_name(long long user);

}  // namespace platform::single_instance_io
