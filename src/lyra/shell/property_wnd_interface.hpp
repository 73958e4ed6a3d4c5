// What the game and the optional property window module share: the interface the module exports,
// the callback interface the game hands to it, and the entry point's name. Both sides are built
// from this header, so the virtual operations' order is the contract.
#pragma once

#include <string>
#include <vector>

#include "base/objects/properties.hpp"

namespace tolva::prop_wnd {

using Group = properties::PropertyNode;
using GroupList = std::vector<Group*>;

// What the module may ask of the game.
class PropertyWndCallback {
public:
    virtual ~PropertyWndCallback() = default;
    virtual int group_count() = 0;
    virtual Group* group_at(int index) = 0;
    virtual bool is_group_bound(Group* group) = 0;
    virtual void set_property_value(properties::Property* property, const std::string& text) = 0;
    virtual void copy_groups(const std::string& source_prefix, const std::string& target_prefix) = 0;
    virtual void remove_groups(const std::string& path) = 0;
    virtual void save_all() = 0;
};

// The module's window as the game calls it.
class PropertyWndInterface {
public:
    virtual ~PropertyWndInterface() = default;
    virtual void set_callback(PropertyWndCallback* callback) = 0;
    virtual void show_groups(const GroupList& groups, int screen_x, int screen_y) = 0;
    // The groups the developer has selected, or null; read before the next call into the module.
    virtual const GroupList* selected_groups() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void property_changed(properties::Property* property) = 0;
    virtual void group_added(Group* group) = 0;
    virtual void holder_registered(properties::PropertyHolder* holder) = 0;
    virtual void holder_unregistered(properties::PropertyHolder* holder) = 0;
};

// The entry point: no arguments, the module's interface or null.
using EntryPoint = PropertyWndInterface* (*)();
inline constexpr const char* kEntryPointName = "property_wnd_interface";
inline constexpr const char* kModuleName = "property_wnd";

}  // namespace tolva::prop_wnd
