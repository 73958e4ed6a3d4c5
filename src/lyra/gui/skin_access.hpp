// What the screens and controls read from the two skins (the main skin and the common skin),
// gathered in one place: node geometry, flags and numbers, pictures and resource groups. A
// picture a node names but that cannot be had is answered with null and reported once per name
// with the node that asked, so a control draws without it instead of failing inside an update
// or a draw.
#pragma once

#include <memory>
#include <string>

#include "base/values/point2.hpp"

namespace Lyra {
class Image;
}

namespace tolva::lyra::skin_access {

enum class Which { main, common };

math::Point2<int> position(const std::string& node);
math::Dimensions2<int> dimensions(const std::string& node);
// Whether the attribute exists, with its text.
bool attribute(const std::string& node, const std::string& name, std::string& text);
bool value_exist_at(Which skin, const std::string& node, const std::string& name);
bool get_bool(Which skin, const std::string& node, const std::string& name);
float get_float(Which skin, const std::string& node, const std::string& name, float fallback);
std::string get_string(Which skin, const std::string& node, const std::string& name);
// The node's "path" attribute, with the skin's name substitutions.
std::string get_path(Which skin, const std::string& node);

// The picture named by the node's "path" attribute, through the skin's image cache.
std::shared_ptr<Lyra::Image> node_image(const std::string& node);
// The picture the resource manager knows under the id; null when there is none.
Lyra::Image* load_image(const std::string& id);
// A picture by path from the common skin's image cache; empty when it cannot be loaded.
std::shared_ptr<Lyra::Image> cached_image(const std::string& path);

void load_resources(const std::string& group);
void unload_resources(const std::string& group);

// The skin's logical screen, 800 x 600 in this game.
math::Dimensions2<int> screen_size();

// Logs "<what> not found: <name> (asked by <node>)" the first time the name is missed.
void report_missing_once(const char* what, const std::string& name, const std::string& node);

}  // namespace tolva::lyra::skin_access

