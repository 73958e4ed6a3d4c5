// The error box's text and buttons, the recent-lines ring over the log file, and the assertion
// box's lock and nesting guard.
#include "base/errors/error_box.hpp"

#include <fstream>
#include <mutex>
#include <ostream>
#include <string>

#include "base/logging/log.hpp"
#include "platform/message_box.hpp"

namespace tolva {
namespace {

constexpr int kRingSlots = 10;
constexpr std::streamsize kLineCapacity = 259;  // 258 characters and the terminator

platform::MessageButtons buttons_for(int set) {
    if (set == (kErrorBoxCancel | kErrorBoxRetry)) return platform::MessageButtons::RetryCancel;
    if (set == (kErrorBoxCancel | kErrorBoxRetry | kErrorBoxIgnore)) return platform::MessageButtons::AbortRetryIgnore;
    return platform::MessageButtons::Ok;
}

int result_of(platform::MessageAnswer answer) {
    switch (answer) {
        case platform::MessageAnswer::Cancel:
        case platform::MessageAnswer::Abort: return kErrorBoxCancel;
        case platform::MessageAnswer::Retry: return kErrorBoxRetry;
        case platform::MessageAnswer::Ignore: return kErrorBoxIgnore;
        default: return 0;
    }
}

struct AssertionState {
    std::recursive_mutex lock;  // the same thread may come back while its box is open
    int depth = -1;
};

AssertionState& assertion_state() {
    static AssertionState* state = new AssertionState;  // outlives static objects that assert
    return *state;
}

}  // namespace

std::string recent_log_lines(const std::string& path) {
    if (path.empty()) return {};
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::string slots[kRingSlots];
    int slot = 0;
    char line[kLineCapacity];
    for (;;) {
        line[0] = '\0';
        file.getline(line, kLineCapacity);
        slots[slot] = line;
        if (!file) break;  // end of file, or a line too long: this slot is the last one read
        slot = (slot + 1) % kRingSlots;
    }
    std::string text;
    for (int i = 1; i <= kRingSlots; ++i) {
        const std::string& entry = slots[(slot + i) % kRingSlots];
        if (entry.empty()) continue;
        text += entry;
        text += '\n';
    }
    return text;
}

std::string log_excerpt(LogStream* stream) {
    if (stream == nullptr) return {};
    const LogFileBuf& buffer = *stream->log_buffer();
    // Quoted only once this run opened the file with its own text: before that (nothing logged
    // yet, or a copy that does not yet know whether it runs), the file of that name is an earlier
    // run's, or a running copy's.
    const std::string opened = buffer.opened_path();
    return "Recent log entries (\"" + buffer.path() + "\"):\n" + (opened.empty() ? "" : recent_log_lines(opened)) + '\n';
}

int report_error(const char* message, const char* caption, int buttons, const void* owner, const char* extra) {
    (void)owner;  // the platform's boxes stay above the game's window on their own
    try {
        // Cancel alone is never offered.
        if ((buttons & (kErrorBoxRetry | kErrorBoxIgnore)) == 0) buttons &= ~kErrorBoxCancel;

        std::string text;
        if (message) {
            text += message;
            text += "\n\n";
        }
        // The log the untagged info channel writes to, when that channel has been used.
        text += log_excerpt(log_info.stream());
        if (extra) text += extra;

        platform::MessageBoxRequest request;
        request.title = caption ? caption : "";
        request.text = std::move(text);
        request.buttons = buttons_for(buttons);
        request.icon = platform::MessageIcon::Error;
        request.default_button = request.buttons == platform::MessageButtons::AbortRetryIgnore ? 1 : 0;
        request.topmost = true;
        return result_of(platform::show_message_box(request));
    } catch (const std::exception& error) {
        try {
            log_error.write("q::report_error() failed with std::exception: ") << error.what() << log_endl;
        } catch (...) {
        }
    } catch (...) {
        try {
            log_error.write("q::report_error() failed") << log_endl;
        } catch (...) {
        }
    }
    return kErrorBoxCancel;
}

int report_exception(const std::exception& exception, const char* caption, int buttons, const void* owner,
                     const char* extra) {
    return report_error(exception.what(), caption, buttons, owner, extra);
}

int show_assertion_message(const RaisePoint& point, const char* message) {
    AssertionState& state = assertion_state();
    std::lock_guard guard(state.lock);
    ++state.depth;
    if (state.depth > 0) {
        --state.depth;
        try {
            log_assertion.write("Nested failed assertion: \n")
                << "    " << raise_location(point) << (message ? message : "") << '\n'
                << std::flush;
        } catch (...) {
        }
        return 1;
    }
    bool depth_restored = false;
    try {
        std::string extra;
        if (point.file && point.file[0]) extra += std::string("File:     ") + point.file + "\n";
        if (point.line != 0) extra += "Line:     " + std::to_string(point.line) + "\n";
        if (point.function) extra += std::string("Function: ") + point.function + "\n";
        extra +=
            "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\n"
            "Press 'Ignore' to continue program execution\n";
        const int result = report_error(message, "Assertion failed!", 7, nullptr, extra.c_str());
        --state.depth;
        depth_restored = true;
        if (result == kErrorBoxIgnore) return 1;
        if (result == kErrorBoxRetry) return 0;
        return 2;
    } catch (...) {
        if (!depth_restored) --state.depth;
        try {
            log_assertion.write("\n    ") << raise_location(point) << log_endl
                                          << "    Unexpected exception within q::show_assertion_message()" << log_endl;
        } catch (...) {
        }
        return 2;
    }
}

}  // namespace tolva
