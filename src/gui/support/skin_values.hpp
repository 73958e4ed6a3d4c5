// The game data and the game logic read a few skin values and texts (the default best results and
// sub-level records; the bonus names and the bonus word) through their own small interfaces; this
// hands them the application's main skin.
#pragma once

#include <memory>
#include <string>

namespace Lyra {
class ResourceManager;
}

namespace tolva::orx::logic {
class SkinTexts;
}

namespace tolva::orx::gui {

// Installs the main skin (whichever is current when a value is read) as the game data's skin.
void install_skin_values();

// The program's skins as configured: the main skin with its language texts (installed for the game
// data, its "Init" resources loaded) and the common skin.
void create_game_skins(Lyra::ResourceManager* resources);

// The main skin's language texts (whichever skin is current when a text is asked for) as the game
// logic asks for them. The bonus word comes spelt as `bonus_word_letters` spells it, the other
// texts as UTF-8.
std::shared_ptr<const tolva::orx::logic::SkinTexts> logic_skin_texts();

// The bonus word one byte a letter, as the HUD shows it and the logic plays it: a letter past one
// byte becomes '?' (and `replaced`, when given, is set).
std::string bonus_word_letters(const std::wstring& word, bool* replaced = nullptr);

}  // namespace tolva::orx::gui
