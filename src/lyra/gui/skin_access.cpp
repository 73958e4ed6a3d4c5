// The skin reads of the screens and controls, through the two installed skins.
#include "lyra/gui/skin_access.hpp"

#include <mutex>
#include <set>

#include "base/logging/log.hpp"
#include "engine/graphics/image.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"

namespace tolva::lyra::skin_access {

namespace {
// Forwards skin reads so that callers need not hold a skin themselves. Functions taking a Which go
// through pick, where any value other than main means the common skin; the others are tied to one
// source, such as cached_image to the common skin and node_image to the main one. A missing node
// image is reported through report_missing_once and still comes back null, so callers must check
// for it.
Skin& pick(Which which) { return which == Which::main ? skin() : common_skin(); }
}  // namespace

math::Point2<int> position(const std::string& node) { return skin().position(node); }
math::Dimensions2<int> dimensions(const std::string& node) { return skin().dimensions(node); }

bool attribute(const std::string& node, const std::string& name, std::string& text) {
    return skin().attribute(node, name, text);
}

bool value_exist_at(Which which, const std::string& node, const std::string& name) {
    return pick(which).value_exist_at(node, name);
}

bool get_bool(Which which, const std::string& node, const std::string& name) { return pick(which).get_bool(node, name); }

float get_float(Which which, const std::string& node, const std::string& name, float fallback) {
    return pick(which).get_float(node, name, fallback);
}

std::string get_string(Which which, const std::string& node, const std::string& name) {
    return pick(which).get_string(node, name);
}

std::string get_path(Which which, const std::string& node) { return pick(which).get_path(node); }

std::shared_ptr<Lyra::Image> node_image(const std::string& node) {
    std::shared_ptr<Lyra::Image> image = skin().node_image(node);
    // The report goes by the node's path text, so two nodes naming the same missing picture give
    // one log line.
    if (!image) report_missing_once("Image", skin().get_string(node, "path"), node);
    return image;
}

Lyra::Image* load_image(const std::string& id) { return skin().load_image(id); }

std::shared_ptr<Lyra::Image> cached_image(const std::string& path) { return common_skin().get_image(path); }

void load_resources(const std::string& group) { skin().load_resources(group); }
void unload_resources(const std::string& group) { skin().unload_resources(group); }

math::Dimensions2<int> screen_size() { return skin_screen_size(); }

void report_missing_once(const char* what, const std::string& name, const std::string& node) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Testing and recording are one insert under the lock, so two threads cannot both report a
        // name. The node is not part of the key: only the first node to ask is logged. The lock is
        // released before the log is written.
        if (!reported.insert(std::string(what) + ":" + name).second) return;
    }
    log_error.write(std::string(what) + " not found: " + name + " (named by " + node + ")").apply(std::endl);
}

}  // namespace tolva::lyra::skin_access
