// The engine's debug trace: printf-style lines for whoever watches the process. They go to
// standard error unless a sink is installed, which is how tests (and tools) read them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Lyra {

// Receives each traced text as UTF-8, exactly as formatted (no line end is added).
using DebugTraceSink = std::function<void(std::string_view text)>;

// Formats the wide format and its arguments (as FormatWString does) and hands the text to the
// sink. Callers put "\n" in their formats. Safe from any thread; texts never interleave.
void OutputDebugFormat(const wchar_t* format, ...);

// Installs a sink and returns the previous one; an empty sink restores standard error. The sink
// runs under the trace's lock, so it must not trace itself.
DebugTraceSink SetDebugTraceSink(DebugTraceSink sink);

// Installs a sink for the life of this object and puts the previous one back afterwards.
class ScopedDebugTraceSink {
public:
    explicit ScopedDebugTraceSink(DebugTraceSink sink);
    ~ScopedDebugTraceSink();
    ScopedDebugTraceSink(const ScopedDebugTraceSink&) = delete;
    ScopedDebugTraceSink& operator=(const ScopedDebugTraceSink&) = delete;

private:
    DebugTraceSink mPrevious;
};

}  // namespace Lyra
