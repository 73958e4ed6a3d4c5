// Case folding and conversion between wide text (one code point per element) and 8-bit text in a
// code page. Code page 0 (the "ANSI" page) is UTF-8 here, like 65001; 1251 is windows-1251 (the
// configuration files' page). Other pages are not converted.
#pragma once

#include <cstddef>
#include <locale>
#include <string>

namespace tolva {

inline constexpr unsigned kAnsiCodePage = 0;
inline constexpr unsigned kUtf8CodePage = 65001;
inline constexpr unsigned kCyrillicCodePage = 1251;

// Lowers every character with the locale's classification.
void to_lower(std::string& text, const std::locale& locale);
std::string to_lower(const std::string& text, const std::locale& locale);

// Converts and stores the result, returning its length; -1 when the text cannot be converted
// (the output is then left unchanged).
int wide_to_ansi(const wchar_t* text, std::size_t count, std::string& out, unsigned code_page = 0);
int wide_to_ansi(const wchar_t* text, std::string& out, unsigned code_page = 0);
int ansi_to_wide(const char* text, std::size_t count, std::wstring& out, unsigned code_page = 0);

// The same as plain results: an empty input or one that cannot be converted gives empty text.
std::string narrow(const std::wstring& text, unsigned code_page = 0);
std::wstring widen(const std::string& text, unsigned code_page = 0);

}  // namespace tolva
