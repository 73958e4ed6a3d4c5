// The installed skin values and the empty skin that stands in before one is installed.
#include "core/skin_access.hpp"

#include <cstdint>

namespace tolva::orx::core {
namespace {

class EmptySkin final : public SkinValues {
public:
    bool value_exist_at(const std::string&, const std::string&) const override { return false; }
    int get_int(const std::string&, const std::string&) const override { return 0; }
    std::wstring text(const std::string& key) const override { return std::wstring(key.begin(), key.end()); }
};

const EmptySkin g_empty_skin;
const SkinValues* g_skin = nullptr;

// Wide text holds one code point per element; narrow text is UTF-8.
std::string to_utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

void set_skin_values(const SkinValues* skin) { g_skin = skin; }
const SkinValues& skin_values() { return g_skin ? *g_skin : g_empty_skin; }
std::string skin_text_narrow(const std::string& key) { return to_utf8(skin_values().text(key)); }

}  // namespace tolva::orx::core
