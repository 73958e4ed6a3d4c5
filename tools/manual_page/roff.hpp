// Text as the manual page's formatter must be given it. groff takes a plain '-' for a hyphen and
// prints it as one (U+2010 in UTF-8 output), so an option typed from the page would not work: an
// option's dashes are written "\-". A line that opens with '.' or '\'' would be read as a request.
#pragma once

#include <string>
#include <string_view>

namespace manual_page {

// One line of running text: backslashes kept as "\e", the dashes that start a word (an option's)
// as "\-", hyphens inside words as they are, and "\&" before a leading '.' or '\''. The text holds
// no line break.
std::string roff_text(std::string_view text);

// An option's spelling in bold, with its value's name in italics after '=' when it takes one:
// "\fB\-demofile\fR=\fIPATH\fR".
std::string roff_option(std::string_view name, std::string_view value_name);

}  // namespace manual_page
