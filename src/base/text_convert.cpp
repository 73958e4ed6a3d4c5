// Case folding with a locale and the wide/8-bit conversions. UTF-8 (code pages 0 and 65001) is
// converted here; wide text holds one code point per element, so surrogates and values beyond
// U+10FFFF cannot be converted.
#include "base/text_convert.hpp"

#include <cstdint>

#include "platform/codepage.hpp"

namespace tolva {

// Folds case through the locale's ctype facet, in place or on a copy, and converts between wide
// and 8-bit text. wide_to_ansi and ansi_to_wide choose between the UTF-8 coders here and the
// platform's Windows-1251 ones. Both build the result in a local string and move it into the
// caller's only on success, so a return of -1 leaves the output as it was. narrow and widen wrap
// them and turn that -1 into an empty string.
void to_lower(std::string& text, const std::locale& locale) {
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    // Folds one char at a time, so a multi-byte UTF-8 character is never seen as a whole.
    for (char& c : text) c = ctype.tolower(c);
}

std::string to_lower(const std::string& text, const std::locale& locale) {
    std::string copy = text;
    to_lower(copy, locale);
    return copy;
}

namespace {

bool is_utf8(unsigned code_page) { return code_page == kAnsiCodePage || code_page == kUtf8CodePage; }
bool is_cyrillic(unsigned code_page) { return code_page == kCyrillicCodePage; }

// Appends as it goes, so on false the output may already hold the characters before the bad one;
// the caller passes a scratch string for that reason.
bool encode_utf8(const wchar_t* text, std::size_t count, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        // Where wchar_t is signed, a negative element becomes a huge value here and fails the
        // range check.
        const auto cp = static_cast<std::uint32_t>(text[i]);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return true;
}

bool decode_utf8(const char* text, std::size_t count, std::wstring& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < count) {
        const unsigned lead = bytes[i];
        std::size_t length = 0;
        std::uint32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        } else {
            // A continuation byte (80 to BF) in lead position, or a byte from F8 up, starts no
            // sequence.
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it. Since i < count, the subtraction cannot wrap.
        if (count - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode's range are not text.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by sequence length: C0 AF decodes to 0x2F, below the 0x80 that two
        // bytes must reach, and is refused.
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out += static_cast<wchar_t>(cp);
        i += length;
    }
    return true;
}

}  // namespace

int wide_to_ansi(const wchar_t* text, std::size_t count, std::string& out, unsigned code_page) {
    // Empty text also gives -1, so callers that need to tell it from a failed conversion must
    // check the length first.
    if (text == nullptr || count == 0 || !(is_utf8(code_page) || is_cyrillic(code_page))) return -1;
    std::string result;
    if (is_cyrillic(code_page)) {
        if (!platform::encode(std::wstring_view(text, count), platform::CodePage::Windows1251, result)) return -1;
    } else if (!encode_utf8(text, count, result)) {
        return -1;
    }
    out = std::move(result);
    return static_cast<int>(out.size());
}

int wide_to_ansi(const wchar_t* text, std::string& out, unsigned code_page) {
    // Null text gets length 0 without being read, and the overload then returns -1.
    return wide_to_ansi(text, text ? std::char_traits<wchar_t>::length(text) : 0, out, code_page);
}

int ansi_to_wide(const char* text, std::size_t count, std::wstring& out, unsigned code_page) {
    if (text == nullptr || count == 0 || !(is_utf8(code_page) || is_cyrillic(code_page))) return -1;
    std::wstring result;
    if (is_cyrillic(code_page)) {
        if (!platform::decode(std::string_view(text, count), platform::CodePage::Windows1251, result)) return -1;
    } else if (!decode_utf8(text, count, result)) {
        return -1;
    }
    out = std::move(result);
    return static_cast<int>(out.size());
}

std::string narrow(const std::wstring& text, unsigned code_page) {
    std::string out;
    if (wide_to_ansi(text.data(), text.size(), out, code_page) < 0) out.clear();
    return out;
}

std::wstring widen(const std::string& text, unsigned code_page) {
    std::wstring out;
    if (ansi_to_wide(text.data(), text.size(), out, code_page) < 0) out.clear();
    return out;
}

}  // namespace tolva
