// The few skin values the game data reads (default player names and scores). The skin itself
// belongs to the application shell, which installs it here; until then an empty skin answers,
// giving every text key back as its own text, as the skin does for keys it does not know.
#pragma once

#include <string>

namespace tolva::orx::core {

class SkinValues {
public:
    virtual ~SkinValues() = default;
    virtual bool value_exist_at(const std::string& node, const std::string& attribute) const = 0;
    virtual int get_int(const std::string& node, const std::string& attribute) const = 0;
    virtual std::wstring text(const std::string& key) const = 0;
};

// The installed skin, or the empty one. The caller keeps `skin` alive while it is installed;
// null puts the empty skin back.
void set_skin_values(const SkinValues* skin);
const SkinValues& skin_values();

// The skin's text for the key as narrow (UTF-8) text.
std::string skin_text_narrow(const std::string& key);

}  // namespace tolva::orx::core
