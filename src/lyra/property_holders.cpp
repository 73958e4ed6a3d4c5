// Property holders over the two property managers, the text forms of their values, and the
// rectangle holders that the on-screen editor lists.
#include "lyra/property_holders.hpp"

#include "lyra/property_files.hpp"

namespace tolva::lyra {
namespace {

// Not owned here. While it is null, holders are made and destroyed without being listed, and
// setting a list later does not add the holders that already exist.
RectangleHolderList* g_holder_list = nullptr;

void announce(RectanglePropertyHolderBase& holder) {
    if (g_holder_list != nullptr) g_holder_list->add_holder(holder);
}
void withdraw(RectanglePropertyHolderBase& holder) {
    if (g_holder_list != nullptr) g_holder_list->remove_holder(holder);
}

// Must choose the same way as property_manager(), since take_over() compares this id to learn
// which manager the holder reads from.
const char* manager_id_of(bool common) { return common ? kCommonPropertyManagerId : kLangPropertyManagerId; }

// A side below 1 becomes 50, not 1, and each side is judged alone: 0 by 20 gives 50 by 20.
math::Dimensions2<int> at_least_one(math::Dimensions2<int> dimensions) {
    if (dimensions.width < 1) dimensions.width = 50;
    if (dimensions.height < 1) dimensions.height = 50;
    return dimensions;
}

}  // namespace

// The point (12, -5) becomes "12; -5", the form that get_position() turns back into two integers.
std::string format_point(const math::Point2<int>& point) {
    return std::to_string(point.x) + "; " + std::to_string(point.y);
}
std::string format_dimensions(const math::Dimensions2<int>& dimensions) {
    return std::to_string(dimensions.width) + "; " + std::to_string(dimensions.height);
}
// The order red, green, blue, alpha must match the indices that get_color() reads; opaque red is
// "255; 0; 0; 255".
std::string format_color(const Lyra::Color& color) {
    return std::to_string(color.mRed) + "; " + std::to_string(color.mGreen) + "; " + std::to_string(color.mBlue) +
           "; " + std::to_string(color.mAlpha);
}

// The four makers wrap callbacks of different value types in one pointer type, so that property()
// can take any of them as the same parameter.
PropertyUpdaterPtr make_point_updater(std::function<void(const math::Point2<int>&)> callback) {
    return properties::make_updater<math::Point2<int>>(std::move(callback));
}
PropertyUpdaterPtr make_dimensions_updater(std::function<void(const math::Dimensions2<int>&)> callback) {
    return properties::make_updater<math::Dimensions2<int>>(std::move(callback));
}
PropertyUpdaterPtr make_color_updater(std::function<void(const Lyra::Color&)> callback) {
    return properties::make_updater<Lyra::Color>(std::move(callback));
}
PropertyUpdaterPtr make_string_updater(std::function<void(const std::string&)> callback) {
    return properties::make_updater<std::string>(std::move(callback));
}

// The pointer is kept as given, so the list must stay alive until another one, or null, is set.
void set_rectangle_holder_list(RectangleHolderList* list) { g_holder_list = list; }
RectangleHolderList* rectangle_holder_list() { return g_holder_list; }

// --- LyraPropertyHolder -------------------------------------------------------------------------

LyraPropertyHolder::LyraPropertyHolder(const std::string& path, bool common)
    : PropertyHolder(property_manager(common), path), manager_id_(manager_id_of(common)) {}

// An unknown id, or a missing registry, gives the base a null manager. An id other than the two
// standard ones also turns take_over() into a no-op.
LyraPropertyHolder::LyraPropertyHolder(const std::string& path, const std::string& manager_id)
    : PropertyHolder(find_property_manager(manager_id), path), manager_id_(manager_id) {}

// Used by reference_holder(), which has already found or created the group; the new holder
// inherits the manager id, so its properties follow the same take-over rule.
LyraPropertyHolder::LyraPropertyHolder(properties::PropertyManager& manager, LyraPropertyHolder* parent,
                                       properties::PropertyNode* node, std::string manager_id)
    : PropertyHolder(manager, parent, node), manager_id_(std::move(manager_id)) {}

// Brings a property over from the other manager, so that it ends up only where this holder looks.
// For a common holder, a "position" kept in the same group of the language manager is moved to the
// common one. If both have it, the holder's own value stays and the other copy is removed. Nothing
// happens when either manager is missing.
void LyraPropertyHolder::take_over(const std::string& name) {
    if (node() == nullptr) return;
    if (manager_id_ == kCommonPropertyManagerId) move_property(node()->name(), name, true);
    else if (manager_id_ == kLangPropertyManagerId) move_property(node()->name(), name, false);
}

std::string LyraPropertyHolder::property(const std::string& name, const std::string& default_text,
                                         PropertyUpdaterPtr updater) {
    // Must come before the base's lookup, which would otherwise miss a value still kept in the
    // other manager and fall back to the default.
    take_over(name);
    return PropertyHolder::property(name, default_text, std::move(updater));
}

// Not a pure lookup: it can move the property between managers first, and so change both of them.
// Gives null when the holder has no group.
properties::Property* LyraPropertyHolder::find(const std::string& name) {
    take_over(name);
    return node() != nullptr ? node()->find(name) : nullptr;
}

// The default travels as text, so stored and default values are parsed by the same path. With a
// default of (10, 20) and a stored "30; 40" the result is (30, 40); numbers after the second are
// ignored.
math::Point2<int> LyraPropertyHolder::get_position(const std::string& name, const math::Point2<int>& default_value,
                                                   PropertyUpdaterPtr updater) {
    // Without a group there is nowhere to keep the value, and the updater is dropped unused.
    if (node() == nullptr) return default_value;
    const std::vector<int> numbers =
        properties::parse_property_integers(property(name, format_point(default_value), std::move(updater)));
    // A text of fewer than two numbers was not written by a holder: the default stands.
    return numbers.size() >= 2 ? math::Point2<int>(numbers[0], numbers[1]) : default_value;
}

math::Dimensions2<int> LyraPropertyHolder::get_dimensions(const std::string& name,
                                                          const math::Dimensions2<int>& default_value,
                                                          PropertyUpdaterPtr updater) {
    if (node() == nullptr) return default_value;
    const std::vector<int> numbers =
        properties::parse_property_integers(property(name, format_dimensions(default_value), std::move(updater)));
    // The numbers are not checked for range, so a stored zero or negative size reaches the caller
    // as it is.
    return numbers.size() >= 2 ? math::Dimensions2<int>(numbers[0], numbers[1]) : default_value;
}

Lyra::Color LyraPropertyHolder::get_color(const std::string& name, const Lyra::Color& default_value,
                                          PropertyUpdaterPtr updater) {
    if (node() == nullptr) return default_value;
    const std::vector<int> numbers =
        properties::parse_property_integers(property(name, format_color(default_value), std::move(updater)));
    // Unlike the point and the size, a text too short to be a colour gives opaque black, not the
    // caller's default.
    if (numbers.size() < 3) return Lyra::Color(0, 0, 0, 255);
    // The alpha may be left out: "10; 20; 30" is read as opaque, with alpha 255.
    return Lyra::Color(numbers[0], numbers[1], numbers[2], numbers.size() >= 4 ? numbers[3] : 255);
}

// The property's text is itself the path of another group in the same manager, and the result is a
// holder over that group. Gives null when this holder has no group or no manager.
std::shared_ptr<LyraPropertyHolder> LyraPropertyHolder::reference_holder(const std::string& name,
                                                                        const std::string& default_path) {
    if (node() == nullptr || manager() == nullptr) return nullptr;
    const std::string path = property(name, default_path);
    // Only a property held by this very group is marked as a link, hence find_own() here.
    if (properties::Property* own = node()->find_own(name)) own->set_link(true);
    properties::PropertyNode* target = manager()->find_node(path);
    // A path that leads nowhere yet gets its group created, so the new holder has a node to work
    // on.
    if (target == nullptr) target = manager()->create_node(path);
    return std::make_shared<LyraPropertyHolder>(*manager(), this, target, manager_id_);
}

void LyraPropertyHolder::set_text(const std::string& name, const std::string& text) {
    if (node() == nullptr) return;
    // This call takes the property over and registers it when it is new. An existing one keeps its
    // old value, which is why set_value() has to follow.
    property(name, text);
    if (properties::Property* found = node()->find(name)) found->set_value(text);
}

// --- ControlPropertyHolder ----------------------------------------------------------------------

ControlPropertyHolder::ControlPropertyHolder(LayoutTarget& control, const std::string& skin_path)
    : RectanglePropertyHolderBase(skin_path, false), control_(control) {
    // The list receives a reference to this object, so the destructor must withdraw it before the
    // object is gone.
    announce(*this);
}

ControlPropertyHolder::~ControlPropertyHolder() { withdraw(*this); }

// The value serves as the default text; the setter is not called here but handed on inside the
// updater. The text that property() returns is not used.
void ControlPropertyHolder::add_property(const std::string& name, const math::Point2<int>& value,
                                         std::function<void(const math::Point2<int>&)> setter) {
    property(name, format_point(value), make_point_updater(std::move(setter)));
}

void ControlPropertyHolder::add_property(const std::string& name, const math::Dimensions2<int>& value,
                                         std::function<void(const math::Dimensions2<int>&)> setter) {
    property(name, format_dimensions(value), make_dimensions_updater(std::move(setter)));
}

// The stored text decides, with the control's present position as the default, whereas the size
// below is taken straight from the control.
math::Point2<int> ControlPropertyHolder::position() { return get_position("position", control_.position()); }
math::Dimensions2<int> ControlPropertyHolder::dimensions() { return control_.dimensions(); }
// Changes the property's text and does not touch the control itself; the control learns of it
// through an updater registered with add_property().
void ControlPropertyHolder::set_position(const math::Point2<int>& position) {
    set_text("position", format_point(position));
}
void ControlPropertyHolder::set_dimensions(const math::Dimensions2<int>& dimensions) {
    set_text("dimensions", format_dimensions(dimensions));
}
math::Point2<int> ControlPropertyHolder::absolute_position() { return control_.absolute_position(); }
bool ControlPropertyHolder::is_editable() {
    return control_.is_layout_editable() && control_.is_visible() && control_.is_on_top_screen();
}

// --- RectanglePropertyHolder --------------------------------------------------------------------

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path, bool common)
    : RectanglePropertyHolderBase(path, common) {
    // The same values as the fallbacks in position() and dimensions(), so a new rectangle reads
    // alike by either road.
    set_up({0, 0}, {50, 50});
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path, const std::string& manager_id)
    : RectanglePropertyHolderBase(path, manager_id) {
    set_up({0, 0}, {50, 50});
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path, bool common,
                                                 const math::Point2<int>& position,
                                                 const math::Dimensions2<int>& dimensions)
    : RectanglePropertyHolderBase(path, common) {
    // Only the default is corrected here; a size already stored in the property file is left as it
    // is.
    set_up(position, at_least_one(dimensions));
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& path, const std::string& manager_id,
                                                 const math::Point2<int>& position,
                                                 const math::Dimensions2<int>& dimensions)
    : RectanglePropertyHolderBase(path, manager_id) {
    set_up(position, at_least_one(dimensions));
}

RectanglePropertyHolder::~RectanglePropertyHolder() { withdraw(*this); }

// The arguments are defaults, so values already stored win over them. This runs in the
// constructor: when a PropertyControlHolder is being built, its own part does not exist yet, and a
// virtual call made by the list would reach this class's version.
void RectanglePropertyHolder::set_up(const math::Point2<int>& position, math::Dimensions2<int> dimensions) {
    announce(*this);
    property("position", format_point(position));
    property("dimensions", format_dimensions(dimensions));
}

math::Point2<int> RectanglePropertyHolder::position() { return get_position("position", {0, 0}); }
math::Dimensions2<int> RectanglePropertyHolder::dimensions() { return get_dimensions("dimensions", {50, 50}); }
void RectanglePropertyHolder::set_position(const math::Point2<int>& position) {
    set_text("position", format_point(position));
}
void RectanglePropertyHolder::set_dimensions(const math::Dimensions2<int>& dimensions) {
    set_text("dimensions", format_dimensions(dimensions));
}

// --- PropertyControlHolder ----------------------------------------------------------------------

PropertyControlHolder::PropertyControlHolder(LayoutTarget& control, const std::string& path, bool common)
    : RectanglePropertyHolder(path, common, control.position(), control.dimensions()), control_(control) {
    // The base constructor has already registered both properties, but without updaters, because
    // control_ is set only after the base is built. This second registration adds them.
    bind_control();
}

PropertyControlHolder::PropertyControlHolder(LayoutTarget& control, const std::string& path,
                                             const std::string& manager_id)
    : RectanglePropertyHolder(path, manager_id, control.position(), control.dimensions()), control_(control) {
    bind_control();
}

PropertyControlHolder::PropertyControlHolder(LayoutTarget& control, const std::string& path, bool common,
                                             const math::Point2<int>& position,
                                             const math::Dimensions2<int>& dimensions)
    : RectanglePropertyHolder(path, common, position, dimensions), control_(control) {
    // The position and size given by the caller were registered first by the base, so they come
    // before the control's own values that bind_control() offers as defaults.
    bind_control();
}

void PropertyControlHolder::bind_control() {
    // The callbacks capture this plain pointer rather than the holder, so they do not depend on
    // the holder's life; the control must live as long as they can be called.
    LayoutTarget* control = &control_;
    property("position", format_point(control->position()),
             make_point_updater([control](const math::Point2<int>& p) { control->set_position(p); }));
    property("dimensions", format_dimensions(control->dimensions()),
             make_dimensions_updater([control](const math::Dimensions2<int>& d) { control->set_dimensions(d); }));
}

}  // namespace tolva::lyra
