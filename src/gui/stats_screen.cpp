// The statistics of a sub-level or of the whole game.
#include "gui/stats_screen.hpp"

#include <memory>

#include "gui/screen_system.hpp"
#include "gui/session_controller.hpp"

namespace tolva::orx::gui {

const char* const kStatsNode = "menu/mission-complete";

StatsScreen::StatsScreen(ScreenSystem* system) : BasicModalScreen(system, kStatsNode) {
}

StatsScreen::~StatsScreen() = default;

StatsScreen* SessionControllerBase::create_stats_screen() {
    return install(ScreenKind::stats, std::make_unique<StatsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
