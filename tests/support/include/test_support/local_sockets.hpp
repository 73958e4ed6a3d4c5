// What the kernel tells of local sockets, for tests of a start that asks a copy that cannot answer
// yet: whether a connection waits, not yet taken, in a listening socket's queue.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// The kernel's table of local sockets lists a connection not yet taken with the listening socket's
// name, in the state of one still connecting.
inline bool is_connection_queued_at(const std::string& path) {
    std::ifstream table("/proc/net/unix");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, name;
        if (fields >> number >> references >> protocol >> flags >> type >> state >> inode >> name && name == path &&
            state == "02") {
            return true;
        }
    }
    return false;
}

}  // namespace test_support
