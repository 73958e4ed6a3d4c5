// The property core behind the run-time layout editor: named text values in property nodes that
// can link to (and inherit from) other nodes, holders through which objects read them and leave
// updaters that hear every change, and a manager that owns the nodes, tells listeners, and loads
// and saves the set as an object-stream file.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/values/point2.hpp"
#include "engine/graphics/color.hpp"

namespace tolva::properties {

class PropertyNode;
class PropertyManager;
class PropertyHolder;

class Property {
public:
    Property(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }
    bool is_link() const { return link_; }
    void set_link(bool link) { link_ = link; }
    PropertyNode* owner() const { return owner_; }

    // A different text replaces the value and runs the owner's change propagation.
    void set_value(const std::string& text);

private:
    friend class PropertyNode;

    std::string name_;
    std::string value_;
    PropertyNode* owner_ = nullptr;
    bool link_ = false;
};

class PropertyValueUpdaterBase {
public:
    virtual ~PropertyValueUpdaterBase() = default;
    virtual void update(const std::string&) {}
};

// The integers of a text, each followed by one separator character ("10; 20").
std::vector<int> parse_property_integers(const std::string& text);

// Parses a property text into a value; false leaves the value as it was.
bool parse_property_value(const std::string& text, math::Point2<int>& value);
bool parse_property_value(const std::string& text, math::Dimensions2<int>& value);
bool parse_property_value(const std::string& text, Lyra::Color& value);
bool parse_property_value(const std::string& text, std::string& value);

template <class T>
class PropertyValueUpdater : public PropertyValueUpdaterBase {
public:
    explicit PropertyValueUpdater(std::function<void(const T&)> callback) : callback_(std::move(callback)) {}

    // An empty callback raises std::bad_function_call, as any empty function call does.
    void update(const std::string& text) override {
        T value{};
        if (parse_property_value(text, value)) callback_(value);
    }

private:
    std::function<void(const T&)> callback_;
};

template <class T>
std::shared_ptr<PropertyValueUpdaterBase> make_updater(std::function<void(const T&)> callback) {
    return std::make_shared<PropertyValueUpdater<T>>(std::move(callback));
}

class PropertyNode {
public:
    explicit PropertyNode(std::string name) : name_(std::move(name)) {}
    PropertyNode(const PropertyNode&) = delete;
    PropertyNode& operator=(const PropertyNode&) = delete;

    const std::string& name() const { return name_; }
    PropertyManager* manager() const { return manager_; }
    const std::list<std::shared_ptr<Property>>& properties() const { return ordered_; }

    // The node's own property of the name, else the first found through its links; null when none.
    Property* find(const std::string& name);
    Property* find_own(const std::string& name);
    void add(std::shared_ptr<Property> property);
    void remove(const std::string& name);
    PropertyNode* link(const std::string& text);
    PropertyNode* unlink(const std::string& text);
    void value_changed(Property& property, const std::string& old_value);

private:
    friend class PropertyManager;
    friend class PropertyHolder;
    using Visited = std::set<std::pair<PropertyNode*, Property*>>;

    Property* find(const std::string& name, std::set<PropertyNode*>& seen);
    void propagate(Property& property, const std::string& old_value, Visited& visited);
    void set_modified();

    PropertyManager* manager_ = nullptr;
    std::string name_;
    std::map<std::string, std::shared_ptr<Property>> by_name_;
    std::list<std::shared_ptr<Property>> ordered_;
    std::set<PropertyNode*> linked_;
    std::map<std::string, PropertyNode*> links_;
    std::set<PropertyNode*> linked_from_;
    std::map<std::string, std::map<PropertyHolder*, std::list<std::shared_ptr<PropertyValueUpdaterBase>>>> updaters_;
};

class PropertyManagerEvents {
public:
    virtual ~PropertyManagerEvents() = default;
    virtual void node_added(PropertyNode&) {}
    virtual void property_changed(Property&) {}
    virtual void holder_created(PropertyHolder&) {}
    virtual void holder_destroyed(PropertyHolder&) {}
};

class PropertyManager {
public:
    PropertyManager() = default;
    // Saves in the base format when modified and a file is set.
    virtual ~PropertyManager();
    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    // Both report their true result; neither throws. A failed load leaves no nodes and a failed
    // save leaves the previous file as it was.
    virtual bool load(const std::string& path);
    virtual bool save(const std::string& path);

    // Saves when modified and a file is set; the modified mark goes only with a save that worked.
    void save_if_modified();
    void set_file(const std::string& path);
    const std::string& file() const { return file_; }
    bool modified() const { return modified_; }
    void set_modified(bool modified) { modified_ = modified; }

    PropertyNode* find_node(const std::string& name) const;
    PropertyNode* create_node(const std::string& name);
    void add_node(std::shared_ptr<PropertyNode> node);
    void remove_node(const std::string& name);
    const std::map<std::string, std::shared_ptr<PropertyNode>>& nodes() const { return nodes_; }

    void register_holder(PropertyHolder& holder);
    const std::set<PropertyHolder*>& holders() const { return holders_; }
    void unregister_holder(PropertyHolder& holder);
    void property_changed(Property& property);
    void add_listener(PropertyManagerEvents& listener) { listeners_.insert(&listener); }
    void remove_listener(PropertyManagerEvents& listener) { listeners_.erase(&listener); }

private:
    std::map<std::string, std::shared_ptr<PropertyNode>> nodes_;
    bool modified_ = false;
    std::string file_;
    std::set<PropertyManagerEvents*> listeners_;
    std::set<PropertyHolder*> holders_;
};

class PropertyHolder {
public:
    // Binds to the named node, making it when missing.
    PropertyHolder(PropertyManager& manager, const std::string& node_name);
    PropertyHolder(PropertyManager& manager, PropertyHolder* parent, PropertyNode* node);
    // A holder without a manager: it has no node, and its getters hand back their defaults.
    PropertyHolder() = default;
    // Binds as the first form when there is a manager, else as a holder without one.
    PropertyHolder(PropertyManager* manager, const std::string& node_name);
    virtual ~PropertyHolder();
    PropertyHolder(const PropertyHolder&) = delete;
    PropertyHolder& operator=(const PropertyHolder&) = delete;

    // The value text (made from the default when missing); the updater hears it now and on changes.
    virtual std::string property(const std::string& name, const std::string& default_text,
                                 std::shared_ptr<PropertyValueUpdaterBase> updater = nullptr);
    float property_float(const std::string& name, float default_value,
                         std::shared_ptr<PropertyValueUpdaterBase> updater = nullptr);
    PropertyNode* link(const std::string& name, const std::string& default_text);
    PropertyNode* link_or_create(const std::string& name, const std::string& default_text);

    std::string name() const { return node_ != nullptr ? node_->name() : std::string(); }
    PropertyNode* node() const { return node_; }
    PropertyHolder* parent() const { return parent_; }
    PropertyManager* manager() const { return manager_; }

private:
    friend class PropertyManager;
    Property* bind(const std::string& name, const std::string& default_text,
                   const std::shared_ptr<PropertyValueUpdaterBase>& updater);

    PropertyManager* manager_ = nullptr;
    PropertyNode* node_ = nullptr;
    PropertyHolder* parent_ = nullptr;
};

}  // namespace tolva::properties
