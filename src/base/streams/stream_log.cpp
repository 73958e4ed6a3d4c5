// The object streams' reports on the log channels of the core library, plus the test observer.
#include "base/streams/stream_log.hpp"

#include "base/logging/log.hpp"

namespace tolva::io {
namespace {

// Sends each report to the test hook, if one is set, and then to the log channel chosen by its
// level; trace lines go to the trace channel alone. The hook lives in a function-local static, so
// it is constructed on first use, even when another static initializer reports early.
std::function<void(StreamLogLevel, const std::string&)>& observer() {
    static std::function<void(StreamLogLevel, const std::string&)> hook;
    return hook;
}

const LogChannel& channel_of(StreamLogLevel level) {
    switch (level) {
        case StreamLogLevel::warning: return io::log_warning;
        case StreamLogLevel::untagged_error: return tolva::log_error;
        case StreamLogLevel::error: break;
    }
    return io::log_error;
}

}  // namespace

void stream_log(StreamLogLevel level, const std::string& text) {
    // The hook runs synchronously and before the log, so it receives a report whatever the channel
    // does with it.
    if (observer()) observer()(level, text);
    channel_of(level).entry_default().write(text).apply(log_endl);
}

bool stream_trace_enabled() { return static_cast<bool>(io::log_object_trace.entry_default()); }

void stream_trace(const std::string& line) { io::log_object_trace.write(line).apply(log_endl); }

void set_stream_log_observer(std::function<void(StreamLogLevel, const std::string&)> hook) {
    observer() = std::move(hook);
}

}  // namespace tolva::io
