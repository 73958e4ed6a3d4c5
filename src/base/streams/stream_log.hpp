// Where object streams and their registries report: the "tolva.io" warning and error channels, the
// untagged error channel, and the object trace. One place, so the wording reaches the log the same
// way from every caller.
#pragma once

#include <functional>
#include <string>

namespace tolva::io {

enum class StreamLogLevel { error, warning, untagged_error };

void stream_log(StreamLogLevel level, const std::string& text);

// The object trace costs nothing unless its channel passes entries.
bool stream_trace_enabled();
void stream_trace(const std::string& line);

// Tests watch the stream's reports through this hook; an empty function removes it.
void set_stream_log_observer(std::function<void(StreamLogLevel, const std::string&)> observer);

}  // namespace tolva::io
