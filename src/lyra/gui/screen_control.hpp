// The root control of every basic screen: draws the screen's background (a picture or an animated
// mesh) and then lets the screen draw, hands over to an inactive-screen drawer while the screen
// is covered, centres itself for a modal screen, and closes off input: as the last candidate of
// its screen it turns an untaken select press into a background click and Enter and Escape into
// the screen's hooks, and it claims every event while its screen is on top or modal.
#pragma once

#include <memory>
#include <string>

#include "lyra/gui/control.hpp"

namespace tolva::lyra {

class BackgroundAnimation;
class BasicScreen;
class InactiveScreenDrawer;

class ScreenControl : public Control {
public:
    ScreenControl(const std::string& skin_path, BasicScreen* screen);
    ~ScreenControl() override;

    EventFilterResult wants_event(events::Event& event) override;
    EventResult on_event(events::Event& event) override;
    void update(float seconds) override;
    void draw(Lyra::Graphics* graphics) override;
    void on_cursor_move(int x, int y) override;

    // true centres the control on the logical screen.
    void set_modal(bool modal);
    bool is_modal() const { return modal_; }
    BasicScreen* screen() const { return screen_; }
    const std::string& screen_skin_path() const { return skin_path_; }
    void set_skin_path(const std::string& path) { skin_path_ = path; }
    void set_background(Lyra::Image* image);
    Lyra::Image* background() const { return background_; }
    bool has_animated_background() const;
    void enable_inactive_drawer();
    void disable_inactive_drawer();
    InactiveScreenDrawer* inactive_drawer() const { return inactive_drawer_.get(); }
    // While a snapshot of the screen is taken the root draws as if on top, so the picture holds
    // the background and the screen's own drawing and not only its controls.
    void set_drawing_snapshot(bool on) { drawing_snapshot_ = on; }

private:
    // Whether the root's own drawing covers all of it opaquely: a still background without any
    // transparency, drawn (stretched if need be) over the whole root.
    bool draws_opaque_background() const;
    // Whether the screen is covered and its inactive-screen drawer's copy hides it whole.
    bool hidden_by_drawer() const;
    // Whether the context's clip takes in all of the animation's change since its last draw
    // that lies on the control.
    bool clip_holds_change(const Lyra::Graphics& graphics) const;
    void load_background();
    void load_animated_background(const std::string& path);

    std::string skin_path_;
    BasicScreen* screen_;
    Lyra::Image* background_ = nullptr;
    std::shared_ptr<BackgroundAnimation> animation_;
    // The animation's playing time, and the time it was last drawn at.
    float animation_time_ = 0.0f;
    float drawn_animation_time_ = 0.0f;
    // Keeps a background loaded by path alive.
    std::shared_ptr<Lyra::Image> background_image_;
    bool modal_ = false;
    std::shared_ptr<InactiveScreenDrawer> inactive_drawer_;
    bool drawers_enabled_ = true;
    // Until the next look for a drawer; the first update looks at once.
    float drawer_lookup_wait_ = 0.0f;
    bool drawing_snapshot_ = false;
};

}  // namespace tolva::lyra
