// The files beside the program: play.url (its presence tells the game that it is installed
// whole) and the application configuration, which ships with the developer overlays off.
#include "lyra/config_store.hpp"
#include "parts.hpp"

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
    out.write("config/orbix.cfg.xml", config.to_xml());
}

}  // namespace zarvok_content
