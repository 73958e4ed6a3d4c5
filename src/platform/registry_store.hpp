// The engine's per-user settings in place of a system registry: typed values (string, binary, dword)
// by name under backslash key paths, matched without regard to case, kept in one text file that a
// person can read and edit (format in registry_text.hpp) and replaced atomically on every change.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_text.hpp"

namespace platform {

// <user configuration folder>/registry.txt
std::string default_registry_path();

class RegistryStore {
public:
    using LogSink = std::function<void(const std::string& line)>;

    enum class LoadResult {
        loaded,      // the file was read whole
        no_file,     // there is none yet: the store starts empty
        damaged,     // it could not be read or understood: kept aside as "<file>.bad", the store is empty
        unusable,    // a folder is in its place, or it cannot be reached: left alone, the store is empty
    };

    // Loads the file at `path` at once (see load()). What goes wrong is written to `log`, or to
    // standard error when it is empty; the sink must not call back into the store.
    explicit RegistryStore(std::string path, LogSink log = {});
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::string& path() const { return path_; }

    // Replaces the content with the file's. A file that cannot be read, is larger than
    // kMaxRegistryFileBytes or has one damaged line is moved aside as "<file>.bad" (replacing an older
    // one) and logged, and the store starts empty, so the engine's defaults apply and the next save
    // writes a clean file.
    LoadResult load();
    LoadResult last_load() const;

    // Writes the whole store; the folder is made when missing. The old file stays whole unless the new
    // one is completely in place. False with the reason in last_error(), which is also logged.
    bool save();
    std::string last_error() const;

    std::optional<RegistryValue> get(std::string_view key, std::string_view name) const;
    // Stores the value, making the key when it is new, and saves. False when the key path, name or
    // value is not valid (see registry_text.hpp) or the store would outgrow its bounds, and then
    // nothing changed; or when the file could not be written, and then the value is kept in memory
    // and written with the next change or save().
    bool set(std::string_view key, std::string_view name, RegistryType type, std::string_view bytes);
    // Removes the value (the key stays) and saves. False when there was no such value or the file
    // could not be written.
    bool erase_value(std::string_view key, std::string_view name);

    // The typed shorthands: a value of another type reads as absent.
    std::optional<std::uint32_t> get_dword(std::string_view key, std::string_view name) const;
    std::optional<std::string> get_string(std::string_view key, std::string_view name) const;
    bool set_dword(std::string_view key, std::string_view name, std::uint32_t number);
    bool set_string(std::string_view key, std::string_view name, std::string_view text);

    bool has_key(std::string_view key) const;
    // The key's value names as first written, sorted without regard to case.
    std::vector<std::string> value_names(std::string_view key) const;
    // What save() writes.
    std::string text() const;

    // While held, changes stay in memory and the file is left as it is (a start that may yet fail
    // writes nothing). release(true) writes what changed meanwhile and saves as usual from then
    // on; release(false) holds for good, so nothing of this store reaches the file any more.
    void hold();
    void release(bool write);

private:
    bool save_locked();
    void report(const std::string& line) const;

    const std::string path_;
    const LogSink log_;
    mutable std::mutex mutex_;
    RegistryContent content_;
    LoadResult last_load_ = LoadResult::no_file;
    bool is_unsaved_ = false;  // the last write failed, or the store is held: the file lags behind it
    bool is_held_ = false;
    bool is_released_for_good_ = false;
    std::string last_error_;
};

}  // namespace platform
