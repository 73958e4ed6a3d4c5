// Text as the framework's XML writers put it into a file: markup characters escaped, line
// breaks as character references, and the whole converted to the file's code page, where a
// character the code page cannot hold becomes a character reference; and which names can be
// written at all.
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

// Whether an element or attribute name reads back as it is written. The reader takes nearly
// anything up to a space, quote or bracket as a name, but nothing in a name can be escaped, so a
// name holding markup, entity or separator characters, one that would read as a comment or an
// instruction, or one that is no valid text can never be written. The readers refuse what the
// writers cannot write through this same test, so that a file they wrote always reads back.
bool is_writable_name(std::string_view utf8);

// Both: what attribute values and element texts are written as.
inline std::string file_text(std::string_view utf8, FileEncoding encoding) {
    return encode_for_file(escape_markup(utf8), encoding);
}

}  // namespace tolva::lyra::xml
