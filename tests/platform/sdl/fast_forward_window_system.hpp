// A window system in front of the real one for tests that run the application's loop on the
// platform's fake clock: every wait of the loop for input or for the next update becomes a jump of
// the fake clock of at least one frame, after the events already there have been pumped, and a look
// at an empty queue costs a millisecond, so a loop that spins until its update is due gets there.
// What the loop does then depends on the passes run, never on how fast the machine runs them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "forwarding_window_system.hpp"
#include "platform/clock.hpp"

namespace sdl_test {

class FastForwardWindows : public ForwardingWindowSystem {
public:
    static constexpr std::uint32_t kFrameMs = 40;

    FastForwardWindows(std::unique_ptr<platform::WindowSystem> inner, platform::FakeClock& clock)
        : ForwardingWindowSystem(std::move(inner)), clock_(clock) {}

    bool peek_message(platform::Message& out) override {
        if (inner_->peek_message(out)) return true;
        clock_.advance_ms(1);
        return false;
    }
    void wait_for_message(std::uint32_t timeout_ms) override {
        inner_->wait_for_message(0);
        if (timeout_ms > 0) clock_.advance_ms(std::max(timeout_ms, kFrameMs));
    }

private:
    platform::FakeClock& clock_;
};

}  // namespace sdl_test
