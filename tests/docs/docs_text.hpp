// What the README and the docs say that can be checked against the program and the source tree:
// the options of the command-line table, the options a usage text lists, the repo files and
// folders that the pages name, and the numbers they give in set phrases.
#pragma once

#include <string>
#include <vector>

namespace docs_text {

// One option as a page or the usage writes it ("-demofile=PATH", "--help"); the key compares two
// spellings: the name, and "=" when it takes a value, whatever the value is called.
struct Option {
    std::string written;
    std::string key;
};

// The options in the first column of the table under the heading whose text is `heading`
// ("Command line"): every `code` span there, one spelling each or several separated by ", ".
std::vector<Option> options_in_table(const std::string& markdown, const std::string& heading);

// The options of a usage text: lines of two spaces, the option (spellings separated by ", ", a
// value written "=NAME"), then its description.
std::vector<Option> options_in_usage(const std::string& usage);

// One line for each option on one side only, saying which it is and where it is missing.
std::vector<std::string> option_differences(const std::vector<Option>& table, const std::vector<Option>& usage);

// A repo path a page names: in a `code` span or a line of a fenced block (a word starting with a
// top folder of the repo, or ./run, ./test), or as a link target. `checked` is the part that must
// exist, relative to the repo: a placeholder or a wildcard ("tests/<folder>/", "src/engine/*")
// keeps only the folders before it; a link is taken from the page's own folder.
struct NamedPath {
    int line = 0;
    std::string written;
    std::string checked;
};

// `page` is the page's path in the repo ("README.md", "docs/reference.md").
std::vector<NamedPath> repo_paths_named(const std::string& markdown, const std::string& page);

// The numbers a page gives in the phrase, whose "{}" stands for a run of digits: one for each time
// the phrase stands in the page, which may break its lines anywhere between the phrase's words.
std::vector<int> numbers_in_phrase(const std::string& markdown, const std::string& phrase);

// A line the pages quote of a start refused on its command line, with the words that make it:
// "zarvok: unknown option '--bogus' ..." is made by {"--bogus"}, "zarvok: -playnum: abc: not ..."
// by {"-playnum=abc"}, "zarvok: -demofile: no file given ..." by {"-demofile="}. Quoted lines with
// a placeholder (PATH, N, "...") are not of these.
struct RefusalQuoted {
    int line = 0;
    std::string said;
    std::vector<std::string> words;
};

// The `code` spans of the page that quote such a line; `takes_value` says whether an option
// name ("-playnum") is one that takes a value, which is what a quoted line's value belongs to.
std::vector<RefusalQuoted> refusals_quoted(const std::string& markdown, bool (*takes_value)(const std::string&));

// The packages a package list names, read as the setup script reads it: a line's text before any
// '#', without blanks, when something is left.
int packages_listed(const std::string& list);

}  // namespace docs_text
