// The tests' property window: it keeps no window, only the calls. Each call is told to the
// observer the test program registered (a function of the test program, so the record outlives
// the module's unloading); show_groups makes its groups the selection, as a developer's click would.
#include <string>

#include "lyra/shell/property_wnd_interface.hpp"

namespace {

using tolva::prop_wnd::Group;
using tolva::prop_wnd::GroupList;

// Implements the window interface as a recorder: g_window, handed out by property_wnd_interface,
// turns the calls it receives into text and passes them through tell to the observer; only the
// question for the selection goes unrecorded. The edit, copy, remove and save functions work the
// other way and call the bridge through the callback that set_callback stored, doing nothing while
// there is none. One window and one observer serve the loaded library, so everyone who opens it
// shares them.
void (*g_observer)(const char*) = nullptr;

// Without an observer the text is dropped, so the module can be used by tests that register none.
// The pointer handed over is valid only during the call.
void tell(const std::string& what) {
    if (g_observer != nullptr) g_observer(what.c_str());
}

class TestWindow final : public tolva::prop_wnd::PropertyWndInterface {
public:
    void set_callback(tolva::prop_wnd::PropertyWndCallback* callback) override {
        callback_ = callback;
        tell(callback != nullptr ? "set_callback" : "set_callback null");
    }
    void show_groups(const GroupList& groups, int screen_x, int screen_y) override {
        // Copies the list of pointers, not the groups: the selection outlives the caller's list
        // but relies on the groups staying alive.
        selection_ = groups;
        std::string text = "show_groups " + std::to_string(screen_x) + "," + std::to_string(screen_y);
        for (Group* group : groups) text += " " + group->name();
        tell(text);
    }
    // Never null; the list is empty until show_groups has run, and its contents change with the
    // next show_groups.
    const GroupList* selected_groups() override { return &selection_; }
    void show() override {
        std::string text = "show";
        // Asks the bridge for its groups while the bridge is still inside its own call to show, so
        // a callback must be set by then and be able to answer.
        const int count = callback_->group_count();
        for (int i = 0; i < count; ++i) {
            Group* group = callback_->group_at(i);
            text += " " + group->name() + (callback_->is_group_bound(group) ? "(bound)" : "");
        }
        tell(text);
    }
    void hide() override { tell("hide"); }
    void property_changed(tolva::properties::Property* property) override {
        tell("property_changed " + property->name() + "=" + property->value());
    }
    void group_added(Group* group) override { tell("group_added " + group->name()); }
    void holder_registered(tolva::properties::PropertyHolder* holder) override {
        tell("holder_registered " + holder->name());
    }
    void holder_unregistered(tolva::properties::PropertyHolder* holder) override {
        tell("holder_unregistered " + holder->name());
    }

    tolva::prop_wnd::PropertyWndCallback* callback() const { return callback_; }

private:
    tolva::prop_wnd::PropertyWndCallback* callback_ = nullptr;
    GroupList selection_;
};

TestWindow g_window;

}  // namespace

extern "C" {

// C linkage keeps the name findable by dlsym, and default visibility exports it even from a build
// that hides its symbols. The window is a static object: the caller must not delete it, and the
// pointer is dead once the library is unloaded.
__attribute__((visibility("default"))) tolva::prop_wnd::PropertyWndInterface* property_wnd_interface() {
    return &g_window;
}

__attribute__((visibility("default"))) void property_wnd_test_observe(void (*observer)(const char*)) {
    g_observer = observer;
}

// What a developer does in the window: edits a value, copies or removes groups, saves.
__attribute__((visibility("default"))) void property_wnd_test_edit(const char* group_path, const char* name,
                                                                   const char* value) {
    tolva::prop_wnd::PropertyWndCallback* callback = g_window.callback();
    if (callback == nullptr) return;
    // Does not stop at the first match, because two managers may each have a group of this path
    // and the property may be in either.
    for (int i = 0; i < callback->group_count(); ++i) {
        Group* group = callback->group_at(i);
        if (group->name() != group_path) continue;
        for (const auto& property : group->properties()) {
            if (property->name() == name) callback->set_property_value(property.get(), value);
        }
    }
}

__attribute__((visibility("default"))) void property_wnd_test_copy(const char* source, const char* target) {
    if (g_window.callback() != nullptr) g_window.callback()->copy_groups(source, target);
}

__attribute__((visibility("default"))) void property_wnd_test_remove(const char* path) {
    if (g_window.callback() != nullptr) g_window.callback()->remove_groups(path);
}

__attribute__((visibility("default"))) void property_wnd_test_save() {
    if (g_window.callback() != nullptr) g_window.callback()->save_all();
}
}
