// Tagged log channels and the program's log file. A channel hands out entries: an entry is the log
// stream locked for one message, and its text reaches the file as "[tag] level: text" with
// continuation lines indented under the first. What passes is decided per level and verbosity by a
// process-wide gate, a default record and a record per tag (see base/log_settings.hpp).
#pragma once

#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/files/file.hpp"
#include "base/files/fixed_path.hpp"
#include "base/objects/ptr.hpp"

namespace tolva {

// Levels, and the bits that name them in level flags and in the settings file.
inline constexpr int kLogError = 0;
inline constexpr int kLogWarning = 1;
inline constexpr int kLogInfo = 2;
inline constexpr int kLogErrorBit = 1;
inline constexpr int kLogWarningBit = 2;
inline constexpr int kLogInfoBit = 4;
inline constexpr int kLogAllBits = 7;

// Level flags as channels take them: bit 1 error, otherwise bit 2 warning, otherwise info.
constexpr int log_level_from_flags(int flags) {
    return (flags & kLogErrorBit) ? kLogError : (flags & kLogWarningBit) ? kLogWarning : kLogInfo;
}

// One filtering record. A record lets nothing pass while its suspend count is above 0; otherwise
// an entry passes when its verbosity is at most the record's limit for its level.
class LogSettings {
public:
    constexpr LogSettings() : suspend_count(0), limits{INT_MAX, INT_MAX, INT_MAX}, quick_limits{INT_MAX, INT_MAX, INT_MAX} {}
    LogSettings(const LogSettings& other) : LogSettings() { copy_from(other); }
    LogSettings& operator=(const LogSettings&) = delete;

    // Copies the suspend count and the limits (not the quick limits, which the table derives).
    void copy_from(const LogSettings& other);
    bool lets_pass(int level, int verbosity) const {
        return suspend_count.load(std::memory_order_relaxed) <= 0 &&
               verbosity <= limits[level].load(std::memory_order_relaxed);
    }
    int limit(int level) const { return limits[level].load(std::memory_order_relaxed); }
    void set_limit(int level, int value) { limits[level].store(value, std::memory_order_relaxed); }

    std::atomic<int> suspend_count;
    std::atomic<int> limits[3];
    // The smaller of this record's and the gate's limit (INT_MAX until the settings file has been
    // read): an entry above it is refused by this one comparison, without lock or allocation.
    std::atomic<int> quick_limits[3];
};

// The process's settings: the gate ("!"), the default ("*") and one record per tag. Records keep
// their address for the life of the process (channels point at them). The library's own tags have
// records built in, so that its channels need no start-up code and work from any static object.
class LogSettingsTable {
public:
    static constexpr int kBuiltInCount = 3;
    static constexpr const char* kBuiltInTags[kBuiltInCount] = {"exception", "tolva.io", "assertion"};

    constexpr LogSettingsTable() = default;
    LogSettingsTable(const LogSettingsTable&) = delete;
    LogSettingsTable& operator=(const LogSettingsTable&) = delete;
    // The process's own table keeps its records to the very end: channels of static objects may
    // still use them during exit.
    ~LogSettingsTable();

    constexpr LogSettings& gate() { return gate_; }
    constexpr LogSettings& default_record() { return default_; }
    constexpr LogSettings& built_in_record(int index) { return built_in_[index]; }
    // "!" the gate, "*" the default, any other name its tag's record, made as a copy of the
    // default record when new.
    LogSettings& settings_for(const std::string& name);
    // The tag's record, or null when the table has none.
    LogSettings* find(const std::string& tag);
    // Copies the default record into every tag's record.
    void copy_default_to_tags();
    // Lowers the gate's and the default's limit of each flagged level to at most limit - 1.
    void lower_limits(int level_flags, int limit);
    // Refreshes every quick limit; with is_loaded false they all stay open so that the first entry
    // request reaches the settings file.
    void refresh_quick_limits(bool is_loaded);
    bool is_loaded() const { return is_loaded_; }

private:
    void refresh_record(LogSettings& record, bool is_loaded);
    template <class Visit>
    void for_each_tag(Visit visit);

    LogSettings gate_;
    LogSettings default_;
    LogSettings built_in_[kBuiltInCount];
    std::unordered_map<std::string, std::unique_ptr<LogSettings>>* tags_ = nullptr;
    bool is_loaded_ = false;
};

// The global log lock: it guards the settings table and the making of the program log.
std::recursive_mutex& log_lock();
LogSettingsTable& log_settings_table();
// The record for a name in the process's table (under the global lock).
LogSettings& log_settings_for(const std::string& name);
// Lowers the gate's and the default's limits; the program entry calls it first thing with all
// three levels and 0x80000001, which closes every level until the settings file opens it.
void lower_log_limits(int level_flags, int limit);
inline void limit_log_verbosity(int level_flags, int limit) { lower_log_limits(level_flags, limit); }

class LogFileBuf : public std::streambuf {
public:
    LogFileBuf();
    ~LogFileBuf() override;

    // Stores the path (null or empty clears it) and the mode (0 with no path). The file itself is
    // opened at the first flush.
    void set_path(const char* path, int mode);
    // The path the buffer will open, or, once opened, the full path of the file it writes; empty
    // when there is none or it failed to open.
    std::string path() const;
    // The full path of the file once it has been opened, else empty.
    std::string opened_path() const;

    // Starts an entry: text of another tag or level still pending is flushed first.
    void begin_entry(const char* tag, int level, int verbosity);

    // Runs `hook` each time the buffer has opened its file (null: nothing). It runs under the
    // buffer's lock with the log's own entries refused.
    void set_opened_hook(void (*hook)());

    // While held, flushed text waits in memory and no file is opened. release(true) opens the
    // file and writes what waited; release(false) drops it, and all later text, so that no file
    // is ever opened. What waits is kept up to kMaxHeldBytes: text past that is left out, and
    // release(true) writes a line that says how much.
    void hold();
    void release(bool write);
    static constexpr std::size_t kMaxHeldBytes = 256 * 1024;

    std::recursive_mutex& lock() { return lock_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool flush_pending(const char* extra, std::size_t extra_count);
    void open_file();

    mutable std::recursive_mutex lock_;
    bool debugger_attached_;
    File file_;
    int mode_ = 0;
    std::string path_;
    bool path_is_opened_ = false;
    void (*opened_hook_)() = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::string tag_;
    int level_ = kLogInfo;
    int verbosity_ = 0;
    std::string prefix_;
    bool at_entry_start_ = true;
    bool at_line_start_ = false;
    std::string output_;
    bool is_held_ = false;
    bool is_dropped_ = false;
    std::string held_;
    std::size_t held_left_out_ = 0;
};

class LogStream : public std::ostream {
public:
    LogStream();
    LogStream(const char* path, int mode);
    ~LogStream() override;

    LogFileBuf* log_buffer() { return &buffer_; }

    // The buffer's lock for the entry's whole life, and the stream's standard sentry inside it (the
    // lock comes first so that no other thread's entry touches the stream's state meanwhile).
    class Sentry {
    public:
        explicit Sentry(LogStream& stream);
        Sentry(const Sentry&) = delete;
        Sentry& operator=(const Sentry&) = delete;

    private:
        std::unique_lock<std::recursive_mutex> lock_;
        std::ostream::sentry sentry_;
    };

private:
    LogFileBuf buffer_;
};

// One message: the locked stream, or nothing when the entry was filtered out (then writing to it
// does nothing). Copies share the lock; it is released when the last copy goes.
class LogEntry {
public:
    LogEntry() = default;
    LogEntry(std::ostream* stream, Ptr<LogStream::Sentry> sentry)
        : stream_(stream), sentry_(std::move(sentry)) {}

    explicit operator bool() const { return stream_ != nullptr; }
    std::ostream* stream() const { return stream_; }

    LogEntry& write(const char* text) {
        if (stream_ && text) *stream_ << text;
        return *this;
    }
    LogEntry& write(const std::string& text) {
        if (stream_) *stream_ << text;
        return *this;
    }
    LogEntry& apply(std::ostream& (*manipulator)(std::ostream&)) {
        if (stream_) manipulator(*stream_);
        return *this;
    }
    LogEntry& operator<<(std::ostream& (*manipulator)(std::ostream&)) { return apply(manipulator); }
    template <class T>
    LogEntry& operator<<(const T& value) {
        if (stream_) *stream_ << value;
        return *this;
    }

private:
    std::ostream* stream_ = nullptr;
    Ptr<LogStream::Sentry> sentry_;
};

// Ends an entry: a line feed, then a flush.
std::ostream& log_endl(std::ostream& out);

// The program log, made on first use. It is never destroyed, so that static objects may still log
// while the program exits.
LogStream* default_log_stream();
// The log file's name: the executable's base name and ".log" ("_tolva.log" without one).
const FixedPath& log_file_name();
// The full path of the log file actually opened, or empty (no log yet, or none could be made).
std::string log_file_path();

class LogChannel {
public:
    using StreamGetter = LogStream* (*)();

    // A channel of the program log with its tag's record.
    LogChannel(const char* tag, int level_flags, int verbosity);
    // A channel on its own stream: no tag, filtered by the default record.
    LogChannel(LogStream* stream, int level_flags, int verbosity);
    // The library's own channels, made without start-up code: a tag that lives as long as the
    // program, the record that filters it and where the stream comes from.
    struct BuiltIn {};
    constexpr LogChannel(BuiltIn, std::string_view tag, int level, int verbosity, LogSettings* record,
                         StreamGetter getter = &default_log_stream)
        : stream_(nullptr), getter_(getter), tag_(tag), settings_(record), level_(level),
          verbosity_(verbosity) {}

    LogChannel(const LogChannel&) = delete;
    LogChannel& operator=(const LogChannel&) = delete;

    // An open entry when the entry passes the filter, otherwise an empty one.
    LogEntry entry(int verbosity) const {
        if (verbosity > settings_->quick_limits[level_].load(std::memory_order_relaxed)) return LogEntry();
        return open_entry(verbosity);
    }
    LogEntry entry_default() const { return entry(verbosity_); }
    // Like entry(), but filtered and prefixed by the given tag (its record, or the default).
    LogEntry entry_for(const char* tag, int verbosity) const;
    LogEntry entry_for(const char* tag) const { return entry_for(tag, verbosity_); }
    // entry_default() with the text streamed into it.
    LogEntry write(const char* text) const { return entry_default().write(text); }
    LogEntry write(const std::string& text) const { return entry_default().write(text); }
    LogEntry write_message(const char* text) const { return write(text); }
    LogEntry write_message(const std::string& text) const { return write(text); }

    std::string_view tag() const { return tag_; }
    int level() const { return level_; }
    int verbosity() const { return verbosity_; }
    // The stream the channel writes to, or null until its first entry that passed needed it.
    LogStream* stream() const { return stream_.load(std::memory_order_acquire); }

private:
    LogEntry open_entry(int verbosity) const;
    LogEntry open_on_stream(const char* tag, int verbosity) const;

    mutable std::atomic<LogStream*> stream_;
    StreamGetter getter_;
    // A tag made at run time, owned here. Not a std::string: a constinit channel needs a member
    // every compiler can build at compile time, and clang with libstdc++ cannot build a string.
    std::unique_ptr<char[]> owned_tag_;
    std::string_view tag_;  // always terminated: a literal or owned_tag_
    LogSettings* settings_;
    int level_;
    int verbosity_;
};

namespace detail {
extern constinit LogSettingsTable global_log_settings;
constexpr LogSettings* default_log_record() { return &global_log_settings.default_record(); }
constexpr LogSettings* built_in_log_record(int index) { return &global_log_settings.built_in_record(index); }
LogStream* object_trace_stream();
}  // namespace detail

// The untagged channels (prefix "[] "), filtered by the default record.
inline constinit LogChannel log_error{LogChannel::BuiltIn{}, "", kLogError, 0, tolva::detail::default_log_record()};
inline constinit LogChannel log_warning{LogChannel::BuiltIn{}, "", kLogWarning, 0, tolva::detail::default_log_record()};
inline constinit LogChannel log_info{LogChannel::BuiltIn{}, "", kLogInfo, 0, tolva::detail::default_log_record()};

// The library's own channels.
// The raise point.
inline constinit LogChannel log_exception{LogChannel::BuiltIn{}, "exception", kLogError, 0, tolva::detail::built_in_log_record(0)};
// The assertion box.
inline constinit LogChannel log_assertion{LogChannel::BuiltIn{}, "assertion", kLogError, 0, tolva::detail::built_in_log_record(2)};

namespace io {
// "tolva.io": files opened (info), failed reads and skipped objects (warning), failures of files,
// streams and registries (error).
inline constinit LogChannel log_info{LogChannel::BuiltIn{}, "tolva.io", kLogInfo, 0, tolva::detail::built_in_log_record(1)};
inline constinit LogChannel log_warning{LogChannel::BuiltIn{}, "tolva.io", kLogWarning, 0, tolva::detail::built_in_log_record(1)};
inline constinit LogChannel log_error{LogChannel::BuiltIn{}, "tolva.io", kLogError, 0, tolva::detail::built_in_log_record(1)};
// The object trace: an info channel on a stream of its own that drops everything.
inline constinit LogChannel log_object_trace{LogChannel::BuiltIn{}, "", kLogInfo, 0, tolva::detail::default_log_record(),
                                             &tolva::detail::object_trace_stream};
}  // namespace io

}  // namespace tolva
