// Escaping, code-page conversion and the name rule for the XML writers (configuration files and
// documents).
#include "lyra/xml_text.hpp"

#include <cstring>

#include "platform/codepage.hpp"

namespace tolva::lyra::xml {

bool is_writable_name(std::string_view utf8) {
    if (utf8.empty() || utf8[0] == '!' || utf8[0] == '?') return false;
    bool ascii = true;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || std::strchr("\"'<>&=/", c) != nullptr) return false;
        if (byte >= 0x80) ascii = false;
    }
    if (ascii) return true;
    // Bytes that are no UTF-8 would be written as U+FFFD, and the two noncharacters the reader
    // refuses as illegal, so neither comes back as it was.
    std::wstring wide;
    if (!platform::decode(utf8, platform::CodePage::Utf8, wide)) return false;
    for (const wchar_t c : wide) {
        if (c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    }
    return true;
}

std::string escape_markup(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            case '\t': out += "&#9;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string encode_for_file(std::string_view utf8, FileEncoding encoding) {
    const std::wstring wide = platform::utf8_to_wide(utf8);
    if (encoding == FileEncoding::Utf8) return platform::wide_to_utf8(wide);
    std::string out;
    const auto reference = [](char32_t c) { return "&#" + std::to_string(static_cast<unsigned long>(c)) + ";"; };
    if (!platform::encode_with_replacement(wide, platform::CodePage::Windows1251, reference, out)) {
        // Only values that are no character at all fail (lone surrogates from a bad source);
        // writing them one by one keeps every good character.
        out.clear();
        for (wchar_t c : wide) {
            std::string one;
            if (platform::encode_with_replacement(std::wstring_view(&c, 1), platform::CodePage::Windows1251,
                                                  reference, one)) {
                out += one;
            } else {
                out += "&#65533;";
            }
        }
    }
    return out;
}

}  // namespace tolva::lyra::xml
