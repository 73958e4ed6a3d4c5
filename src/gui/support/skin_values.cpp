// The main skin seen through the game data's and the game logic's skin interfaces.
#include "gui/support/skin_values.hpp"

#include "base/files/text_convert.hpp"
#include "core/skin_access.hpp"
#include "gui/support/data_path.hpp"
#include "gui/support/game_settings.hpp"
#include "logic/bonus.hpp"
#include "logic/config.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"

namespace tolva::orx::gui {
namespace {

class MainSkinValues final : public core::SkinValues {
public:
    bool value_exist_at(const std::string& node, const std::string& attribute) const override {
        return lyra::skin().value_exist_at(node, attribute);
    }
    int get_int(const std::string& node, const std::string& attribute) const override {
        return lyra::skin().get_int(node, attribute);
    }
    std::wstring text(const std::string& key) const override { return lyra::skin().text(key); }
};

const MainSkinValues g_main_skin_values;

class MainSkinTexts final : public logic::SkinTexts {
public:
    std::string text(const std::string& key) const override {
        // The HUD lights the word's letters by their place: the logic must play the very letters
        // the HUD shows.
        if (key == logic::config::kBonusWordKey) return bonus_word_letters(lyra::skin().text(key));
        return tolva::narrow(lyra::skin().text(key));
    }
};

}  // namespace

void install_skin_values() { core::set_skin_values(&g_main_skin_values); }

void create_game_skins(Lyra::ResourceManager* resources) {
    // The skin takes the data folder as configured; only the game's own file names use the
    // normalised path.
    lyra::set_skin_xml_path("data/Skin.xml");
    lyra::set_skin_data_path(g_data_path.get());
    lyra::set_skin_language(g_language.get());
    lyra::set_skin_language_xml_path(g_data_path.get() + g_language.get() + ".xml");
    lyra::set_resources_xml_path("data/resources.xml");
    lyra::set_skin_screen_size(g_screen_lx.get(), g_screen_ly.get());
    lyra::create_skin(resources);
    install_skin_values();
    lyra::skin().load_resources("Init");
    lyra::set_common_skin_xml_path(data_path_join("common_skin.xml"));
    lyra::create_common_skin(resources);
}

std::shared_ptr<const logic::SkinTexts> logic_skin_texts() { return std::make_shared<MainSkinTexts>(); }

std::string bonus_word_letters(const std::wstring& word, bool* replaced) {
    std::string letters;
    for (wchar_t c : word) {
        const bool fits = c >= 0 && c < 256;
        if (!fits && replaced != nullptr) *replaced = true;
        letters.push_back(fits ? static_cast<char>(c) : '?');
    }
    return letters;
}

}  // namespace tolva::orx::gui
