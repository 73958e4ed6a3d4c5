// A configuration store: the values of one configuration file by key ("section/@attribute"),
// with the typed values registered with it. Two live for the whole process: the application
// store (read-only tunables) and the user store (user settings).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lyra/config_attribute.hpp"

namespace tolva::lyra {

class BasicConfigValue;
namespace xml {
class InputFile;
}

class ConfigStore {
public:
    // One (attribute name, value) pair. A section keeps its entries in insertion order; a name
    // that occurs twice is found by its first entry.
    using Entry = std::pair<std::string, ConfigAttribute>;
    using Section = std::vector<Entry>;

    ConfigStore() = default;
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    // Replaces all sections by those of the file (registered values stay). False when the file
    // cannot be opened or read. A file that is malformed part-way keeps every value read before
    // the fault, is copied beside itself as "<path>.bad", the fault is logged, and the load counts
    // as done (true); last_error() then tells what was wrong.
    bool load(const std::string& path);
    // The same for a file's text read elsewhere (a demo's copy of the user settings); `path` names
    // the file in messages and for the damaged copy.
    void load_text(const std::string& text, const std::string& path);
    // Writes the whole store as XML in windows-1251 (values escaped; characters the code page
    // cannot hold as character references), replacing the file atomically. True only when the
    // new file is in place.
    bool save(const std::string& path) const;
    // The bytes save() writes.
    std::string to_xml() const;

    const std::string& last_error() const { return last_error_; }

    bool exists(std::string_view key) const { return find(key) != nullptr; }
    ConfigAttribute* find(std::string_view key);
    const ConfigAttribute* find(std::string_view key) const;
    // Appends (attribute, text) to the key's section, creating the section; never replaces.
    void add(std::string_view key, std::string text);

    void register_value(BasicConfigValue* value);
    void unregister_value(BasicConfigValue* value);
    // Reads every registered value in registration order; true when any of them wrote a default.
    bool read_all_values();
    const std::vector<BasicConfigValue*>& registered_values() const { return values_; }

    const std::map<std::string, Section>& sections() const { return sections_; }
    void clear() { sections_.clear(); }

private:
    void read_sections(xml::InputFile& input, const std::string& path);

    std::vector<BasicConfigValue*> values_;
    std::map<std::string, Section> sections_;
    mutable std::string last_error_;
};

// A key split at its last "@": the attribute is what follows it, the section what precedes the
// character before it (normally "/"). A key without "@" is all attribute, in section "".
struct ConfigKey {
    std::string section;
    std::string attribute;
};
ConfigKey split_config_key(std::string_view key);

ConfigStore& app_config();
ConfigStore& user_config();

// Typed access by key. get: the default when the key is absent, else the text converted
// (std::domain_error when it does not convert). set: replaces the first entry's text, or adds
// the key. A bool that replaces an existing entry is written "1"/"0", a new one "true"/"false".
bool config_get_bool(const ConfigStore& store, const char* key, bool default_value);
int config_get_int(const ConfigStore& store, const char* key, int default_value);
unsigned int config_get_uint(const ConfigStore& store, const char* key, unsigned int default_value);
float config_get_float(const ConfigStore& store, const char* key, float default_value);
std::string config_get_string(const ConfigStore& store, const char* key, const std::string& default_value);
void config_set_bool(ConfigStore& store, const char* key, bool value);
void config_set_int(ConfigStore& store, const char* key, int value);
void config_set_uint(ConfigStore& store, const char* key, unsigned int value);
void config_set_float(ConfigStore& store, const char* key, float value);
void config_set_string(ConfigStore& store, const char* key, const std::string& value);

// The same, chosen by type (for the typed values).
template <typename T>
T config_get(const ConfigStore& store, const char* key, const T& default_value);
template <typename T>
void config_set(ConfigStore& store, const char* key, const T& value);

template <>
inline bool config_get(const ConfigStore& s, const char* k, const bool& d) { return config_get_bool(s, k, d); }
template <>
inline int config_get(const ConfigStore& s, const char* k, const int& d) { return config_get_int(s, k, d); }
template <>
inline unsigned int config_get(const ConfigStore& s, const char* k, const unsigned int& d) {
    return config_get_uint(s, k, d);
}
template <>
inline float config_get(const ConfigStore& s, const char* k, const float& d) { return config_get_float(s, k, d); }
template <>
inline std::string config_get(const ConfigStore& s, const char* k, const std::string& d) {
    return config_get_string(s, k, d);
}
template <>
inline void config_set(ConfigStore& s, const char* k, const bool& v) { config_set_bool(s, k, v); }
template <>
inline void config_set(ConfigStore& s, const char* k, const int& v) { config_set_int(s, k, v); }
template <>
inline void config_set(ConfigStore& s, const char* k, const unsigned int& v) { config_set_uint(s, k, v); }
template <>
inline void config_set(ConfigStore& s, const char* k, const float& v) { config_set_float(s, k, v); }
template <>
inline void config_set(ConfigStore& s, const char* k, const std::string& v) { config_set_string(s, k, v); }

}  // namespace tolva::lyra
