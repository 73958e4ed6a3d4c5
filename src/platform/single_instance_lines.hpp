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

}  // namespace platform::single_instance_io
