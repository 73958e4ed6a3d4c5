// Lookups in a level-data key map, with the configuration values' conversion rules.
#include "core/key_map.hpp"

#include "base/log.hpp"
#include "lyra/config_attribute.hpp"
#include "lyra/key_value_file.hpp"

namespace tolva::orx::core {

bool KeyMap::load(const std::string& path) {
    tolva::lyra::KeyValueFile file;
    const bool read = file.load_key_values(path);
    if (!read) {
        // A malformed file counts as unreadable: half a level would be worse than none.
        if (!file.last_error().empty()) tolva::log_error.write("Level data " + path + ": " + file.last_error());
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
