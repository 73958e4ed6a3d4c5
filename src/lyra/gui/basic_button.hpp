// The base of every skinned button: the active (cursor over it) and selected (pressed on it, not
// yet released) flags from which its look is derived, a click fired by a release over the button
// after a press on it, a hover callback, state sounds and the hand cursor. It draws nothing: the
// kinds built on it draw the look of the current state and extend the four state hooks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "lyra/gui/control.hpp"

namespace Lyra {
class MemoryImage;
}

namespace tolva::lyra {

// Replaces every key of the map found in text by its value, keys in the map's order; the search
// goes on after each inserted value, so a value holding its own key is not replaced again.
void replace_all(const std::map<std::string, std::string>& replacements, std::string& text);

class BasicButton : public Control {
public:
    // The look index: disabled wins over selected, selected over active.
    enum State { normal = 0, active = 1, selected = 2, disabled = 3 };

    BasicButton();
    BasicButton(Control* parent, const std::string& skin_path);
    ~BasicButton() override;

    bool hit_test(math::Point2<int> point) override;
    // The control's tooltip, only while the cursor is over the button.
    std::shared_ptr<Tooltip> tooltip() override;
    EventFilterResult wants_event(events::Event& event) override;
    EventResult on_event(events::Event& event) override;
    void on_visibility_changed() override;
    void on_enabled_changed() override;
    // Its hover light goes out: under a modal screen it cannot be clicked.
    void on_shielded() override;

    void set_on_click(std::function<void()> callback);
    void set_on_hover(std::function<void(bool)> callback);
    // A mask set here makes the button show the hand cursor itself, only over the mask's pixels.
    void set_input_mask(std::shared_ptr<Lyra::MemoryImage> mask);
    // The sound name with "%state%" where the word of the change goes.
    void set_sound(const std::string& pattern);
    void track_hand_cursor();

    int state() const;
    void set_selected(bool selected);
    void deselect() { set_selected(false); }
    bool is_selected() const;
    bool is_active() const;

    virtual void on_selected();
    // On a release it is called while the button still counts as selected.
    virtual void on_deselected();
    virtual void on_activated();
    virtual void on_deactivated();

private:
    struct Impl;
    void read_skin(const std::string& skin_path);
    void play_state_sound(const char* word);
    void give_back_hand_cursor();
    std::unique_ptr<Impl> m;
};

}  // namespace tolva::lyra
