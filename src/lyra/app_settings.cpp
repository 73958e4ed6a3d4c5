// Declarations of the application shell's tunables; they register with the application store
// while the program's globals are built.
#include "lyra/app_settings.hpp"

namespace tolva::lyra {

ConfigValueReadOnly<float> g_app_dt("app/@dt", 0.01f);
ConfigValueReadOnly<bool> g_app_use_visual_property_holders("app/@use_visual_property_holders", false);
ConfigValueReadOnly<int> g_app_mouse_hover_time("app/@mouse_hover_time", -1);

}  // namespace tolva::lyra
