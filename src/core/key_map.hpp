// The flat key/value view of one level-data XML file ("root/child/@attribute" -> text) and the
// lookup rules every level reader follows: absent text is "", absent numbers are 0, and a present
// number that does not convert is an error, never a silent 0.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

namespace tolva::orx::core {

class KeyMap {
public:
    KeyMap() = default;
    explicit KeyMap(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    KeyMap(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}

    // Reads an XML file; false when it cannot be read (missing, unreadable or malformed), with
    // fault() saying why. A file that is there but unusable is a fault in the data and is logged;
    // a missing one is left to the caller, for whom it may simply mean "none".
    bool load(const std::string& path);
    // As load, logging nothing.
    bool read(const std::string& path);
    // Why the last read failed, after the file's path: "data/a.xml: not found", "data/a.xml: line 4:
    // Unexpected '<'"; empty after one that succeeded.
    const std::string& fault() const { return fault_; }
    bool missing() const { return missing_; }

    bool contains(const std::string& key) const { return values_.count(key) != 0; }
    std::string text(const std::string& key) const;
    int to_int(const std::string& key) const;
    unsigned to_uint(const std::string& key) const;
    float to_float(const std::string& key) const;

    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
    std::string fault_;
    bool missing_ = false;
};

}  // namespace tolva::orx::core
