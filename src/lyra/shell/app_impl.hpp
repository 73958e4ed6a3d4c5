// The shell's private state: the configuration names, the tick's clocks and counters, the input
// queue, the property managers' registry and the on-screen editor.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "base/timing/stopwatch.hpp"
#include "lyra/property_files.hpp"
#include "lyra/shell/shell_screen_system.hpp"
#include "lyra/shell/visual_holders.hpp"
#include "platform/messages.hpp"

namespace tolva::lyra {

class App;
class ResourceManager;

class App_Impl_ {
public:
    explicit App_Impl_(App& app);
    // Takes the managers out of the registry (each saves its edits as it goes) and withdraws the
    // registry and the editor.
    ~App_Impl_();

    App& app;
    ShellScreenSystem* screen_system = nullptr;
    ResourceManager* resource_manager = nullptr;
    PropertyManagerRegistry registry;
    LyraVisualHoldersManager visual_holders;
    BasicStopwatch<PerformanceCounterSource> inactivity_watch;
    BasicStopwatch<PerformanceCounterSource> tick_watch;
    std::uint64_t step_ms = 10;
    std::uint64_t accumulated_ms = 0;
    std::uint64_t last_tick_ms = 0;
    std::uint64_t steps_run = 0;
    // Messages reach the engine through the shell only once the window is made.
    bool subclassed = false;
    // Set once the user configuration has been read for a run of the player's own, which saves it
    // when its run begins and at exit; a playback, a copy that ended before reading it, or a start
    // that failed leaves the file alone.
    bool saves_user_configuration = false;
    std::string application_name = "config";
    std::string properties_file = "xml/properties.xml";
    std::string language_properties_file;
    std::deque<platform::Message> input_queue;
};

}  // namespace tolva::lyra
