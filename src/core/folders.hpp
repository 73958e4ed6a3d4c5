// Where the level catalogue lives: the two folders the application configuration names.
#pragma once

#include <string>

namespace tolva::orx::core {

// "levels/@dir", default "data/levels-xml".
std::string levels_folder();
// "levels/@sublevels_graphics_settings_dir", default "data/levels-xml/GraphicsSettings".
std::string graphics_settings_folder();

}  // namespace tolva::orx::core
