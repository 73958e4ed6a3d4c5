// The base of every element of the interface: a control owns one engine widget (Control_Impl_)
// in the widget tree, keeps its geometry, visibility and enabled state there, and takes input on
// two roads: the engine's widget calls (widget-local coordinates) and the router's events (window
// coordinates, once per step). Controls are built from a skin node whose position and dimensions
// they take and register as editable properties.
#pragma once

#include <memory>
#include <string>

#include "base/values/point2.hpp"
#include "engine/widgets/widget.hpp"
#include "lyra/gui/events.hpp"
#include "lyra/gui/vitality.hpp"
#include "lyra/property_holders.hpp"

namespace Lyra {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Lyra

namespace tolva::lyra {

class Control;
class Tooltip;

// The engine widget of a control: forwards the engine's update, draw and mouse calls to it.
class Control_Impl_ : public Lyra::Widget {
public:
    Control_Impl_(Control* owner, std::string skin_path);
    ~Control_Impl_() override;

    void Update() override;
    void Draw(Lyra::Graphics* graphics) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clickCount) override;
    using Lyra::Widget::MouseDown;
    void MouseUp(int x, int y, int button, int clickCount) override;
    using Lyra::Widget::MouseUp;

    Control* owner;
    std::string skin_path;
    Control* parent = nullptr;
    std::shared_ptr<Tooltip> tooltip;
    std::unique_ptr<Lyra::MemoryImage> input_mask;
    std::unique_ptr<ControlPropertyHolder> property_holder;
    bool multi_instances = false;
};

class Control : public VitalityInformer, public LayoutTarget {
public:
    Control();
    explicit Control(const std::string& skin_path);
    Control(Control* parent, const std::string& skin_path);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Window coordinates: inside the rectangle and, with an input mask, on a mask pixel whose
    // alpha is not 0.
    virtual bool hit_test(math::Point2<int> point);
    virtual std::shared_ptr<Tooltip> tooltip();
    virtual bool is_editable() { return false; }
    virtual EventFilterResult wants_event(events::Event& event);
    virtual EventResult on_event(events::Event& event);
    virtual void update(float seconds);
    virtual void draw(Lyra::Graphics* graphics);
    virtual void on_child_added() {}
    virtual void adjust_position(math::Point2<int>& position);
    virtual void on_moved();
    virtual void adjust_dimensions(math::Dimensions2<int>& dimensions);
    virtual void on_resized();
    virtual void on_visibility_changed() {}
    virtual void on_enabled_changed() {}
    virtual void on_cursor_move(int x, int y);
    virtual void on_cursor_enter() {}
    virtual void on_cursor_leave() {}
    // A modal screen now stands over this control's screen: the pointer no longer reaches it.
    virtual void on_shielded() {}
    virtual void on_select_press(int x, int y);
    virtual void on_select_release(int x, int y);
    virtual void on_open(int x, int y);
    virtual void on_context_press(int x, int y);
    virtual void on_context_release(int x, int y);
    virtual void on_context_open(int x, int y);

    // Hierarchy. Parents do not own their children.
    void add_child(Control* child);
    void detach();
    Control* parent() const { return impl_->parent; }
    static Control* control_of_widget(Lyra::Widget* widget);
    Control_Impl_* impl() const { return impl_.get(); }

    void set_visible(bool visible);
    void hide() { set_visible(false); }
    bool is_visible() const override { return impl_->mVisible; }
    void set_enabled(bool enabled);
    void disable() { set_enabled(false); }
    bool is_enabled() const { return !impl_->mDisabled; }

    // In the parent's coordinates.
    void set_position(const math::Point2<int>& position) override;
    math::Point2<int> position() const override { return {impl_->mX, impl_->mY}; }
    math::Point2<int> absolute_position() const override;
    void set_dimensions(const math::Dimensions2<int>& dimensions) override;
    math::Dimensions2<int> dimensions() const override { return {impl_->mWidth, impl_->mHeight}; }
    static void center_in_parent(Control* control);
    // The node's "align" makes its x the centre ("center") or the right edge ("right").
    static void apply_align(Control* control, const std::string& skin_path);
    static void apply_align(Control* control) { apply_align(control, control->skin_path()); }

    // A copy of the picture, so later changes to it do not move the mask; null drops the mask.
    void set_input_mask(Lyra::Image* image);
    void set_tooltip(std::shared_ptr<Tooltip> tooltip);
    void set_hand_cursor(bool on = false);
    // Whether the screen whose root holds the control is the top of its stack.
    static bool is_on_top_screen(Control* control);
    bool is_on_top_screen() const override { return is_on_top_screen(const_cast<Control*>(this)); }
    bool is_layout_editable() const override { return const_cast<Control*>(this)->is_editable(); }

    void mark_dirty();
    // Only the part (in the control's own coordinates) is drawn again, with what lies over it.
    void mark_dirty(const Lyra::Rect& part);
    const std::string& skin_path() const { return impl_->skin_path; }
    bool is_multi_instance() const { return impl_->multi_instances; }
    ControlPropertyHolder* property_holder() const { return impl_->property_holder.get(); }
    // Draws the control's tree into the context at (x, y), also while the engine's walks skip it.
    void draw_to(Lyra::Graphics* graphics, int x, int y);

    static void set_static_text_editing(bool on);
    static bool static_text_editing();

private:
    void apply_skin();

    std::unique_ptr<Control_Impl_> impl_;
};

}  // namespace tolva::lyra
