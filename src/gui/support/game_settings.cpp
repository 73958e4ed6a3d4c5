// The game application's configuration values with their keys and defaults.
#include "gui/support/game_settings.hpp"

namespace tolva::orx {

// Defines the application's configuration objects, each pairing a key with its default; the
// switches and volumes are user values, the rest read-only.
lyra::ConfigValueReadOnly<std::string> g_data_path("data/@path", "Data/");
lyra::UserConfigValue<bool> g_full_screen("screen/@full_screen", true);
lyra::UserConfigValue<bool> g_acceleration_3d("screen/@acceleration_3d", true);
lyra::ConfigValueReadOnly<int> g_screen_lx("screen/@lx", 800);
lyra::ConfigValueReadOnly<int> g_screen_ly("screen/@ly", 600);
lyra::UserConfigValue<bool> g_custom_cursors("screen/@custom_cursors", false);
lyra::UserConfigValue<int> g_sound_volume("sound/@volume", 75);
lyra::UserConfigValue<int> g_music_volume("music/@volume", 50);
// create_game_skins joins data path, language and ".xml" without adding a separator: the defaults
// give "Data/en.xml".
lyra::ConfigValueReadOnly<std::string> g_language("app/@lang", "en");
lyra::ConfigValueReadOnly<std::string> g_music_playlist("data/@music_playlist", "Data/Music/playlist.txt");

}  // namespace tolva::orx
