// The game's side of the optional property window: one process-wide bridge that loads the window
// module from the program folder on first need, answers the module's questions about the property
// groups of the registered managers, and forwards the managers' events to it. Without the module
// every window operation does nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lyra/property_files.hpp"
#include "lyra/shell/property_wnd_interface.hpp"
#include "platform/shared_module.hpp"

namespace tolva::lyra {

// The property managers by registry name, as the bridge finds them now.
using PropertyManagerMap = std::map<std::string, properties::PropertyManager*>;
using PropertyManagerSource = std::function<PropertyManagerMap()>;

class PropertyWndCallback final : public prop_wnd::PropertyWndCallback, public properties::PropertyManagerEvents {
public:
    // `module_path` is the module's absolute path; it is not loaded before it is needed.
    PropertyWndCallback(PropertyManagerSource managers, std::string module_path);
    // Takes the callback back from the module before unloading it, then stops listening.
    ~PropertyWndCallback() override;
    PropertyWndCallback(const PropertyWndCallback&) = delete;
    PropertyWndCallback& operator=(const PropertyWndCallback&) = delete;

    void show();
    void hide();
    bool is_shown() const { return shown_; }
    // Appends the module's selected groups; true when there was at least one.
    bool selected_groups(prop_wnd::GroupList& out);
    void show_groups_in_window(prop_wnd::Group* group, int screen_x, int screen_y);
    bool is_available();

    // What the module may call.
    int group_count() override;
    prop_wnd::Group* group_at(int index) override;
    bool is_group_bound(prop_wnd::Group* group) override;
    void set_property_value(properties::Property* property, const std::string& text) override;
    void copy_groups(const std::string& source_prefix, const std::string& target_prefix) override;
    void remove_groups(const std::string& path) override;
    void save_all() override;

    // The managers' events.
    void node_added(properties::PropertyNode& group) override;
    void property_changed(properties::Property& property) override;
    void holder_created(properties::PropertyHolder& holder) override;
    void holder_destroyed(properties::PropertyHolder& holder) override;

private:
    struct Entry {
        prop_wnd::Group* group;
        std::string path;
    };

    // The module's interface for one operation, loading the module the first time; null without one.
    prop_wnd::PropertyWndInterface* module_interface();
    void load_module();
    // Drops groups that their manager no longer holds (a reloaded or removed group), so the module
    // is never handed a group that is gone.
    void forget_removed_groups();

    PropertyManagerSource managers_;
    std::string module_path_;
    prop_wnd::PropertyWndInterface* interface_ = nullptr;
    std::vector<Entry> groups_;
    std::map<prop_wnd::Group*, int> holder_counts_;
    platform::SharedModule module_;
    prop_wnd::EntryPoint entry_ = nullptr;
    bool shown_ = false;
    bool loaded_ = false;
    prop_wnd::GroupList selection_;
};

// The managers of the published registry (none without one).
PropertyManagerMap registry_property_managers();
// Where the process-wide bridge finds the managers: the published registry unless set otherwise.
void set_property_manager_source(PropertyManagerSource source);
// The folder the window module is loaded from (the program folder unless set), ending in '/'.
void set_property_window_module_folder(const std::string& folder);

// The process-wide bridge, made on first call.
PropertyWndCallback& property_window();
void destroy_property_window();
void show_property_window();
void hide_property_window();
bool is_property_window_shown();
bool selected_groups(prop_wnd::GroupList& out);
void show_groups_in_window(prop_wnd::Group* group, int screen_x, int screen_y);
bool is_property_window_available();

}  // namespace tolva::lyra
