// Lookups in a level-data key map, with the configuration values' conversion rules.
#include "core/key_map.hpp"

#include "base/logging/log.hpp"
#include "lyra/config_attribute.hpp"
#include "lyra/key_value_file.hpp"

namespace tolva::orx::core {

bool KeyMap::load(const std::string& path) {
    tolva::lyra::KeyValueFile file;
    const bool read = file.load_key_values(path);
    if (!read) {
        // A missing file is a plain "no" (a folder without a level description is no level). A
        // malformed one counts as unreadable too, since half a level would be worse than none, but
        // that is a fault in the data and is logged.
        if (tolva::lyra::file_exists(path))
            tolva::log_error.write("Level data " + file.last_error()).apply(tolva::log_endl);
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
