// Reads the usage's and the manual page's options; plain line scanning of the forms the program
// and the page generator write.
#include "test_support/option_entries.hpp"

#include <sstream>
#include <string_view>

namespace test_support {

namespace {

// Turns two different listings of options into the same OptionEntry form, line by line, each
// reader remembering whether the current line still belongs to the last entry. Usage lines are
// told apart by their indentation, manual page lines by the roff request at their start, and both
// readers share the splitting of spellings. Page text also has its escapes undone, so that entries
// from either source can be compared with ==.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// "-a, -b" gives "-a" and "-b"; text without a separator comes back whole as the one spelling, so
// the result always has an element.
std::vector<std::string> split_spellings(const std::string& text) {
    std::vector<std::string> spellings;
    std::size_t at = 0;
    for (std::size_t comma; (comma = text.find(", ", at)) != std::string::npos; at = comma + 2) {
        spellings.push_back(text.substr(at, comma - at));
    }
    spellings.push_back(text.substr(at));
    return spellings;
}

// The text a reader of the page sees: font changes dropped, "\-", "\e" and "\&" undone.
std::string unescaped(const std::string& roff) {
    std::string text;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] != '\\' || i + 1 == roff.size()) {
            text += roff[i];
            continue;
        }
        const char escape = roff[++i];
        if (escape == 'f' && i + 1 < roff.size()) {
            // Skips a one-letter font name: "\fB-x\fR" leaves "-x".
            ++i;
        } else if (escape == '-') {
            text += '-';
        } else if (escape == 'e') {
            text += '\\';
        } else if (escape != '&') {
            // An escape not known here stays as written, backslash included, so it shows up in a
            // comparison.
            text += '\\';
            text += escape;
        }
    }
    return text;
}

}  // namespace

std::vector<OptionEntry> options_of_usage(const std::string& usage) {
    std::vector<OptionEntry> entries;
    bool in_entry = false;
    for (const std::string& line : lines_of(usage)) {
        if (line.rfind("  -", 0) == 0) {
            // The search starts after the indentation, which is itself two blanks. In "  -a, -b
            // text" the gap is at 8, so the spellings are the 6 characters from 2, and the single
            // blank after the comma does not end them.
            const std::size_t gap = line.find("  ", 2);
            OptionEntry entry{split_spellings(line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2)), {}};
            if (gap != std::string::npos && !trimmed(line.substr(gap)).empty()) entry.lines.push_back(trimmed(line.substr(gap)));
            entries.push_back(entry);
            in_entry = true;
        } else if (in_entry && line.rfind("   ", 0) == 0 && !trimmed(line).empty()) {
            entries.back().lines.push_back(trimmed(line));
        } else {
            // An empty or less indented line closes the entry, so indented text further down is
            // not added to it.
            in_entry = false;
        }
    }
    return entries;
}

std::vector<OptionEntry> options_of_manual_page(const std::string& page) {
    std::vector<OptionEntry> entries;
    bool in_options = false, tag_next = false, in_entry = false;
    for (const std::string& line : lines_of(page)) {
        if (line.rfind(".SH", 0) == 0) {
            std::string title = trimmed(line.substr(3));
            if (title.size() >= 2 && title.front() == '"' && title.back() == '"') title = title.substr(1, title.size() - 2);
            in_options = title == "OPTIONS";
            // A new section forgets a tag still awaited and closes the last entry, so neither
            // carries over a heading.
            tag_next = in_entry = false;
        } else if (!in_options) {
            continue;
        } else if (line == ".TP") {
            tag_next = true;
            in_entry = false;
        } else if (tag_next) {
            entries.push_back({split_spellings(unescaped(line)), {}});
            tag_next = false;
            in_entry = true;
        } else if (!line.empty() && line[0] == '.') {
            // A line break keeps to the option; any other request ends its text.
            in_entry = in_entry && line == ".br";
        } else if (in_entry) {
            // Unlike the usage's lines, these keep their outer blanks.
            entries.back().lines.push_back(unescaped(line));
        }
    }
    return entries;
}

namespace {

std::string described(const OptionEntry& entry) {
    std::string text;
    for (std::size_t i = 0; i < entry.spellings.size(); ++i) text += (i == 0 ? "" : ", ") + entry.spellings[i];
    for (const std::string& line : entry.lines) text += " | " + line;
    return text;
}

}  // namespace

std::string described(const std::vector<OptionEntry>& entries) {
    std::string text;
    for (const OptionEntry& entry : entries) text += described(entry) + '\n';
    return text;
}

void PrintTo(const OptionEntry& entry, std::ostream* out) { *out << described(entry); }

}  // namespace test_support
