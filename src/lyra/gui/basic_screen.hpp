// The base of every screen: a stack screen with a name (its skin node and resource group), a root
// control carrying everything it shows, a dimming layer that darkens the screens below while it
// is modal, and an optional push effect that plays while it comes up.
#pragma once

#include <memory>
#include <string>

#include "base/values/point2.hpp"
#include "lyra/gui/screen_stack.hpp"
#include "lyra/screen_capture.hpp"

namespace Lyra {
class Graphics;
}

namespace tolva::lyra {

class Control;
class PushScreenEffect;
class PushScreenEffectControl;
class ScreenSystem;
class StaticFillRect;

class BasicScreen : public screens::Screen, public ScreenImageSource {
public:
    // Loads the resource group of the name (when not empty) and builds a ScreenControl root for
    // the skin node of the name.
    BasicScreen(ScreenSystem* system, const std::string& name);
    // The same with the given root, which the screen then owns; it may be null.
    BasicScreen(ScreenSystem* system, const std::string& name, std::unique_ptr<Control> root);
    ~BasicScreen() override;

    void on_activate() override;
    void on_deactivate() override;
    void on_enter_top() override;
    void update() override;

    virtual void before_attach();
    virtual void after_attach();
    virtual void before_detach();
    virtual void after_detach() {}
    virtual void on_escape() {}
    virtual void on_enter() {}
    virtual void on_background_click() {}
    // The screen's own drawing, over its background.
    virtual void draw(Lyra::Graphics*) {}
    virtual void on_cursor_move(int, int) {}
    virtual PushScreenEffect* create_push_effect() { return nullptr; }
    // Whether everything the screen shows changes only with a mark: its controls mark what they
    // change and its own drawing stays as it is. Its root is then drawn as marked, not again at
    // every update.
    virtual bool draws_only_when_marked() const { return false; }
    virtual void on_push_effect_finished() {}

    // The root control; fails with "There is no control installed." when there is none.
    Control* control() const;
    ScreenSystem* screen_system() const { return system_; }
    const std::string& name() const { return name_; }
    math::Dimensions2<int> control_dimensions() const override;
    // For pictures of the screen (create_screen_image): the root drawn as if it were on top.
    bool is_control_visible() const override;
    void set_control_visible(bool visible) override;
    void draw_control_to(Lyra::Graphics& graphics) override;

    void set_dimming_alpha(int alpha);
    void set_dimming_opacity(float opacity);
    float dimming_opacity() const { return dimming_opacity_; }
    StaticFillRect* dimming() const { return dimming_.get(); }
    PushScreenEffect* push_effect() const { return push_effect_; }
    PushScreenEffectControl* push_effect_control() const { return push_effect_control_.get(); }

    void show_content(bool show);
    void hide_content() { show_content(false); }
    // The engine road only: the root and the dimming layer stop taking the mouse.
    void set_engine_mouse_blocked(bool blocked);

private:
    void build_layers();
    void stop_push_effect();

    ScreenSystem* system_;
    std::string name_;
    std::unique_ptr<StaticFillRect> dimming_;
    std::unique_ptr<Control> root_;
    float dimming_opacity_ = 0.0f;
    PushScreenEffect* push_effect_ = nullptr;
    std::unique_ptr<PushScreenEffectControl> push_effect_control_;
};

}  // namespace tolva::lyra
