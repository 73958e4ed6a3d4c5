// The debug trace. Texts are UTF-8 because that is what a Linux terminal or log viewer shows: the
// engine's byte-for-byte narrowing would drop a whole line for one character above U+00FF.
#include "engine/support/debug_trace.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

#include "engine/support/strings.hpp"
#include "platform/codepage.hpp"

namespace Lyra {

namespace {

std::mutex& TraceLock() {
    static std::mutex lock;
    return lock;
}

// Guarded by TraceLock(); empty means standard error.
DebugTraceSink& InstalledSink() {
    static DebugTraceSink sink;
    return sink;
}

void WriteToStandardError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void OutputDebugFormat(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::wstring wide = VFormatWString(format, arguments);
    va_end(arguments);
    const std::string text = platform::wide_to_utf8(wide);

    std::lock_guard lock(TraceLock());
    const DebugTraceSink& sink = InstalledSink();
    if (sink) {
        sink(text);
    } else {
        WriteToStandardError(text);
    }
}

DebugTraceSink SetDebugTraceSink(DebugTraceSink sink) {
    std::lock_guard lock(TraceLock());
    return std::exchange(InstalledSink(), std::move(sink));
}

ScopedDebugTraceSink::ScopedDebugTraceSink(DebugTraceSink sink) : mPrevious(SetDebugTraceSink(std::move(sink))) {}

ScopedDebugTraceSink::~ScopedDebugTraceSink() { SetDebugTraceSink(std::move(mPrevious)); }

}  // namespace Lyra
