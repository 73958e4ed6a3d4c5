// The application-configuration values the renderers read as they draw; a value missing from the
// configuration gives its default.
#pragma once

#include "lyra/config_store.hpp"

namespace tolva::orx::gui {

inline float render_setting(const char* key, float default_value) {
    return lyra::config_get_float(lyra::app_config(), key, default_value);
}
inline int render_count(const char* key, int default_value) {
    return lyra::config_get_int(lyra::app_config(), key, default_value);
}
inline bool render_switch(const char* key, bool default_value) {
    return lyra::config_get_bool(lyra::app_config(), key, default_value);
}

}  // namespace tolva::orx::gui
