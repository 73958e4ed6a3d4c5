// The process-wide registry behind each kind of skinned engine widget (edit box, slide bar, list
// box): it hands out ids 1, 2, 3, ... never reused, maps each id to its live widget, and owns the
// one listener the kind's engine widgets all report to, which finds the widget again by id.
#pragma once

#include <map>

namespace tolva::lyra::impl {

template <class Widget, class Listener>
class WidgetRegistry {
public:
    static WidgetRegistry& instance() {
        static WidgetRegistry registry;
        return registry;
    }

    int add(Widget* widget) {
        boxes_[++last_id_] = widget;
        return last_id_;
    }
    void remove(int id) { boxes_.erase(id); }
    // A widget's end: its id goes first, so nothing reported while it leaves finds it; then it
    // leaves its parent through the engine's own back-link, which a parent control destroyed
    // first has already cleared (a parent pointer kept from construction would be freed memory).
    void forget(Widget* widget) {
        remove(widget->mId);
        if (widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
    }
    // null when no live widget has the id.
    Widget* find(int id) const {
        const auto found = boxes_.find(id);
        return found != boxes_.end() ? found->second : nullptr;
    }
    Listener* listener() { return &listener_; }

private:
    WidgetRegistry() = default;

    std::map<int, Widget*> boxes_;
    int last_id_ = 0;
    Listener listener_;
};

}  // namespace tolva::lyra::impl
