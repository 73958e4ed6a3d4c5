// The event road: each queued window message becomes one event (two for a double click), offered
// to every control that wants it, depth first with children before parents and the topmost
// first, so a screen's root comes after everything inside it and lower screens after the whole
// top screen. The first control that handles an event becomes its handler. Also the hover tooltip.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/app/lyra_app_base.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/screen_control.hpp"
#include "lyra/gui/screen_system.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/gui/tooltip.hpp"
#include "lyra/gui/tooltip_placement.hpp"
#include "platform/messages.hpp"

namespace tolva::lyra {

namespace {

namespace wm = platform::wm;

bool repeat_bit(int lparam) { return (static_cast<std::uint32_t>(lparam) & (1u << 30)) != 0; }

bool is_key_up(unsigned int message) { return message == wm::kKeyUp || message == wm::kSysKeyUp; }

bool is_release(unsigned int message) {
    return is_key_up(message) || message == wm::kLeftButtonUp || message == wm::kRightButtonUp ||
           message == wm::kMiddleButtonUp;
}

bool is_release(events::Event& event) {
    return dynamic_cast<KeyReleaseEvent*>(&event) != nullptr || dynamic_cast<SelectReleaseEvent*>(&event) != nullptr ||
           dynamic_cast<ContextReleaseEvent*>(&event) != nullptr || dynamic_cast<MiddleReleaseEvent*>(&event) != nullptr;
}

bool is_char(unsigned int message) { return message == wm::kChar || message == wm::kSysChar; }

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The controls of the top-level widgets, topmost first.
template <class Visit>
void for_each_top_level_control(Lyra::WidgetManager* manager, Visit visit) {
    // A copy: a hook may add or remove top-level widgets.
    const std::vector<Lyra::Widget*> widgets(manager->mChildren.rbegin(), manager->mChildren.rend());
    for (Lyra::Widget* widget : widgets) {
        if (Control* control = Control::control_of_widget(widget); control != nullptr) {
            if (!visit(control)) return;
        }
    }
}

void collect(Control* control, events::Event& event, std::vector<ControlRef>& out, bool with_disabled) {
    if (!control->is_visible() || (!with_disabled && !control->is_enabled())) return;
    const std::vector<Lyra::Widget*> children(control->impl()->mChildren.rbegin(), control->impl()->mChildren.rend());
    for (Lyra::Widget* child : children) {
        if (Control* child_control = Control::control_of_widget(child); child_control != nullptr) {
            collect(child_control, event, out, with_disabled);
        }
    }
    if (control->wants_event(event).accepted) out.emplace_back(control);
}

}  // namespace

void ScreenSystem::collect_candidates(Control* control, events::Event& event, std::vector<ControlRef>& out) const {
    collect(control, event, out, false);
}

void ScreenSystem::collect_candidates_with_disabled(Control* control, events::Event& event,
                                                    std::vector<ControlRef>& out) const {
    collect(control, event, out, true);
}

void ScreenSystem::handle_input_message(unsigned int message, int wparam, int lparam) {
    // The two halves of a character beyond the basic plane come in consecutive messages; a half
    // cut off from its partner by any other message is no character.
    if (!is_char(message)) pending_high_surrogate_ = 0;
    // While a stack command waits, input is dropped, except that a release of a held key or
    // button always goes through: a control that saw it go down must see it come up, or a button
    // stays selected and swallows the player's next click.
    if (!command_queue_empty() && !is_release(message)) {
        pending_high_surrogate_ = 0;
        return;
    }
    route_message(message, wparam, lparam);
    if (message == wm::kKeyDown || message == wm::kSysKeyDown) input_.set_key_state(wparam, true);
    if (is_key_up(message)) input_.set_key_state(wparam, false);
}

void ScreenSystem::handle_playfield_input_message(unsigned int message, int wparam, int lparam) {
    position_in_playfield_ = true;
    handle_input_message(message, wparam, lparam);
    position_in_playfield_ = false;
}

template <class E, class... Args>
void ScreenSystem::route_new(Args... args) {
    E event(input_, args...);
    route(event);
}

void ScreenSystem::route_message(unsigned int message, int wparam, int lparam) {
    switch (message) {
    case wm::kMouseMove: {
        const math::Point2<int> point = logical_point(lparam);
        pointer_placed_ = true;
        check_tooltip(point);
        const math::Point2<int> movement = point - input_.position();
        input_.set_position(point);
        route_new<PositionEvent>(movement);
        break;
    }
    case wm::kNcMouseMove:
        check_tooltip(logical_point(lparam));
        break;
    case wm::kLeftButtonDown:
        route_new<SelectPressEvent>();
        break;
    case wm::kLeftButtonUp:
        route_new<SelectReleaseEvent>();
        break;
    case wm::kLeftButtonDoubleClick:
        route_new<SelectPressEvent>();
        route_new<OpenEvent_>();
        break;
    case wm::kRightButtonDown:
        route_new<ContextPressEvent>();
        break;
    case wm::kRightButtonUp:
        route_new<ContextReleaseEvent>();
        break;
    case wm::kRightButtonDoubleClick:
        route_new<ContextPressEvent>();
        route_new<ContextOpenEvent>();
        break;
    case wm::kMiddleButtonDown:
        route_new<MiddlePressEvent>();
        break;
    case wm::kMiddleButtonUp:
        route_new<MiddleReleaseEvent>();
        break;
    case wm::kMouseWheel:
        route_new<WheelEvent>(platform::high_word_signed(wparam));
        break;
    case wm::kKeyDown:
    case wm::kSysKeyDown:
        route_new<KeyPressEvent>(wparam, repeat_bit(lparam));
        break;
    case wm::kKeyUp:
    case wm::kSysKeyUp:
        route_new<KeyReleaseEvent>(wparam);
        break;
    case wm::kChar:
    case wm::kSysChar: {
        // The whole UTF-16 unit; the two halves of a character beyond the basic plane are joined,
        // and a half without its partner is dropped: alone it is no character at all.
        const auto unit = static_cast<wchar_t>(wparam & 0xFFFF);
        const wchar_t high = pending_high_surrogate_;
        pending_high_surrogate_ = 0;
        if (is_high_surrogate(unit)) {
            pending_high_surrogate_ = unit;
            break;
        }
        wchar_t character = unit;
        if (is_low_surrogate(unit)) {
            if (high == 0) break;
            character = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        }
        route_new<CharEvent>(character, repeat_bit(lparam));
        break;
    }
    case wm::kMouseHover:
        on_hover(lparam);
        break;
    default:
        break;
    }
}

void ScreenSystem::on_update() {
    if (!std::exchange(stack_changed_, false) || !pointer_placed_) return;
    // A screen that comes under a pointer at rest (a menu opened by a key, the main menu after
    // the start) lights what lies under it at once, not at the next move; a pointer gone from
    // the window lights nothing.
    const Lyra::LyraAppBase* application = app();
    if (application != nullptr && !application->mMouseInWindow) return;
    route_new<PositionEvent>(math::Point2<int>{});
}

math::Point2<int> ScreenSystem::logical_point(int lparam) const {
    int x = platform::low_word_signed(lparam);
    int y = platform::high_word_signed(lparam);
    if (!position_in_playfield_) widget_manager_->MapMouseToLogical(x, y);
    return {x, y};
}

void ScreenSystem::route(events::Event& event) {
    // The second event of a double click is dropped when the first queued a stack command; a
    // release never is.
    if (!command_queue_empty() && !is_release(event)) return;
    current_event_ = &event;
    struct Reset {
        ScreenSystem* system;
        ~Reset() {
            system->candidates_.clear();
            system->current_event_ = nullptr;
        }
    } reset{this};
    for_each_top_level_control(widget_manager_, [&](Control* control) {
        collect(control, event, candidates_, false);
        return true;
    });
    event.set_handler(nullptr);
    deliver(event);
}

void ScreenSystem::deliver(events::Event& event) {
    std::size_t next = 0;
    while (next < candidates_.size()) {
        const ControlRef candidate = candidates_[next++];
        Control* control = candidate.get();
        if (control == nullptr) continue;
        const EventResult result = control->on_event(event);
        if (result.handled && event.handler() == nullptr) event.set_handler(control);
    }
}

// ---- tooltips ----

void ScreenSystem::forget_tooltip() {
    current_tooltip_.reset();
    tooltip_owner_ = ControlRef();
    tooltip_has_owner_ = false;
    widget_manager_->RemovePopupWidget();
}

bool ScreenSystem::tooltip_still_belongs(math::Point2<int> point) const {
    if (!tooltip_has_owner_) return current_tooltip_->hit_test(point);
    // A tooltip tells of one control and stands beside it: it stays while the pointer is on that
    // control, and the pointer on a neighbour, even under the tooltip's own rectangle, is a
    // question about that neighbour.
    Control* owner = tooltip_owner_.get();
    return owner != nullptr && find_tooltip_at(point).owner == owner;
}

void ScreenSystem::check_tooltip(math::Point2<int> point) {
    if (current_tooltip_ && !tooltip_still_belongs(point)) forget_tooltip();
}

void ScreenSystem::on_hover(int lparam) {
    if (current_tooltip_ && widget_manager_->mPopupWidget == nullptr) forget_tooltip();
    const math::Point2<int> point = logical_point(lparam);
    if (current_tooltip_ && tooltip_still_belongs(point)) return;
    TooltipSource found = find_tooltip_at(point);
    if (!found.tooltip) {
        forget_tooltip();
    } else {
        show_tooltip(std::move(found.tooltip));
        // Over its control the tooltip would hide what it tells of.
        place_tooltip_beside(*current_tooltip_, *found.owner, point);
        tooltip_owner_ = ControlRef(found.owner);
        tooltip_has_owner_ = true;
    }
}

ScreenSystem::TooltipSource ScreenSystem::find_tooltip_at(math::Point2<int> point) const {
    TooltipSource result;
    for_each_top_level_control(widget_manager_, [&](Control* control) {
        result = find_tooltip(control, point);
        if (result.owner != nullptr) return false;
        // Screens below the topmost one are never searched.
        return dynamic_cast<ScreenControl*>(control) == nullptr;
    });
    return result;
}

ScreenSystem::TooltipSource ScreenSystem::find_tooltip(Control* control, math::Point2<int> point) const {
    if (!control->is_visible() || !control->is_enabled() || !control->hit_test(point)) return {};
    const std::vector<Lyra::Widget*> children(control->impl()->mChildren.rbegin(), control->impl()->mChildren.rend());
    for (Lyra::Widget* child : children) {
        Control* child_control = Control::control_of_widget(child);
        if (child_control == nullptr) continue;
        if (TooltipSource found = find_tooltip(child_control, point); found.owner != nullptr) return found;
    }
    // The owner of the tooltip on show is not asked again: some controls make a new tooltip
    // each time, and a mouse move should not lay out a text it throws away.
    if (current_tooltip_ && tooltip_has_owner_ && control == tooltip_owner_.get()) return {control, current_tooltip_};
    std::shared_ptr<Tooltip> tooltip = control->tooltip();
    if (!tooltip) return {};
    return {control, std::move(tooltip)};
}

void ScreenSystem::show_tooltip(std::shared_ptr<Tooltip> tooltip) {
    current_tooltip_ = std::move(tooltip);
    tooltip_owner_ = ControlRef();
    tooltip_has_owner_ = false;
    widget_manager_->RemovePopupWidget();
    if (current_tooltip_) widget_manager_->SetPopupWidget(current_tooltip_->impl());
}

void ScreenSystem::show_tooltip(std::shared_ptr<Tooltip> tooltip, int x, int y) {
    show_tooltip(std::move(tooltip));
    if (current_tooltip_) place_tooltip(*current_tooltip_, x, y);
}

void ScreenSystem::hide_tooltip() {
    if (!current_tooltip_) return;
    forget_tooltip();
}

math::Dimensions2<int> ScreenSystem::screen_dimensions() const {
    const Lyra::LyraAppBase* application = app();
    return application != nullptr ? math::Dimensions2<int>{application->mWidth, application->mHeight} : skin_access::screen_size();
}

void ScreenSystem::place_tooltip(Tooltip& tooltip, int x, int y) const {
    const math::Dimensions2<int> size = tooltip.dimensions();
    const int screen_width = screen_dimensions().width;
    int left = x - size.width / 2;
    if (left < 0) left = 0;
    if (left + size.width > screen_width) left = screen_width - size.width;
    int top = y + 2 - size.height;
    if (top < 0) top = 0;
    const math::Point2<int> offset = tooltip.anchor_offset();
    tooltip.set_position({left - offset.x, top - offset.y});
}

namespace {

// Every visible control on the owner's screen that is neither the owner, inside it, nor one that
// holds it, in window coordinates.
void collect_neighbours(Control* control, const Control& owner, const std::vector<const Control*>& holders,
                        std::vector<math::Rect<int>>& out) {
    if (control == &owner || !control->is_visible()) return;
    const bool holds_owner = std::find(holders.begin(), holders.end(), control) != holders.end();
    const math::Dimensions2<int> size = control->dimensions();
    if (!holds_owner && size.width > 0 && size.height > 0) out.emplace_back(control->absolute_position(), size);
    for (Lyra::Widget* child : control->impl()->mChildren) {
        if (Control* child_control = Control::control_of_widget(child); child_control != nullptr) {
            collect_neighbours(child_control, owner, holders, out);
        }
    }
}

std::vector<math::Rect<int>> neighbours_of(const Control& owner) {
    std::vector<const Control*> holders;
    Control* root = owner.parent();
    for (Control* up = root; up != nullptr; up = up->parent()) {
        holders.push_back(up);
        root = up;
    }
    std::vector<math::Rect<int>> neighbours;
    if (root != nullptr) collect_neighbours(root, owner, holders, neighbours);
    return neighbours;
}

}  // namespace

void ScreenSystem::place_tooltip_beside(Tooltip& tooltip, const Control& owner, math::Point2<int> point) const {
    const math::Rect<int> owner_rect(owner.absolute_position(), owner.dimensions());
    const std::vector<math::Rect<int>> neighbours = neighbours_of(owner);
    std::optional<math::Point2<int>> place;
    if (const std::optional<math::Rect<int>>& area = tooltip.preferred_area()) {
        const math::Dimensions2<int> screen = screen_dimensions();
        const math::Rect<int> on_screen(std::max(area->left(), 0), std::max(area->top(), 0),
                                        std::min(area->right(), screen.width), std::min(area->bottom(), screen.height));
        if (on_screen.width() > 0 && on_screen.height() > 0)
            place = lyra::place_tooltip_within(tooltip.dimensions(), owner_rect, on_screen, neighbours);
    }
    if (!place) place = lyra::place_tooltip_beside(tooltip.dimensions(), owner_rect, screen_dimensions(), neighbours);
    if (!place) {
        place_tooltip(tooltip, point.x, point.y);
        return;
    }
    const math::Point2<int> offset = tooltip.anchor_offset();
    tooltip.set_position({place->x - offset.x, place->y - offset.y});
}

}  // namespace tolva::lyra
