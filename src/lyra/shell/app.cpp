// The shell's life: construction with the framework's resource manager, Init's configuration and
// property managers, the fixed-step tick, the background sleep and the orderly exit.
#include "lyra/shell/app.hpp"

#include <algorithm>
#include <cfenv>

#include "base/logging/program_log.hpp"
#include "base/timing/profile_timer.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/app_settings.hpp"
#include "lyra/config_files.hpp"
#include "lyra/raise.hpp"
#include "lyra/resource_manager.hpp"
#include "lyra/shell/app_impl.hpp"
#include "lyra/shell/property_window.hpp"
#include "lyra/skin.hpp"
#include "lyra/sounds.hpp"
#include "platform/clock.hpp"
#include "platform/player_files.hpp"

namespace tolva::lyra {
namespace {

// The background sleep starts after this long inactive.
constexpr std::uint64_t kInactiveBeforeSleepMs = 5000;
constexpr std::uint32_t kInactiveSleepMs = 10;
// At most this many steps' worth of time is taken in at once; the rest of a stall is dropped.
constexpr std::uint64_t kMaxStepsPerTick = 5;

}  // namespace

std::uint64_t step_ms_from_dt(float dt_seconds) {
    // The single-precision value times 1000 in double: 0.01f lies just below 0.01, so the default
    // step is 9 ms (a float product would round back up to 10).
    const double step = static_cast<double>(dt_seconds) * 1000.0;
    const std::uint64_t whole = step >= 1.0 && step < 1.0e9 ? static_cast<std::uint64_t>(step) : 0;
    return whole == 0 ? 1 : whole;
}

App_Impl_::App_Impl_(App& owner) : app(owner) {
    inactivity_watch.start();
    tick_watch.start();
    set_property_registry(&registry);
}

App_Impl_::~App_Impl_() {
    registry.erase(kCommonPropertyManagerId);
    registry.erase(kLangPropertyManagerId);
    // The managers saved their edits as they went; editing belongs to this application's life.
    set_property_editing(false);
    set_property_registry(nullptr);
    if (visual_holders_manager() == &visual_holders) publish_visual_holders_manager(nullptr);
}

App::App() : impl_(std::make_unique<App_Impl_>(*this)) {
    auto manager = std::make_unique<ResourceManager>(this);
    impl_->resource_manager = manager.get();
    mResourceManager = std::move(manager);
}

App::~App() {
    destroy_property_window();
    // The editor's widget belongs to the editor, not to the widget tree that is deleted below.
    impl_->visual_holders.switch_off();
    impl_->subclassed = false;
    release_all_sounds();
    if (mWidgetManager != nullptr) mWidgetManager->RemoveAllWidgets(true, true);
    // The skins' cached pictures are counted in the engine's image store, which goes with the
    // engine part of this object; left to the end of the process they would release into it.
    destroy_skins();
    if (impl_->saves_user_configuration) save_user_configuration(config_file_paths(impl_->application_name));
    impl_.reset();
}

void App::set_application_name(const std::string& name) { impl_->application_name = name; }
void App::set_properties_file(const std::string& file) { impl_->properties_file = file; }
void App::set_language_properties_file(const std::string& file) { impl_->language_properties_file = file; }
ShellScreenSystem* App::screen_system() const { return impl_->screen_system; }
ResourceManager* App::resource_manager() const { return impl_->resource_manager; }
std::uint64_t App::step_ms() const { return impl_->step_ms; }
std::uint64_t App::steps_run() const { return impl_->steps_run; }

void App::Init() {
    LyraAppBase::Init();
    follow_demo_with_user_configuration();
    impl_->screen_system = create_screen_system();
    // The developer setting that publishes the layout editor also lets the edits be saved: without
    // it the editor's moves and the property window's changes would be lost at every save.
    const bool developer_editing = g_app_use_visual_property_holders.get();
    set_property_editing(developer_editing);
    if (developer_editing) publish_visual_holders_manager(&impl_->visual_holders);
    register_property_manager(impl_->registry, kCommonPropertyManagerId, impl_->properties_file);
    register_property_manager(impl_->registry, kLangPropertyManagerId, impl_->language_properties_file);
}

void App::OnCommandLineRead() {
    // Read once this copy is known to run, and written only by a run of the player's own: a
    // played demo's settings are the recording's, and the player's file keeps the player's. Its
    // defaults are written when the run begins, so that a start that fails writes no file.
    impl_->saves_user_configuration = !mPlayingDemo;
    load_configuration(config_file_paths(impl_->application_name), UserFileAtStart::keep);
    impl_->step_ms = step_ms_from_dt(g_app_dt.get());
}

void App::OnRunBegun() {
    if (impl_->saves_user_configuration) save_user_configuration(config_file_paths(impl_->application_name));
}

void App::AbandonStart() {
    impl_->saves_user_configuration = false;
    LyraAppBase::AbandonStart();
}

void App::follow_demo_with_user_configuration() {
    if (!input_follows_demo()) return;
    // The user settings were read from the player's file, outside the demo, so they pass through
    // it now: a recording keeps them as this run has them, a playback takes the recorded ones.
    ConfigStore& user = user_config();
    const std::string own = user.to_xml();
    std::string recorded = own;
    SyncDemoString(recorded);
    if (recorded == own) return;
    user.load_text(recorded, config_file_paths(impl_->application_name).user_file);
    user.read_all_values();
}

void App::OnRunDecided(bool runs) {
    // A copy that runs beside the game (the screensaver) owns none of its files, the log among them.
    if (runs && platform::owns_player_files()) start_program_log();
    else drop_program_log();
}

bool App::RunUntilUpdated() {
    LyraAppBase::RunUntilUpdated();
    tick();
    const bool active = mActive && !mMinimized;
    if (!active && impl_->inactivity_watch.is_stopped()) {
        impl_->inactivity_watch.start();
    } else if (active && !impl_->inactivity_watch.is_stopped()) {
        impl_->inactivity_watch.stop();
    }
    if (active) return true;
    if (impl_->inactivity_watch.measure_ms() > kInactiveBeforeSleepMs) platform::clock().sleep_ms(kInactiveSleepMs);
    return true;
}

void App::tick() {
    ProfileTimer profile("App_Impl_::tick()");
    App_Impl_& s = *impl_;
    // A demo's steps come with the engine's updates (RunOneUpdate), never from the clock.
    if (!input_follows_demo()) {
        const std::uint64_t now = s.tick_watch.measure_ms();
        std::uint64_t elapsed = now - s.last_tick_ms;
        if (s.accumulated_ms + elapsed >= s.step_ms) {
            elapsed = std::min(elapsed, kMaxStepsPerTick * s.step_ms);
            s.accumulated_ms += elapsed;
            s.last_tick_ms = now;
        }
    }
    run_due_steps();
}

void App::RunOneUpdate() {
    LyraAppBase::RunOneUpdate();
    if (!input_follows_demo()) return;
    impl_->accumulated_ms += static_cast<std::uint64_t>(std::max(mUpdatePeriod, 1));
    run_due_steps();
}

void App::run_due_steps() {
    App_Impl_& s = *impl_;
    while (s.accumulated_ms >= s.step_ms) {
        // Every step starts from the same floating-point state, whatever a library left behind.
        std::fesetenv(FE_DFL_ENV);
        s.accumulated_ms -= s.step_ms;
        ++s.steps_run;
        // The first step of a tick takes the whole queue; the queue is emptied in every case. A
        // deque allocates even when made empty, so one is made only for input to hand out.
        if (!s.input_queue.empty()) {
            std::deque<platform::Message> queued;
            queued.swap(s.input_queue);
            if (s.screen_system != nullptr) {
                const bool from_demo = input_follows_demo();
                for (const platform::Message& message : queued) {
                    if (from_demo) {
                        s.screen_system->handle_playfield_input_message(message.msg, message.wparam, message.lparam);
                    } else {
                        s.screen_system->handle_input_message(message.msg, message.wparam, message.lparam);
                    }
                }
            }
        }
        if (s.screen_system != nullptr) s.screen_system->update();
    }
    if (exit_requested()) Shutdown();
}

}  // namespace tolva::lyra
