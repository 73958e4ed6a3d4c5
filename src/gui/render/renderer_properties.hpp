// The drawing data the view hangs on a logic object: which skin image shows it (and whether its
// cels are the frames of one turn), and which shadow lies under it and how that shadow slides.
#pragma once

#include <string>

#include "gui/render/renderer_spot.hpp"
#include "logic/obj.hpp"

namespace tolva::orx::gui {

class ObjectPropertyImage : public logic::ObjProperty {
public:
    static constexpr const char* kName = "class tolva::orx::gui::ObjectPropertyImage";

    ObjectPropertyImage(std::string image_name, int rotation_frames)
        : image_name_(std::move(image_name)), rotation_frames_(rotation_frames) {}

    const std::string& image_name() const { return image_name_; }
    // Only the low byte counts as the flag.
    bool has_rotation_frames() const { return (rotation_frames_ & 0xFF) != 0; }

private:
    std::string image_name_;
    int rotation_frames_;
};

class ObjectPropertyShadow : public logic::ObjProperty {
public:
    static constexpr const char* kName = "class tolva::orx::gui::ObjectPropertyShadow";

    ObjectPropertyShadow(std::string image_name, PointF offset)
        : image_name_(std::move(image_name)), first_(offset), second_(offset) {}
    ObjectPropertyShadow(std::string image_name, PointF first, PointF second, float speed)
        : image_name_(std::move(image_name)), first_(first), second_(second), speed_(speed) {}

    const std::string& image_name() const { return image_name_; }
    PointF first_offset() const { return first_; }
    PointF second_offset() const { return second_; }
    float speed() const { return speed_; }

private:
    std::string image_name_;
    PointF first_;
    PointF second_;
    float speed_ = 0.0f;
};

// The property of that class on the object, or null.
template <class Property>
std::shared_ptr<Property> find_property(const logic::Obj& object) {
    return std::dynamic_pointer_cast<Property>(object.property(Property::kName));
}

// Attaching a property of a class replaces the older one of the same class.
template <class Property>
void attach_property(logic::Obj& object, std::shared_ptr<Property> property) {
    property->set_owner(&object);
    object.set_property(Property::kName, std::move(property));
}

}  // namespace tolva::orx::gui
