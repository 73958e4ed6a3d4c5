// The loading screen's slices of loading, its progress bar and its leaving.
#include "gui/app/loading_screen.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/logging/log.hpp"
#include "base/timing/stopwatch.hpp"
#include "engine/graphics/image.hpp"
#include "engine/resources/image_file.hpp"
#include "gui/app/game_app.hpp"
#include "gui/app/program_entry.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/config_value.hpp"
#include "lyra/gui/image_buttons.hpp"
#include "lyra/gui/statics.hpp"
#include "lyra/resource_manager.hpp"
#include "platform/paths.hpp"

namespace tolva::orx::gui {
namespace {

lyra::ConfigValueReadOnly<bool> g_close_auto("loading_screen/@close_auto", true);
lyra::ConfigValueReadOnly<unsigned int> g_loading_tick("loading_screen/@loading_tick", 10u);

const char* const kGroup = "Common";

// Told as the start's check tells a damaged file, with the reader's reason when it gave one (its
// reason for the last picture it failed on this thread, which is this entry's).
std::string damaged_data_text(const lyra::ResourceManager::FailedEntry& failed) {
    std::error_code ignored;
    const std::string path = std::filesystem::absolute(platform::resolve_path(failed.path), ignored).string();
    std::string reason = ImageLib::GetLastError();
    if (reason.rfind(failed.path + ": ", 0) == 0) reason.erase(0, failed.path.size() + 2);
    if (reason.empty()) reason = failed.error;
    return "the game's data is damaged: " + path + ": cannot be loaded (" + reason + "); please reinstall the game";
}

}  // namespace

LoadingScreen::LoadingScreen(ScreenSystem* system, const std::string& name, int /*unused_flag*/)
    : BasicScreen(system, name),
      progress_(std::make_unique<lyra::StaticImage>(control(), name + "/progress")),
      progress_background_(std::make_unique<lyra::StaticImage>(control(), name + "/progress-background")),
      continue_(std::make_unique<lyra::ImagePushButton>(control(), name + "/continue")) {
    if (Lyra::Image* image = progress_background_->image()) {
        progress_background_->set_dimensions({image->GetWidth(), image->GetHeight()});
    }
    continue_->set_on_click([this] {
        proceed_ = true;
        install_cursors();
    });
    continue_->hide();
}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::on_enter_top() {
    BasicScreen::on_enter_top();
    screen_system()->set_loading_cursor(false);
    screen_system()->resource_manager()->start_group_load(kGroup);
}

void LoadingScreen::on_leave_top() {
    BasicScreen::on_leave_top();
    screen_system()->set_loading_cursor(true);
}

void LoadingScreen::update() {
    BasicScreen::update();
    if (proceed_ && is_top()) {
        screen_system()->pop_screen();
        if (on_finished_) on_finished_();
        return;
    }
    lyra::ResourceManager& resources = *screen_system()->resource_manager();
    // A slice of loading lasts a time of the clock, which a demo cannot hold: while one is
    // recorded or played everything loads in one step, so a played demo leaves loading when the
    // recorded run did.
    const Lyra::LyraAppBase* app = screen_system()->app();
    const bool in_one_step = app != nullptr && (app->mRecordingDemo || app->mPlayingDemo);
    BasicStopwatch<PerformanceCounterSource> watch;
    watch.start();
    while (resources.loaded_count() != resources.total_count()) {
        try {
            resources.load_next();
        } catch (const std::exception&) {
            const lyra::ResourceManager::FailedEntry failed = resources.skip_failed_entry();
            ++failed_;
            const std::string report = "Resource \"" + failed.id + "\" (" + failed.path + ") of group \"" + kGroup +
                                       "\" could not be loaded: " + failed.error;
            tolva::log_error.write(report).apply(tolva::log_endl);
            // A picture or a font the menus cannot do without ends the start, as one read in the
            // start's first group does: the screens after it would be drawn with holes in them.
            if (!failed.is_sound) throw StartFailure(damaged_data_text(failed));
            // A sound the game plays on without: reported and counted as done. The program log is
            // closed unless its settings open it, so the report also goes to standard error.
            std::fprintf(stderr, "zarvok: %s\n", report.c_str());
        }
        if (!in_one_step && watch.measure_ms() >= g_loading_tick.get()) break;
    }
    Lyra::Image* bar = progress_->image();
    const int full_width = bar != nullptr ? bar->GetWidth() : 0;
    const int full_height = bar != nullptr ? bar->GetHeight() : 0;
    if (resources.loaded_count() == resources.total_count()) {
        if (!done_) finish_loading();
    } else {
        const auto width = static_cast<unsigned>(resources.loaded_count()) * static_cast<unsigned>(full_width) /
                           static_cast<unsigned>(resources.total_count());
        progress_->set_dimensions({static_cast<int>(width), full_height});
    }
}

void LoadingScreen::finish_loading() {
    if (Lyra::Image* bar = progress_->image()) progress_->set_dimensions({bar->GetWidth(), bar->GetHeight()});
    done_ = true;
    screen_system()->set_loading_cursor(true);
    if (g_close_auto.get()) {
        proceed_ = true;
        install_cursors();
    } else {
        continue_->set_visible(true);
    }
}

void LoadingScreen::install_cursors() {
    if (auto* app = dynamic_cast<GameApp*>(screen_system()->app())) app->set_cursors();
}

LoadingScreen* SessionControllerBase::create_loading_screen(const std::string& name, int flag) {
    return install(ScreenKind::loading, std::make_unique<LoadingScreen>(screen_system(), name, flag));
}

}  // namespace tolva::orx::gui
