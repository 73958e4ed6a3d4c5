// The log settings file ("<program>.log.ini" in the program's folder): read once, at the first log
// entry request, it opens or limits the gate ("!"), the default record ("*") and single tags per
// level. Its grammar: sections "[name]", level keywords (words beginning with e, w or i), values
// ("*", "+*", "-*", a sign and digits, "=" and a value), comments (";" or "//") and "#" lines.
#pragma once

#include <istream>
#include <string>

#include "base/files/fixed_path.hpp"
#include "base/logging/log.hpp"

namespace tolva {

enum class LogSettingsTokenKind { end, section, error_keyword, warning_keyword, info_keyword, value, comment, directive, other };

struct LogSettingsToken {
    LogSettingsTokenKind kind = LogSettingsTokenKind::end;
    std::string text;  // the section's name or the value's text ("+*", "-*", "-3", "*")
};

// The next token of the stream.
LogSettingsToken read_log_settings_token(std::istream& in);

// The number a value's text stands for: "+*" INT_MAX, "-*" -INT_MAX, otherwise the decimal value
// clamped to the int range.
int log_settings_value(const std::string& text);

// Reads tokens to the end and applies them to the table (the process's table by default). A sign
// followed by "=" throws tolva::Exception("NOT IMPLEMENTED"); what was applied before stays.
void parse_log_settings(std::istream& in, LogSettingsTable& table);
void parse_log_settings(std::istream& in);

// The settings file's name: the executable's base name and ".log.ini".
const FixedPath& log_settings_file_name();

// Loads the settings file once per process; later calls return at once. Never throws: a bad file is
// reported on the "tolva.io" error channel after the part before the fault has been applied.
void load_log_settings();

}  // namespace tolva
