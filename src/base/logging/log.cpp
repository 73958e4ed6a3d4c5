// The settings table, the channels and their entries, and the program log. Filtering is split in
// two: a refused entry is turned away by one comparison against its record's quick limit; an entry
// that may pass loads the settings file on the first request and is then checked in full.
#include "base/logging/log.hpp"
#include "base/logging/program_log.hpp"

#include <algorithm>

#include "base/errors/crash_dump.hpp"
#include "base/logging/log_internal.hpp"
#include "base/logging/log_settings.hpp"

namespace tolva {

namespace detail {

// Decides which log entries pass and hands out the log stream locked for one message. A request
// that gets by the quick limit reaches open_entry(), which checks gate and record, and then
// open_on_stream(), which fetches the stream, locks its buffer and starts the entry. log_lock()
// guards the tag map and the making of the program log, while limits and suspend counts are
// atomics that can be read without it. hold_program_log() and continue_program_log() have to come
// before the first entry makes the log, since it takes its mode and held state then;
// start_program_log() or drop_program_log() later settles a held log.
constinit LogSettingsTable global_log_settings;

namespace {
// A depth rather than a flag, so that with nested guards entries stay refused until the outermost
// one ends. It is per thread: other threads may log meanwhile.
thread_local int t_log_io_depth = 0;
}

bool in_log_io() { return t_log_io_depth > 0; }
LogIoGuard::LogIoGuard() { ++t_log_io_depth; }
LogIoGuard::~LogIoGuard() { --t_log_io_depth; }

}  // namespace detail

// ----- settings ---------------------------------------------------------------------------------

void LogSettings::copy_from(const LogSettings& other) {
    // Each value is copied on its own, so a concurrent reader may see a mix of old and new limits.
    // The caller has to refresh the quick limits afterwards.
    suspend_count.store(other.suspend_count.load(std::memory_order_relaxed), std::memory_order_relaxed);
    for (int level = 0; level < 3; ++level) set_limit(level, other.limit(level));
}

LogSettingsTable::~LogSettingsTable() {
    if (this != &detail::global_log_settings) delete tags_;
}

// Visits the built-in and the run-time tags but neither the gate nor the default record, which
// callers handle themselves.
template <class Visit>
void LogSettingsTable::for_each_tag(Visit visit) {
    for (LogSettings& record : built_in_) visit(record);
    if (tags_ != nullptr)
        for (auto& entry : *tags_) visit(*entry.second);
}

// Takes no lock itself; log_settings_for() holds log_lock() around it because a new tag changes
// the map.
LogSettings& LogSettingsTable::settings_for(const std::string& name) {
    if (name == "!") return gate_;
    if (name == "*") return default_;
    if (LogSettings* found = find(name)) return *found;
    // The map is made on demand behind a pointer, which lets the global table be initialised at
    // compile time.
    if (tags_ == nullptr) tags_ = new std::unordered_map<std::string, std::unique_ptr<LogSettings>>();
    auto& record = (*tags_)[name];
    record = std::make_unique<LogSettings>(default_);
    // The copy starts with quick limits of INT_MAX, so they are derived here. Later changes to the
    // default reach this record only through copy_default_to_tags().
    refresh_record(*record, is_loaded_);
    return *record;
}

LogSettings* LogSettingsTable::find(const std::string& tag) {
    for (int i = 0; i < kBuiltInCount; ++i)
        if (tag == kBuiltInTags[i]) return &built_in_[i];
    if (tags_ == nullptr) return nullptr;
    const auto it = tags_->find(tag);
    return it != tags_->end() ? it->second.get() : nullptr;
}

void LogSettingsTable::copy_default_to_tags() {
    for_each_tag([this](LogSettings& record) { record.copy_from(default_); });
    refresh_quick_limits(is_loaded_);
}

// Limits only ever go down here: a limit of 3 lowers them to at most 2, and a record already at 1
// keeps 1. Tag records are not changed, but the gate still caps them.
void LogSettingsTable::lower_limits(int level_flags, int limit) {
    // limit - 1 without overflow: INT_MIN + 1 gives INT_MIN.
    const int lowered = limit == INT_MIN ? INT_MIN : limit - 1;
    for (int level = 0; level < 3; ++level) {
        // Bit n stands for level n, so flags of 5 touch errors and infos and leave warnings alone.
        if ((level_flags & (1 << level)) == 0) continue;
        gate_.set_limit(level, std::min(gate_.limit(level), lowered));
        default_.set_limit(level, std::min(default_.limit(level), lowered));
    }
    refresh_quick_limits(is_loaded_);
}

void LogSettingsTable::refresh_record(LogSettings& record, bool is_loaded) {
    for (int level = 0; level < 3; ++level) {
        // With the gate at 1 and the record at 3 the quick limit is 1. Suspend counts are not part
        // of it, so a suspended record is only noticed by the full check.
        const int quick = is_loaded ? std::min(gate_.limit(level), record.limit(level)) : INT_MAX;
        record.quick_limits[level].store(quick, std::memory_order_relaxed);
    }
}

// Has to run after any change of the gate, because every record's quick limit depends on it.
void LogSettingsTable::refresh_quick_limits(bool is_loaded) {
    is_loaded_ = is_loaded;
    refresh_record(default_, is_loaded);
    refresh_record(gate_, is_loaded);
    for_each_tag([this, is_loaded](LogSettings& record) { refresh_record(record, is_loaded); });
}

std::recursive_mutex& log_lock() {
    // Never deleted, so it still works for static objects that log during exit. It is recursive
    // because open_on_stream() holds it while calling default_log_stream(), which takes it again.
    static std::recursive_mutex* lock = new std::recursive_mutex();
    return *lock;
}

LogSettingsTable& log_settings_table() { return detail::global_log_settings; }

LogSettings& log_settings_for(const std::string& name) {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    return detail::global_log_settings.settings_for(name);
}

void lower_log_limits(int level_flags, int limit) {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    detail::global_log_settings.lower_limits(level_flags, limit);
}

// ----- streams and entries ----------------------------------------------------------------------

LogStream::LogStream() : std::ostream(nullptr) { init(&buffer_); }

// The base gets no buffer at first because buffer_ is not constructed yet; init() attaches it and
// clears the bad state that the null buffer caused.
LogStream::LogStream(const char* path, int mode) : std::ostream(nullptr) {
    buffer_.set_path(path, mode | open_mode::out);
    init(&buffer_);
}

LogStream::~LogStream() = default;

// Members are destroyed in reverse order, so the standard sentry finishes its work while the
// buffer's lock is still held.
LogStream::Sentry::Sentry(LogStream& stream) : lock_(stream.log_buffer()->lock()), sentry_(stream) {}

std::ostream& log_endl(std::ostream& out) {
    out.put('\n');
    out.flush();
    return out;
}

namespace {
std::atomic<LogStream*> g_program_log{nullptr};
std::atomic<bool> g_continue_program_log{false};

// The state goes from open to held only before the log exists, and from held to open or dropped
// once; dropped is final.
enum class ProgramLogState { open, held, dropped };
// Changed under log_lock(); read without it by the crash report's preparation, which may run
// under the log buffer's lock.
std::atomic<ProgramLogState> g_program_log_state{ProgramLogState::open};

void apply_program_log_state(LogStream& log) {
    const ProgramLogState state = g_program_log_state.load();
    if (state == ProgramLogState::open) return;
    log.log_buffer()->hold();
    if (state == ProgramLogState::dropped) log.log_buffer()->release(false);
}

// Does nothing unless the log is held, so starting or dropping without a hold, or a second time,
// has no effect.
void set_program_log_state(ProgramLogState state) {
    {
        std::lock_guard<std::recursive_mutex> guard(log_lock());
        if (g_program_log_state.load() != ProgramLogState::held) return;  // decided once
        g_program_log_state.store(state);
        if (LogStream* log = g_program_log.load(std::memory_order_acquire)) {
            log->log_buffer()->release(state == ProgramLogState::open);
        }
    }
    // Called after log_lock() has been left; the same function also runs as the opened hook, under
    // the buffer's lock.
    refresh_crash_report_paths();
}
}  // namespace

void continue_program_log() {
    // The open mode is chosen when the log is made; set later, this changes only what
    // crash_log_use() answers.
    g_continue_program_log.store(true);
    refresh_crash_report_paths();
}

void hold_program_log() {
    {
        std::lock_guard<std::recursive_mutex> guard(log_lock());
        // Once a log exists it may have written already, so it is left as it is.
        if (g_program_log_state.load() != ProgramLogState::open || g_program_log.load() != nullptr) return;
        g_program_log_state.store(ProgramLogState::held);
    }
    // A copy that ends before it knows whether it runs writes nothing: its file could be the
    // running copy's. What waited is dropped with the process.
    refresh_crash_report_paths();
}

void start_program_log() { set_program_log_state(ProgramLogState::open); }

void drop_program_log() { set_program_log_state(ProgramLogState::dropped); }

// Continuing wins over a held or dropped log. An open log whose file has not been opened yet
// counts as start_afresh, even if the stream exists.
CrashLogUse crash_log_use() {
    if (g_continue_program_log.load()) return CrashLogUse::add;
    if (g_program_log_state.load() != ProgramLogState::open) return CrashLogUse::none;
    return log_file_path().empty() ? CrashLogUse::start_afresh : CrashLogUse::add;
}

LogStream* default_log_stream() {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    LogStream* log = g_program_log.load(std::memory_order_acquire);
    if (log == nullptr) {
        // A continued log is appended to; otherwise the previous contents are cut when the file
        // opens.
        const int mode = g_continue_program_log.load() ? open_mode::out | open_mode::app | open_mode::ate
                                                       : open_mode::out | open_mode::trunc;
        log = new LogStream(log_file_name().c_str(), mode);
        // The file may open in a fall-back folder: a crash then writes its listing into that
        // file and its dump beside it.
        log->log_buffer()->set_opened_hook(&refresh_crash_report_paths);
        // Done before the pointer is published, so no thread can get the stream while it is not
        // yet held and flush into a file.
        apply_program_log_state(*log);
        g_program_log.store(log, std::memory_order_release);
    }
    return log;
}

// Worked out once and without a folder: an executable "game.v2.exe" gives "game.v2.log".
const FixedPath& log_file_name() {
    static const FixedPath name = [] {
        FixedPath path = program_base_name();
        path.append(".log");
        return path;
    }();
    return name;
}

std::string log_file_path() {
    LogStream* log = g_program_log.load(std::memory_order_acquire);
    if (log == nullptr) return std::string();
    return log->log_buffer()->opened_path();
}

FixedPath program_base_name() {
    FixedPath module;
    FixedPath base;
    if (module_file_path(module) != 0) {
        const SplitPath parts = split_path(module.range());
        // Copies the characters, since parts points into module, which ends with this function.
        base.assign(parts.name);
    }
    if (base.empty()) base.assign("_tolva");
    return base;
}

// ----- channels ---------------------------------------------------------------------------------

namespace {
std::unique_ptr<char[]> copy_of_tag(const char* tag) {
    const std::string_view text = tag ? tag : "";
    // make_unique zeroes the array, so the element after the text is already its terminator.
    auto copy = std::make_unique<char[]>(text.size() + 1);
    text.copy(copy.get(), text.size());
    return copy;
}
}  // namespace

// The initialisers rely on the order of declaration: owned_tag_ is filled before tag_ points into
// it and the record is looked up by it. Flags of 6 give a warning channel, as the warning bit is
// tested before info.
LogChannel::LogChannel(const char* tag, int level_flags, int verbosity)
    : stream_(nullptr), getter_(&default_log_stream), owned_tag_(copy_of_tag(tag)), tag_(owned_tag_.get()),
      settings_(&log_settings_for(std::string(tag_))), level_(log_level_from_flags(level_flags)),
      verbosity_(verbosity) {}

// With no getter, a null stream stays null and entries come back empty.
LogChannel::LogChannel(LogStream* stream, int level_flags, int verbosity)
    : stream_(stream), getter_(nullptr), tag_(""), settings_(&detail::global_log_settings.default_record()),
      level_(log_level_from_flags(level_flags)), verbosity_(verbosity) {}

LogEntry LogChannel::open_entry(int verbosity) const {
    load_log_settings();
    // The buffer's lock is recursive and would let this same thread back in, so entries asked for
    // during its own log I/O are refused here.
    if (detail::in_log_io()) return LogEntry();
    // The quick limit is not enough: it was INT_MAX if the settings had not been loaded, and it
    // leaves out suspend counts.
    if (!detail::global_log_settings.gate().lets_pass(level_, verbosity) ||
        !settings_->lets_pass(level_, verbosity))
        return LogEntry();
    return open_on_stream(tag_.data(), verbosity);
}

// Does not use this channel's own record or quick limit, so each call builds a string and takes
// log_lock(), even when the entry is refused.
LogEntry LogChannel::entry_for(const char* tag, int verbosity) const {
    load_log_settings();
    if (detail::in_log_io()) return LogEntry();
    const std::string tag_text(tag ? tag : "");
    {
        std::lock_guard<std::recursive_mutex> guard(log_lock());
        LogSettingsTable& table = detail::global_log_settings;
        LogSettings* record = table.find(tag_text);
        // An unknown tag is filtered by the default record and not added to the table.
        if (record == nullptr) record = &table.default_record();
        if (!table.gate().lets_pass(level_, verbosity) || !record->lets_pass(level_, verbosity))
            return LogEntry();
    }
    return open_on_stream(tag_text.c_str(), verbosity);
}

LogEntry LogChannel::open_on_stream(const char* tag, int verbosity) const {
    LogStream* stream = stream_.load(std::memory_order_acquire);
    if (stream == nullptr) {
        std::lock_guard<std::recursive_mutex> guard(log_lock());
        // Another thread may have stored the stream while this one waited for the lock, so it is
        // read again before the getter is called.
        stream = stream_.load(std::memory_order_acquire);
        if (stream == nullptr && getter_ != nullptr) {
            stream = getter_();
            stream_.store(stream, std::memory_order_release);
        }
    }
    if (stream == nullptr) return LogEntry();
    // The buffer's lock is taken after the global lock has been left, so the two are never held
    // in opposite orders by two threads.
    Ptr<LogStream::Sentry> sentry(new LogStream::Sentry(*stream));
    // Comes after the sentry, so the tag and level are set under the buffer's lock and stay in
    // force until the entry's last copy is gone.
    stream->log_buffer()->begin_entry(tag, level_, verbosity);
    return LogEntry(stream, std::move(sentry));
}

// ----- the object trace's stream --------------------------------------------------------------

// Has no path and no output mode: the first character written puts it in its bad state.
LogStream* detail::object_trace_stream() {
    // Never deleted, so the trace channel can still be used while static objects are destroyed.
    static LogStream* stream = new LogStream();
    return stream;
}

}  // namespace tolva
