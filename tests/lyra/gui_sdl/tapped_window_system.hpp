// A window system that hands every call to the SDL back end and taps the message stream as the
// application shell does for the screen system: input messages are queued for the next step,
// a hover goes to the screen system at once, and every mouse move asks for the next hover.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "../../platform/sdl/forwarding_window_system.hpp"
#include "platform/messages.hpp"

namespace controls_sdl_test {

class TappedWindowSystem : public sdl_test::ForwardingWindowSystem {
public:
    using HoverSink = std::function<void(const platform::Message&)>;

    TappedWindowSystem(std::unique_ptr<platform::WindowSystem> inner, std::uint32_t hover_ms)
        : ForwardingWindowSystem(std::move(inner)), hover_ms_(hover_ms) {}

    void set_hover_sink(HoverSink sink) { hover_sink_ = std::move(sink); }
    // The input messages since the last call, oldest first.
    std::vector<platform::Message> take_queued() { return std::exchange(queued_, {}); }

    bool peek_message(platform::Message& out) override {
        if (!inner_->peek_message(out)) return false;
        namespace wm = platform::wm;
        const bool is_input = (out.msg >= wm::kKeyDown && out.msg <= wm::kSysChar) ||
                              (out.msg >= wm::kMouseMove && out.msg <= wm::kMouseWheel);
        if (is_input) queued_.push_back(out);
        if (out.msg == wm::kMouseHover && hover_sink_) hover_sink_(out);
        // Asked again only on a move: asking while the pointer is outside would answer with another
        // leave at once, for ever.
        if (out.msg == wm::kMouseMove) inner_->track_mouse(out.window, hover_ms_);
        return true;
    }

private:
    std::uint32_t hover_ms_;
    HoverSink hover_sink_;
    std::vector<platform::Message> queued_;
};

}  // namespace controls_sdl_test
