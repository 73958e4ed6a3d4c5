// The skin reads of the screens and controls: from a flattened table filled by the program where
// it holds the value, else from the installed skins; the names and answers are those of the skin
// getters.
#include "lyra/gui/skin_access.hpp"

#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "base/logging/log.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra::skin_access {

namespace {

struct Tables {
    std::map<std::string, std::string> values[2];
    std::map<std::string, Lyra::Image*> images;
    std::set<std::string> reported;
};

Tables& tables() {
    static Tables instance;
    return instance;
}

const std::string* find(Which skin, const std::string& node, const std::string& name) {
    const auto& values = tables().values[skin == Which::main ? 0 : 1];
    const auto found = values.find(node + "/@" + name);
    if (found != values.end()) return &found->second;
    // Every caller reads the answer before it asks again.
    thread_local std::string from_skin;
    const Skin& installed = skin == Which::main ? tolva::lyra::skin() : tolva::lyra::common_skin();
    return installed.attribute(node, name, from_skin) ? &from_skin : nullptr;
}

// Two integers separated by one or more blanks or commas; (0, 0) otherwise.
std::pair<int, int> read_pair(const std::string* text) {
    if (text == nullptr) return {0, 0};
    std::string spaced = *text;
    for (char& c : spaced) {
        if (c == ',' || c == ';') c = ' ';
    }
    std::istringstream in(spaced);
    int a = 0, b = 0;
    if (!(in >> a >> b)) return {0, 0};
    return {a, b};
}

}  // namespace

void set_value(Which skin, const std::string& node, const std::string& name, const std::string& value) {
    tables().values[skin == Which::main ? 0 : 1][node + "/@" + name] = value;
}

void set_image(const std::string& id, Lyra::Image* image) { tables().images[id] = image; }

void clear() { tables() = Tables(); }

math::Point2<int> position(const std::string& node) {
    const auto [x, y] = read_pair(find(Which::main, node, "position"));
    return {x, y};
}

math::Dimensions2<int> dimensions(const std::string& node) {
    const auto [w, h] = read_pair(find(Which::main, node, "dimensions"));
    return {w, h};
}

bool attribute(const std::string& node, const std::string& name, std::string& text) {
    const std::string* value = find(Which::main, node, name);
    if (value == nullptr) return false;
    text = *value;
    return true;
}

bool value_exist_at(Which skin, const std::string& node, const std::string& name) {
    return find(skin, node, name) != nullptr;
}

bool get_bool(Which skin, const std::string& node, const std::string& name) {
    const std::string* value = find(skin, node, name);
    if (value == nullptr || value->size() != 4) return false;
    std::string lower = *value;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "true";
}

float get_float(Which skin, const std::string& node, const std::string& name, float fallback) {
    const std::string* value = find(skin, node, name);
    if (value == nullptr) return fallback;
    std::istringstream in(*value);
    float result = 0.0f;
    if (!(in >> result)) return fallback;
    return result;
}

std::string get_string(Which skin, const std::string& node, const std::string& name) {
    const std::string* value = find(skin, node, name);
    return value != nullptr ? *value : std::string();
}

std::string get_path(Which skin, const std::string& node) { return get_string(skin, node, "path"); }

std::shared_ptr<Lyra::Image> node_image(const std::string& node) {
    const std::string path = get_path(Which::main, node);
    Lyra::Image* image = load_image(path);
    if (image == nullptr) {
        report_missing_once("Image", path, node);
        return {};
    }
    // The table does not own its pictures.
    return std::shared_ptr<Lyra::Image>(image, [](Lyra::Image*) {});
}

Lyra::Image* load_image(const std::string& id) {
    const auto found = tables().images.find(id);
    return found != tables().images.end() ? found->second : tolva::lyra::skin().load_image(id);
}

Lyra::SharedImageRef cached_image(const std::string& path) {
    Lyra::SharedImageRef ref;
    Lyra::Image* image = load_image(path);
    if (auto* memory = dynamic_cast<Lyra::MemoryImage*>(image); memory != nullptr) ref = memory;
    return ref;
}

void load_resources(const std::string&) {}
void unload_resources(const std::string&) {}

math::Dimensions2<int> screen_size() { return {800, 600}; }

void report_missing_once(const char* what, const std::string& name, const std::string& node) {
    static std::mutex mutex;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!tables().reported.insert(std::string(what) + ":" + name).second) return;
    }
    log_error.write(std::string(what) + " not found: " + name + " (named by " + node + ")").apply(std::endl);
}

}  // namespace tolva::lyra::skin_access
