// The screen stack bound to the engine: a pushed basic screen's root widget joins the widget
// manager and leaves it when popped, modal screens are counted, and the input router turns the
// window messages the shell queued into events offered to the controls of the screens, topmost
// first, and keeps the hover tooltip. It also passes a few application services to screens.
#pragma once

#include <memory>
#include <vector>

#include "lyra/gui/events.hpp"
#include "lyra/gui/screen_stack.hpp"
#include "lyra/gui/vitality.hpp"

namespace Lyra {
class LyraAppBase;
class WidgetManager;
}  // namespace Lyra

namespace tolva::lyra {

class Control;
class ResourceManager;
class Tooltip;

class ScreenSystem : public screens::ScreenSystem {
public:
    ScreenSystem(Lyra::WidgetManager* widget_manager, ResourceManager* resource_manager);
    ~ScreenSystem() override;

    // Routes one window message (message number, wParam, lParam as the window gave them).
    void handle_input_message(unsigned int message, int wparam, int lparam);
    // The same for a message whose mouse position is in playfield coordinates already.
    void handle_playfield_input_message(unsigned int message, int wparam, int lparam);

    Lyra::WidgetManager* widget_manager() const { return widget_manager_; }
    ResourceManager* resource_manager() const { return resource_manager_; }
    const Input& input() const { return input_; }
    int modal_screen_count() const { return modal_screen_count_; }
    // A modal screen destroyed while on the stack is popped as a null entry that no longer says
    // it was modal; it leaves the count here.
    void on_modal_screen_destroyed() { --modal_screen_count_; }

    void show_tooltip(std::shared_ptr<Tooltip> tooltip);
    void show_tooltip(std::shared_ptr<Tooltip> tooltip, int x, int y);
    void hide_tooltip();
    std::shared_ptr<Tooltip> current_tooltip() const { return current_tooltip_; }

    int cursor() const;
    void set_cursor(int kind);
    // false hides the system cursor (kind 11) and remembers the kind; true brings it back.
    void set_loading_cursor(bool done);
    void switch_screen_mode(bool windowed, bool use_3d);
    void set_custom_cursors(bool enabled);
    bool custom_cursors_enabled() const;
    bool is_3d_available() const;
    // Whether the game runs full screen whatever mode is chosen (a desktop too small for a window).
    bool is_full_screen_held() const;
    bool is_3d_enabled() const;

    // The candidates of an event in delivery order, as routing collects them (for tools and
    // tests); the second form also collects disabled controls.
    void collect_candidates(Control* control, events::Event& event, std::vector<ControlRef>& out) const;
    void collect_candidates_with_disabled(Control* control, events::Event& event, std::vector<ControlRef>& out) const;

protected:
    void on_push_screen(screens::Screen* screen) override;
    void on_push_modal_screen(screens::Screen* screen) override;
    void on_pop_screen() override;
    // After the stack changed, the controls now under a pointer at rest hear where it is.
    void on_update() override;

private:
    void route(events::Event& event);
    // Builds an event of type E on the router's input state and routes it.
    template <class E, class... Args>
    void route_new(Args... args);
    void deliver(events::Event& event);
    void route_message(unsigned int message, int wparam, int lparam);
    math::Point2<int> logical_point(int lparam) const;
    void check_tooltip(math::Point2<int> point);
    void on_hover(int lparam);
    // The innermost control under a point that offers a tooltip, and that tooltip.
    struct TooltipSource {
        Control* owner = nullptr;
        std::shared_ptr<Tooltip> tooltip;
    };
    TooltipSource find_tooltip_at(math::Point2<int> point) const;
    TooltipSource find_tooltip(Control* control, math::Point2<int> point) const;
    // Whether the tooltip on show still answers for the point: for one a hover found, its control
    // is still the one under the point; for one shown at a point, the point is on it.
    bool tooltip_still_belongs(math::Point2<int> point) const;
    void place_tooltip(Tooltip& tooltip, int x, int y) const;
    // Beside the owner, inside the tooltip's preferred area where it fits there, else inside the
    // screen, off the other controls of its screen where there is room (see
    // lyra/gui/tooltip_placement.hpp); where no side has room, as place_tooltip at the point.
    void place_tooltip_beside(Tooltip& tooltip, const Control& owner, math::Point2<int> point) const;
    math::Dimensions2<int> screen_dimensions() const;
    void forget_tooltip();
    // Tells the control and everything in it that a modal screen now covers it.
    static void shield(Control& control);
    Lyra::LyraAppBase* app() const;

    Lyra::WidgetManager* widget_manager_;
    ResourceManager* resource_manager_;
    Input input_;
    std::vector<ControlRef> candidates_;
    events::Event* current_event_ = nullptr;
    int saved_cursor_ = 0;
    int modal_screen_count_ = 0;
    std::shared_ptr<Tooltip> current_tooltip_;
    // The control whose tooltip a hover showed; a tooltip shown by its owner's code has none.
    ControlRef tooltip_owner_;
    bool tooltip_has_owner_ = false;
    // The first half of a character outside the basic plane, waiting for its second half.
    wchar_t pending_high_surrogate_ = 0;
    // While a message in playfield coordinates is routed: its position is not mapped again.
    bool position_in_playfield_ = false;
    // A mouse move has said where the pointer is; a screen has come or gone since the last update.
    bool pointer_placed_ = false;
    bool stack_changed_ = false;
};

}  // namespace tolva::lyra
