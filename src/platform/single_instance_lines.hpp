// What a start that cannot ask the lock's holder says on the terminal before it ends: one line,
// true for the holder's state, whose advice, followed as printed, does what it says.
#pragma once

#include <string>
#include <string_view>

#include "platform/single_instance_holder.hpp"

namespace platform::single_instance_io {

// Why the holder cannot be listening, where a start can tell at once.
enum class NoListener {
    unknown,
    folder_not_writable,  // no socket can be made in the per-user folder
    folder_at_socket,     // a folder that is not empty stands at the socket's name
    not_permitted,        // the socket stands, but this start may not connect to it
};

struct SilentHolder {
    std::string product;       // "Zarvok"
    std::string program_name;  // this program's short name: a holder of that name is a copy of it
    std::string folder;        // the per-user folder, ending in '/'
    std::string socket_path;
    LockHolder holder;
    NoListener why = NoListener::unknown;
};

std::string silent_holder_line(const SilentHolder& silent);

// A time a start waits, as the player reads it: "5 minutes", "2 seconds", "300 ms".
std::string duration_words(int ms);
// The line of a start that waits for the copy that answered that it ends (pid 0 where the answer
// did not tell which), for at most `longest_wait_ms`.
std::string waiting_line(std::string_view product, const LockHolder& ending, int longest_wait_ms);
// The line of a start that has waited that long and ends, true of the copy's state then: a copy
// that is stopped or held by a debugger is named so, with the advice that lets it close with its
// saves; one that runs may hang, ignoring a polite request to end, so only SIGKILL is advised, and
// what it has not saved is lost then.
std::string ending_copy_not_closed_line(std::string_view product, const LockHolder& ending, int longest_wait_ms);
// The line of a start that may not reach the lock of the player's files: `what_it_may_not` is
// "enter the folder \"…\"", say, of a folder `owner` has (-1 where unknown). It cannot look for a
// copy that runs on them, so it ends.
std::string shut_out_line(std::string_view product, const std::string& what_it_may_not, long long owner,
                          bool is_own_folder);

}  // namespace platform::single_instance_io
