// The control base: its engine widget's forwarding, the hierarchy, geometry with the adjust
// hooks, the hit test with an optional input mask, and the skin node it is built from.
#include "lyra/gui/control.hpp"

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/gui/basic_screen.hpp"
#include "lyra/gui/screen_control.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/gui/tooltip.hpp"

namespace tolva::lyra {

namespace {

// One switch for all controls of the process; being atomic, it can be read and set from different
// threads without a data race.
std::atomic<bool> g_static_text_editing{false};

// The update period of the running application, 10 ms without one.
float update_step_seconds() {
    const int period = Lyra::gApplication != nullptr ? Lyra::gApplication->mUpdatePeriod : 10;
    // Milliseconds become seconds, so a period of 10 gives 0.01. This is the nominal step and not
    // measured time: controls advance by the same amount per update even when updates come late.
    return static_cast<float>(period / 1000.0);
}

constexpr int kButtonLeft = 0;
constexpr int kButtonRight = 1;

}  // namespace

// ---- the engine widget ----

Control_Impl_::Control_Impl_(Control* owner_control, std::string path)
    : owner(owner_control), skin_path(std::move(path)) {}

// Defined here because the header only forward-declares MemoryImage, and destroying the unique_ptr
// to the mask needs the complete type.
Control_Impl_::~Control_Impl_() = default;

void Control_Impl_::Update() {
    Lyra::Widget::Update();
    // A disabled control gets no time step, so whatever it animates in update stands still, while
    // the engine widget's own update above still runs.
    if (!mDisabled) owner->update(update_step_seconds());
}

void Control_Impl_::Draw(Lyra::Graphics* graphics) { owner->draw(graphics); }

void Control_Impl_::MouseEnter() {
    Lyra::Widget::MouseEnter();
    owner->on_cursor_enter();
}

void Control_Impl_::MouseLeave() {
    Lyra::Widget::MouseLeave();
    owner->on_cursor_leave();
}

void Control_Impl_::MouseMove(int x, int y) {
    Lyra::Widget::MouseMove(x, y);
    owner->on_cursor_move(x, y);
}

// The click count picks the hook: a press with count 2 goes to on_open or on_context_open instead
// of the press hook, not in addition to it. Other buttons and higher counts reach no hook.
void Control_Impl_::MouseDown(int x, int y, int button, int clickCount) {
    if (button == kButtonLeft && clickCount == 1) {
        owner->on_select_press(x, y);
    } else if (button == kButtonLeft && clickCount == 2) {
        owner->on_open(x, y);
    } else if (button == kButtonRight && clickCount == 1) {
        owner->on_context_press(x, y);
    } else if (button == kButtonRight && clickCount == 2) {
        owner->on_context_open(x, y);
    }
}

void Control_Impl_::MouseUp(int x, int y, int button, int clickCount) {
    // A release with count 2 is dropped, so on_open and on_context_open have no matching release
    // hook.
    if (clickCount != 1) return;
    if (button == kButtonLeft) {
        owner->on_select_release(x, y);
    } else if (button == kButtonRight) {
        owner->on_context_release(x, y);
    }
}

// ---- construction ----

Control::Control() : impl_(std::make_unique<Control_Impl_>(this, std::string())) {}

Control::Control(const std::string& skin_path) : impl_(std::make_unique<Control_Impl_>(this, skin_path)) {
    // Applying the skin calls adjust_position, on_moved and their size counterparts. During this
    // constructor the versions of Control run, not a subclass's overrides, so a subclass that
    // needs its own limits must apply them in its own constructor.
    apply_skin();
}

Control::Control(Control* parent, const std::string& skin_path)
    : impl_(std::make_unique<Control_Impl_>(this, skin_path)) {
    // Set early so that parent() already answers while the skin is applied; the widget itself
    // joins the tree only in add_child.
    impl_->parent = parent;
    apply_skin();
    // The parent's on_child_added runs inside this call, when the new object is still a plain
    // Control: the hook must not count on the subclass part of the child.
    if (parent != nullptr) parent->add_child(this);
}

Control::~Control() {
    // Children are not owned and may outlive this control: they must not keep links to it.
    const std::vector<Lyra::Widget*> children(impl_->mChildren.begin(), impl_->mChildren.end());
    // The loop walks a copy because RemoveWidget takes entries out of mChildren.
    for (Lyra::Widget* child : children) {
        // Without this, the child's own destructor or a later add_child would call detach and
        // reach through the link into a destroyed control.
        if (auto* child_impl = dynamic_cast<Control_Impl_*>(child); child_impl != nullptr) child_impl->parent = nullptr;
        impl_->RemoveWidget(child);
    }
    // Handles a parent that is a control; a widget added straight to an engine container has no
    // such link and is caught by the next step.
    detach();
    // A top-level widget still in the manager would be left dangling there.
    if (impl_->mParent != nullptr) impl_->mParent->RemoveWidget(impl_.get());
    impl_.reset();
}

void Control::apply_skin() {
    const std::string& path = impl_->skin_path;
    if (path.empty()) return;
    // Geometry is set before the holder exists, so these first moves notify no one, and the
    // properties below are registered with the values left after the adjust hooks.
    set_position(skin_access::position(path));
    set_dimensions(skin_access::dimensions(path));
    impl_->multi_instances = skin_access::get_bool(skin_access::Which::main, path, "multi_instances");
    // Such a control keeps the geometry just read but registers no editable properties:
    // property_holder() stays null.
    if (impl_->multi_instances) return;
    impl_->property_holder = std::make_unique<ControlPropertyHolder>(*this, path);
    impl_->property_holder->add_property("position", position(),
                                         [this](const math::Point2<int>& p) { set_position(p); });
    impl_->property_holder->add_property("dimensions", dimensions(),
                                         [this](const math::Dimensions2<int>& d) { set_dimensions(d); });
}

// ---- virtual operations of the base ----

bool Control::hit_test(math::Point2<int> point) {
    // The point is made local, and the right and bottom edges are outside. A 40 by 20 control at
    // (100, 50) is hit at (139, 69), local (39, 19), but missed at (140, 69).
    const math::Point2<int> origin = absolute_position();
    const math::Point2<int> local = point - origin;
    const auto inside = [&local](int width, int height) {
        return local.x >= 0 && local.x < width && local.y >= 0 && local.y < height;
    };
    if (!inside(impl_->mWidth, impl_->mHeight)) return false;
    const Lyra::MemoryImage* mask = impl_->input_mask.get();
    if (mask == nullptr) return true;
    // Outside the mask picture is a miss: the mask is read only where it has pixels.
    if (!inside(mask->mWidth, mask->mHeight)) return false;
    // Pixels lie row by row in the mask's own width, which may differ from the control's. The
    // check above keeps the index within the picture.
    const std::uint32_t pixel =
        const_cast<Lyra::MemoryImage*>(mask)->GetBits()[local.y * mask->mWidth + local.x];
    // Alpha is the top byte, so even a nearly transparent pixel with alpha 1 counts as a hit.
    return (pixel >> 24) != 0;
}

std::shared_ptr<Tooltip> Control::tooltip() { return impl_->tooltip; }
EventFilterResult Control::wants_event(events::Event&) { return {}; }
EventResult Control::on_event(events::Event&) { return {}; }
void Control::update(float) {}
void Control::draw(Lyra::Graphics*) {}
void Control::adjust_position(math::Point2<int>&) {}
void Control::adjust_dimensions(math::Dimensions2<int>&) {}
void Control::on_cursor_move(int, int) {}
void Control::on_select_press(int, int) {}
void Control::on_select_release(int, int) {}
void Control::on_open(int, int) {}
void Control::on_context_press(int, int) {}
void Control::on_context_release(int, int) {}
void Control::on_context_open(int, int) {}

// An override must call this version, or the property holder no longer hears of moves. The holder
// is null without a skin path, for multi-instance nodes and while the skin is first applied.
void Control::on_moved() {
    if (impl_->property_holder) impl_->property_holder->on_control_moved();
}

void Control::on_resized() {
    if (impl_->property_holder) impl_->property_holder->on_control_resized();
}

// ---- hierarchy ----

void Control::add_child(Control* child) {
    // Leaving the old parent comes first because detach clears the link that is set again below;
    // the other way round the child would end up with no parent.
    child->detach();
    impl_->AddWidget(child->impl_.get());
    child->impl_->parent = this;
    on_child_added();
}

void Control::detach() {
    Control* parent = impl_->parent;
    if (parent == nullptr) return;
    parent->impl_->RemoveWidget(impl_.get());
    impl_->parent = nullptr;
}

Control* Control::control_of_widget(Lyra::Widget* widget) {
    // The cast gives null for engine widgets that belong to no control, and for a null widget, so
    // callers must expect null.
    auto* impl = dynamic_cast<Control_Impl_*>(widget);
    return impl != nullptr ? impl->owner : nullptr;
}

// ---- state ----

void Control::set_visible(bool visible) {
    if (visible == impl_->mVisible) return;
    impl_->SetVisible(visible);
    on_visibility_changed();
}

void Control::set_enabled(bool enabled) {
    if (enabled == is_enabled()) return;
    impl_->SetDisabled(!enabled);
    on_enabled_changed();
}

void Control::set_position(const math::Point2<int>& requested) {
    // A request for the current position never reaches the hook. The second comparison covers a
    // hook that brings the value back: at (10, 0) with x limited to 10, a request for (15, 0)
    // becomes (10, 0) and on_moved does not run.
    if (requested == position()) return;
    math::Point2<int> adjusted = requested;
    adjust_position(adjusted);
    if (adjusted == position()) return;
    impl_->Move(adjusted.x, adjusted.y);
    on_moved();
}

math::Point2<int> Control::absolute_position() const {
    const Lyra::Point p = impl_->GetAbsolutePosition();
    return {p.mX, p.mY};
}

void Control::set_dimensions(const math::Dimensions2<int>& requested) {
    // Negative sizes become 0 before the hook sees them; what the hook returns is not limited
    // again, so an override must keep it at 0 or more.
    math::Dimensions2<int> size(requested.width < 0 ? 0 : requested.width, requested.height < 0 ? 0 : requested.height);
    if (size == dimensions()) return;
    adjust_dimensions(size);
    if (size == dimensions()) return;
    impl_->Resize(impl_->mX, impl_->mY, size.width, size.height);
    on_resized();
}

void Control::center_in_parent(Control* control) {
    const Control* parent = control->parent();
    if (parent == nullptr) return;
    const math::Dimensions2<int> outer = parent->dimensions();
    const math::Dimensions2<int> inner = control->dimensions();
    // Whole-number division drops the half pixel: 101 outside and 20 inside gives 40. A control
    // larger than its parent gets a negative position and sticks out on both sides.
    control->set_position({(outer.width - inner.width) / 2, (outer.height - inner.height) / 2});
}

void Control::apply_align(Control* control, const std::string& skin_path) {
    std::string align;
    std::string unused;
    // Both attributes must be on the node; without either one the control stays where it is.
    if (!skin_access::attribute(skin_path, "align", align)) return;
    if (!skin_access::attribute(skin_path, "position", unused)) return;
    // Starting from the node's position and not the current one means repeated calls do not drift.
    // Call it again once the width has changed. With x 200 and width 51, "center" gives 175 and
    // "right" gives 149; other values leave 200.
    math::Point2<int> p = skin_access::position(skin_path);
    const int width = control->dimensions().width;
    if (align == "center") {
        p.x -= width / 2;
    } else if (align == "right") {
        p.x -= width;
    }
    control->set_position(p);
}

void Control::set_input_mask(Lyra::Image* image) {
    if (image == nullptr) {
        impl_->input_mask.reset();
        return;
    }
    auto mask = std::make_unique<Lyra::MemoryImage>();
    mask->Create(image->GetWidth(), image->GetHeight());
    mask->Clear();
    {
        // The block ends the drawing context before the finished image is handed over as the mask.
        Lyra::Graphics graphics(mask.get());
        graphics.DrawImage(image, 0, 0);
    }
    impl_->input_mask = std::move(mask);
}

void Control::set_tooltip(std::shared_ptr<Tooltip> tooltip) { impl_->tooltip = std::move(tooltip); }

void Control::set_hand_cursor(bool on) { impl_->ShowHandCursor(on); }

bool Control::is_on_top_screen(Control* control) {
    // Containers that are not controls are stepped over, and the nearest ScreenControl decides. A
    // control outside any screen, or under a root with no screen, counts as not on top.
    for (Lyra::WidgetContainer* node = control->impl_.get(); node != nullptr; node = node->mParent) {
        auto* impl = dynamic_cast<Control_Impl_*>(node);
        if (impl == nullptr) continue;
        if (auto* root = dynamic_cast<ScreenControl*>(impl->owner); root != nullptr) {
            return root->screen() != nullptr && root->screen()->is_top();
        }
    }
    return false;
}

void Control::mark_dirty() {
    // A control inside another is drawn with its top-level ancestor, clipped to its own rect: only
    // that part of the ancestor is drawn again, not all of it (a still screen under an animated
    // button). A top-level control, or one that may draw beyond its rect, is marked whole.
    Lyra::Widget* top = impl_.get();
    // Adds up offsets until the widget whose parent is the outermost container. A button at (5, 6)
    // in a panel at (10, 20) under the screen root gives (15, 26); the root's own position is left
    // out because the part is given in the root's coordinates.
    int x = 0;
    int y = 0;
    while (top->mParent != nullptr && top->mParent->mParent != nullptr) {
        x += top->mX;
        y += top->mY;
        // Only widgets have parents.
        top = static_cast<Lyra::Widget*>(top->mParent);
    }
    if (top == impl_.get() || !impl_->mClip) {
        impl_->InvalidateChild(impl_.get());
        return;
    }
    top->InvalidatePart(Lyra::Rect(x, y, impl_->mWidth, impl_->mHeight));
}

void Control::mark_dirty(const Lyra::Rect& part) {
    // An empty or negative part is ignored.
    if (part.mWidth > 0 && part.mHeight > 0) impl_->InvalidatePart(part);
}

void Control::draw_to(Lyra::Graphics* graphics, int x, int y) {
    if (!is_visible()) return;
    Lyra::ModalWalkFlags walk;
    const Lyra::WidgetManager* manager = impl_->mManager;
    // A control that is not in the tree has no manager of its own, so the application's one
    // supplies the walk flags.
    if (manager == nullptr && Lyra::gApplication != nullptr) manager = Lyra::gApplication->mWidgetManager.get();
    if (manager != nullptr) {
        manager->MakeModalWalkFlags(walk);
    } else {
        // With no manager at all the flags are filled in by hand, the same for over and under, so
        // that the drawing does not depend on a modal widget.
        walk.mIsOver = true;
        walk.mOverFlags = Lyra::WIDGETFLAGS_UPDATE | Lyra::WIDGETFLAGS_DRAW | Lyra::WIDGETFLAGS_CLIP |
                          Lyra::WIDGETFLAGS_ALLOW_MOUSE | Lyra::WIDGETFLAGS_ALLOW_FOCUS;
        walk.mUnderFlags = walk.mOverFlags;
    }
    const Lyra::FlagsModifier saved_modifier = impl_->mFlagsModifier;
    // Drawing is forced for this one call by both adding the flag and no longer removing it. The
    // saved modifier goes back at the end, so the engine's own walks treat the control as before.
    impl_->mFlagsModifier.mAddFlags |= Lyra::WIDGETFLAGS_DRAW;
    impl_->mFlagsModifier.mRemoveFlags &= ~Lyra::WIDGETFLAGS_DRAW;
    const bool saved_coarse = graphics->GetCoarseStretch();
    const float saved_x = graphics->mTranslateX;
    const float saved_y = graphics->mTranslateY;
    // The offset replaces the context's translation and is not added to it: x and y count from the
    // context's origin, whatever the caller had set.
    graphics->mTranslateX = static_cast<float>(x);
    graphics->mTranslateY = static_cast<float>(y);
    impl_->DrawTree(walk, graphics);
    graphics->mTranslateX = saved_x;
    graphics->mTranslateY = saved_y;
    graphics->SetCoarseStretch(saved_coarse);
    impl_->mFlagsModifier = saved_modifier;
}

void Control::set_static_text_editing(bool on) { g_static_text_editing = on; }
bool Control::static_text_editing() { return g_static_text_editing; }

}  // namespace tolva::lyra
