// Property holders of the framework: a holder bound to one group of the two property managers,
// with typed getters whose values are stored as text ("10; 20", "255; 0; 0; 255"), and the
// editable rectangles (of a control, or of properties alone) that the on-screen editor moves.
// Screen controls take part through LayoutTarget, so this library needs nothing of the screens.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/objects/properties.hpp"
#include "base/values/point2.hpp"
#include "engine/graphics/color.hpp"

namespace tolva::lyra {

// What a rectangle holder needs of a screen control; the control classes implement it.
class LayoutTarget {
public:
    virtual math::Point2<int> position() const = 0;  // parent coordinates
    virtual math::Dimensions2<int> dimensions() const = 0;
    virtual void set_position(const math::Point2<int>& position) = 0;
    virtual void set_dimensions(const math::Dimensions2<int>& dimensions) = 0;
    virtual math::Point2<int> absolute_position() const = 0;  // window coordinates
    virtual bool is_visible() const = 0;
    // Whether the on-screen editor may pick the control at all.
    virtual bool is_layout_editable() const = 0;
    // Whether the control belongs to the root control of the top screen.
    virtual bool is_on_top_screen() const = 0;

protected:
    ~LayoutTarget() = default;
};

// The text forms of the values: numbers joined by "; ".
std::string format_point(const math::Point2<int>& point);
std::string format_dimensions(const math::Dimensions2<int>& dimensions);
std::string format_color(const Lyra::Color& color);

using PropertyUpdaterPtr = std::shared_ptr<properties::PropertyValueUpdaterBase>;
PropertyUpdaterPtr make_point_updater(std::function<void(const math::Point2<int>&)> callback);
PropertyUpdaterPtr make_dimensions_updater(std::function<void(const math::Dimensions2<int>&)> callback);
PropertyUpdaterPtr make_color_updater(std::function<void(const Lyra::Color&)> callback);
PropertyUpdaterPtr make_string_updater(std::function<void(const std::string&)> callback);

class LyraPropertyHolder : public properties::PropertyHolder {
public:
    // The common or the language manager; without that manager the holder has no group.
    LyraPropertyHolder(const std::string& path, bool common);
    LyraPropertyHolder(const std::string& path, const std::string& manager_id);
    // A child holder bound to another group of the same manager.
    LyraPropertyHolder(properties::PropertyManager& manager, LyraPropertyHolder* parent, properties::PropertyNode* node,
                       std::string manager_id);

    const std::string& manager_id() const { return manager_id_; }

    // Takes the property over from the other manager first (a common holder from the language
    // manager, a language holder from the common one), then finds it, adding it with the
    // default when missing; the updater hears the value now and on every change.
    std::string property(const std::string& name, const std::string& default_text,
                         PropertyUpdaterPtr updater = nullptr) override;
    std::string get(const std::string& name, const std::string& default_text, PropertyUpdaterPtr updater = nullptr) {
        return property(name, default_text, std::move(updater));
    }
    // The property after the same take-over, without adding it; null when absent.
    properties::Property* find(const std::string& name);

    // Without a group the default comes back and nothing is registered.
    math::Point2<int> get_position(const std::string& name, const math::Point2<int>& default_value,
                                   PropertyUpdaterPtr updater = nullptr);
    math::Dimensions2<int> get_dimensions(const std::string& name, const math::Dimensions2<int>& default_value,
                                          PropertyUpdaterPtr updater = nullptr);
    Lyra::Color get_color(const std::string& name, const Lyra::Color& default_value,
                          PropertyUpdaterPtr updater = nullptr);

    // A holder of the group whose path the property `name` holds (made when missing); empty
    // without a group.
    std::shared_ptr<LyraPropertyHolder> reference_holder(const std::string& name, const std::string& default_path);

    // Sets the property's text, adding it when missing; its updaters hear the change.
    void set_text(const std::string& name, const std::string& text);

private:
    void take_over(const std::string& name);

    std::string manager_id_;
};

class RectanglePropertyHolderBase : public LyraPropertyHolder {
public:
    using LyraPropertyHolder::LyraPropertyHolder;

    virtual math::Point2<int> position() = 0;
    virtual math::Dimensions2<int> dimensions() = 0;
    virtual void set_position(const math::Point2<int>& position) = 0;
    virtual void set_dimensions(const math::Dimensions2<int>& dimensions) = 0;
    virtual math::Point2<int> absolute_position() = 0;
    virtual bool is_editable() = 0;
};

// Where rectangle holders announce themselves: the on-screen editor publishes its list here
// while it exists. Adding a holder already listed moves it to the end.
class RectangleHolderList {
public:
    virtual void add_holder(RectanglePropertyHolderBase& holder) = 0;
    virtual void remove_holder(RectanglePropertyHolderBase& holder) = 0;

protected:
    ~RectangleHolderList() = default;
};
void set_rectangle_holder_list(RectangleHolderList* list);
RectangleHolderList* rectangle_holder_list();

// The holder of a control's skin node, in the language manager.
class ControlPropertyHolder : public RectanglePropertyHolderBase {
public:
    ControlPropertyHolder(LayoutTarget& control, const std::string& skin_path);
    ~ControlPropertyHolder() override;

    // Registers a property with the control's current value and a setter that hears edits.
    void add_property(const std::string& name, const math::Point2<int>& value,
                      std::function<void(const math::Point2<int>&)> setter);
    void add_property(const std::string& name, const math::Dimensions2<int>& value,
                      std::function<void(const math::Dimensions2<int>&)> setter);
    // The control tells about its own moves; its properties stay as they are.
    void on_control_moved() {}
    void on_control_resized() {}

    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;
    void set_position(const math::Point2<int>& position) override;
    void set_dimensions(const math::Dimensions2<int>& dimensions) override;
    math::Point2<int> absolute_position() override;
    bool is_editable() override;

private:
    LayoutTarget& control_;
};

// A rectangle that exists only as properties ("position" and "dimensions").
class RectanglePropertyHolder : public RectanglePropertyHolderBase {
public:
    RectanglePropertyHolder(const std::string& path, bool common);
    RectanglePropertyHolder(const std::string& path, const std::string& manager_id);
    // A width or height below 1 becomes 50.
    RectanglePropertyHolder(const std::string& path, bool common, const math::Point2<int>& position,
                            const math::Dimensions2<int>& dimensions);
    RectanglePropertyHolder(const std::string& path, const std::string& manager_id, const math::Point2<int>& position,
                            const math::Dimensions2<int>& dimensions);
    ~RectanglePropertyHolder() override;

    math::Point2<int> position() override;
    math::Dimensions2<int> dimensions() override;
    void set_position(const math::Point2<int>& position) override;
    void set_dimensions(const math::Dimensions2<int>& dimensions) override;
    math::Point2<int> absolute_position() override { return position(); }
    bool is_editable() override { return true; }

protected:
    void set_up(const math::Point2<int>& position, math::Dimensions2<int> dimensions);
};

// A rectangle whose properties drive a control: loaded or edited values move and resize it.
class PropertyControlHolder : public RectanglePropertyHolder {
public:
    PropertyControlHolder(LayoutTarget& control, const std::string& path, bool common);
    PropertyControlHolder(LayoutTarget& control, const std::string& path, const std::string& manager_id);
    PropertyControlHolder(LayoutTarget& control, const std::string& path, bool common,
                          const math::Point2<int>& position, const math::Dimensions2<int>& dimensions);

    math::Point2<int> absolute_position() override { return control_.absolute_position(); }
    bool is_editable() override { return control_.is_visible() && control_.is_on_top_screen(); }

private:
    void bind_control();

    LayoutTarget& control_;
};

}  // namespace tolva::lyra
