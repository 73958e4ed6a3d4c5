// Program entry: checks the game's own data, installs the crash handlers, opens the SDL desktop,
// display, sound and message boxes, and hands the rest of the run to the game's program run, which
// builds the game application on them. Without a display it says so and ends. --help and
// --version are answered on the terminal before any of that, a word no option spells is told
// there first, and a damaged install is told before anything of the player's is touched.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/errors/crash_dump.hpp"
#include "base/logging/log.hpp"
#include "base/logging/program_log.hpp"
#include "engine/app/crash_report.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/kernel_width_choice.hpp"
#include "engine/support/debug_trace.hpp"
#include "gui/app/game_app.hpp"
#include "gui/app/information_options.hpp"
#include "gui/app/installation_check.hpp"
#include "gui/app/product.hpp"
#include "gui/app/program_entry.hpp"
#include "platform/audio_mixer.hpp"
#include "platform/broken_pipes.hpp"
#include "platform/crash_report_lock.hpp"
#include "platform/display.hpp"
#include "platform/message_box.hpp"
#include "platform/paths.hpp"
#include "platform/standard_streams.hpp"
#include "platform/termination_signals.hpp"
#include "platform/window_system.hpp"

namespace {

// What goes wrong in the window system without ending the game (an X error): on the terminal and
// in the log.
void log_window_system_line(const std::string& line) {
    static const tolva::LogChannel channel("Platform.Window", tolva::kLogErrorBit, 0);
    std::fprintf(stderr, "zarvok: %s\n", line.c_str());
    channel.write(line).apply(tolva::log_endl);
}

// A box where a display opens; without one the terminal's line has said it all.
void show_box_if_displayed(const platform::MessageBoxRequest& request) {
    // A logout, a kill or Ctrl+C ends the box, and the start with the box's own exit code, as
    // they end any box of a start.
    platform::install_termination_signals();
    std::string ignored;
    const std::unique_ptr<platform::WindowSystem> windows = platform::make_sdl_window_system(&ignored);
    if (windows == nullptr) return;
    platform::make_sdl_message_boxes(windows.get())->show(request);
}

// The terminal always hears of it; the box shows where a display opens.
void refuse_damaged_installation(const tolva::orx::InstallationFault& fault) {
    std::fprintf(stderr, "zarvok: %s\n", tolva::orx::installation_fault_line(fault).c_str());
    std::string error;
    platform::set_window_system_log(log_window_system_line);
    const std::unique_ptr<platform::WindowSystem> windows = platform::make_sdl_window_system(&error);
    if (windows == nullptr) return;
    const std::unique_ptr<platform::MessageBoxBackend> boxes = platform::make_sdl_message_boxes(windows.get());
    platform::set_message_box_backend(boxes.get());
    tolva::orx::show_installation_fault_box(fault);
    platform::set_message_box_backend(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a descriptor: a standard one the starter closed would otherwise be
    // taken by the X server's connection, and a line to the terminal would go into it.
    platform::open_closed_standard_streams();
    // A crash leaves a report for the player, which a fresh copy of the program in report mode
    // shows and sends; that copy starts no further one if it crashes itself. Its command line is
    // the crash catcher's own, not the player's.
    Lyra::CrashCatcher::ReportModeOptions reportMode;
    const bool isReportMode = Lyra::CrashCatcher::FindReportModeOptions(argc, argv, reportMode);
    // A word no option spells, or a value its option does not take, ends the start before the
    // display, the lock or any folder of the player's is touched, and before help or the version is answered, as a mistyped command does.
    if (!isReportMode) {
        if (const std::optional<int> refused =
                tolva::orx::refuse_unknown_word(argc, argv, stderr, show_box_if_displayed)) {
            return *refused;
        }
        // A value its option does not take is refused as early, and for the same reasons.
        if (const std::optional<int> refused = tolva::orx::refuse_bad_value(
                argc, argv, platform::program_folder(), stderr, show_box_if_displayed)) {
            return *refused;
        }
    }
    // Asked for help or the version, the program answers and ends before it opens anything: no
    // display, lock, log or file of the player's.
    if (const std::optional<int> answered = tolva::orx::answer_information_option(argc, argv, stdout)) {
        return *answered;
    }
    // A logout, a kill or Ctrl+C closes the window as its close button does, so the settings are
    // written and the exit code is 0; a box at start it ends, and the start fails with 1.
    if (!platform::install_termination_signals()) {
        std::fprintf(stderr, "zarvok: termination signals cannot be caught\n");
    }

    // A peer that has gone (the X server, a terminal's pipe nobody reads any more) fails the write
    // that meets it and ends nothing: the display's loss ends the game with its saves, and a line
    // for a closed terminal is dropped.
    if (!platform::ignore_broken_pipes()) {
        std::fprintf(stderr, "zarvok: broken pipes cannot be ignored\n");
    }

    // A damaged install is told for what it is before anything of the player's is read or made,
    // the crash report's folder among them, so that it costs the player nothing.
    if (!isReportMode) {
        const std::string program = platform::program_folder();
        if (const std::optional<tolva::orx::InstallationFault> fault = tolva::orx::check_installation(
                program, tolva::orx::game_folder_of_command_line(program, argc, argv))) {
            // A folder "-changedir" names that holds no game is a mistyped option, and reinstalling
            // would mend nothing.
            if (const std::optional<std::string> text =
                    tolva::orx::changed_folder_fault_text(*fault, program, argc, argv)) {
                return tolva::orx::refuse_command_line(argc, argv, stderr, *text, *text, show_box_if_displayed);
            }
            refuse_damaged_installation(*fault);
            return 1;
        }
    }
    // A crash is reported with its call stack in the log and a dump beside it.
    tolva::install_crash_handler();
    // Started through /proc/self/exe, report mode takes the crashed copy's name, passed as its first
    // argument, so that it is found and named as the game.
    if (isReportMode && argc > 0) platform::take_process_name(argv[0]);
    // The crashed run's log holds its call stack: the report's copy writes after it, never over it.
    if (isReportMode) tolva::continue_program_log();
    // A copy that may yet hand over to a running one must leave that copy's log as it is.
    else tolva::hold_program_log();
    if (!isReportMode) Lyra::CrashCatcher::Install([](const platform::CrashContext& c) { tolva::write_minidump(c); });

    std::string error;
    platform::set_window_system_log(log_window_system_line);
    std::unique_ptr<platform::WindowSystem> windows = platform::make_sdl_window_system(&error);
    if (windows == nullptr) {
        std::fprintf(stderr, "zarvok: no display: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<platform::Display> display = platform::make_sdl_display(*windows, &error);
    if (display == nullptr) {
        std::fprintf(stderr, "zarvok: no display: %s\n", error.c_str());
        return 1;
    }
    // Opened once the copy knows it runs. No sound is no reason to stop: the game runs silent and
    // says why.
    const auto open_audio = [] {
        std::string audio_error;
        std::unique_ptr<platform::AudioDevice> audio = platform::make_sdl_audio_device(&audio_error);
        if (audio == nullptr) std::fprintf(stderr, "zarvok: no sound: %s\n", audio_error.c_str());
        return audio;
    };
    // The boxes outlive the application, which may still ask a question while it ends.
    const std::unique_ptr<platform::MessageBoxBackend> boxes = platform::make_sdl_message_boxes(windows.get());
    platform::set_message_box_backend(boxes.get());
    int exitCode = 0;
    if (isReportMode) {
        // The game's run sends it there too.
        const Lyra::ScopedDebugTraceSink trace(tolva::orx::trace_into_log);
        Lyra::LyraAppBase app;
        app.mProductName = tolva::orx::kProductName;
        app.mProductVersion = tolva::orx::kProductVersion;
        app.mTitle = L"Zarvok";
        app.mRegKey = "Tolvarin\\Zarvok";
        app.SetMessageBoxBackend(boxes.get());
        app.SetWindowSystem(std::move(windows));
        app.SetDisplay(std::move(display));
        app.SetAudioDeviceMaker(open_audio);
        exitCode = Lyra::CrashCatcher::RunReportMode(app, reportMode);
    } else {
        tolva::orx::ProgramSetup setup;
        setup.program_folder = platform::program_folder();
        setup.make_app = [&]() {
            // Before anything is drawn: the kernels run at the width that is fastest here.
            tolva::orx::trace_into_log(Lyra::kernel_widths::ChooseFastestKernels());
            auto app = std::make_unique<tolva::orx::GameApp>();
            app->SetMessageBoxBackend(boxes.get());
            app->SetWindowSystem(std::move(windows));
            app->SetDisplay(std::move(display));
            app->SetAudioDeviceMaker(open_audio);
            app->SetCommandLine(Lyra::LyraAppBase::JoinCommandLine(argc, argv));
            Lyra::CrashCatcher::SetApplication(app.get());
            return app;
        };
        setup.before_app_destroyed = [] { Lyra::CrashCatcher::SetApplication(nullptr); };
        exitCode = tolva::orx::run_program(setup);
    }
    platform::set_message_box_backend(nullptr);
    // A failed run ends with a non-zero code the shell can see.
    return exitCode == 0 ? 0 : 1;
}
