// The lines of a start that ends because the lock's holder cannot be asked.
#include "platform/single_instance_lines.hpp"

namespace platform::single_instance_io {

namespace {

// A user as a line names them: by name where the system has one.
std::string user_words(long long owner, const std::string& owner_name) {
    if (owner == 0) return "root";
    return !owner_name.empty() ? "the user " + owner_name
           : owner > 0         ? "the user with number " + std::to_string(owner)
                               : "another user";
}

// Another user's process only that user or root may signal: a line for it names them and gives no
// command the player who reads it cannot carry out.
std::string whose(const LockHolder& holder, const std::string& what) {
    if (holder.owner == 0) return "it belongs to root, so only root can " + what;
    const std::string only = !holder.owner_name.empty() ? holder.owner_name : "that user";
    return "it belongs to " + user_words(holder.owner, holder.owner_name) + ", so only " + only + " or root can " +
           what;
}

// "(process N, name)", or "(process N)" where the name is unknown; "" for no process.
std::string process_words(const LockHolder& holder) {
    if (holder.pid == 0) return {};
    return " (process " + std::to_string(holder.pid) + (holder.name.empty() ? "" : ", " + holder.name) + ")";
}

// A traced process looks the same whether its tracer holds it at a stop of its own or it was also
// stopped by a signal: let go by the tracer, the second kind stays stopped until continued.
std::string after_the_debugger(const LockHolder& holder, const std::string& goes_on) {
    const std::string let_go = "it " + goes_on + " when the debugger lets it go";
    if (!holder.may_signal) return let_go + "; should it stay stopped then, " + whose(holder, "let it go on");
    return let_go + ", or, should it stay stopped then, after `kill -CONT " + std::to_string(holder.pid) + "`";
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
            return product + ": " + who + " is held by a debugger, so this start ends; " +
                   after_the_debugger(holder, "goes on");
        case ProcessState::running:
        case ProcessState::unknown:
            break;
    }
    switch (silent.why) {
        case NoListener::not_permitted:
            // The copy made its socket; it is this start that may not reach it.
            if (!holder.may_signal) {
                return product + ": " + who + " belongs to " + user_words(holder.owner, holder.owner_name) +
                       ", and this user cannot ask it to come to the front; this start ends";
            }
            return product + ": " + who + " runs but this start may not reach its socket \"" + silent.socket_path +
                   "\" to ask it to come to the front; this start ends";
        case NoListener::folder_not_writable:
            // The start's own access tells of the holder's only where both are the same user's.
            if (!holder.may_signal) break;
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

std::string duration_words(int ms) {
    const auto counted = [](int count, const char* unit) {
        return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
    };
    if (ms >= 60000 && ms % 60000 == 0) return counted(ms / 60000, "minute");
    if (ms >= 1000 && ms % 1000 == 0) return counted(ms / 1000, "second");
    return std::to_string(ms) + " ms";
}

std::string waiting_line(std::string_view product, const LockHolder& ending, int longest_wait_ms) {
    return std::string(product) + ": waiting up to " + duration_words(longest_wait_ms) +
           " for the copy that is ending" + process_words(ending) +
           " to close; then this start runs, or hands over to the copy that runs by then";
}

std::string ending_copy_not_closed_line(std::string_view product, const LockHolder& ending, int longest_wait_ms) {
    const std::string start = std::string(product) + ": the copy that is ending" + process_words(ending) +
                              " has not closed within " + duration_words(longest_wait_ms);
    if (ending.pid == 0) return start + ", so this start ends";
    const std::string number = std::to_string(ending.pid);
    switch (ending.state) {
        case ProcessState::stopped:
            // Stopped, it hangs in nothing: let go on, it closes with the saves it has left, which a
            // kill -9 would lose.
            if (!ending.may_signal) return start + ": it is stopped, so this start ends; " + whose(ending, "let it go on");
            return start + ": it is stopped, so this start ends; `kill -CONT " + number +
                   "` lets it go on and close, saving as it ends";
        case ProcessState::traced:
            return start + ": it is held by a debugger, so this start ends; " + after_the_debugger(ending, "goes on closing");
        case ProcessState::running:
        case ProcessState::unknown:
            break;
    }
    // One that hangs takes no request to end any more: only SIGKILL ends it, and nothing more is saved.
    if (!ending.may_signal) return start + ", so this start ends; if it hangs, " + whose(ending, "end it");
    return start + ", so this start ends; if it hangs, `kill -9 " + number + "` ends it, and what it has not saved is lost";
}

std::string shut_out_line(std::string_view product, const std::string& what_it_may_not, long long owner,
                          bool is_own_folder) {
    return std::string(product) + ": this start cannot look for a copy that runs on the player's files, as this " +
           "user may not " + what_it_may_not + " (" +
           (is_own_folder ? std::string("its modes keep this user out")
                          : "it belongs to " + user_words(owner, user_name(owner))) +
           "), so this start ends";
}

}  // namespace platform::single_instance_io
