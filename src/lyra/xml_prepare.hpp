// The first step of reading an XML file: its bytes decoded by byte-order mark or declared code
// page (windows-1251 when neither says otherwise) into UTF-8, with numeric character references
// resolved into the characters or the named entities that the engine's parser understands.
#pragma once

#include <string>
#include <string_view>

namespace tolva::lyra::xml {

struct PreparedText {
    std::string utf8;             // without a byte-order mark
    bool had_utf8_mark = false;   // the file began with EF BB BF
    // Set when the bytes are not valid in their encoding; utf8 then holds the text before the
    // first bad byte.
    std::string fault;
    int fault_line = 0;
};

PreparedText prepare_xml_text(std::string_view bytes);

// Numeric character references ("&#233;", "&#x4E2D;") in UTF-8 text: a reference to a markup
// character becomes its named entity, a line feed "&cr;", a space "&nbsp;" (both kept apart from
// the white space that the parser folds), anything else the character itself;
// a reference to no valid character is kept as literal text.
std::string resolve_character_references(std::string_view utf8);

}  // namespace tolva::lyra::xml
