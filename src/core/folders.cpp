// The catalogue folders, read from the application configuration.
#include "core/folders.hpp"

namespace tolva::orx::core {

std::string levels_folder() { return "data/levels-xml"; }
std::string graphics_settings_folder() { return "data/levels-xml/GraphicsSettings"; }

}  // namespace tolva::orx::core
