// The framework's property managers: the editable values of the interface kept in XML property
// files (one element per group path, one attribute per property), and the process-wide registry
// of the two managers, "common_property_manager_id" and "lang_property_manager_id".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/objects/properties.hpp"

namespace tolva::lyra {

inline constexpr const char* kCommonPropertyManagerId = "common_property_manager_id";
inline constexpr const char* kLangPropertyManagerId = "lang_property_manager_id";

// Whether developer editing is on. Off (as in a shipped game), values read through the skin are
// registered in memory only and no property file is ever written; on, the managers write their
// files when the developer saves and when they are destroyed.
void set_property_editing(bool on);
bool property_editing();

// Where a property file's edited copy lives: below the per-user data folder ($XDG_DATA_HOME's
// game folder), never beside the program or in the data folder. The relative form of the name
// keeps the two files apart. A copy that earlier versions kept below the user configuration
// folder is still loaded while there is none here.
std::string edited_property_file(const std::string& file_name);

class LyraPropertyManager : public properties::PropertyManager {
public:
    LyraPropertyManager() = default;
    // Saves its edits when editing is on; never writes otherwise.
    ~LyraPropertyManager() override;

    // Reads the edited copy of the file when there is one, else the file itself; a missing or
    // unreadable file leaves the manager empty. Repeated elements ("item.") become numbered
    // groups ("item.00001"); of two elements with one path the first wins.
    bool load(const std::string& file_name) override;
    // While editing is on (else it writes nothing and gives false):
    // writes every group that holds properties to the edited copy of the file, replacing it
    // whole; the previous copy is kept with ".bak" appended. False, logged and shown in a message
    // box, when it failed; the previous copy is then untouched.
    bool save(const std::string& file_name) override;

    // What a developer's "save" does: writes the file when editing is on and something changed.
    void save_edits();

    // The bytes save() writes.
    std::string to_text() const;
};

using PropertyManagerRegistry = std::map<std::string, std::shared_ptr<LyraPropertyManager>>;

// Publishes the application's registry (null to withdraw it).
void set_property_registry(PropertyManagerRegistry* registry);
PropertyManagerRegistry* property_registry();

// Makes a manager for the file (loading it) and stores it under the name, replacing the old one.
LyraPropertyManager* register_property_manager(PropertyManagerRegistry& registry, const std::string& name,
                                               const std::string& file_name);
LyraPropertyManager* find_property_manager(const std::string& name);
LyraPropertyManager* common_property_manager();
LyraPropertyManager* lang_property_manager();
LyraPropertyManager* property_manager(bool common);

// Moves one property between the two managers (from the language manager to the common one when
// to_common is set). A property already in the target keeps its own value; a source group left
// empty is removed.
void move_property(const std::string& group_path, const std::string& name, bool to_common);

}  // namespace tolva::lyra
