// The options as the usage (--help) and the manual page each list them, read into one form so that
// the two can be compared: each option's spellings ("-demofile=PATH") and the lines that tell of
// it (what it does, which values it takes).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace test_support {

struct OptionEntry {
    std::vector<std::string> spellings;
    std::vector<std::string> lines;
    bool operator==(const OptionEntry&) const = default;
};

// A usage's option lines (two blanks, the spellings separated by ", ", two or more blanks, the
// line) with the lines indented deeper that follow each.
std::vector<OptionEntry> options_of_usage(const std::string& usage);

// The OPTIONS section of a manual page: each .TP's tag line and the text lines after it, with the
// font changes and the escapes of '-', '\' and a leading '.' undone.
std::vector<OptionEntry> options_of_manual_page(const std::string& page);

// One line per option, for a failure's message.
std::string described(const std::vector<OptionEntry>& entries);
// "-demofile=PATH | the demo file ... | PATH: a file", as GoogleTest prints an entry.
void PrintTo(const OptionEntry& entry, std::ostream* out);

}  // namespace test_support
