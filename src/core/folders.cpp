// The catalogue folders, read from the application configuration.
#include "core/folders.hpp"

#include "lyra/config_value.hpp"

namespace tolva::orx::core {
namespace {

tolva::lyra::ConfigValueReadOnly<std::string> g_levels_dir("levels/@dir", "data/levels-xml");
tolva::lyra::ConfigValueReadOnly<std::string> g_graphics_dir("levels/@sublevels_graphics_settings_dir",
                                                             "data/levels-xml/GraphicsSettings");

// Before the application store is read a value is empty; the default stands in for it then.
std::string value_or_default(const tolva::lyra::ConfigValueReadOnly<std::string>& value) {
    return value.value.empty() ? value.default_value : value.value;
}

}  // namespace

std::string levels_folder() { return value_or_default(g_levels_dir); }
std::string graphics_settings_folder() { return value_or_default(g_graphics_dir); }

}  // namespace tolva::orx::core
