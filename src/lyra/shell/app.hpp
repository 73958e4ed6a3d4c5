// The framework's application base between the engine's application object and the game's: it
// loads the application and user configuration, runs a fixed-step tick over the engine's update
// loop, puts its own window procedure in front of the engine's to queue input for the screens,
// offers the developer keys of the layout tools (F9, Ctrl+H), centres the window and saves the
// user configuration at exit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/lyra_app_base.hpp"
#include "lyra/shell/shell_screen_system.hpp"

namespace tolva::lyra {

class App_Impl_;
class ResourceManager;

// The tick's step for "app/@dt" seconds (a single-precision value) times 1000, truncated, at least 1.
std::uint64_t step_ms_from_dt(float dt_seconds);

class App : public Lyra::LyraAppBase {
public:
    App();
    // Shuts the property window down, gives the window back its engine procedure, deletes every
    // widget, saves the user configuration, then releases the property managers.
    ~App() override;

    void set_application_name(const std::string& name);
    void set_properties_file(const std::string& file);
    void set_language_properties_file(const std::string& file);

    ShellScreenSystem* screen_system() const;
    ResourceManager* resource_manager() const;
    // The tick's fixed step: "app/@dt" seconds as whole milliseconds (at least 1).
    std::uint64_t step_ms() const;
    // The fixed steps run since the start. The engine's updates follow the display's refreshes,
    // two of them at times in one instant, while the steps follow the clock: input posted to the
    // window reaches the screens only with a step, not with an update.
    std::uint64_t steps_run() const;

    void Init() override;
    // The program log is written only by a copy that runs: one that hands over leaves the running
    // copy's log alone.
    void OnRunDecided(bool runs) override;
    void OnCommandLineRead() override;
    void OnRunBegun() override;
    void AbandonStart() override;
    void CreateMainWindow() override;
    // The engine's update step, then the shell's tick, then the background sleep.
    bool RunUntilUpdated() override;
    bool update_app() { return App::RunUntilUpdated(); }
    std::intptr_t WindowProc(const platform::Message& message) override;
    // While a demo is recorded or played the screens follow it: their input is the demo's, and
    // their steps are counted in the engine's updates (one update's time each) rather than on
    // the clock, so that a played demo steps them exactly as the recorded run did.
    bool input_follows_demo() const { return mRecordingDemo || mPlayingDemo; }
    void OnDemoInput(const platform::Message& message) override;
    // The recorded run's question before a close, asked again; its answer comes from the demo.
    void OnDemoCloseQuestion() override;
    void RunOneUpdate() override;

    // One tick: fixed steps for the time elapsed, each routing the queued input and updating the
    // screens, then the exit question.
    void tick();

    // Asked after every tick; true shuts the engine down.
    virtual bool exit_requested() = 0;
    // The screen system to tick, made during Init.
    virtual ShellScreenSystem* create_screen_system() = 0;
    // Asked when the window is asked to close; false keeps it open.
    virtual bool can_close() { return true; }

private:
    // Brings the user settings in line with a demo recorded or played (after the engine's Init,
    // which reads the command line).
    void follow_demo_with_user_configuration();
    // The steps the accumulated time holds, then the exit question.
    void run_due_steps();

    std::unique_ptr<App_Impl_> impl_;
};

}  // namespace tolva::lyra
