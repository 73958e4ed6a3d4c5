// Lookups in a level-data key map, with the configuration values' conversion rules.
#include "core/key_map.hpp"

#include "base/logging/log.hpp"
#include "lyra/config_attribute.hpp"
#include "lyra/key_value_file.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::core {

bool KeyMap::load(const std::string& path) {
    if (read(path)) return true;
    // Half a level would be worse than none, so a malformed file counts as unreadable too.
    if (!missing_) tolva::log_error.write("Level data " + fault_).apply(tolva::log_endl);
    return false;
}

bool KeyMap::read(const std::string& path) {
    tolva::lyra::KeyValueFile file;
    fault_.clear();
    missing_ = false;
    if (!file.load_key_values(path)) {
        const std::string reason = tolva::lyra::why_unreadable(path);
        missing_ = reason == platform::kNotFound;
        // A file that opens yet does not read through is damaged, and the reader says where.
        fault_ = reason.empty() ? file.last_error() : path + ": " + reason;
        return false;
    }
    values_.clear();
    for (const auto& [key, value] : file.values()) values_.emplace(key, value.text());
    return true;
}

std::string KeyMap::text(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
}

int KeyMap::to_int(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? 0 : lyra::ConfigAttribute(found->second).as_int();
}

unsigned KeyMap::to_uint(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? 0u : lyra::ConfigAttribute(found->second).as_uint();
}

float KeyMap::to_float(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? 0.0f : lyra::ConfigAttribute(found->second).as_float();
}

}  // namespace tolva::orx::core
