// The property window bridge: binding the module once (a failure is logged once and never
// retried), the group list and holder counts it answers from, and the group copying and removal
// the window asks for.
#include "lyra/shell/property_window.hpp"

#include <algorithm>

#include "lyra/raise.hpp"
#include "platform/paths.hpp"

namespace tolva::lyra {
namespace {

// Text shorter than the prefix compares unequal, and an empty prefix matches every path.
bool starts_with(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

// Groups and holders that exist already are taken in here, as the events report only what comes
// after add_listener. A holder without a node counts for no group.
PropertyWndCallback::PropertyWndCallback(PropertyManagerSource managers, std::string module_path)
    : managers_(std::move(managers)), module_path_(std::move(module_path)) {
    for (const auto& [name, manager] : managers_()) {
        if (manager == nullptr) continue;
        for (const auto& [path, group] : manager->nodes()) groups_.push_back({group.get(), path});
        for (properties::PropertyHolder* holder : manager->holders()) {
            if (holder->node() != nullptr) ++holder_counts_[holder->node()];
        }
        manager->add_listener(*this);
    }
}

// The managers are asked for again here, so the source must still return those this object listens
// to; one it no longer names would keep its listener.
PropertyWndCallback::~PropertyWndCallback() {
    if (loaded_) {
        // Cleared first, so that an event raised while the module is being let go is no longer
        // forwarded to it.
        interface_ = nullptr;
        if (entry_ != nullptr) {
            if (prop_wnd::PropertyWndInterface* window = entry_()) window->set_callback(nullptr);
        }
        // The entry point lies inside the module, so the pointer must not outlive the close.
        entry_ = nullptr;
        module_.close();
    }
    for (const auto& [name, manager] : managers_()) {
        if (manager != nullptr) manager->remove_listener(*this);
    }
}

void PropertyWndCallback::load_module() {
    // This marks the attempt, not its success: set before anything can fail, it keeps later calls
    // from trying again. Success shows in entry_ instead.
    loaded_ = true;
    std::string error;
    if (!module_.open(module_path_, &error)) {
        log_error_("The property window is not available: " + error);
        return;
    }
    entry_ = reinterpret_cast<prop_wnd::EntryPoint>(module_.symbol(prop_wnd::kEntryPointName));
    if (entry_ == nullptr) {
        log_error_("The property window module has no entry point: " + module_path_);
        return;
    }
    if (prop_wnd::PropertyWndInterface* window = entry_()) {
        // The callback is in place before interface_ is set, so the module gets no forwarded event
        // before it can ask back about the groups.
        window->set_callback(this);
        interface_ = window;
    }
}

// The entry point is called anew for each operation, while the event handlers use the stored
// interface_ and so never cause the module to load.
prop_wnd::PropertyWndInterface* PropertyWndCallback::module_interface() {
    if (!loaded_) load_module();
    return entry_ != nullptr ? entry_() : nullptr;
}

void PropertyWndCallback::show() {
    if (prop_wnd::PropertyWndInterface* window = module_interface()) {
        // Set only when there is a window: without the module shown_ stays false, and F9 takes the
        // show branch each time.
        shown_ = true;
        window->show();
    }
}

void PropertyWndCallback::hide() {
    if (prop_wnd::PropertyWndInterface* window = module_interface()) {
        shown_ = false;
        window->hide();
    }
}

// The editor comes through here on every draw, so after a failed load this must stay as cheap as a
// null test. The result speaks of the module's selection alone, not of what `out` held before.
bool PropertyWndCallback::selected_groups(prop_wnd::GroupList& out) {
    prop_wnd::PropertyWndInterface* window = module_interface();
    if (window == nullptr) return false;
    const prop_wnd::GroupList* selected = window->selected_groups();
    if (selected == nullptr) return false;
    out.insert(out.end(), selected->begin(), selected->end());
    return !selected->empty();
}

// A path can exist in both the common and the language manager. The group asked for comes first in
// the list, followed by its twin of the same name from the other manager, if there is one.
void PropertyWndCallback::show_groups_in_window(prop_wnd::Group* group, int screen_x, int screen_y) {
    prop_wnd::PropertyWndInterface* window = module_interface();
    if (window == nullptr || group == nullptr) return;
    prop_wnd::GroupList list{group};
    const PropertyManagerMap managers = managers_();
    const auto common = managers.find(kCommonPropertyManagerId);
    const auto lang = managers.find(kLangPropertyManagerId);
    properties::PropertyManager* other = nullptr;
    // A common group looks for its twin in the language manager; a group of any other manager
    // looks in the common one. With only one of the two registered, `other` can stay null and the
    // group is shown alone.
    if (common != managers.end() && group->manager() == common->second) {
        if (lang != managers.end()) other = lang->second;
    } else if (common != managers.end()) {
        other = common->second;
    }
    if (other != nullptr) {
        if (prop_wnd::Group* twin = other->find_node(group->name())) list.push_back(twin);
    }
    window->show_groups(list, screen_x, screen_y);
}

bool PropertyWndCallback::is_available() { return module_interface() != nullptr; }

void PropertyWndCallback::forget_removed_groups() {
    const PropertyManagerMap managers = managers_();
    // An entry stays only if some manager still has this very node at its path. The stored pointer
    // is compared but not followed, because it may point to a group already destroyed.
    std::erase_if(groups_, [&](const Entry& entry) {
        for (const auto& [name, manager] : managers) {
            if (manager != nullptr && manager->find_node(entry.path) == entry.group) return false;
        }
        return true;
    });
}

// The list is pruned here and not in group_at, so the indexes hold still while a caller walks from
// 0 to the count. Ask for the count before each walk.
int PropertyWndCallback::group_count() {
    forget_removed_groups();
    return static_cast<int>(groups_.size());
}

prop_wnd::Group* PropertyWndCallback::group_at(int index) {
    if (index < 0 || index >= static_cast<int>(groups_.size())) return nullptr;
    return groups_[static_cast<std::size_t>(index)].group;
}

// A count is erased when it falls to zero, so being in the map is enough to mean bound.
bool PropertyWndCallback::is_group_bound(prop_wnd::Group* group) { return holder_counts_.count(group) != 0; }

void PropertyWndCallback::set_property_value(properties::Property* property, const std::string& text) {
    if (property != nullptr) property->set_value(text);
}

// Copies each group whose path starts with one prefix to the same path under the other: with
// "menu/" and "shop/", "menu/title" becomes "shop/title". The prefixes are compared as plain text,
// not as whole path parts.
void PropertyWndCallback::copy_groups(const std::string& source_prefix, const std::string& target_prefix) {
    forget_removed_groups();
    const PropertyManagerMap managers = managers_();
    const auto lang_it = managers.find(kLangPropertyManagerId);
    properties::PropertyManager* lang = lang_it != managers.end() ? lang_it->second : nullptr;
    // Sources are gathered before any copy is made, since a new group arrives through node_added,
    // which appends to groups_ and would upset the loop over it.
    std::vector<prop_wnd::Group*> sources;
    properties::PropertyManager* target = nullptr;
    for (const Entry& entry : groups_) {
        if (starts_with(entry.path, source_prefix)) sources.push_back(entry.group);
        // The first group outside the language manager that already lies under the target prefix
        // decides which manager receives the copies. Without one nothing is copied, language
        // groups included.
        if (target == nullptr && starts_with(entry.path, target_prefix) && entry.group->manager() != lang) {
            target = entry.group->manager();
        }
    }
    if (target == nullptr) return;
    for (prop_wnd::Group* source : sources) {
        // Language groups stay in the language manager; groups from anywhere else go to the
        // target's manager.
        properties::PropertyManager* manager = source->manager() == lang ? lang : target;
        if (manager == nullptr) continue;
        const std::string path = target_prefix + source->name().substr(source_prefix.size());
        // Copied first: adding to the new group may add to the list being read when the two meet.
        std::vector<std::pair<std::string, std::string>> values;
        for (const auto& property : source->properties()) values.emplace_back(property->name(), property->value());
        properties::PropertyHolder holder(*manager, path);
        properties::PropertyNode* copy = holder.node();
        if (copy == nullptr) continue;
        for (const auto& [name, value] : values) {
            // A value the target already has is overwritten and a missing one is added; properties
            // found only in the target stay as they are.
            if (properties::Property* existing = copy->find_own(name)) {
                existing->set_value(value);
            } else {
                copy->add(std::make_shared<properties::Property>(name, value));
            }
        }
    }
}

void PropertyWndCallback::remove_groups(const std::string& path) {
    // Only the exact path goes, in contrast to the prefixes of copy_groups, and the entries leave
    // the list before their nodes are removed.
    std::erase_if(groups_, [&](const Entry& entry) { return entry.path == path; });
    for (const auto& [name, manager] : managers_()) {
        if (manager == nullptr) continue;
        // The manager unbinds the group's holders, so their counts would never come down.
        holder_counts_.erase(manager->find_node(path));
        // Must follow the erase above: once the node is removed, find_node can no longer supply
        // the key of its count.
        manager->remove_node(path);
    }
}

void PropertyWndCallback::save_all() {
    for (const auto& [name, manager] : managers_()) {
        if (manager != nullptr) manager->save_if_modified();
    }
}

// Recorded even while no module is loaded, so that one loaded later finds the group through
// group_count and group_at. The path is copied because forget_removed_groups needs it after the
// group itself may be gone.
void PropertyWndCallback::node_added(properties::PropertyNode& group) {
    groups_.push_back({&group, group.name()});
    if (interface_ != nullptr) interface_->group_added(&group);
}

void PropertyWndCallback::property_changed(properties::Property& property) {
    if (interface_ != nullptr) interface_->property_changed(&property);
}

void PropertyWndCallback::holder_created(properties::PropertyHolder& holder) {
    if (holder.node() != nullptr) ++holder_counts_[holder.node()];
    if (interface_ != nullptr) interface_->holder_registered(&holder);
}

// The count may be missing already, because remove_groups erases it ahead of the holders; then
// there is nothing to lower. A holder without a node finds no entry either, as null is never
// counted.
void PropertyWndCallback::holder_destroyed(properties::PropertyHolder& holder) {
    const auto it = holder_counts_.find(holder.node());
    if (it != holder_counts_.end() && --it->second <= 0) holder_counts_.erase(it);
    if (interface_ != nullptr) interface_->holder_unregistered(&holder);
}

// ---- the process-wide bridge ----

namespace {

PropertyManagerSource& manager_source() {
    static PropertyManagerSource source;
    return source;
}

std::string& module_folder() {
    static std::string folder;
    return folder;
}

std::unique_ptr<PropertyWndCallback>& bridge() {
    static std::unique_ptr<PropertyWndCallback> instance;
    return instance;
}

}  // namespace

// Builds a fresh map of unowned pointers on each call. The bridge asks again for each operation
// instead of keeping one, so it follows managers that come and go.
PropertyManagerMap registry_property_managers() {
    PropertyManagerMap managers;
    if (PropertyManagerRegistry* registry = property_registry()) {
        for (const auto& [name, manager] : *registry) managers[name] = manager.get();
    }
    return managers;
}

// The bridge copies the source when it is made, so a change reaches an existing bridge only after
// destroy_property_window and a new first use. The same goes for the module folder.
void set_property_manager_source(PropertyManagerSource source) { manager_source() = std::move(source); }

void set_property_window_module_folder(const std::string& folder) { module_folder() = folder; }

PropertyWndCallback& property_window() {
    if (bridge() == nullptr) {
        const std::string folder = module_folder().empty() ? platform::program_folder() : module_folder();
        // A copy is handed over and the stored source stays, ready for a bridge made after this
        // one is destroyed.
        PropertyManagerSource source = manager_source();
        if (!source) source = registry_property_managers;
        bridge() = std::make_unique<PropertyWndCallback>(
            std::move(source), folder + platform::module_file_name(prop_wnd::kModuleName));
    }
    return *bridge();
}

void destroy_property_window() { bridge().reset(); }
void show_property_window() { property_window().show(); }
void hide_property_window() { property_window().hide(); }
// Asks without making the bridge, unlike the other forwarding calls here, so a mere question
// neither starts listening to the managers nor loads the module.
bool is_property_window_shown() { return bridge() != nullptr && bridge()->is_shown(); }
bool selected_groups(prop_wnd::GroupList& out) { return property_window().selected_groups(out); }
void show_groups_in_window(prop_wnd::Group* group, int screen_x, int screen_y) {
    property_window().show_groups_in_window(group, screen_x, screen_y);
}
bool is_property_window_available() { return property_window().is_available(); }

}  // namespace tolva::lyra
