// Property nodes, their change propagation along links, the manager with its object-stream file,
// and holders. Links may form cycles in edited data, so searches and propagation remember where
// they have been instead of running forever.
#include "base/objects/properties.hpp"

#include <iomanip>
#include <sstream>

#include "base/streams/file_stream.hpp"
#include "base/files/file_system.hpp"
#include "base/logging/log.hpp"
#include "base/streams/stream_ops.hpp"

namespace tolva::properties {

// Holds named text properties in nodes, lets a node inherit from others through links, and tells
// interested code when a text changes. A change runs from the property to its owner's propagate(),
// which calls the updaters, follows a changed link, passes the change to the inheriting nodes and
// reports to the manager. The manager owns the nodes, saves and loads them and notifies its
// listeners, while holders are registered with it by plain pointer. Links are recorded at both
// ends, and link() and unlink() keep the two ends in step.
void Property::set_value(const std::string& text) {
    if (text == value_) return;
    std::string old_value = std::move(value_);
    value_ = text;
    if (owner_ != nullptr) owner_->value_changed(*this, old_value);
}

// --- value parsing ------------------------------------------------------------------------------

std::vector<int> parse_property_integers(const std::string& text) {
    // One non-blank character must separate two numbers, so "10, 20" and "10;20" both give 10 and
    // 20; reading stops at the first thing that does not fit.
    std::istringstream in(text);
    std::vector<int> numbers;
    int number = 0;
    char separator = 0;
    while (in >> number) {
        numbers.push_back(number);
        if (!(in >> separator)) break;
    }
    return numbers;
}

bool parse_property_value(const std::string& text, math::Point2<int>& value) {
    const std::vector<int> numbers = parse_property_integers(text);
    // A wrong count leaves value untouched, so a caller can preset a default.
    if (numbers.size() != 2) return false;
    value = {numbers[0], numbers[1]};
    return true;
}

bool parse_property_value(const std::string& text, math::Dimensions2<int>& value) {
    const std::vector<int> numbers = parse_property_integers(text);
    if (numbers.size() != 2) return false;
    value = {numbers[0], numbers[1]};
    return true;
}

bool parse_property_value(const std::string& text, Lyra::Color& value) {
    const std::vector<int> numbers = parse_property_integers(text);
    if (numbers.size() < 3) return false;
    value = Lyra::Color(numbers[0], numbers[1], numbers[2]);
    if (numbers.size() >= 4) value.mAlpha = numbers[3];
    return true;
}

bool parse_property_value(const std::string& text, std::string& value) {
    value = text;
    return true;
}

// --- PropertyNode -------------------------------------------------------------------------------

Property* PropertyNode::find_own(const std::string& name) {
    auto it = by_name_.find(name);
    return it != by_name_.end() ? it->second.get() : nullptr;
}

Property* PropertyNode::find(const std::string& name) {
    std::set<PropertyNode*> seen;
    return find(name, seen);
}

// Searches depth first, with the node's own property ahead of linked ones. The result may belong
// to another node, so a change made through it also reaches that node's other inheritors.
Property* PropertyNode::find(const std::string& name, std::set<PropertyNode*>& seen) {
    if (!seen.insert(this).second) return nullptr;
    if (Property* own = find_own(name)) return own;
    for (PropertyNode* target : linked_) {
        if (Property* found = target->find(name, seen)) return found;
    }
    return nullptr;
}

void PropertyNode::set_modified() {
    if (manager_ != nullptr) manager_->set_modified(true);
}

void PropertyNode::add(std::shared_ptr<Property> property) {
    if (!property) return;
    // A property of the same name is replaced in the saving order too, and no longer answers to
    // this node, so changing it later cannot reach this node's readers.
    if (auto it = by_name_.find(property->name()); it != by_name_.end() && it->second != property) {
        it->second->owner_ = nullptr;
        ordered_.remove(it->second);
    }
    property->owner_ = this;
    by_name_[property->name()] = property;
    // Removing first avoids a second entry when the same property is added again; it moves to the
    // end of the saving order. Updaters are not run here.
    ordered_.remove(property);
    ordered_.push_back(property);
    set_modified();
}

void PropertyNode::remove(const std::string& name) {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return;
    std::shared_ptr<Property> property = it->second;
    ordered_.remove(property);
    by_name_.erase(it);
    property->owner_ = nullptr;
    updaters_.erase(name);
    set_modified();
}

PropertyNode* PropertyNode::link(const std::string& text) {
    // A link is kept under the text that made it and found again without asking the manager. An
    // unknown name records nothing, so a later call can succeed once the node exists.
    if (auto it = links_.find(text); it != links_.end()) return it->second;
    PropertyNode* target = manager_ != nullptr ? manager_->find_node(text) : nullptr;
    if (target == nullptr) return nullptr;
    linked_.insert(target);
    links_[text] = target;
    target->linked_from_.insert(this);
    return target;
}

PropertyNode* PropertyNode::unlink(const std::string& text) {
    auto it = links_.find(text);
    if (it == links_.end()) return nullptr;
    PropertyNode* target = it->second;
    links_.erase(it);
    linked_.erase(target);
    target->linked_from_.erase(this);
    return target;
}

void PropertyNode::value_changed(Property& property, const std::string& old_value) {
    Visited visited;
    propagate(property, old_value, visited);
}

void PropertyNode::propagate(Property& property, const std::string& old_value, Visited& visited) {
    // Node and property together mark a visit: a cycle ends, while the same node can still pass on
    // other properties in this round.
    if (!visited.emplace(this, &property).second) return;
    // Copies: an updater may add or remove entries while it runs.
    if (auto it = updaters_.find(property.name()); it != updaters_.end()) {
        const auto by_holder = it->second;
        for (const auto& [holder, updaters] : by_holder) {
            for (const auto& updater : updaters) updater->update(property.value());
        }
    }
    // Inheriting nodes also see a link property pass by, but only its owner holds the link.
    if (property.is_link() && property.owner() == this) {
        // links_ is keyed by the old text. If it goes from "red" to "blue", this node leaves red's
        // inheritors and joins blue's, so replaying blue's properties below brings their values to
        // this node's updaters.
        unlink(old_value);
        if (PropertyNode* target = link(property.value())) {
            const auto replay = target->ordered_;
            for (const auto& inherited : replay) target->propagate(*inherited, inherited->value(), visited);
        }
    }
    const std::set<PropertyNode*> inheritors = linked_from_;
    for (PropertyNode* node : inheritors) node->propagate(property, old_value, visited);
    // Reported once for each node reached: a change in A that B inherits arrives twice, first from
    // B, then from A.
    if (manager_ != nullptr) manager_->property_changed(property);
}

// --- PropertyManager ----------------------------------------------------------------------------

PropertyManager::~PropertyManager() {
    if (modified_ && !file_.empty()) PropertyManager::save(file_);
    // Holders that outlive the manager must not reach back into it when they go.
    for (PropertyHolder* holder : holders_) {
        holder->node_ = nullptr;
        holder->manager_ = nullptr;
    }
}

void PropertyManager::save_if_modified() {
    // A refused or failed save keeps the mark, so the edits are still saved by a later try.
    if (modified_ && !file_.empty() && save(file_)) modified_ = false;
}

void PropertyManager::set_file(const std::string& path) {
    // Unsaved edits to the former file are not written here, so call save_if_modified() first if
    // they matter.
    file_ = path;
    nodes_.clear();
    load(path);
    // Loading goes through PropertyNode::add(), which sets the mark, so it can be cleared only
    // afterwards.
    modified_ = false;
}

PropertyNode* PropertyManager::find_node(const std::string& name) const {
    auto it = nodes_.find(name);
    return it != nodes_.end() ? it->second.get() : nullptr;
}

PropertyNode* PropertyManager::create_node(const std::string& name) {
    auto node = std::make_shared<PropertyNode>(name);
    PropertyNode* raw = node.get();
    add_node(std::move(node));
    return raw;
}

void PropertyManager::add_node(std::shared_ptr<PropertyNode> node) {
    if (!node) return;
    // A node belongs to one manager. Taking it from the former one cuts its links and holders
    // there; the shared_ptr argument keeps it alive meanwhile.
    if (node->manager_ != nullptr) node->manager_->remove_node(node->name());
    nodes_[node->name()] = node;
    node->manager_ = this;
    modified_ = true;
    // The copy lets a listener join or leave during the round; one that leaves is still called if
    // its turn has not come.
    const auto listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners) listener->node_added(*node);
}

void PropertyManager::remove_node(const std::string& name) {
    auto it = nodes_.find(name);
    if (it == nodes_.end()) return;
    std::shared_ptr<PropertyNode> node = it->second;
    for (PropertyHolder* holder : holders_) {
        if (holder->node_ == node.get()) holder->node_ = nullptr;
    }
    // Links are walked from both ends, and unlink() edits the very containers involved, hence the
    // copies.
    const auto inheritors = node->linked_from_;
    for (PropertyNode* from : inheritors) {
        // The inheritor's link is keyed by the text that named this node.
        const auto links = from->links_;
        for (const auto& [text, target] : links) {
            if (target == node.get()) from->unlink(text);
        }
    }
    const auto own_links = node->links_;
    for (const auto& [text, target] : own_links) node->unlink(text);
    node->manager_ = nullptr;
    nodes_.erase(name);
    modified_ = true;
}

void PropertyManager::register_holder(PropertyHolder& holder) {
    holders_.insert(&holder);
    const auto listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners) listener->holder_created(holder);
}

void PropertyManager::unregister_holder(PropertyHolder& holder) {
    holders_.erase(&holder);
    const auto listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners) listener->holder_destroyed(holder);
}

void PropertyManager::property_changed(Property& property) {
    const auto listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners) listener->property_changed(property);
    // Set after the listeners, so the mark stands even if one of them saved during its call.
    modified_ = true;
}

bool PropertyManager::save(const std::string& path) {
    try {
        if (!create_directories(path.c_str())) return false;
        io::OFStream out(path.c_str(), open_mode::out | open_mode::trunc, io::Stream::kDefaultExceptions);
        // The layout is a reserved word, the node count, then for each node its name, property
        // count and name-value pairs; load() must read in the same order. The link flag is not
        // stored, and PropertyHolder::link() sets it again.
        out.write_u32(0);  // reserved
        out.write_u32(static_cast<io::u32>(nodes_.size()));
        for (const auto& [name, node] : nodes_) {
            out << name;
            out.write_u32(static_cast<io::u32>(node->ordered_.size()));
            for (const auto& property : node->ordered_) out << property->name() << property->value();
        }
        // The file is replaced only now, and only when every byte was written.
        return out.close();
    } catch (const std::exception& error) {
        log_error.entry_default() << "Properties not saved to " << path << ": " << error.what() << log_endl;
        return false;
    }
}

bool PropertyManager::load(const std::string& path) {
    io::IFStream in;
    in.open(path.c_str(), open_mode::in, 0);
    if (!in.is_open()) return false;
    try {
        // The file was opened with exceptions off, so an absent one simply gives false; they are
        // turned on now so that a read error ends in the catch block.
        in.exceptions(io::Stream::kDefaultExceptions);
        io::u32 reserved = 0, node_count = 0;
        in.read_u32(reserved);
        in.read_count(node_count);
        for (io::u32 n = 0; n < node_count; ++n) {
            std::string node_name;
            in >> node_name;
            auto node = std::make_shared<PropertyNode>(node_name);
            node->manager_ = this;
            nodes_[node_name] = node;
            io::u32 property_count = 0;
            in.read_count(property_count);
            for (io::u32 p = 0; p < property_count; ++p) {
                std::string name, value;
                in >> name >> value;
                node->add(std::make_shared<Property>(name, value));
            }
        }
        return true;
    } catch (const std::exception& error) {
        // A damaged file is kept for inspection; the set starts empty.
        log_error.entry_default() << "Properties not loaded from " << path << ": " << error.what() << log_endl;
        nodes_.clear();
        return false;
    }
}

// --- PropertyHolder -----------------------------------------------------------------------------

PropertyHolder::PropertyHolder(PropertyManager& manager, const std::string& node_name) : manager_(&manager) {
    // A node that already exists is shared with its other holders, and its stored texts win over
    // this holder's defaults.
    node_ = manager.find_node(node_name);
    if (node_ == nullptr) node_ = manager.create_node(node_name);
    manager.register_holder(*this);
}

PropertyHolder::PropertyHolder(PropertyManager* manager, const std::string& node_name) {
    if (manager == nullptr) return;
    manager_ = manager;
    node_ = manager->find_node(node_name);
    if (node_ == nullptr) node_ = manager->create_node(node_name);
    manager->register_holder(*this);
}

// A child holder uses the given node as it is, and bind() files its updaters under the parent.
PropertyHolder::PropertyHolder(PropertyManager& manager, PropertyHolder* parent, PropertyNode* node)
    : manager_(&manager), node_(node), parent_(parent) {
    manager.register_holder(*this);
}

PropertyHolder::~PropertyHolder() {
    // A child filed nothing under its own pointer, so it has nothing to take back; its updaters
    // stay with the parent.
    if (node_ != nullptr && parent_ == nullptr) {
        for (auto it = node_->updaters_.begin(); it != node_->updaters_.end();) {
            it->second.erase(this);
            it = it->second.empty() ? node_->updaters_.erase(it) : std::next(it);
        }
    }
    if (manager_ != nullptr) manager_->unregister_holder(*this);
}

Property* PropertyHolder::bind(const std::string& name, const std::string& default_text,
                               const std::shared_ptr<PropertyValueUpdaterBase>& updater) {
    // The search follows links, so a property is created here only when no linked node has one.
    // Callers must have checked node_ for null.
    Property* property = node_->find(name);
    if (property == nullptr) {
        auto made = std::make_shared<Property>(name, default_text);
        property = made.get();
        node_->add(std::move(made));
    }
    if (parent_ != nullptr && parent_->node_ != nullptr) {
        if (parent_->node_->find(name) == nullptr) parent_->node_->add(std::make_shared<Property>(name, default_text));
        // Filed under the parent's node and pointer, so the updater hears the changes that reach
        // the parent's node.
        if (updater) parent_->node_->updaters_[name][parent_].push_back(updater);
    } else if (parent_ == nullptr && updater) {
        node_->updaters_[name][this].push_back(updater);
    }
    return property;
}

std::string PropertyHolder::property(const std::string& name, const std::string& default_text,
                                     std::shared_ptr<PropertyValueUpdaterBase> updater) {
    if (node_ == nullptr) return default_text;
    Property* bound = bind(name, default_text, updater);
    // Copied before the updater runs, since that may change the property. The updater gets the
    // current value at once and later ones through propagate(); each call that passes an updater
    // files it again.
    const std::string value = bound->value();
    if (updater) updater->update(value);
    return value;
}

float PropertyHolder::property_float(const std::string& name, float default_value,
                                     std::shared_ptr<PropertyValueUpdaterBase> updater) {
    if (node_ == nullptr) return default_value;
    std::ostringstream text;
    // The default passes through text with six significant digits, so 0.1234567 comes back as
    // 0.123457 when the property is new.
    text << default_value;
    std::istringstream back(property(name, text.str(), std::move(updater)));
    float value = default_value;
    back >> value;
    return value;
}

PropertyNode* PropertyHolder::link(const std::string& name, const std::string& default_text) {
    if (node_ == nullptr) return nullptr;
    const std::string value = property(name, default_text);
    // Only the node's own property is marked, as propagate() follows links for the owner alone; an
    // inherited one keeps the flag it has.
    if (Property* own = node_->find_own(name)) own->set_link(true);
    return node_->link(value);
}

PropertyNode* PropertyHolder::link_or_create(const std::string& name, const std::string& default_text) {
    if (PropertyNode* target = link(name, default_text)) return target;
    // link() gives null both for a missing target and for a holder without a node; only the first
    // can be cured by creating the node.
    if (node_ == nullptr) return nullptr;
    manager_->create_node(property(name, default_text));
    return link(name, default_text);
}

}  // namespace tolva::properties
