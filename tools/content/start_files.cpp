// The files beside the program: play.url (its presence tells the game that it is installed
// whole) and the application configuration, which ships with the developer overlays off and the
// shooter's ball places matched to its picture.
#include "lyra/config_store.hpp"
#include "parts.hpp"
#include "pictures.hpp"

namespace zarvok_content {

void write_start_files(Output& out) {
    out.write("play.url", "[InternetShortcut]\r\nURL=about:blank\r\n");
    tolva::lyra::ConfigStore config;
    for (const char* key : {"debug/@draw_stats", "debug/@draw_ways", "debug/@draw_medals_stats",
                            "debug/@draw_bonus_name", "debug/@draw_medal_name"})
        tolva::lyra::config_set_bool(config, key, false);
    tolva::lyra::config_set_string(config, "data/@path", "data/");
    tolva::lyra::config_set_string(config, "data/@music_playlist", "data/music/playlist.txt");
    tolva::lyra::config_set_string(config, "levels/@dir", "data/levels-xml");
    tolva::lyra::config_set_string(config, "levels/@sublevels_graphics_settings_dir", "data/levels-xml/graphicssettings");
    tolva::lyra::config_set_string(config, "app/@lang", "en");
    tolva::lyra::config_set_bool(config, "loading_screen/@close_auto", true);
    // The shooter holds its ball in its cups: the ball's picture goes there by its top left corner.
    const char* const ball_places[2][2] = {{"render/@platform_ball0_x", "render/@platform_ball0_y"},
                                           {"render/@platform_ball1_x", "render/@platform_ball1_y"}};
    for (int i = 0; i < 2; ++i) {
        tolva::lyra::config_set_float(config, ball_places[i][0], static_cast<float>(kShooterCups[i].x - kBallSize / 2.0));
        tolva::lyra::config_set_float(config, ball_places[i][1], static_cast<float>(kShooterCups[i].y - kBallSize / 2.0));
    }
    // The ball it fires stands above its middle; the How to Play page draws it there too.
    tolva::lyra::config_set_float(config, "platform/@ball_shift", static_cast<float>(kShooterFiredBallShift));
    out.write("config/orbix.cfg.xml", config.to_xml());
}

}  // namespace zarvok_content
