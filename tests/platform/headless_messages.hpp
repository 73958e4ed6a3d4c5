// Reading the headless window system's queue in tests: messages without their time, comparable and
// printable, and draining the queue into a list.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/headless/headless_window_system.hpp"

namespace headless_test {

struct Sent {
    platform::WindowId window = 0;
    std::uint32_t msg = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    friend bool operator==(const Sent&, const Sent&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Sent& m) {
        return out << "{window " << m.window << ", msg 0x" << std::hex << m.msg << ", wparam 0x" << m.wparam
                   << ", lparam 0x" << m.lparam << std::dec << "}";
    }
};

inline std::vector<Sent> drain(platform::HeadlessWindowSystem& system) {
    std::vector<Sent> all;
    platform::Message message;
    while (system.peek_message(message)) all.push_back({message.window, message.msg, message.wparam, message.lparam});
    return all;
}

inline std::intptr_t size_lparam(int width, int height) { return platform::make_point_lparam(width, height); }

}  // namespace headless_test
