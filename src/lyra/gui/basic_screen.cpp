// What a basic screen does at each step of the stack: attaching its layers, the dimming of a
// modal screen, the walk flags of an active and an inactive root, and the push effect's life.
#include "lyra/gui/basic_screen.hpp"

#include "base/errors/exception.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/gui/push_screen_effect.hpp"
#include "lyra/gui/screen_control.hpp"
#include "lyra/gui/screen_system.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/gui/static_fill_rect.hpp"

namespace tolva::lyra {

namespace {
constexpr int kAllWalkFlags = 63;
constexpr int kDimmingAlpha = 128;
}  // namespace

BasicScreen::BasicScreen(ScreenSystem* system, const std::string& name) : Screen(system), system_(system), name_(name) {
    if (!name_.empty()) skin_access::load_resources(name_);
    root_ = std::make_unique<ScreenControl>(name_, this);
    build_layers();
}

BasicScreen::BasicScreen(ScreenSystem* system, const std::string& name, std::unique_ptr<Control> root)
    : Screen(system), system_(system), name_(name) {
    if (!name_.empty()) skin_access::load_resources(name_);
    root_ = std::move(root);
    build_layers();
}

BasicScreen::~BasicScreen() {
    if (system_ != nullptr && is_modal() && system_->contains_screen(this)) system_->on_modal_screen_destroyed();
    Lyra::WidgetManager* manager = system_ != nullptr ? system_->widget_manager() : nullptr;
    if (manager != nullptr) {
        manager->RemoveWidget(push_effect_control_->impl());
        if (manager->HasWidget(dimming_->impl())) manager->RemoveWidget(dimming_->impl());
    }
    root_.reset();
    if (!name_.empty()) skin_access::unload_resources(name_);
}

void BasicScreen::build_layers() {
    const math::Dimensions2<int> screen = skin_access::screen_size();
    dimming_ = std::make_unique<StaticFillRect>(std::string());
    dimming_->set_fill_rect(Lyra::Rect(0, 0, screen.width, screen.height));
    const int modal_count = system_ != nullptr ? system_->modal_screen_count() : 0;
    set_dimming_alpha(kDimmingAlpha / (modal_count + 1));
    dimming_->hide();
    push_effect_control_ = std::make_unique<PushScreenEffectControl>(nullptr);
    push_effect_control_->set_position({0, 0});
    push_effect_control_->set_dimensions(screen);
}

Control* BasicScreen::control() const {
    if (!root_) throw_logic_error(TOLVA_RAISE_POINT, "There is no control installed.");
    return root_.get();
}

math::Dimensions2<int> BasicScreen::control_dimensions() const { return control()->dimensions(); }

bool BasicScreen::is_control_visible() const { return control()->is_visible(); }

// Only the widget's flag: a picture is no reason to run the visibility hooks.
void BasicScreen::set_control_visible(bool visible) { control()->impl()->mVisible = visible; }

void BasicScreen::draw_control_to(Lyra::Graphics& graphics) {
    // A covered root leaves its drawing to its inactive-screen drawer, but the picture must hold
    // the background and the screen's own drawing, not only its controls.
    auto* screen_root = dynamic_cast<ScreenControl*>(control());
    if (screen_root != nullptr) screen_root->set_drawing_snapshot(true);
    control()->draw_to(&graphics, 0, 0);
    if (screen_root != nullptr) screen_root->set_drawing_snapshot(false);
}

void BasicScreen::set_dimming_alpha(int alpha) {
    dimming_->set_color(Lyra::Color(0, 0, 0, alpha));
    dimming_opacity_ = static_cast<float>(alpha) / 255.0f;
}

void BasicScreen::set_dimming_opacity(float opacity) { set_dimming_alpha(static_cast<int>(opacity * 255.0f + 0.5f)); }

void BasicScreen::on_activate() {
    if (is_modal() && push_effect_ == nullptr) dimming_->set_visible(true);
    // An active root is drawn again at every update, but for one with an animated background,
    // which asks for its redraws as its animation moves on (drawing the animation's meshes costs
    // more than the rest of the screen), and for a screen whose every change is marked.
    const auto* root = dynamic_cast<ScreenControl*>(control());
    const bool paces_redraws = (root != nullptr && root->has_animated_background()) || draws_only_when_marked();
    control()->impl()->mFlagsModifier = {paces_redraws ? kAllWalkFlags & ~Lyra::WIDGETFLAGS_MARK_DIRTY : kAllWalkFlags, 0};
}

void BasicScreen::on_deactivate() {
    if (push_effect_ != nullptr) stop_push_effect();
    if (is_modal()) dimming_->hide();
    control()->impl()->mFlagsModifier = {0, kAllWalkFlags};
    // Not drawn any more, so no cover for what lies below.
    control()->impl()->mDrawsOpaque = false;
}

void BasicScreen::on_enter_top() {
    Control* root = control();
    // Drawn whole: what it shows may have changed while it was covered (a player logged on, the
    // grey copy of its inactive-screen drawer gone), and nothing else marks all of it.
    root->mark_dirty();
    if (system_ != nullptr) system_->set_cursor(0);
    if (auto* screen_root = dynamic_cast<ScreenControl*>(root); screen_root != nullptr) screen_root->set_modal(is_modal());
}

void BasicScreen::before_attach() { system_->widget_manager()->AddWidget(dimming_->impl()); }

void BasicScreen::before_detach() { system_->widget_manager()->RemoveWidget(dimming_->impl()); }

void BasicScreen::after_attach() {
    push_effect_ = create_push_effect();
    if (push_effect_ == nullptr) return;
    system_->widget_manager()->AddWidget(push_effect_control_->impl());
    push_effect_control_->set_effect(push_effect_);
    push_effect_->set_control(push_effect_control_.get());
    hide_content();
    push_effect_->start();
    push_effect_->set_running(true);
}

void BasicScreen::stop_push_effect() {
    system_->widget_manager()->RemoveWidget(push_effect_control_->impl());
    push_effect_->set_running(false);
    push_effect_->stop();
    push_effect_ = nullptr;
    show_content(true);
}

void BasicScreen::update() {
    if (push_effect_ == nullptr || !push_effect_->is_finished()) return;
    stop_push_effect();
    on_push_effect_finished();
}

void BasicScreen::show_content(bool show) {
    if (is_modal()) dimming_->set_visible(show);
    control()->set_visible(show);
}

void BasicScreen::set_engine_mouse_blocked(bool blocked) {
    const Lyra::FlagsModifier modifier =
        blocked ? Lyra::FlagsModifier{0, Lyra::WIDGETFLAGS_ALLOW_MOUSE} : Lyra::FlagsModifier{Lyra::WIDGETFLAGS_ALLOW_MOUSE, 0};
    control()->impl()->mFlagsModifier = modifier;
    dimming_->impl()->mFlagsModifier = modifier;
    control()->mark_dirty();
    dimming_->mark_dirty();
}

}  // namespace tolva::lyra
