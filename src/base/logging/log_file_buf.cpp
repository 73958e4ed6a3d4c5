// The log's stream buffer: one page of text per flush, written behind the entry's prefix with
// continuation lines indented under it; the file is opened at the first flush through the fall-back
// folders, and errors and warnings also go to the debugger's output when one was attached.
#include <cstdio>
#include <fstream>
#include <string>

#include "base/files/file_system.hpp"
#include "base/logging/log.hpp"
#include "base/logging/log_internal.hpp"

namespace tolva {

namespace {

// A tracer (gdb, strace) shows in the process status as a non-zero TracerPid.
bool is_debugger_attached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    }
    return false;
}

// What a debugger shows as the program's debug output: its standard error.
void debugger_output(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

constexpr std::size_t kPutAreaSize = kPageSize - 2;

}  // namespace

LogFileBuf::LogFileBuf() : debugger_attached_(is_debugger_attached()) {}

// Pending text is dropped, not flushed: the destructor must not write or throw.
LogFileBuf::~LogFileBuf() = default;

void LogFileBuf::set_path(const char* path, int mode) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (path == nullptr || path[0] == '\0') {
        path_.clear();
        mode_ = 0;
    } else {
        path_ = path;
        mode_ = mode;
    }
    path_is_opened_ = false;
}

std::string LogFileBuf::path() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return path_;
}

void LogFileBuf::set_opened_hook(void (*hook)()) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    opened_hook_ = hook;
}

std::string LogFileBuf::opened_path() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return path_is_opened_ ? path_ : std::string();
}

void LogFileBuf::begin_entry(const char* tag, int level, int verbosity) {
    const char* tag_text = tag ? tag : "";
    if (pptr() != pbase() && (tag_ != tag_text || level != level_)) flush_pending(nullptr, 0);
    tag_ = tag_text;
    level_ = level;
    verbosity_ = verbosity;
    const char* level_word = level == kLogError ? "error: " : level == kLogWarning ? "warning: " : "";
    prefix_.clear();
    prefix_.push_back('[');
    prefix_.append(tag_);
    prefix_.append("] ").append(level_word);
    at_entry_start_ = true;
    at_line_start_ = false;
}

void LogFileBuf::open_file() {
    // The file layer logs its openings; the guard keeps those messages out of this very log.
    detail::LogIoGuard guard;
    std::string opened;
    if (open_in_fallback_folders(file_, path_.c_str(), mode_, &opened)) {
        path_ = opened;
        path_is_opened_ = true;
        if (opened_hook_ != nullptr) opened_hook_();
    } else {
        // Never tried again: the log runs on without a file.
        path_.clear();
    }
}

bool LogFileBuf::flush_pending(const char* extra, std::size_t extra_count) {
    char* begin = pbase();
    std::size_t count = static_cast<std::size_t>(pptr() - pbase());
    // The put area leaves room for the one character overflow() hands over.
    if (extra_count != 0 && begin != nullptr) begin[count++] = *extra;
    if (count == 0) return true;

    if (!is_held_ && !file_.is_open() && !path_.empty() && !path_is_opened_) open_file();

    const std::size_t indent = prefix_.size();
    output_.clear();
    if (at_entry_start_) {
        output_ += prefix_;
        at_entry_start_ = false;
    } else if (at_line_start_) {
        output_.append(indent, ' ');
        at_line_start_ = false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        output_ += begin[i];
        if (begin[i] == '\n' && i + 1 < count) output_.append(indent, ' ');
    }
    if (begin[count - 1] == '\n') at_line_start_ = true;

    bool is_written = false;
    if (is_held_) {
        // Bounded, since a copy that takes long to decide whether it runs must not grow without end.
        // Once anything is left out, all that follows is too: the file keeps an unbroken beginning.
        const bool fits = held_left_out_ == 0 && held_.size() + output_.size() <= kMaxHeldBytes;
        if (!is_dropped_ && fits) held_ += output_;
        if (!is_dropped_ && !fits) held_left_out_ += output_.size();
        is_written = true;
    }
    if (debugger_attached_ && (level_ == kLogError || level_ == kLogWarning)) {
        debugger_output(output_);
        is_written = true;
    }
    if (!is_held_ && file_.is_open()) {
        detail::LogIoGuard guard;
        if (file_.write(output_.data(), static_cast<std::uint32_t>(output_.size())) > 0) is_written = true;
    }
    setp(buffer_.get(), buffer_.get() + kPutAreaSize);
    return is_written;
}

void LogFileBuf::hold() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    is_held_ = true;
}

void LogFileBuf::release(bool write) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!is_held_ || is_dropped_) return;
    std::string waited;
    waited.swap(held_);
    if (!write) {
        // Held for good: the stream goes on taking text, which goes nowhere.
        is_dropped_ = true;
        return;
    }
    if (held_left_out_ != 0) {
        waited += "[log] warning: " + std::to_string(held_left_out_) +
                  " more bytes logged while the log waited were left out\n";
        held_left_out_ = 0;
    }
    is_held_ = false;
    if (waited.empty()) return;  // the file opens with the first text, as it would have
    if (!file_.is_open() && !path_.empty() && !path_is_opened_) open_file();
    if (file_.is_open()) {
        detail::LogIoGuard guard_io;
        file_.write(waited.data(), static_cast<std::uint32_t>(waited.size()));
    }
}

LogFileBuf::int_type LogFileBuf::overflow(int_type c) {
    if ((mode_ & open_mode::out) == 0) return traits_type::eof();
    const bool has_char = !traits_type::eq_int_type(c, traits_type::eof());
    if (!buffer_) {
        buffer_.reset(new char[kPageSize]);
        setp(buffer_.get(), buffer_.get() + kPutAreaSize);
        if (has_char) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
            return c;
        }
        return 0;
    }
    const char ch = has_char ? traits_type::to_char_type(c) : '\0';
    if (!flush_pending(&ch, has_char ? 1 : 0)) return traits_type::eof();
    return has_char ? c : 0;
}

int LogFileBuf::sync() { return flush_pending(nullptr, 0) ? 0 : -1; }

}  // namespace tolva
