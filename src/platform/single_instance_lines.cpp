// The lines of a start that ends because the lock's holder cannot be asked.
#include "platform/single_instance_lines.hpp"

namespace platform::single_instance_io {

namespace {

// Another user's process only that user or root may signal: a line for it names them and gives no
// command the player who reads it cannot carry out.
std::string whose(const LockHolder& holder, const std::string& what) {
    if (holder.owner == 0) return "it belongs to root, so only root can " + what;
    const std::string user = !holder.owner_name.empty() ? "the user " + holder.owner_name
                             : holder.owner > 0     ? "the user with number " + std::to_string(holder.owner)
                                                    : "another user";
    const std::string only = !holder.owner_name.empty() ? holder.owner_name : "that user";
    return "it belongs to " + user + ", so only " + only + " or root can " + what;
}

}  // namespace

std::string silent_holder_line(const SilentHolder& silent) {
    const LockHolder& holder = silent.holder;
    const std::string& product = silent.product;
    if (holder.took_it == 0) {
        return product + ": another copy holds the player's files in \"" + silent.folder +
               "\" and cannot be asked to come to the front (it may run on another machine sharing that "
               "folder); this start ends";
    }
    if (holder.pid == 0) {
        return product + ": a process this start cannot name holds the player's files in \"" + silent.folder +
               "\" (process " + std::to_string(holder.took_it) +
               ", which took the lock, has ended and handed it on); this start ends";
    }
    const std::string number = std::to_string(holder.pid);
    // A process of another program that holds the lock is no copy, and nothing says it saves; nor
    // does a copy that shows a crash report, which writes none of the player's files.
    const bool is_copy = !holder.name.empty() && holder.name == silent.program_name;
    const bool saves = is_copy && !holder.shows_crash_report;
    const std::string who = std::string(holder.shows_crash_report ? "the crash report"
                                         : is_copy                 ? "the copy"
                                                                   : "the process") +
                            " that holds the player's files (process " + number +
                            (holder.name.empty() ? "" : ", " + holder.name) + ")";
    switch (holder.state) {
        case ProcessState::stopped:
            // A stopped process acts on a signal to end only once it is continued.
            if (!holder.may_signal) {
                return product + ": " + who + " is stopped, so this start ends; " +
                       whose(holder, "let it go on or end it");
            }
            return product + ": " + who + " is stopped, so this start ends; `kill -CONT " + number +
                   "` lets it go on, `kill " + number + "; kill -CONT " + number + "` ends it" +
                   (saves ? ", saving as it ends" : "");
        case ProcessState::traced:
            return product + ": " + who +
                   " is held by a debugger, so this start ends; it goes on when the debugger lets it go";
        case ProcessState::running:
        case ProcessState::unknown:
            break;
    }
    switch (silent.why) {
        case NoListener::folder_not_writable:
            return product + ": " + who + " runs but cannot be asked to come to the front, as it cannot make its "
                   "socket in \"" + silent.folder + "\", which cannot be written; this start ends";
        case NoListener::folder_at_socket:
            return product + ": " + who + " runs but cannot be asked to come to the front, as a folder stands at \"" +
                   silent.socket_path + "\", where it would listen; this start ends";
        case NoListener::unknown:
            break;
    }
    return product + ": " + who + (holder.state == ProcessState::running ? " runs but" : "") +
           " does not answer, so this start ends; " +
           (holder.may_signal ? "`kill " + number + "` asks it to end" : whose(holder, "end it"));
}

}  // namespace platform::single_instance_io
