// The points pop-up of a destruction with the chain, combo, indirect and sniper statistics and the
// chain and combo medals, and the in-game sounds named in the skin.
#include <string>
#include <vector>

#include "base/files/text_convert.hpp"
#include "core/statistics.hpp"
#include "gui/desktop/game_actions.hpp"
#include "gui/desktop/game_actions_progress.hpp"
#include "gui/medals/medals.hpp"
#include "gui/render/effect_builders.hpp"
#include "gui/render/renderer_color_name.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/skin.hpp"
#include "lyra/sounds.hpp"

namespace tolva::orx::gui {

namespace {

// A line of the pop-up: the language text of "menu/points/" + word, then the suffix.
std::string points_line(const char* word, const std::string& suffix = {}) {
    // The skin's text is converted first and the suffix is appended as it is, so a count or an
    // increment needs no entry in the language file.
    return narrow(lyra::skin().text(std::string("menu/points/") + word)) + suffix;
}

}  // namespace

int play_game_sound(const std::string& name, bool loop) {
    return lyra::play_sound(lyra::skin().get_path("menu/game/sounds/" + name), loop);
}

// Collects the lines of the pop-up and updates the statistics on the way, then hands all lines to
// a single text renderer. The order of the checks below is the order of the lines on screen.
void show_points(GameActionHost& host, const logic::GameActionPoints& points) {
    core::Statistics& statistics = mode_statistics(host);
    std::vector<std::string> lines{std::to_string(points.points)};

    using core::Statistics;
    // Handles chain, combo and indirect alike; the member pointers say which counter goes up and
    // which maximum is offered the value.
    const auto feat = [&](const char* word, int value, void (Statistics::*add)(), void (Statistics::*raise)(std::uint32_t),
                          int medal) {
        // Zero means the feat did not happen: no line, no count and no medal.
        if (value == 0) return;
        const auto count = static_cast<std::uint32_t>(value);
        // A chain value of 5 adds a line ending in " x5", counts one more chain, offers 5 as the
        // maximum and tests 5 for the chain medal.
        lines.push_back(points_line(word, " x" + std::to_string(value)));
        (statistics.*add)();
        (statistics.*raise)(count);
        // Indirect hits pass -1 because they have no medal; the test admits 0, as that is a valid
        // index.
        if (medal >= 0) award_value_medal(host, medal, count);
    };
    feat("chain", points.chain.value, &Statistics::add_chain, &Statistics::set_chain_max, medal_index::chain);
    feat("combo", points.combo.value, &Statistics::add_combo, &Statistics::set_combo_max, medal_index::combo);
    feat("indirect", points.indirect.value, &Statistics::add_indirect, &Statistics::set_indirect_max, -1);
    if (points.sniper_shot.shown) {
        lines.push_back(points_line("sniper_shot"));
        statistics.add_sniper();
    }
    // Only adds a line with the increment from the tuning values; no statistic is changed for it.
    if (points.high_speed.shown) {
        lines.push_back(points_line("high-speed", " +" + std::to_string(tuning::high_speed_bonus_increment.get())));
    }

    lyra::Skin& skin = lyra::skin();
    RendererHost* renderers = host.renderer_host();
    // The lines are moved into the renderer, so the vector must not be used after this.
    renderers->add_renderer(std::make_shared<TextRenderer>(renderers, std::move(lines), PointF{points.position.x, points.position.y},
                                                           skin.font("Points"),
                                                           skin.color("menu/game/text_colors/" + color_name(points.color))));
}

}  // namespace tolva::orx::gui
