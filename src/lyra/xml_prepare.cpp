// Decoding of XML file bytes and resolution of numeric character references, ahead of the
// engine's parser, which reads UTF-8 with a byte-order mark and knows only named entities.
#include "lyra/xml_prepare.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

#include "platform/codepage.hpp"

namespace tolva::lyra::xml {
namespace {

// Stricter than the platform's rule: a NUL is no character in an XML file either.
bool is_character(std::uint32_t c) { return c != 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// Length of the valid UTF-8 sequence at bytes[i], or 0 when it is not one. The file's UTF-8 is
// checked here rather than by platform::decode, because a fault must keep the text before it
// and report its line, and a NUL is a fault.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    std::size_t length;
    std::uint32_t c;
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    const std::uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || !is_character(c)) return 0;
    return length;
}

int line_of(std::string_view text, std::size_t end) {
    int line = 1;
    for (std::size_t i = 0; i < end && i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
    }
    return line;
}

void decode_utf8(std::string_view bytes, PreparedText& out) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = utf8_sequence_length(bytes, i);
        if (length == 0) {
            out.fault = "Illegal Character";
            out.fault_line = line_of(bytes, i);
            break;
        }
        i += length;
    }
    out.utf8.assign(bytes.substr(0, i));
}

// Either byte order (the platform decodes only little-endian), stopping at the first unit that
// is no character, with the text before it kept.
void decode_utf16(std::string_view bytes, bool big_endian, PreparedText& out) {
    auto unit_at = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (a << 8 | b) : (b << 8 | a);
    };
    std::wstring text;
    std::size_t i = 0;
    int line = 1;
    while (i + 1 < bytes.size()) {
        std::uint32_t c = unit_at(i);
        std::size_t used = 2;
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit_at(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                used = 4;
            }
        }
        if (!is_character(c)) {
            out.fault = "Illegal Character";
            out.fault_line = line;
            break;
        }
        if (c == '\n') ++line;
        text += static_cast<wchar_t>(c);
        i += used;
    }
    out.utf8 = platform::wide_to_utf8(text);
}

const std::array<wchar_t, 256>& windows1251_table() {
    static const std::array<wchar_t, 256> table = [] {
        std::array<wchar_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            std::wstring wide;
            // The one unassigned byte (0x98) has no character: it reads as the replacement.
            t[b] = platform::decode(std::string_view(&byte, 1), platform::CodePage::Windows1251, wide) &&
                           wide.size() == 1
                       ? wide[0]
                       : L'\uFFFD';
        }
        return t;
    }();
    return table;
}

void decode_windows1251(std::string_view bytes, PreparedText& out) {
    const auto& table = windows1251_table();
    std::wstring text(bytes.size(), L'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = table[static_cast<unsigned char>(bytes[i])];
    out.utf8 = platform::wide_to_utf8(text);
}

// The encoding named by a leading XML declaration; empty when there is none.
std::string_view declared_encoding(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml") return {};
    const std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return {};
    const std::string_view declaration = bytes.substr(0, end);
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t i = at + 8;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '=')) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
    const char quote = declaration[i];
    const std::size_t close = declaration.find(quote, i + 1);
    if (close == std::string_view::npos) return {};
    return declaration.substr(i + 1, close - i - 1);
}

// Any other declared character set goes through iconv; a name it does not know leaves the
// configured code page in charge, as for a file that declares nothing.
bool decode_declared(std::string_view bytes, std::string_view name, PreparedText& out) {
    // A declaration that reads as single bytes cannot stand in a file of two- or four-byte units
    // without a byte-order mark: the name is wrong, not the bytes.
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("utf-16", 0) == 0 || lower.rfind("utf-32", 0) == 0 || lower.rfind("ucs", 0) == 0) return false;
    std::wstring text;
    std::string error;
    if (platform::decode_named(bytes, name, text, &error)) {
        out.utf8 = platform::wide_to_utf8(text);
        return true;
    }
    if (text.empty() && error.find("not known") != std::string::npos) return false;
    out.utf8 = platform::wide_to_utf8(text);
    out.fault = "Illegal Character";
    out.fault_line = 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
    return true;
}

// Eight digits hold every code point in either base, with leading zeros to spare, and bound how
// far a reference's ';' is looked for.
constexpr std::size_t kMostReferenceDigits = 8;

std::optional<std::uint32_t> parse_reference(std::string_view digits, bool hex) {
    if (digits.empty() || digits.size() > kMostReferenceDigits) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        std::uint32_t d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        value = value * (hex ? 16 : 10) + d;
    }
    return value;
}

}  // namespace

std::string resolve_character_references(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&' || i + 1 >= text.size() || text[i + 1] != '#') {
            out += text[i++];
            continue;
        }
        const bool hex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
        const std::size_t first = i + 2 + (hex ? 1 : 0);
        // A ';' beyond the longest reference could end no reference, and searching on to it from
        // every "&#" would make a text of many of them cost the square of its length.
        const std::string_view window = text.substr(first, kMostReferenceDigits + 1);
        const std::size_t digit_count = window.find(';');
        std::optional<std::uint32_t> code;
        if (digit_count != std::string_view::npos) code = parse_reference(window.substr(0, digit_count), hex);
        if (!code || !is_character(*code)) {
            // Not a reference to a character: the text stays as written.
            out += "&amp;";
            ++i;
            continue;
        }
        switch (*code) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\n': out += "&cr;"; break;
            // The parser folds white space in element text before it decodes entities, so a
            // space written as a reference reaches the text only as an entity that means a space.
            case ' ': out += "&nbsp;"; break;
            default: out += platform::wide_to_utf8(std::wstring(1, static_cast<wchar_t>(*code)));
        }
        i = first + digit_count + 1;  // past the ';'
    }
    return out;
}

PreparedText prepare_xml_text(std::string_view bytes) {
    PreparedText out;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        out.had_utf8_mark = true;
        decode_utf8(bytes.substr(3), out);
    } else if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        decode_utf16(bytes.substr(2), bytes[0] == '\xFE', out);
    } else {
        const std::string_view declared = declared_encoding(bytes);
        platform::CodePage page = platform::CodePage::Windows1251;
        const bool known_page = !declared.empty() && platform::code_page_from_name(declared, page);
        if (known_page && page == platform::CodePage::Utf8) {
            decode_utf8(bytes, out);
        } else if ((known_page && page == platform::CodePage::Windows1251) || declared.empty() ||
                   !decode_declared(bytes, declared, out)) {
            decode_windows1251(bytes, out);
        }
    }
    out.utf8 = resolve_character_references(out.utf8);
    return out;
}

}  // namespace tolva::lyra::xml
