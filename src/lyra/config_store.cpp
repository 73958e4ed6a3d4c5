// The stores' maps and typed access by key. Reading and writing the files is in config_file.cpp.
#include "lyra/config_store.hpp"

#include <algorithm>

#include "lyra/config_value.hpp"

namespace tolva::lyra {

// Turns a key such as "video/@width" into section "video" and attribute "width", and looks up or
// changes the text stored there. add() appends without looking, so the typed setters call find()
// first and add only when it returns null. The typed getters use the same lookup and convert the
// text on each call, giving the caller's default when there is no entry. Registered values are
// bare pointers kept beside the sections, and read_all_values() has each bring itself in line with
// the store.
ConfigKey split_config_key(std::string_view key) {
    const auto at = key.rfind('@');
    if (at == std::string_view::npos) return {"", std::string(key)};
    // The character before "@" is the separator ("/" in "section/@attribute") and is dropped.
    const std::size_t section_end = at == 0 ? 0 : at - 1;
    return {std::string(key.substr(0, section_end)), std::string(key.substr(at + 1))};
}

// The result points into the section's vector: a later add() to that section may move the entries,
// and clear() or a load destroys them.
const ConfigAttribute* ConfigStore::find(std::string_view key) const {
    const ConfigKey parts = split_config_key(key);
    // Uses the map's find, not its index operator, so that asking for an absent key creates no
    // section.
    const auto section = sections_.find(parts.section);
    if (section == sections_.end()) return nullptr;
    for (const Entry& entry : section->second) {
        if (entry.first == parts.attribute) return &entry.second;
    }
    return nullptr;
}

ConfigAttribute* ConfigStore::find(std::string_view key) {
    return const_cast<ConfigAttribute*>(static_cast<const ConfigStore&>(*this).find(key));
}

void ConfigStore::add(std::string_view key, std::string text) {
    ConfigKey parts = split_config_key(key);
    sections_[parts.section].emplace_back(std::move(parts.attribute), ConfigAttribute(std::move(text)));
}

// The store does not own the value, which must unregister before it dies; the typed values do so
// in their destructors.
void ConfigStore::register_value(BasicConfigValue* value) { values_.push_back(value); }

void ConfigStore::unregister_value(BasicConfigValue* value) {
    values_.erase(std::remove(values_.begin(), values_.end(), value), values_.end());
}

bool ConfigStore::read_all_values() {
    bool any_default_written = false;
    // Every value is read, also after the first one that wrote a default.
    for (BasicConfigValue* value : values_) {
        if (value->read()) any_default_written = true;
    }
    return any_default_written;
}

ConfigStore& app_config() {
    // Built at the first call, so global values in other source files can register whatever the
    // order of initialisation. As the store is complete before such a value is, it also outlives
    // it.
    static ConfigStore store;
    return store;
}

ConfigStore& user_config() {
    static ConfigStore store;
    return store;
}

namespace {

template <typename T>
T get_typed(const ConfigStore& store, const char* key, const T& default_value) {
    // The default is only returned, not stored, so a get leaves the store unchanged.
    const ConfigAttribute* found = store.find(key);
    if (!found) return default_value;
    return static_cast<T>(*found);
}

template <typename T>
void set_typed(ConfigStore& store, const char* key, const T& value) {
    if (ConfigAttribute* found = store.find(key)) {
        *found = config_text(value);
        return;
    }
    store.add(key, config_text(value));
}

}  // namespace

bool config_get_bool(const ConfigStore& s, const char* k, bool d) { return get_typed(s, k, d); }
int config_get_int(const ConfigStore& s, const char* k, int d) { return get_typed(s, k, d); }
unsigned int config_get_uint(const ConfigStore& s, const char* k, unsigned int d) { return get_typed(s, k, d); }
float config_get_float(const ConfigStore& s, const char* k, float d) { return get_typed(s, k, d); }
std::string config_get_string(const ConfigStore& s, const char* k, const std::string& d) {
    const ConfigAttribute* found = s.find(k);
    return found ? found->text() : d;
}

void config_set_bool(ConfigStore& s, const char* k, bool v) {
    // An existing entry gets the short form; both forms read back as the same value.
    if (ConfigAttribute* found = s.find(k)) {
        *found = v ? "1" : "0";
        return;
    }
    s.add(k, config_text(v));
}
void config_set_int(ConfigStore& s, const char* k, int v) { set_typed(s, k, v); }
void config_set_uint(ConfigStore& s, const char* k, unsigned int v) { set_typed(s, k, v); }
void config_set_float(ConfigStore& s, const char* k, float v) { set_typed(s, k, v); }
void config_set_string(ConfigStore& s, const char* k, const std::string& v) { set_typed(s, k, v); }

}  // namespace tolva::lyra
