// Building the skins: the skin XML flattened into its map, the language texts, the resource
// manifests, and the two installed skins.
#include "lyra/skin.hpp"

#include "a3d/loader.hpp"
#include "engine/resources/resource_manager.hpp"
#include "lyra/xml_input.hpp"
#include "platform/codepage.hpp"

namespace tolva::lyra {
namespace {

// Each slot is a function-local static, made on first use, so a skin can be asked for at any
// moment of the program. Callers get the slot itself and fill or empty it in place.
std::unique_ptr<Skin>& installed(Skin::Kind kind) {
    static std::unique_ptr<Skin> main_skin;
    static std::unique_ptr<Skin> common;
    return kind == Skin::Kind::Main ? main_skin : common;
}

Skin& installed_or_empty(Skin::Kind kind) {
    std::unique_ptr<Skin>& slot = installed(kind);
    if (!slot) slot = std::make_unique<Skin>(kind, nullptr, std::string(), std::string());
    return *slot;
}

// "data/resources.xml" with the language "en" gives "data/resources_en.xml".
std::string language_variant(const std::string& path, const std::string& language) {
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of("\\/");
    // A dot counts as an extension only after the last separator: "data.v2/resources" has its dot
    // at 4 and its separator at 7, so "en" gives "data.v2/resources_en".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return path + "_" + language;
    return path.substr(0, dot) + "_" + language + path.substr(dot);
}

}  // namespace

Skin::Skin(Kind kind, Lyra::ResourceManager* resources, const std::string& skin_xml, const std::string& language_xml)
    : kind_(kind), language_(kind == Kind::Main ? skin_language() : std::string()), resources_(resources) {
    if (kind == Kind::Main && resources_ != nullptr) {
        // Either manifest may be missing; what they failed to declare fails when it is used.
        resources_->ReadManifestFile(resources_xml_path());
        if (!language_.empty()) resources_->ReadManifestFile(language_variant(resources_xml_path(), language_));
        resources_->ClearError();
    }
    if (!skin_xml.empty()) flatten(skin_xml);
    if (!language_xml.empty()) {
        language_xml_ = language_xml;
        texts_.load(language_xml);
    }
}

Skin::~Skin() {
    // Animation data can be built from an image, so it goes before the cached pictures.
    animations_.clear();
    images_.clear();
}

void Skin::flatten(const std::string& path) {
    xml::InputFile input;
    if (!input.open(path)) return;
    xml::InputElement element;
    // A damaged file gives what it held before the fault.
    while (input.next(element)) {
        if (element.type == xml::InputElement::Type::StartTag) {
            // A start tag "ok" in section "menu" with x="5" is stored as "menu/ok/@x" = "5". Nodes
            // with the same path share their keys, so the later one overwrites the earlier.
            const std::string own = element.section + "/" + element.value;
            for (const auto& [name, value] : element.attributes) values_[own + "/@" + name] = platform::utf8_to_wide(value);
        } else if (element.type == xml::InputElement::Type::Text) {
            values_[element.section] = platform::utf8_to_wide(element.value);
        }
    }
}

// The pointer leads into the map, which only the constructor fills through flatten, so it holds
// for the skin's life.
const std::wstring* Skin::find_value(const std::string& key) const {
    auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

std::wstring Skin::text(const std::string& key) const {
    const std::size_t at = key.rfind("/@");
    if (at == std::string::npos) {
        // Only a missing node falls through to the key; a node that exists without text gives an
        // empty string.
        if (xml::NodePtr node = xml::find_node(texts_, key)) return node->text;
    } else {
        std::wstring value;
        // "menu/title/@hint" splits at 10 into node "menu/title" and attribute "hint"; the 2 skips
        // the "/@".
        if (xml::get_attribute(texts_, key.substr(0, at), key.substr(at + 2), value)) return value;
        if (const std::wstring* own = find_value(key)) return *own;
    }
    return platform::utf8_to_wide(key);
}

std::wstring Skin::text(const std::string& key, const std::map<std::wstring, std::wstring>& substitutions) const {
    std::wstring result = text(key);
    for (const auto& [placeholder, replacement] : substitutions) {
        // An empty placeholder would match everywhere and never end.
        if (placeholder.empty()) continue;
        std::size_t from = 0;
        while ((from = result.find(placeholder, from)) != std::wstring::npos) {
            result.replace(from, placeholder.size(), replacement);
            // The skip holds within one placeholder only. The next one searches from 0 again, so
            // with a→b and b→c the text "a" ends as "c".
            from += replacement.size();
        }
    }
    return result;
}

// Asks in the same places as text(), so it is false exactly when text() would fall back to the
// key.
bool Skin::text_exists(const std::string& key) const {
    const std::size_t at = key.rfind("/@");
    if (at == std::string::npos) return xml::find_node(texts_, key) != nullptr;
    std::wstring value;
    return xml::get_attribute(texts_, key.substr(0, at), key.substr(at + 2), value) || find_value(key) != nullptr;
}

void create_skin(Lyra::ResourceManager* resources) {
    // The old skin and its caches go before the new one is built, so references taken from skin()
    // end here. The texture lookup calls skin() each time and so follows the replacement.
    installed(Skin::Kind::Main).reset();
    installed(Skin::Kind::Main) =
        std::make_unique<Skin>(Skin::Kind::Main, resources, skin_xml_path(), skin_language_xml_path());
    // Mesh animations find their textures as the skin finds its pictures (language folders
    // first), without filling the skin's cache: each animation keeps its own textures.
    a3d::set_texture_lookup([](const std::string& path) { return skin().get_image(path, true); });
}

void create_common_skin(Lyra::ResourceManager* resources) {
    installed(Skin::Kind::Common).reset();
    installed(Skin::Kind::Common) =
        std::make_unique<Skin>(Skin::Kind::Common, resources, common_skin_xml_path(), std::string());
}

Skin& skin() { return installed_or_empty(Skin::Kind::Main); }
Skin& common_skin() { return installed_or_empty(Skin::Kind::Common); }

void destroy_skins() {
    a3d::set_texture_lookup({});
    installed(Skin::Kind::Main).reset();
    installed(Skin::Kind::Common).reset();
}

}  // namespace tolva::lyra
