// The themed look of the interface: skin XML files flattened into a map from node path, "/@" and
// attribute name to value, read through typed getters (positions, sizes, colours, numbers, flags,
// texts, paths, images, fonts, frame-animation data, emitter settings); the texts the player sees
// come from the language file. Every layout getter first asks the editable properties of its node, so a value
// edited at run time replaces the skin's, and registers what it read there (in memory only).
// Two skins exist: the main skin (with texts and resources) and the common skin.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/values/point2.hpp"
#include "engine/graphics/color.hpp"
#include "lyra/animation_data.hpp"
#include "lyra/particle_emitter_info.hpp"
#include "lyra/skin_settings.hpp"
#include "lyra/xml_document.hpp"

namespace Lyra {
class Font;
class Image;
class ResourceManager;
}  // namespace Lyra

namespace tolva::lyra {

class Skin {
public:
    enum class Kind { Main = 0, Common = 1 };

    // Reads the skin file (a file that cannot be opened leaves the map empty) and the language
    // file; the main skin also has the resource manager read the manifests.
    Skin(Kind kind, Lyra::ResourceManager* resources, const std::string& skin_xml, const std::string& language_xml);
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    Kind kind() const { return kind_; }
    const std::string& language() const { return language_; }
    const std::map<std::string, std::wstring>& values() const { return values_; }

    // ---- language texts ----
    // A key without "/@" is a node of the language file (its text); with "/@", an attribute of
    // that file's node, else the skin's own value of the key. Absent: the key itself.
    std::wstring text(const std::string& key) const;
    // The same with every placeholder (map key) replaced by its value, in ascending key order;
    // a replacement is never searched again, so a value holding its placeholder ends.
    std::wstring text(const std::string& key, const std::map<std::wstring, std::wstring>& substitutions) const;
    bool text_exists(const std::string& key) const;
    bool text_exist(const std::string& key) const { return text_exists(key); }

    // ---- layout getters (property first; what the skin gives is registered as a property) ----
    // "x,y" (any one separator character between the numbers); (0, 0) unless exactly two.
    math::Point2<int> position(const std::string& node);
    math::Dimensions2<int> dimensions(const std::string& node);
    math::Point2<int> offset(const std::string& node);
    // "r,g,b[,a]"; opaque black with fewer than three numbers.
    Lyra::Color color(const std::string& node);
    // Without a default a missing or unreadable value throws the cast error.
    float get_float(const std::string& node, const std::string& attribute);
    float get_float(const std::string& node, const std::string& attribute, float default_value);
    // get_float truncated toward zero; the default passes through a float.
    int get_int(const std::string& node, const std::string& attribute);
    int get_int(const std::string& node, const std::string& attribute, int default_value);
    // True exactly for "true" in any letter case.
    bool get_bool(const std::string& node, const std::string& attribute);
    std::string get_string(const std::string& node, const std::string& attribute);
    // The skin data folder followed by the node's "path".
    std::string get_path(const std::string& node);
    // The image at the data folder and the node's "path", through the image cache; empty when it
    // cannot be loaded.
    std::shared_ptr<Lyra::Image> image_by_path(const std::string& node, bool no_cache = false);
    std::shared_ptr<Lyra::Image> node_image(const std::string& node, bool no_cache = false) {
        return image_by_path(node, no_cache);
    }
    // The font named by the node's "id"; null without one; throws when no such font is known.
    Lyra::Font* font_by_id(const std::string& node);
    // The settings of the emitter file the node's "psi" names in the skin data folder, with speeds
    // and accelerations scaled as emitters take them; a file that cannot be used is logged and
    // gives an all-zero record.
    ParticleEmitterInfo emitter_info(const std::string& node);

    // ---- plain lookups ----
    // The map's value of node "/@" attribute (no property lookup); empty when absent.
    std::string attribute(const std::string& node, const std::string& attribute_name) const;
    bool attribute(const std::string& node, const std::string& attribute_name, std::string& out) const;
    // key is node "/@" attribute; throws when it holds no "@".
    bool value_exist(const std::string& key);
    bool value_exist_at(const std::string& node, const std::string& attribute_name);
    bool try_get_string(const std::string& node, const std::string& attribute_name, std::string& out);

    // ---- resources ----
    // The resource manager's image or font of the id, never loading; image and font throw
    // "Image resource not found: %s" / "Font resource not found: %s", the others give null.
    Lyra::Image* image(const std::string& id) const;
    Lyra::Image* find_image(const std::string& id) const;
    Lyra::Image* load_image(const std::string& id) const { return find_image(id); }
    Lyra::Font* font(const std::string& id) const;
    Lyra::Font* find_font(const std::string& id) const;
    // Cached by the requested path; the language folder's file is preferred. An empty result is
    // cached too.
    std::shared_ptr<Lyra::Image> get_image(const std::string& path, bool no_cache = false);
    // From the image's "_anim.dat" file, else its cel grid; cached by the image's path.
    std::shared_ptr<AnimationData> animation_data(const Lyra::Image* image, bool no_cache = false);
    // Throws with the resource manager's error text when the group fails; nothing without a
    // resource manager.
    bool load_resources(const std::string& group);
    void unload_resources(const std::string& group);
    void clear_image_cache() { images_.clear(); }

private:
    void flatten(const std::string& path);
    // Two numbers, through the node's property; (0, 0) unless exactly two.
    math::Point2<int> pair(const std::string& node, const std::string& attribute_name);
    const std::wstring* find_value(const std::string& key) const;
    std::shared_ptr<Lyra::Image> load_image_file(const std::string& path) const;

    Kind kind_;
    std::string language_xml_;
    std::map<std::string, std::wstring> values_;
    xml::Document texts_;
    std::string language_;
    Lyra::ResourceManager* resources_;
    std::map<std::string, std::shared_ptr<Lyra::Image>> images_;
    std::map<std::string, std::shared_ptr<AnimationData>> animations_;
};

// Builds the skin from the current settings and installs it, replacing the previous one.
void create_skin(Lyra::ResourceManager* resources);
void create_common_skin(Lyra::ResourceManager* resources);
// The installed skins. Before one is created an empty skin stands in (every getter gives its
// fallback), so code that runs without data never meets a null skin.
Skin& skin();
Skin& common_skin();
// Drops both skins (the program's exit, and tests).
void destroy_skins();

// Throws "Attempt to read incorrect value of parameter '<attribute>' on a path '<node>'".
[[noreturn]] void report_cast_error(const std::string& node, const std::string& attribute);

}  // namespace tolva::lyra
