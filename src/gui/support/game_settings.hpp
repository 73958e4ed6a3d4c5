// The configuration values of the game application: the data folder, the screen, the volumes, the
// language and the music playlist.
#pragma once

#include <string>

#include "lyra/config_value.hpp"

namespace tolva::orx {

extern lyra::ConfigValueReadOnly<std::string> g_data_path;
extern lyra::UserConfigValue<bool> g_full_screen;
extern lyra::UserConfigValue<bool> g_acceleration_3d;
extern lyra::ConfigValueReadOnly<int> g_screen_lx;
extern lyra::ConfigValueReadOnly<int> g_screen_ly;
extern lyra::UserConfigValue<bool> g_custom_cursors;
extern lyra::UserConfigValue<int> g_sound_volume;
extern lyra::UserConfigValue<int> g_music_volume;
extern lyra::ConfigValueReadOnly<std::string> g_language;
extern lyra::ConfigValueReadOnly<std::string> g_music_playlist;

}  // namespace tolva::orx
