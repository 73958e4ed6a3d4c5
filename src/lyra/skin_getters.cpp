// The skin's typed getters, its image and animation caches and its resource lookups. A layout
// getter reads the node's editable property when there is one; otherwise it converts the skin's
// value and registers the result as that property (in memory; see property_files.hpp).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <optional>
#include <sstream>

#include "base/errors/exception.hpp"
#include "base/values/int_bounds.hpp"
#include "base/timing/profile_timer.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/graphics/shared_image_ref.hpp"
#include "engine/resources/resource_manager.hpp"
#include "lyra/app_paths.hpp"
#include "lyra/property_files.hpp"
#include "lyra/property_holders.hpp"
#include "lyra/raise.hpp"
#include "lyra/skin.hpp"
#include "platform/codepage.hpp"

namespace tolva::lyra {
namespace {

// The whole text as one float, as the configuration's number texts are read: no blanks, no
// trailing characters.
std::optional<float> read_float(const std::string& text) {
    std::string_view digits(text);
    // from_chars takes a minus sign but no plus, so one leading plus is dropped: "+1.5" reads as
    // 1.5.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end pointer must reach the end of the text, which is what turns down "1.5x", where
    // from_chars alone would stop after 1.5 and report success.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string float_text(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Nine significant digits bring any finite float back unchanged when read_float parses the
    // text: 0.1 is written as "0.100000001". The classic locale keeps the decimal point a dot, the
    // only one from_chars accepts.
    out << std::setprecision(9) << value;
    return out.str();
}

std::string lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The node's property of the attribute, after the holder took it over from the other manager.
std::optional<std::string> property_text(LyraPropertyHolder& holder, const std::string& attribute) {
    // An absent property gives nullopt and an empty one gives an empty string. The getters depend
    // on the difference: only nullopt sends them on to the skin's value.
    if (properties::Property* found = holder.find(attribute)) return found->value();
    return std::nullopt;
}

std::optional<math::Point2<int>> exact_pair(const std::string& text) {
    const std::vector<int> numbers = properties::parse_property_integers(text);
    if (numbers.size() != 2) return std::nullopt;
    return math::Point2<int>(numbers[0], numbers[1]);
}

std::optional<Lyra::Color> color_of(const std::string& text) {
    const std::vector<int> numbers = properties::parse_property_integers(text);
    if (numbers.size() < 3) return std::nullopt;
    // Three numbers give an opaque colour, so 255,128,0 gets alpha 255. Numbers after the fourth
    // are ignored.
    return Lyra::Color(numbers[0], numbers[1], numbers[2], numbers.size() >= 4 ? numbers[3] : 255);
}

}  // namespace

// Callers count on this never returning: get_float dereferences its optional right after the check
// that calls it.
void report_cast_error(const std::string& node, const std::string& attribute) {
    const std::string text = "Attempt to read incorrect value of parameter '" + attribute + "' on a path '" + node + "'";
    raise_runtime_error_(__FILE__, __LINE__, "tolva::lyra::`anonymous-namespace'::report_cast_error", text.c_str());
}

// An absent attribute and an empty one both come back as an empty string here; the overload with
// an output argument tells them apart.
std::string Skin::attribute(const std::string& node, const std::string& attribute_name) const {
    const std::wstring* value = find_value(node + "/@" + attribute_name);
    return value != nullptr ? platform::wide_to_utf8(*value) : std::string();
}

bool Skin::attribute(const std::string& node, const std::string& attribute_name, std::string& out) const {
    const std::wstring* value = find_value(node + "/@" + attribute_name);
    // The output keeps its former content when the attribute is absent.
    if (value == nullptr) return false;
    out = platform::wide_to_utf8(*value);
    return true;
}

// Serves position, offset and dimensions. The skin's kind picks which of the two property managers
// the holder works with.
math::Point2<int> Skin::pair(const std::string& node, const std::string& attribute_name) {
    LyraPropertyHolder holder(node, kind_ == Kind::Common);
    // A property that exists wins even when it cannot be read as a pair: the result is then (0,
    // 0), not the skin's value.
    if (auto text = property_text(holder, attribute_name)) return exact_pair(*text).value_or(math::Point2<int>());
    const math::Point2<int> value = exact_pair(attribute(node, attribute_name)).value_or(math::Point2<int>());
    // The fallback (0, 0) is registered just like a real value, so a node without the attribute
    // also gets a property that can be edited.
    holder.get(attribute_name, format_point(value));
    return value;
}

math::Point2<int> Skin::position(const std::string& node) { return pair(node, "position"); }
math::Point2<int> Skin::offset(const std::string& node) { return pair(node, "offset"); }

math::Dimensions2<int> Skin::dimensions(const std::string& node) {
    const math::Point2<int> size = pair(node, "dimensions");
    return {size.x, size.y};
}

Lyra::Color Skin::color(const std::string& node) {
    LyraPropertyHolder holder(node, kind_ == Kind::Common);
    const Lyra::Color black(0, 0, 0, 255);
    // As with pairs, an edited text with fewer than three numbers gives black and does not go back
    // to the skin's colour.
    if (auto text = property_text(holder, "color")) return color_of(*text).value_or(black);
    const Lyra::Color value = color_of(attribute(node, "color")).value_or(black);
    holder.get("color", format_color(value));
    return value;
}

float Skin::get_float(const std::string& node, const std::string& attribute_name) {
    LyraPropertyHolder holder(node, kind_ == Kind::Common);
    if (auto text = property_text(holder, attribute_name)) {
        if (auto value = read_float(*text)) return *value;
        report_cast_error(node, attribute_name);
    }
    const auto value = read_float(attribute(node, attribute_name));
    // The error is raised before anything is registered, so a bad skin value leaves no property
    // behind and fails again on the next call.
    if (!value) report_cast_error(node, attribute_name);
    holder.get(attribute_name, float_text(*value));
    return *value;
}

float Skin::get_float(const std::string& node, const std::string& attribute_name, float default_value) {
    LyraPropertyHolder holder(node, kind_ == Kind::Common);
    if (auto text = property_text(holder, attribute_name)) {
        // An edited value that cannot be read is the developer's mistake: it is reported.
        if (auto value = read_float(*text)) return *value;
        report_cast_error(node, attribute_name);
    }
    const float value = read_float(attribute(node, attribute_name)).value_or(default_value);
    // The default is registered too, and from then on it is the value. If one caller asks with
    // default 1 and a later one with default 2 for the same missing attribute, the second finds
    // the property and also gets 1.
    holder.get(attribute_name, float_text(value));
    return value;
}

int Skin::get_int(const std::string& node, const std::string& attribute_name) {
    // Only the result is cut to an integer; the property keeps the fraction. A skin value "3.7" is
    // registered as "3.70000005" and returned as 3.
    return math::saturating_int(get_float(node, attribute_name));
}

int Skin::get_int(const std::string& node, const std::string& attribute_name, int default_value) {
    // A float holds whole numbers exactly only up to 16777216, so a default of 16777217 comes back
    // as 16777216.
    return math::saturating_int(get_float(node, attribute_name, static_cast<float>(default_value)));
}

bool Skin::get_bool(const std::string& node, const std::string& attribute_name) {
    LyraPropertyHolder holder(node, kind_ == Kind::Common);
    if (auto text = property_text(holder, attribute_name)) return lower(*text) == "true";
    const bool value = lower(attribute(node, attribute_name)) == "true";
    // The registered text is normalised: "TRUE" becomes "true", and a missing or other value
    // becomes "false".
    holder.get(attribute_name, value ? "true" : "false");
    return value;
}

std::string Skin::get_string(const std::string& node, const std::string& attribute_name) {
    LyraPropertyHolder holder(node, kind_ == Kind::Common);
    if (auto text = property_text(holder, attribute_name)) return *text;
    const std::string value = attribute(node, attribute_name);
    // A missing attribute is registered as an empty string, after which value_exist finds a
    // property for it.
    holder.get(attribute_name, value);
    return value;
}

std::string Skin::get_path(const std::string& node) { return skin_data_path() + get_string(node, "path"); }

std::shared_ptr<Lyra::Image> Skin::image_by_path(const std::string& node, bool no_cache) {
    const std::string path = get_string(node, "path");
    // Tested before the folder is put in front, since the joined path would no longer be empty and
    // the folder itself would be requested as an image.
    if (path.empty()) return nullptr;
    return get_image(skin_data_path() + path, no_cache);
}

ParticleEmitterInfo Skin::emitter_info(const std::string& node) {
    return load_emitter_info(skin_data_path() + get_string(node, "psi"));
}

Lyra::Font* Skin::font_by_id(const std::string& node) {
    const std::string id = get_string(node, "id");
    return id.empty() ? nullptr : font(id);
}

bool Skin::value_exist(const std::string& key) {
    const std::size_t at = key.rfind('@');
    if (at == std::string::npos)
        raise_runtime_error_(__FILE__, __LINE__, "tolva::lyra::Skin::value_exist",
                             "Invalid path at attempt to check up existence of attribute");
    // Drops the character before the "@", expected to be the slash: "menu/ok/@size" gives
    // "menu/ok" and "size". The test for 0 keeps at - 1 from wrapping round when the key starts
    // with "@".
    const std::string node = key.substr(0, at == 0 ? 0 : at - 1);
    const std::string attribute_name = key.substr(at + 1);
    const bool common = kind_ == Kind::Common;
    // This method looks into the manager directly, without a holder, so it has to bring the
    // property over itself before searching.
    move_property(node, attribute_name, common);
    if (LyraPropertyManager* manager = property_manager(common)) {
        // Any property of the node counts, whether it was edited or registered by a getter, even
        // if the skin has no such value.
        if (properties::PropertyNode* group = manager->find_node(node); group != nullptr && group->find_own(attribute_name))
            return true;
    }
    const std::wstring* value = find_value(key);
    // Nothing is registered for an absent value, so asking does not change the next answer.
    if (value == nullptr) return false;
    LyraPropertyHolder holder(node, common);
    holder.get(attribute_name, platform::wide_to_utf8(*value));
    return true;
}

bool Skin::value_exist_at(const std::string& node, const std::string& attribute_name) {
    return value_exist(node + "/@" + attribute_name);
}

bool Skin::try_get_string(const std::string& node, const std::string& attribute_name, std::string& out) {
    // Existence must be asked first, because get_string would register an empty property for a
    // missing attribute and the check would then succeed.
    if (!value_exist_at(node, attribute_name)) return false;
    out = get_string(node, attribute_name);
    return true;
}

Lyra::Image* Skin::find_image(const std::string& id) const {
    return resources_ != nullptr ? resources_->FindImage(id).GetMemoryImage() : nullptr;
}

Lyra::Image* Skin::image(const std::string& id) const {
    Lyra::Image* found = find_image(id);
    if (found == nullptr) {
        const std::string text = "Image resource not found: " + id;
        raise_runtime_error_(__FILE__, __LINE__, "tolva::lyra::Skin::image", text.c_str());
    }
    return found;
}

Lyra::Font* Skin::find_font(const std::string& id) const {
    return resources_ != nullptr ? resources_->FindFont(id) : nullptr;
}

Lyra::Font* Skin::font(const std::string& id) const {
    Lyra::Font* found = find_font(id);
    if (found == nullptr) {
        const std::string text = "Font resource not found: " + id;
        raise_runtime_error_(__FILE__, __LINE__, "tolva::lyra::Skin::font", text.c_str());
    }
    return found;
}

std::shared_ptr<Lyra::Image> Skin::load_image_file(const std::string& path) const {
    if (Lyra::gApplication == nullptr || path.empty()) return nullptr;
    // The reference is put on the heap so that the returned pointer can share its ownership while
    // pointing at the picture. Releasing the last copy destroys the reference and never deletes
    // the picture directly.
    auto reference = std::make_shared<Lyra::SharedImageRef>(Lyra::gApplication->AcquireSharedImage(path, "", nullptr));
    Lyra::MemoryImage* picture = reference->GetMemoryImage();
    if (picture == nullptr) return nullptr;
    // The handle keeps the application's shared picture counted for as long as anyone holds it.
    return std::shared_ptr<Lyra::Image>(reference, picture);
}

std::shared_ptr<Lyra::Image> Skin::get_image(const std::string& path, bool no_cache) {
    ProfileTimer scope("Skin::get_image");
    // The cache is consulted even with no_cache, which only keeps a newly loaded picture from
    // being stored. A cached failure is returned as null until clear_image_cache is called.
    if (auto found = images_.find(path); found != images_.end()) {
        ProfileTimer hit("exists in cache");
        return found->second;
    }
    std::shared_ptr<Lyra::Image> loaded;
    const std::string local = resource_local_path(path, language_);
    if (!local.empty()) {
        ProfileTimer by_local("load by resource_local_path");
        loaded = load_image_file(local);
    }
    // Reached both when there is no language file and when that file could not be loaded, so a bad
    // language picture falls back to the original path.
    if (!loaded) {
        ProfileTimer by_path("load by orig path");
        loaded = load_image_file(path);
    }
    // The key is the requested path, not the language file's, since the search above uses the
    // requested one.
    if (!no_cache) images_[path] = loaded;
    return loaded;
}

std::shared_ptr<AnimationData> Skin::animation_data(const Lyra::Image* image, bool no_cache) {
    if (image == nullptr) return nullptr;
    const std::string& path = image->mFilePath;
    // Without a path there is no cache key, so each call builds new data from the cel grid.
    if (path.empty()) return std::make_shared<AnimationRegularData>(*image);
    // Images with the same path share one record, built from whichever was asked for first, and
    // no_cache does not bypass it.
    if (auto found = animations_.find(path); found != animations_.end()) return found->second;
    std::shared_ptr<AnimationData> data;
    auto optimized = std::make_shared<AnimationOptimizedData>();
    if (optimized->load(animation_data_path(path))) data = optimized;
    else data = std::make_shared<AnimationRegularData>(*image);
    if (!no_cache) animations_[path] = data;
    return data;
}

bool Skin::load_resources(const std::string& group) {
    if (resources_ == nullptr) return true;
    if (!resources_->LoadGroup(group)) {
        const std::string text = resources_->GetErrorText();
        // The text is logged before the throw, so the cause is recorded even if a caller catches
        // the exception. Failure never comes back as false: true is the only value returned.
        log_error_(text);
        raise_runtime_error_(__FILE__, __LINE__, "tolva::lyra::Skin::load_resources", text.c_str());
    }
    return true;
}

void Skin::unload_resources(const std::string& group) {
    // The skin's own caches are left alone: pictures stay until clear_image_cache or the skin's
    // end, animation data until the skin's end.
    if (resources_ != nullptr) resources_->UnloadGroup(group);
}

}  // namespace tolva::lyra
