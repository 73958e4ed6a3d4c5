// The registry store's file handling: bounded reading, keeping a damaged file aside, atomic saves
// after every change.
#include "platform/registry_store.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/atomic_file.hpp"
#include "platform/player_files.hpp"
#include "platform/paths.hpp"
#include "platform/small_file.hpp"

namespace platform {
namespace {

// The store keeps the parsed settings in memory under one mutex and rewrites the whole file from
// them after a change. Public calls take the lock and look names up in folded form; the typed
// shorthands go through get and set and so take none themselves. Loading parses the file into
// content_, or leaves it empty when that fails. Changes end in save_locked, which either writes
// or, while the store is held, only marks it unsaved until release(true).
std::string dword_bytes(std::uint32_t number) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(number >> (8 * i) & 0xFF);
    return bytes;
}

// The slash stays on the result: "a/b.txt" gives "a/", and a bare "b.txt" gives an empty string,
// which save_locked takes as no folder to make.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string default_registry_path() { return user_config_folder() + "registry.txt"; }

// The load runs in the body, once every member exists, because it locks mutex_ and may already
// report through log_.
RegistryStore::RegistryStore(std::string path, LogSink log) : path_(std::move(path)), log_(std::move(log)) { load(); }

RegistryStore::LoadResult RegistryStore::load() {
    std::lock_guard lock(mutex_);
    // Cleared before anything can fail, so every early return below leaves an empty store rather
    // than the former content.
    content_ = {};
    is_unsaved_ = false;
    const std::string file = resolve_path(path_);
    struct stat status;
    // Asked first for its errno, which tells a file that does not exist yet (normal on a first
    // start, so nothing is logged) from one that exists but cannot be reached.
    if (::stat(file.c_str(), &status) != 0) {
        // A file in place of a folder on the way (ENOTDIR) also means there is no settings file yet.
        if (errno == ENOENT || errno == ENOTDIR) return last_load_ = LoadResult::no_file;
        report("settings: \"" + file + "\" cannot be reached (" + std::strerror(errno) +
               "); starting with the defaults");
        return last_load_ = LoadResult::unusable;
    }

    const SmallFile read = read_small_regular_file(file, kMaxRegistryFileBytes);
    // Gone since the look above: as if it had been so then.
    if (read.outcome == SmallFile::Outcome::missing) return last_load_ = LoadResult::no_file;
    if (read.outcome == SmallFile::Outcome::not_regular) {
        report("settings: \"" + file + "\" is not a file; starting with the defaults");
        return last_load_ = LoadResult::unusable;
    }
    // For the outcomes left over, the reader's own reason goes into the report; a file that was
    // read but does not parse gets the parser's reason, with its line number, instead.
    std::string problem = read.problem;
    if (read.outcome == SmallFile::Outcome::read) {
        std::string where;
        // A failed parse empties content_ again, so no half-read settings survive the lines before
        // the damaged one.
        if (parse_registry(read.bytes, content_, &where)) return last_load_ = LoadResult::loaded;
        problem = "is damaged (" + where + ")";
    }
    const std::string aside = file + ".bad";
    // A process that does not own the player's files must not rename them. The result is still
    // damaged and the store still starts empty.
    if (!owns_player_files()) {
        report("settings: \"" + file + "\" " + problem + "; left where it is, starting with the defaults");
    } else if (::rename(file.c_str(), aside.c_str()) == 0) {
        report("settings: \"" + file + "\" " + problem + "; kept as \"" + aside + "\", starting with the defaults");
    } else {
        report("settings: \"" + file + "\" " + problem + " and cannot be moved aside (" + std::strerror(errno) +
               "); starting with the defaults");
    }
    return last_load_ = LoadResult::damaged;
}

RegistryStore::LoadResult RegistryStore::last_load() const {
    std::lock_guard lock(mutex_);
    return last_load_;
}

bool RegistryStore::save() {
    std::lock_guard lock(mutex_);
    return save_locked();
}

std::string RegistryStore::last_error() const {
    std::lock_guard lock(mutex_);
    return last_error_;
}

// Returns a copy, so the caller's value stays valid after the lock is let go and the store
// changes.
std::optional<RegistryValue> RegistryStore::get(std::string_view key, std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto found_key = content_.keys.find(fold_registry_name(key));
    if (found_key == content_.keys.end()) return std::nullopt;
    const auto found = found_key->second.values.find(fold_registry_name(name));
    if (found == found_key->second.values.end()) return std::nullopt;
    return found->second.value;
}

bool RegistryStore::set(std::string_view key, std::string_view name, RegistryType type, std::string_view bytes) {
    const RegistryValue value{type, std::string(bytes)};
    std::lock_guard lock(mutex_);
    // Checked before anything is touched, since the text format writes key paths without escapes
    // and the reader refuses whatever breaks these rules.
    if (!is_valid_registry_key_path(key) || !is_valid_registry_value_name(name) || !is_valid_registry_value(value)) {
        last_error_ = "the setting \"" + std::string(key) + "\\" + std::string(name) +
                      "\" is refused: the key path, the name or the value is not valid";
        return false;
    }
    const std::string folded_key = fold_registry_name(key);
    const std::string folded_name = fold_registry_name(name);
    const auto existing_key = content_.keys.find(folded_key);
    if (existing_key != content_.keys.end()) {
        const auto existing = existing_key->second.values.find(folded_name);
        // The is_unsaved_ test matters: after a failed write, setting the same value again must
        // not stop here but go on to save_locked and retry the file.
        if (existing != existing_key->second.values.end() && existing->second.value == value && !is_unsaved_) {
            return true;  // already so, and on disk
        }
    }

    // Kept to undo the change when the store would outgrow what it can read back.
    const std::optional<RegistryKey> key_before =
        existing_key == content_.keys.end() ? std::nullopt : std::optional<RegistryKey>(existing_key->second);
    // Saved beside the key because the total spans all keys and restoring one key would not
    // correct it.
    const std::size_t count_before = content_.value_count;
    // Puts back the whole former key, or removes the one just made, so a refused change leaves
    // neither an empty key nor a wrong count behind.
    const auto undo = [&](const std::string& why) {
        if (key_before) content_.keys[folded_key] = *key_before;
        else content_.keys.erase(folded_key);
        content_.value_count = count_before;
        last_error_ = "the setting \"" + std::string(key) + "\\" + std::string(name) + "\" is refused: " + why;
        return false;
    };

    auto [entry, is_new_key] = content_.keys.try_emplace(folded_key);
    // Only a new key takes the caller's spelling. After "Sound", a set under "SOUND" finds the
    // same folded entry and the file goes on showing "Sound".
    if (is_new_key) entry->second.path = key;
    auto [named, is_new_value] = entry->second.values.try_emplace(folded_name);
    if (is_new_value) {
        named->second.name = name;
        ++content_.value_count;
    }
    named->second.value = value;
    // The limits are tested after the insert, so a store holding exactly the greatest number
    // passes and one more is undone.
    if (content_.keys.size() > kMaxRegistryKeys) return undo("too many keys");
    if (content_.value_count > kMaxRegistryValues) return undo("too many values");
    // Only the formatted text tells the true size, as escaping stretches it: one control byte in a
    // string becomes four characters, such as \x01.
    if (format_registry(content_).size() > kMaxRegistryFileBytes) return undo("the settings file would grow too large");
    // A failed write is not undone: the value stays in memory with is_unsaved_ set, unlike a
    // refusal above.
    return save_locked();
}

bool RegistryStore::erase_value(std::string_view key, std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto found_key = content_.keys.find(fold_registry_name(key));
    // The key test must come first, as the second half reads through found_key. Erasing by name
    // returns 0 when there was nothing to remove.
    if (found_key == content_.keys.end() || found_key->second.values.erase(fold_registry_name(name)) == 0) {
        last_error_ = "there is no setting \"" + std::string(key) + "\\" + std::string(name) + "\" to erase";
        return false;
    }
    --content_.value_count;
    return save_locked();
}

// Takes no lock of its own: get locks mutex_, which is not recursive, so locking here as well
// would hang.
std::optional<std::uint32_t> RegistryStore::get_dword(std::string_view key, std::string_view name) const {
    const std::optional<RegistryValue> value = get(key, name);
    if (!value || value->type != RegistryType::dword || value->bytes.size() != 4) return std::nullopt;
    std::uint32_t number = 0;
    for (int i = 0; i < 4; ++i) {
        // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended:
        // 0xFF as a signed char would otherwise turn into 0xFFFFFFFF and fill the higher bytes.
        number |= static_cast<std::uint32_t>(static_cast<unsigned char>(value->bytes[static_cast<std::size_t>(i)]))
                  << (8 * i);
    }
    return number;
}

std::optional<std::string> RegistryStore::get_string(std::string_view key, std::string_view name) const {
    std::optional<RegistryValue> value = get(key, name);
    if (!value || value->type != RegistryType::string) return std::nullopt;
    return std::move(value->bytes);
}

bool RegistryStore::set_dword(std::string_view key, std::string_view name, std::uint32_t number) {
    return set(key, name, RegistryType::dword, dword_bytes(number));
}

bool RegistryStore::set_string(std::string_view key, std::string_view name, std::string_view text) {
    return set(key, name, RegistryType::string, text);
}

bool RegistryStore::has_key(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return content_.keys.count(fold_registry_name(key)) != 0;
}

std::vector<std::string> RegistryStore::value_names(std::string_view key) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    const auto found = content_.keys.find(fold_registry_name(key));
    if (found == content_.keys.end()) return names;
    // The folded name serves only for look-up; callers get the spelling stored with the value.
    for (const auto& [folded, named] : found->second.values) names.push_back(named.name);
    return names;
}

std::string RegistryStore::text() const {
    std::lock_guard lock(mutex_);
    return format_registry(content_);
}

void RegistryStore::hold() {
    std::lock_guard lock(mutex_);
    // Once released for good the store is held already and must stay so, hence a later hold
    // changes nothing.
    if (!is_released_for_good_) is_held_ = true;
}

void RegistryStore::release(bool write) {
    std::lock_guard lock(mutex_);
    if (!is_held_ || is_released_for_good_) return;
    if (!write) {
        // is_held_ is left true on purpose: save_locked then keeps answering true without writing,
        // and both hold and release do nothing from here on.
        is_released_for_good_ = true;
        return;
    }
    is_held_ = false;
    // A failure here is not returned, but save_locked logs it and leaves is_unsaved_ set, so the
    // next change or save tries again.
    if (is_unsaved_) save_locked();
}

// The caller must already hold mutex_. True means either written or kept in memory by a held
// store.
bool RegistryStore::save_locked() {
    if (is_held_) {
        // Kept in memory, as the held store promises; written at its release.
        is_unsaved_ = true;
        return true;
    }
    const std::string text = format_registry(content_);
    std::string error;
    bool is_saved = false;
    // Can happen although set checks the size: a file edited by hand to just under the limit grows
    // when rewritten, as the header is added and a raw tab in a string becomes \t.
    if (text.size() > kMaxRegistryFileBytes) {
        error = "the settings would be larger than the store can read back";
    } else {
        const std::string folder = folder_of(path_);
        if (folder.empty() || create_folders(folder, &error)) is_saved = replace_file(path_, text, &error);
    }
    // Set both ways, so one successful write also settles earlier changes that failed, since the
    // whole store is written each time.
    is_unsaved_ = !is_saved;
    if (is_saved) return true;
    last_error_ = "cannot save the settings to \"" + path_ + "\": " + error;
    report("settings: " + last_error_);
    return false;
}

// Runs with mutex_ held, from load and save_locked alike, which is why a sink that calls back into
// the store would lock it twice.
void RegistryStore::report(const std::string& line) const {
    if (log_) log_(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace platform
