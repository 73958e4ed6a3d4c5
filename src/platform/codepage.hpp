// Text in the code pages that files use: UTF-8 (narrow text in memory), UTF-16LE (wide text in
// byte formats) and windows-1251 (the configuration files). Wide text in memory is std::wstring,
// one code point per element. Conversions go through iconv and never guess: bytes that are not
// valid in their code page, or characters a code page cannot hold, are reported.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class CodePage { Utf8, Utf16Le, Windows1251 };

// The code page's name as files declare it ("UTF-8", "UTF-16LE", "windows-1251").
const char* code_page_name(CodePage page);
// The code page a declared name stands for, ignoring letter case ("cp1251" too); false when unknown.
bool code_page_from_name(std::string_view name, CodePage& page);

// Bytes in `from` to wide text. False (with a reason) on bytes that are not valid there.
bool decode(std::string_view bytes, CodePage from, std::wstring& out, std::string* error = nullptr);

// Wide text to bytes in `to`. False (with a reason naming the character) when the text holds a
// character the code page cannot hold, or a value that is no character at all.
bool encode(std::wstring_view text, CodePage to, std::string& out, std::string* error = nullptr);

// Like encode, but every character the code page cannot hold is replaced by the bytes that
// `replacement` gives for it (for example a character reference "&#1234;"). False only for
// values that are no character at all.
bool encode_with_replacement(std::wstring_view text, CodePage to,
                             const std::function<std::string(char32_t)>& replacement, std::string& out,
                             std::string* error = nullptr);

// Whether the code page can hold the character.
bool can_encode(char32_t character, CodePage page);

// Bytes in the character set a file declares by name ("ISO-8859-1", "windows-1252", "UTF-16BE"
// ...), as iconv knows it. False when the name is unknown (with nothing decoded), or with the
// text before the first byte that is not valid there, and a reason.
bool decode_named(std::string_view bytes, std::string_view charset, std::wstring& out, std::string* error = nullptr);

// Bytes from one code page to another.
bool recode(std::string_view bytes, CodePage from, CodePage to, std::string& out, std::string* error = nullptr);

// Shorthands for UTF-8, the narrow text in memory. Invalid input becomes U+FFFD (decoding) or
// is skipped (encoding) rather than failing, for text that is only shown or logged.
std::wstring utf8_to_wide(std::string_view utf8);
std::string wide_to_utf8(std::wstring_view wide);

}  // namespace platform
