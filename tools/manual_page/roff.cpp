// The escapes the manual page's text needs.
#include "manual_page/roff.hpp"

namespace manual_page {

// Escapes one line character by character, with a single flag carried between dashes; roff_option
// wraps text already escaped this way in font changes, whose own backslashes must not pass through
// the escaping again.
std::string roff_text(std::string_view text) {
    std::string out;
    if (!text.empty() && (text.front() == '.' || text.front() == '\'')) out += "\\&";
    bool in_option_dashes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            const bool starts_word = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' || text[i - 1] == '"';
            // The flag carries over a run of dashes: in "--help" the second dash follows a dash,
            // not a space, and still becomes "\-".
            in_option_dashes = in_option_dashes || starts_word;
            out += in_option_dashes ? "\\-" : "-";
            continue;
        } else {
            out += c;
        }
        in_option_dashes = false;
    }
    return out;
}

std::string roff_option(std::string_view name, std::string_view value_name) {
    std::string out = "\\fB" + roff_text(name) + "\\fR";
    if (!value_name.empty()) out += "=\\fI" + roff_text(value_name) + "\\fR";
    return out;
}

}  // namespace manual_page
