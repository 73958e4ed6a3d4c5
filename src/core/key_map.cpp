// Lookups in a level-data key map, with the configuration values' conversion rules.
#include "core/key_map.hpp"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace tolva::orx::core {
namespace {

// The whole text must be the number: no blanks, nothing after it.
bool parse_long(const std::string& text, long long& out) {
    if (text.empty() || text[0] == ' ' || text[0] == '\t') return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(begin, &end, 10);
    return errno == 0 && end == begin + text.size();
}

}  // namespace

std::string KeyMap::text(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
}

int KeyMap::to_int(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return 0;
    long long value = 0;
    if (!parse_long(found->second, value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        throw std::domain_error("Cannot convert value to Int");
    return static_cast<int>(value);
}

unsigned KeyMap::to_uint(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return 0;
    long long value = 0;
    if (!parse_long(found->second, value) || value < 0 || value > std::numeric_limits<unsigned>::max())
        throw std::domain_error("Cannot convert value to UInt");
    return static_cast<unsigned>(value);
}

float KeyMap::to_float(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return 0.0f;
    const std::string& text = found->second;
    if (text.empty() || text[0] == ' ' || text[0] == '\t') throw std::domain_error("Cannot convert value to float");
    const char* begin = text.c_str();
    char* end = nullptr;
    float value = std::strtof(begin, &end);
    if (end != begin + text.size()) throw std::domain_error("Cannot convert value to float");
    return value;
}

}  // namespace tolva::orx::core
