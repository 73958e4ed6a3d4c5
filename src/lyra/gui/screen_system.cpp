// Attaching pushed screens to the widget manager, detaching popped ones, the modal count, and the
// application services screens reach through their system.
#include "lyra/gui/screen_system.hpp"

#include <vector>

#include "base/timing/profile_timer.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/gui/basic_screen.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/tooltip.hpp"

namespace tolva::lyra {

namespace {
constexpr int kNoSystemCursor = 11;
}  // namespace

ScreenSystem::ScreenSystem(Lyra::WidgetManager* widget_manager, ResourceManager* resource_manager)
    : widget_manager_(widget_manager), resource_manager_(resource_manager) {}

ScreenSystem::~ScreenSystem() = default;

// A tooltip tells of a control of the screen that was on top: a screen opened over that one (a
// panel over the playfield, a dialog) or the screen's own going leaves it telling of nothing the
// player can point at, even while the pointer rests where its control was.
void ScreenSystem::on_push_screen(screens::Screen* screen) {
    stack_changed_ = true;
    hide_tooltip();
    auto* basic = dynamic_cast<BasicScreen*>(screen);
    if (basic == nullptr) return;
    basic->before_attach();
    widget_manager_->AddWidget(basic->control()->impl());
    basic->after_attach();
}

void ScreenSystem::on_push_modal_screen(screens::Screen* screen) {
    ProfileTimer timer("ScreenSystem::on_push_modal_screen(screens::Screen* screen)");
    stack_changed_ = true;
    hide_tooltip();
    auto* basic = dynamic_cast<BasicScreen*>(screen);
    if (basic == nullptr) return;
    basic->before_attach();
    {
        ProfileTimer add_timer("ScreenSystem::AddWidget()");
        widget_manager_->AddWidget(basic->control()->impl());
    }
    ++modal_screen_count_;
    basic->after_attach();
    // What lies below hears no more of the pointer until the dialog goes, so whatever the pointer
    // lit there would stay lit under it.
    const std::vector<Lyra::Widget*> widgets(widget_manager_->mChildren.begin(), widget_manager_->mChildren.end());
    for (Lyra::Widget* widget : widgets) {
        Control* control = Control::control_of_widget(widget);
        if (control != nullptr && control != basic->control()) shield(*control);
    }
}

void ScreenSystem::shield(Control& control) {
    const std::vector<Lyra::Widget*> children(control.impl()->mChildren.begin(), control.impl()->mChildren.end());
    for (Lyra::Widget* child : children) {
        if (Control* child_control = Control::control_of_widget(child)) shield(*child_control);
    }
    control.on_shielded();
}

void ScreenSystem::on_pop_screen() {
    stack_changed_ = true;
    hide_tooltip();
    auto* basic = dynamic_cast<BasicScreen*>(top_screen());
    if (basic == nullptr) return;
    widget_manager_->RemoveWidget(basic->control()->impl());
    basic->before_detach();
    if (basic->is_modal()) --modal_screen_count_;
    basic->after_detach();
}

Lyra::LyraAppBase* ScreenSystem::app() const {
    if (widget_manager_ != nullptr && widget_manager_->mApp != nullptr) return widget_manager_->mApp;
    return Lyra::gApplication;
}

int ScreenSystem::cursor() const {
    const Lyra::LyraAppBase* application = app();
    return application != nullptr ? application->GetCursorKind() : 0;
}

void ScreenSystem::set_cursor(int kind) {
    Lyra::LyraAppBase* application = app();
    if (application != nullptr && application->GetCursorKind() != kind) application->SetCursorKind(kind);
}

void ScreenSystem::set_loading_cursor(bool done) {
    if (!done) {
        saved_cursor_ = cursor();
        set_cursor(kNoSystemCursor);
    } else {
        set_cursor(saved_cursor_);
    }
}

void ScreenSystem::switch_screen_mode(bool windowed, bool use_3d) {
    if (Lyra::LyraAppBase* application = app(); application != nullptr) {
        application->ChangeScreenMode(windowed, use_3d, false);
    }
}

void ScreenSystem::set_custom_cursors(bool enabled) {
    if (Lyra::LyraAppBase* application = app(); application != nullptr) application->EnableCustomCursors(enabled);
}

bool ScreenSystem::custom_cursors_enabled() const {
    const Lyra::LyraAppBase* application = app();
    return application != nullptr && application->mCustomCursorsEnabled;
}

bool ScreenSystem::is_3d_available() const {
    const Lyra::LyraAppBase* application = app();
    return application != nullptr && application->Is3DAccelerationSupported();
}

bool ScreenSystem::is_full_screen_held() const {
    const Lyra::LyraAppBase* application = app();
    return application != nullptr && application->mForceFullScreen;
}

bool ScreenSystem::is_3d_enabled() const {
    const Lyra::LyraAppBase* application = app();
    return application != nullptr && application->Is3DAccelerated();
}

}  // namespace tolva::lyra
