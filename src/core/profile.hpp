// A player: a name and a set of serialisable properties filed under their class's readable type
// name ("class tolva::orx::core::CampaignPlayer"). Profiles and properties travel through object
// streams as shared objects.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/objects/factory.hpp"
#include "base/objects/object.hpp"

namespace tolva::orx::core {

class ProfileProperty : public tolva::io::Object {};

class Profile : public tolva::io::Object {
public:
    using Properties = std::map<std::string, std::shared_ptr<ProfileProperty>>;

    Profile() = default;
    explicit Profile(std::string name) : name_(std::move(name)) {}
    // The copy shares the property objects.
    Profile(const Profile&) = default;
    Profile& operator=(const Profile&) = default;

    // i32 0, the name, i32 count, then (key, shared property) in key order.
    void write(tolva::io::OStream& stream) const;
    // Stops quietly at the first key or property the stream cannot deliver.
    void read(tolva::io::IStream& stream);
    void save(tolva::io::OStream& stream) const override { write(stream); }
    void load(tolva::io::IStream& stream) override { read(stream); }

    std::string& name() { return name_; }
    const std::string& name() const { return name_; }
    Properties& properties() { return properties_; }
    const Properties& properties() const { return properties_; }

    // The property of class T, or an empty pointer. The cast is checked: the key and the object's
    // class come from a file and need not agree.
    template <class T>
    std::shared_ptr<T> property() const {
        auto found = properties_.find(tolva::TypeName<T>::value);
        return found == properties_.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
    }
    template <class T>
    void set_property(std::shared_ptr<T> property) {
        properties_[tolva::TypeName<T>::value] = std::move(property);
    }

private:
    Properties properties_;
    std::string name_;
};

}  // namespace tolva::orx::core

TOLVA_READABLE_NAME(tolva::orx::core::ProfileProperty, "class tolva::orx::core::ProfileProperty");
TOLVA_READABLE_NAME(tolva::orx::core::Profile, "class tolva::orx::core::Profile");
