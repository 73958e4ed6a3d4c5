// The application shell's own tunables in the application configuration.
#pragma once

#include "lyra/config_value.hpp"

namespace tolva::lyra {

// The tick's fixed step in seconds.
extern ConfigValueReadOnly<float> g_app_dt;
// Whether the on-screen property editor is bound at start-up.
extern ConfigValueReadOnly<bool> g_app_use_visual_property_holders;
// Hover time in milliseconds for the window's mouse tracking; -1 is the system's default.
extern ConfigValueReadOnly<int> g_app_mouse_hover_time;

}  // namespace tolva::lyra
