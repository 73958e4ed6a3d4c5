// Case folding with a locale and the wide/8-bit conversions, which the platform's code-page
// module does strictly: wide text holds one code point per element, so surrogates and values
// beyond U+10FFFF cannot be converted, and neither can bytes that are not valid in their page.
#include "base/files/text_convert.hpp"

#include "platform/codepage.hpp"

namespace tolva {

void to_lower(std::string& text, const std::locale& locale) {
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    for (char& c : text) c = ctype.tolower(c);
}

std::string to_lower(const std::string& text, const std::locale& locale) {
    std::string copy = text;
    to_lower(copy, locale);
    return copy;
}

namespace {

// The platform's converter for a page this module converts; false for any other page.
bool platform_page(unsigned code_page, platform::CodePage& page) {
    switch (code_page) {
        case kAnsiCodePage:
        case kUtf8CodePage: page = platform::CodePage::Utf8; return true;
        case kCyrillicCodePage: page = platform::CodePage::Windows1251; return true;
        default: return false;
    }
}

}  // namespace

int wide_to_ansi(const wchar_t* text, std::size_t count, std::string& out, unsigned code_page) {
    platform::CodePage page;
    if (text == nullptr || count == 0 || !platform_page(code_page, page)) return -1;
    std::string result;
    if (!platform::encode(std::wstring_view(text, count), page, result)) return -1;
    out = std::move(result);
    return static_cast<int>(out.size());
}

int wide_to_ansi(const wchar_t* text, std::string& out, unsigned code_page) {
    return wide_to_ansi(text, text ? std::char_traits<wchar_t>::length(text) : 0, out, code_page);
}

int ansi_to_wide(const char* text, std::size_t count, std::wstring& out, unsigned code_page) {
    platform::CodePage page;
    if (text == nullptr || count == 0 || !platform_page(code_page, page)) return -1;
    std::wstring result;
    if (!platform::decode(std::string_view(text, count), page, result)) return -1;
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
