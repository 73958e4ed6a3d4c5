// The shell's window side: the window centred and tracked for hover, and the procedure in front of
// the engine's that refuses closes the game does not allow, serves the developer keys and queues
// the screens' input.
#include <utility>

#include "lyra/app_settings.hpp"
#include "lyra/shell/app.hpp"
#include "lyra/shell/app_impl.hpp"
#include "lyra/shell/property_window.hpp"
#include "platform/window_system.hpp"

namespace tolva::lyra {
namespace {

namespace wm = platform::wm;

// The system's hover time when the configuration leaves it at -1.
constexpr std::uint32_t kDefaultHoverMs = 400;

bool is_screen_input(std::uint32_t message) {
    return (message >= 0x200 && message <= 0x20D) || (message >= 0x100 && message <= 0x108) || message == 0xA0 ||
           message >= 0x8000;
}

void save_property_edits() {
    if (LyraPropertyManager* common = common_property_manager()) common->save_edits();
    if (LyraPropertyManager* lang = lang_property_manager()) lang->save_edits();
}

}  // namespace

void App::CreateMainWindow() {
    LyraAppBase::CreateMainWindow();
    // Re-created windows go through the same procedure; it is never put in front of itself.
    impl_->subclassed = true;
    platform::WindowSystem* windows = GetWindowSystem();
    if (windows == nullptr || mMainWindow == 0) return;
    const int hover = g_app_mouse_hover_time.get();
    windows->track_mouse(mMainWindow, hover < 0 ? kDefaultHoverMs : static_cast<std::uint32_t>(hover));
    if (mIsWindowed) {
        const platform::Point desktop = windows->screen_size();
        const platform::Rect window = windows->window_rect(mMainWindow);
        windows->move_window(mMainWindow, (desktop.x + window.left - window.right) / 2,
                             (desktop.y + window.top - window.bottom) / 2);
    }
}

std::intptr_t App::WindowProc(const platform::Message& message) {
    if (impl_ == nullptr || !impl_->subclassed) return LyraAppBase::WindowProc(message);
    // A screensaver ends itself on the first real input: nobody is there to answer a question. Nor
    // is a playback asked: its closes and answers are the demo's, and the player's own close ends
    // it at once. A recording keeps where the question came, for its answer to meet it again.
    if (message.msg == wm::kClose && message.wparam == 0 && !IsScreenSaver() && !mPlayingDemo) {
        RecordDemoCloseQuestion();
        if (!can_close()) return 0;
    }
    const std::intptr_t result = LyraAppBase::WindowProc(message);

    platform::WindowSystem* windows = GetWindowSystem();
    switch (message.msg) {
        case wm::kMouseMove:
            // Only a move asks again: a request made while the pointer is outside the window is
            // answered with a leave at once, so asking on a leave would keep the message loop
            // busy with leaves for as long as the pointer stays away (the hover it wants cannot
            // come before the pointer is back, which a move announces).
            if (windows != nullptr && mMainWindow != 0) {
                const int hover = g_app_mouse_hover_time.get();
                windows->track_mouse(mMainWindow, hover < 0 ? kDefaultHoverMs : static_cast<std::uint32_t>(hover));
            }
            break;
        case wm::kMouseHover:
            // No demo holds a hover: while one runs, the screens see none, recorded or played.
            if (impl_->screen_system != nullptr && !is_editing() && !input_follows_demo()) {
                impl_->screen_system->handle_input_message(message.msg, message.wparam, message.lparam);
            }
            break;
        case wm::kKeyDown:
            if (message.wparam == static_cast<std::uintptr_t>(platform::vk::kF1 + 8)) {
                if (is_property_window_shown()) {
                    hide_property_window();
                    save_property_edits();
                } else {
                    show_property_window();
                }
            } else if (message.wparam == 'H' && mCtrlDown) {
                if (LyraVisualHoldersManager* editor = visual_holders_manager()) {
                    if (editor->is_switched_on()) {
                        editor->switch_off();
                    } else {
                        editor->switch_on();
                    }
                }
            }
            break;
        default:
            break;
    }
    // While a demo runs, the screens take their input where the demo records and replays it.
    if (impl_->screen_system != nullptr && !is_editing() && is_screen_input(message.msg) && !input_follows_demo()) {
        impl_->input_queue.push_back(message);
    }
    return result;
}

void App::OnDemoCloseQuestion() {
    can_close();
}

void App::OnDemoInput(const platform::Message& message) {
    if (impl_->screen_system != nullptr && !is_editing()) impl_->input_queue.push_back(message);
}

}  // namespace tolva::lyra
