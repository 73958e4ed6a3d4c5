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
