// The program's run: everything from the start file check to the exit actions, with every
// exception out of building, initialising or running the application reported in one box.
#include "gui/app/program_entry.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/errors/error_box.hpp"
#include "base/logging/log.hpp"
#include "base/timing/profile_timer.hpp"
#include "engine/support/debug_trace.hpp"
#include "gui/app/game_app.hpp"
#include "gui/support/data_path.hpp"
#include "gui/support/exit_actions.hpp"
#include "gui/support/program_icon.hpp"
#include "lyra/skin.hpp"
#include "platform/codepage.hpp"
#include "platform/message_box.hpp"
#include "platform/window_system.hpp"

namespace tolva::orx {

const char* const kCorruptInstallationText = "Some files are corrupt. The game may not run. \n\nPlease reinstall the game";

namespace {

// What the player sees over a message that stopped the game.
constexpr const char* kProgramName = "Zarvok";
constexpr const char* kWindowNameKey = "menu/window_name";

void show_error_box(const std::string& title, const std::string& text) {
    platform::MessageBoxRequest request;
    request.title = title;
    request.text = text;
    request.icon = platform::MessageIcon::Error;
    platform::show_message_box(request);
}

void clear_skin_caches() {
    lyra::skin().clear_image_cache();
    lyra::common_skin().clear_image_cache();
}

}  // namespace

void trace_into_log(std::string_view text) {
    static const tolva::LogChannel channel("Engine.Trace", tolva::kLogInfoBit, 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (!text.empty()) channel.write(std::string(text)).apply(tolva::log_endl);
}

int run_program(const ProgramSetup& setup) {
    // Error, warning and info down to the lowest verbosity, globally and by default.
    tolva::lower_log_limits(7, static_cast<int>(0x80000001u));
    const Lyra::ScopedDebugTraceSink trace(trace_into_log);

    if (!start_file_present(setup.program_folder)) {
        show_error_box(kProgramName, kCorruptInstallationText);
        return 1;
    }
    // The whole run is one entry of the profile, the root the other measurements hang under.
    const tolva::ProfileTimer profile("Main");
    std::error_code ignored;
    std::filesystem::current_path(setup.program_folder, ignored);

    std::unique_ptr<GameApp> app;
    bool is_started = false;
    try {
        app = setup.make_app();
        app->Init();
        is_started = true;
        set_program_icon(*app, data_path_join(kProgramIconFile));
        // A language file without it would give the key: the game's own name stands in.
        const std::wstring title = lyra::skin().text_exists(kWindowNameKey) ? lyra::skin().text(kWindowNameKey)
                                                                            : platform::utf8_to_wide(kProgramName);
        app->mTitle = title;
        if (app->GetWindowSystem() != nullptr) {
            app->GetWindowSystem()->set_title(app->mMainWindow, platform::wide_to_utf8(title));
        }
        app->Run();
    } catch (const std::exception& error) {
        // An error at start is no run of the player's, which writes nothing; after an error out of
        // the run, destroying the application still writes the statistics, profiles and settings.
        const bool is_start = !is_started || dynamic_cast<const StartFailure*>(&error) != nullptr;
        if (app != nullptr && is_start) app->AbandonStart();
        // A start that fails on the game's data (a picture that does not decode) is told on the
        // terminal too, which a player without the box, or a packager, reads.
        if (is_start) std::fprintf(stderr, "zarvok: the start failed: %s\n", error.what());
        tolva::report_exception(error, kProgramName, 0);
        clear_skin_caches();
        try {
            if (setup.before_app_destroyed) setup.before_app_destroyed();
            app.reset();
        } catch (const std::exception&) {
            // The first error is the one the player saw; nothing more can be saved.
        }
        return -1;
    } catch (...) {
        if (app != nullptr && !is_started) app->AbandonStart();
        show_error_box(kProgramName, "The game stopped on an unknown error.");
        try {
            if (setup.before_app_destroyed) setup.before_app_destroyed();
            app.reset();
        } catch (...) {
            // Nothing more can be saved.
        }
        return -1;
    }
    clear_skin_caches();
    if (setup.before_app_destroyed) setup.before_app_destroyed();
    app.reset();
    open_start_file_address(setup.program_folder);
    start_launcher(setup.program_folder);
    return 0;
}

}  // namespace tolva::orx
