// The editable properties a control registers on its skin node ("position", "dimensions"), read
// and written as text by the run-time property editor. The moved and resized notices are kept as
// calls so the editor can hook them; the holder itself has nothing to do on them. (Named apart
// from the skin's ControlPropertyHolder, which binds a node to the property files.)
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tolva::lyra {

class Control;

class ControlProperties {
public:
    struct Property {
        std::string name;
        std::function<std::string()> value;
        std::function<void(const std::string&)> set;
    };

    ControlProperties(Control* control, std::string skin_path)
        : control_(control), skin_path_(std::move(skin_path)) {}

    void add_property(std::string name, std::function<std::string()> value,
                      std::function<void(const std::string&)> set) {
        properties_.push_back({std::move(name), std::move(value), std::move(set)});
    }
    void on_control_moved() {}
    void on_control_resized() {}

    Control* control() const { return control_; }
    const std::string& skin_path() const { return skin_path_; }
    const std::vector<Property>& properties() const { return properties_; }
    // The property of that name, or null.
    const Property* find(const std::string& name) const {
        for (const Property& property : properties_) {
            if (property.name == name) return &property;
        }
        return nullptr;
    }

private:
    Control* control_;
    std::string skin_path_;
    std::vector<Property> properties_;
};

}  // namespace tolva::lyra
