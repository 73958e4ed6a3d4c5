// The engine's text helpers: byte-for-byte narrow/wide conversion, case change, trimming, the
// engine's own strict number parsers, printf-style formatting into strings, a case-insensitive
// search and the decoding of the few named XML entities the engine's files use.
#pragma once

#include <cstdarg>
#include <string>

namespace Lyra {

// Each byte 0..255 becomes the wide character of the same value; no code page is applied.
std::wstring StringToWString(const std::string& text);
std::wstring ToWString(const std::string& text);
// Each character up to U+00FF becomes the byte of that value; any other character makes the
// whole result empty.
std::string WStringToString(const std::wstring& text);
std::string ToString(const std::wstring& text);

std::wstring WStringCopy(const std::wstring& text);
std::wstring WStringToUpper(const std::wstring& text);
std::string StringToLower(const std::string& text);
// Without leading and trailing space, tab, line feed, vertical tab, form feed and carriage return.
std::string Trim(const std::string& text);

// Optional leading '-', decimal digits, or hexadecimal after an 'x'/'X' in second place ("0x1F").
// Anything else gives false with 0. Values wrap in 32 bits.
bool StringToInt(const std::string& text, int& value);
bool WStringToInt(const std::wstring& text, int& value);
// Optional leading '-', digits, optionally '.' and more digits; no exponent, sign '+' or spaces.
bool WStringToDouble(const std::wstring& text, double& value);

// Digits grouped by ',' in threes from the right; empty for a negative number.
std::wstring CommaSeparate(int value);

[[gnu::format(printf, 1, 2)]] std::string FormatString(const char* format, ...);
std::string VFormatString(const char* format, va_list arguments);
// Wide formatting follows the C library here: "%ls" takes a wide string, "%s" a narrow one.
std::wstring FormatWString(const wchar_t* format, ...);
std::wstring VFormatWString(const wchar_t* format, va_list arguments);

// Index of the first place where pattern matches text ignoring letter case; -1 when none.
int FindNoCase(const char* text, const char* pattern);

// "&lt;", "&gt;", "&amp;", "&quot;", "&apos;", "&nbsp;" (a plain space) and "&cr;" (a line feed)
// become their character; any other name up to the next ';' becomes a lone '&'; an '&' with no
// ';' after it stays. There are no numeric references.
std::wstring DecodeXmlEntities(const std::wstring& text);

}  // namespace Lyra
