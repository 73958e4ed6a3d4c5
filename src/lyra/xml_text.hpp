// Text as the framework's XML writers put it into a file: markup characters escaped, line
// breaks as character references, and the whole converted to the file's code page, where a
// character the code page cannot hold becomes a character reference.
#pragma once

#include <string>
#include <string_view>

namespace tolva::lyra::xml {

enum class FileEncoding { Windows1251 = 0, Utf8 = 1 };

// '&', '<', '>', '"' and "'" as entities; CR, LF and TAB as numeric character references, so
// that they survive a reader that normalises whitespace. Input and output are UTF-8.
std::string escape_markup(std::string_view utf8);

// UTF-8 text in the file's encoding. For windows-1251 every character outside the code page is
// written "&#N;" (decimal). Invalid UTF-8 becomes U+FFFD.
std::string encode_for_file(std::string_view utf8, FileEncoding encoding);

// Both: what attribute values and element texts are written as.
inline std::string file_text(std::string_view utf8, FileEncoding encoding) {
    return encode_for_file(escape_markup(utf8), encoding);
}

}  // namespace tolva::lyra::xml
