// An XML file read into a flat map from element path, "/@" and attribute name to value. The root
// element's name is dropped from the keys; repeated elements whose names end in "." are numbered
// with five-digit counters that restart inside every parent, so the second "item." inside "list"
// gives keys "list/item.00002/@...".
#pragma once

#include <map>
#include <string>

#include "lyra/config_attribute.hpp"

namespace tolva::lyra {

class KeyValueFile {
public:
    KeyValueFile() = default;
    explicit KeyValueFile(const std::string& path) { load_key_values(path); }

    // Replaces the map by the file's. False when the file cannot be read or is malformed; after
    // a parse fault the values read before it stay in the map and last_error() says where.
    bool load_key_values(const std::string& path);

    bool loaded() const { return loaded_; }
    const std::string& last_error() const { return last_error_; }

    const std::map<std::string, ConfigAttribute>& values() const { return values_; }
    const ConfigAttribute* find(const std::string& key) const;

private:
    std::map<std::string, ConfigAttribute> values_;
    bool loaded_ = false;
    std::string last_error_;
};

// The number in decimal, zero-padded on the left to five digits (longer numbers keep all theirs).
std::string format_counter(int number);

// Whether the file can be opened for reading through the archive-aware file layer.
bool file_exists(const std::string& path);
// Why it cannot ("not found", "a folder, not a file", "cannot be read (Permission denied)"...);
// empty when it can.
std::string why_unreadable(const std::string& path);
// Whether a real file matches the path as a pattern; a path whose last "." is not in its file
// name gets ".*" appended, so data/images/menu finds data/images/menu.png. Archive members are
// not seen.
bool wildcard_file_exists(const std::string& path);

}  // namespace tolva::lyra
