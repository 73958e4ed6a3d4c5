// Reads the pages' command-line table, a usage text's option lines, the repo paths the pages name
// and the numbers of their set phrases. Plain string scanning: the pages are Markdown written by
// hand, kept to a few simple forms.
#include "docs_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>

#include "test_support/option_entries.hpp"

namespace docs_text {

namespace {

// Line ends are cut at '\n', so a '\r' before one stays in the line. A final newline adds no empty
// line, and an empty text has no lines. Blank lines are kept, which lets callers number the page's
// lines by counting.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// `blanks` is a set of characters, not a sequence: whichever of them stand at either end go, those
// further in stay. A text made up wholly of them gives an empty string.
std::string trimmed(std::string_view text, std::string_view blanks = " \t") {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::string();
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// The text of each `code` span of a line, also those opened by two or more backticks.
std::vector<std::string> code_spans(const std::string& line) {
    std::vector<std::string> spans;
    std::size_t at = 0;
    while ((at = line.find('`', at)) != std::string::npos) {
        const std::size_t run_end = line.find_first_not_of('`', at);
        // The backticks run to the end of the line, so there is nothing after them to hold a
        // closing run.
        if (run_end == std::string::npos) break;
        // The closing run must be at least as long as the opening one. In "`` a`b ``" the fence is
        // two backticks, so the single one inside does not end the span and the text is "a`b".
        const std::string fence(run_end - at, '`');
        const std::size_t closing = line.find(fence, run_end);
        if (closing == std::string::npos) break;
        spans.push_back(trimmed(std::string_view(line).substr(run_end, closing - run_end)));
        // Going on behind the closing fence keeps it from being read as the opening of another
        // span.
        at = closing + fence.size();
    }
    return spans;
}

// The text of a heading line ("## Command line" gives "Command line"), or empty.
std::string heading_text(const std::string& line) {
    // The '#' must stand in the first column. The level is not kept: "# Options" and "### Options"
    // give the same text.
    if (line.empty() || line[0] != '#') return std::string();
    return trimmed(std::string_view(line).substr(line.find_first_not_of('#')));
}

// The '=' stays in the key, so "-demofile=PATH" and "-demofile=FILE" compare equal under
// "-demofile=", while a plain "-demofile" differs from both.
Option option_from(const std::string& written) {
    const auto equals = written.find('=');
    return {written, equals == std::string::npos ? written : written.substr(0, equals + 1)};
}

// A word that starts a repo path: a top folder of the repo or one of its two commands.
bool names_repo_path(const std::string& word) {
    static constexpr std::array<std::string_view, 10> kTopFolders = {"scripts/", "docs/", "src/", "tests/", "tools/",
                                                                     "deps/",    "fuzz/", "bench/", "cmake/", ".ci/"};
    if (word == "./run" || word == "./test") return true;
    // The word must be longer than the folder: "docs/" alone is not taken, "docs/a.md" is. The
    // search from position 0 backwards matches at the start of the word or nowhere, so
    // "my/docs/a.md" is not taken either.
    return std::any_of(kTopFolders.begin(), kTopFolders.end(),
                       [&](std::string_view folder) { return word.size() > folder.size() && word.rfind(folder, 0) == 0; });
}

// What of a written path must exist: up to the folder before a placeholder or a wildcard.
std::string part_to_check(const std::string& path) {
    std::size_t cut = path.size();
    // A mark that is absent gives npos, the largest size, so the minimum ends up at the earliest
    // mark present, or at the path's length when there is none.
    for (std::string_view mark : {"<", "*", "...", "\xE2\x80\xA6", "{", "$"}) cut = std::min(cut, path.find(mark));
    if (cut == path.size()) return path;
    const auto slash = path.rfind('/', cut);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void add_words(const std::string& text, int line, std::vector<NamedPath>& paths) {
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // Quotes, brackets and punctuation around a word would otherwise hide its top folder or
        // stick to the file name: "(docs/a.md)," becomes "docs/a.md".
        word = trimmed(word, "`\"'(),;:");
        if (!names_repo_path(word)) continue;
        const std::string checked = part_to_check(word);
        if (!checked.empty()) paths.push_back({line, word, checked});
    }
}

// Links are taken whatever folder they lead to, unlike words, which must start with a known top
// folder.
void add_links(const std::string& text, int line, const std::string& page, std::vector<NamedPath>& paths) {
    std::size_t at = 0;
    while ((at = text.find("](", at)) != std::string::npos) {
        const std::size_t from = at + 2;
        const std::size_t closing = text.find(')', from);
        if (closing == std::string::npos) break;
        std::string target = text.substr(from, closing - from);
        at = closing;
        // A link into another page loses its anchor, as the file is what must exist. A link within
        // the page, such as "#usage", becomes empty here and is skipped below.
        target = target.substr(0, target.find('#'));
        if (target.empty() || target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
        // The path is worked out as text, without touching the disk. In "docs/reference.md" the
        // target "../src/a.cpp" becomes "docs/../src/a.cpp" and then "src/a.cpp"; a page at the
        // top of the repo has an empty parent, so its targets stand as they are.
        const auto resolved = (std::filesystem::path(page).parent_path() / target).lexically_normal();
        paths.push_back({line, target, resolved.generic_string()});
    }
}

}  // namespace

std::vector<Option> options_in_table(const std::string& markdown, const std::string& heading) {
    std::vector<Option> options;
    bool inside = false;
    for (const std::string& line : lines_of(markdown)) {
        const std::string title = heading_text(line);
        // A heading with another text ends the section, even one of a deeper level. Lines that are
        // no headings leave the state alone.
        if (!title.empty()) inside = title == heading;
        if (!inside || line.empty() || line[0] != '|') continue;
        const auto second_bar = line.find('|', 1);
        // The first cell lies between the first two bars; a row without a second bar gives all
        // that follows the first. Options mentioned in the description column are thus not
        // counted.
        const std::string first_cell = line.substr(1, second_bar == std::string::npos ? std::string::npos : second_bar - 1);
        for (const std::string& span : code_spans(first_cell)) {
            std::istringstream spellings(span);
            for (std::string spelling; std::getline(spellings, spelling, ',');) {
                spelling = trimmed(spelling);
                // The dash keeps out spans that are no options. Header and separator rows add
                // nothing, since they are read for their code spans like the others.
                if (!spelling.empty() && spelling[0] == '-') options.push_back(option_from(spelling));
            }
        }
    }
    return options;
}

std::vector<Option> options_in_usage(const std::string& usage) {
    // Read as the manual page's check reads it, so that the two see the same options.
    std::vector<Option> options;
    for (const test_support::OptionEntry& entry : test_support::options_of_usage(usage)) {
        for (const std::string& spelling : entry.spellings) options.push_back(option_from(spelling));
    }
    return options;
}

std::vector<std::string> option_differences(const std::vector<Option>& table, const std::vector<Option>& usage) {
    // The sets serve the lookups, while the loops below walk the lists themselves. Differences
    // therefore come in the order of the page and the usage, table first, and an option listed
    // twice on one side is reported twice.
    std::set<std::string> table_keys;
    std::set<std::string> usage_keys;
    for (const Option& option : table) table_keys.insert(option.key);
    for (const Option& option : usage) usage_keys.insert(option.key);
    std::vector<std::string> differences;
    for (const Option& option : table) {
        if (usage_keys.count(option.key) == 0) {
            differences.push_back("the README's command-line table has " + option.written + ", which --help does not list");
        }
    }
    for (const Option& option : usage) {
        if (table_keys.count(option.key) == 0) {
            differences.push_back("--help lists " + option.written + ", which the README's command-line table lacks");
        }
    }
    return differences;
}

std::vector<NamedPath> repo_paths_named(const std::string& markdown, const std::string& page) {
    std::vector<NamedPath> paths;
    bool fenced = false;
    int number = 0;
    for (const std::string& line : lines_of(markdown)) {
        ++number;
        // Opening and closing fences are told apart by the state alone, so a fence left open makes
        // the rest of the page count as fenced. The number has already gone up, which keeps later
        // lines in step with the page.
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            continue;
        }
        if (fenced) {
            add_words(line, number, paths);
            continue;
        }
        for (const std::string& span : code_spans(line)) add_words(span, number, paths);
        add_links(line, number, page, paths);
    }
    return paths;
}

std::vector<int> numbers_in_phrase(const std::string& markdown, const std::string& phrase) {
    // Every run of blanks and line ends as one blank, on the page and in the phrase alike.
    const auto flattened = [](const std::string& text) {
        std::string flat;
        for (const char c : text) {
            const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (!blank) {
                // A run of blanks adds one blank at its first character. Blanks at the start of
                // the text vanish, but a run at its end leaves one, so a phrase's outer blanks are
                // not treated alike.
                flat += c;
            } else if (!flat.empty() && flat.back() != ' ') {
                flat += ' ';
            }
        }
        return flat;
    };
    const std::string page = flattened(markdown);
    const std::string wanted = flattened(phrase);
    const std::size_t hole = wanted.find("{}");
    if (hole == std::string::npos) return {};
    // For the phrase "runs {} tests" this is "runs " and the part after the hole is " tests". A
    // page with "runs 42" and "tests" on the next line is flattened to "runs 42 tests" and gives
    // 42.
    const std::string before = wanted.substr(0, hole);
    const std::string after = wanted.substr(hole + 2);
    std::vector<int> numbers;
    for (std::size_t at = page.find(before); at != std::string::npos; at = page.find(before, at + 1)) {
        const std::size_t digits = at + before.size();
        const std::size_t end = page.find_first_not_of("0123456789", digits);
        // No digits, or more than a page's number has, is no number of the phrase.
        if (end == digits || end == std::string::npos || end - digits > 9 ||
            page.compare(end, after.size(), after) != 0) {
            continue;
        }
        // At most nine digits get this far, so the value fits a 32-bit int and std::stoi does not
        // throw.
        numbers.push_back(std::stoi(page.substr(digits, end - digits)));
    }
    return numbers;
}

std::vector<RefusalQuoted> refusals_quoted(const std::string& markdown, bool (*takes_value)(const std::string&)) {
    static const std::string kCommand = "zarvok: ";
    static const std::string kUnknown = "unknown option '";
    std::vector<RefusalQuoted> found;
    int number = 0;
    for (const std::string& line : lines_of(markdown)) {
        ++number;
        for (const std::string& span : code_spans(line)) {
            if (span.rfind(kCommand, 0) != 0) continue;
            const bool has_placeholder = span.find("...") != std::string::npos ||
                                         span.find("PATH:") != std::string::npos ||
                                         span.find("'N'") != std::string::npos;
            if (has_placeholder) continue;
            const std::string rest = span.substr(kCommand.size());
            if (rest.rfind(kUnknown, 0) == 0) {
                const std::size_t closing = rest.find('\'', kUnknown.size());
                if (closing != std::string::npos) {
                    // The word is what stands between the quotes; the rest of the message is not
                    // looked at.
                    found.push_back({number, span, {rest.substr(kUnknown.size(), closing - kUnknown.size())}});
                }
                // A message of this kind without a closing quote is dropped here, not tried as
                // "-name: problem".
                continue;
            }
            // "-name: value: problem", or "-name: problem" where the value was empty.
            const std::size_t colon = rest.find(": ");
            // The emptiness test must come before the look at the first character's meaning, and
            // the ": " found here ends the option's name.
            if (rest.empty() || rest[0] != '-' || colon == std::string::npos) continue;
            const std::string name = rest.substr(0, colon);
            if (!takes_value(name)) continue;
            const std::string after = rest.substr(colon + 2);
            const std::size_t value_end = after.find(": ");
            // After "-playnum: " the text "abc: not ..." holds another ": ", so the value is
            // "abc". After "-demofile: " the text "no file given ..." holds none, so the value is
            // empty and the word becomes "-demofile=".
            const std::string value = value_end == std::string::npos ? std::string() : after.substr(0, value_end);
            found.push_back({number, span, {name + "=" + value}});
        }
    }
    return found;
}

int packages_listed(const std::string& list) {
    int count = 0;
    for (const std::string& line : lines_of(list)) {
        // Without a '#' the search gives npos and the whole line is kept. A line that is all
        // comment becomes empty and does not count.
        std::string name = line.substr(0, line.find('#'));
        // Blanks go from the middle as well as the ends, so a line counts once however many words
        // it holds. The character is taken as unsigned because std::isspace is undefined for
        // negative values.
        name.erase(
            std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
            name.end());
        count += name.empty() ? 0 : 1;
    }
    return count;
}

}  // namespace docs_text
