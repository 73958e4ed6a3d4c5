// The README and the docs stay true to the program and the source tree: the command-line table
// holds exactly the options that `zarvok --help` lists, and the manual page the same options with
// the same values, every repo file and folder the pages name is there, and each number the README
// gives that the tree decides is the tree's. The readers are tried on small pages of their own
// first, so a check that finds nothing to compare fails rather than passes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/level_plans.hpp"
#include "content/parts.hpp"
#include "docs_text.hpp"
#include "engine/app/command_line_options.hpp"
#include "test_support/option_entries.hpp"
#include "test_support/temp_home.hpp"

namespace fs = std::filesystem;

namespace {

// Compares text with facts: docs_text and test_support pull options, paths, numbers and quoted
// refusals out of the pages, and the other side comes from the source tree, from constants of the
// program or from running the program itself. The DocsText tests give those readers small pages
// with known answers. The Docs tests then run the same readers over the real README.md, the pages
// under docs and the manual page. Everything about the running program goes through
// run_without_display, which returns its output and exit code. Page paths stay relative to this
// root, so that messages read like paths in the repo.
const fs::path kSourceRoot = ZARVOK_SOURCE_DIR;
// Without the leading "## ", which the message for an empty table adds itself.
const char* const kCommandLineHeading = "Command line";

// An exit code of -1 means that there is none to report: the program could not be started or did
// not end on its own. It can match neither the 0 nor the 1 the tests expect.
struct Ran {
    int exit_code = -1;
    std::string output;  // standard output and error together, for the message
};

// The program run with the words as a terminal user runs it, with no display to open: --help, and
// a command line the start refuses, must answer without one.
Ran run_without_display(const std::vector<std::string>& words) {
    // env removes both display variables for this one command and leaves the environment of the
    // test alone. The single quotes keep the shell from splitting a path with blanks or expanding
    // characters in the words.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + ZARVOK_PROGRAM + "'";
    for (const std::string& word : words) command += " '" + word + "'";
    // Errors are sent to the pipe along with normal output, since popen reads standard output
    // alone. Input comes from /dev/null, so a program that tries to read gets the end of input at
    // once and cannot hold up the test.
    command += " 2>&1 </dev/null";
    Ran ran;
    FILE* pipe = popen(command.c_str(), "r");
    // The defaults go back unchanged, so the caller's check of the exit code fails.
    if (pipe == nullptr) return ran;
    char buffer[4096];
    // The buffer is not terminated, so the length is passed along. Reading goes on until fread
    // returns 0 at the end of the output, which has to happen before pclose waits for the process.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status and not the exit code itself. The code can be taken out of it
    // only if the process exited normally.
    ran.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// The program asked for its usage as a terminal user asks, with no display to open: --help must
// answer without one.
Ran run_help() { return run_without_display({"--help"}); }

// README.md first, then the Markdown files at any depth under docs, as paths relative to the
// source root. Callers put the root in front again to read them.
std::vector<fs::path> pages() {
    std::vector<fs::path> found{"README.md"};
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / "docs")) {
        if (entry.is_regular_file() && entry.path().extension() == ".md") {
            found.push_back(entry.path().lexically_relative(kSourceRoot));
        }
    }
    // A directory is walked in no fixed order, so the names are sorted to keep failures in the
    // same order from run to run. Starting at the second element leaves README.md in front.
    std::sort(found.begin() + 1, found.end());
    return found;
}

// Keeps just the text of the options as it stands on the page, which is easier to compare and to
// print than the whole struct.
std::vector<std::string> written(const std::vector<docs_text::Option>& options) {
    std::vector<std::string> out;
    for (const auto& option : options) out.push_back(option.written);
    return out;
}

}  // namespace

TEST(DocsText, TheCommandLineTableGivesTheOptionsOfItsFirstColumn) {
    // Three options must not turn up: -top stands before the heading, -x in the second column, and
    // -after under the next heading. A cell may name several options, in spans of their own or
    // together in one, and each becomes an entry.
    const std::string page =
        "# Game\n| option | what |\n| --- | --- |\n| `-top` | not under the heading |\n"
        "## Command line\n\n| option | what it does |\n| --- | --- |\n| `-play` | plays `-x` |\n"
        "| `-demofile=PATH` | names |\n| `-h`, `--help` | usage |\n| `-a, -b` | two in one span |\n"
        "## Next\n| `-after` | another table |\n";
    const std::vector<std::string> expected = {"-play", "-demofile=PATH", "-h", "--help", "-a", "-b"};
    EXPECT_EQ(written(docs_text::options_in_table(page, kCommandLineHeading)), expected);
}

TEST(DocsText, TheUsageGivesTheOptionsOfItsOptionLines) {
    // An option line has exactly two blanks before the dash. The lines with three blanks, with
    // none and with four before a word are therefore passed over, also where they mention an
    // option such as -x.
    const std::string usage =
        "Usage: zarvok [option ...]\n  -play            plays the demo\n  -demofile=PATH    names it\n"
        "  -h, --help        prints this\n   -indented-more   is no option line\n"
        "-flush-left  is none either\n    see -x too\n";
    const std::vector<std::string> expected = {"-play", "-demofile=PATH", "-h", "--help"};
    EXPECT_EQ(written(docs_text::options_in_usage(usage)), expected);
}

TEST(DocsText, AnOptionOnOneSideOnlyIsNamedWithTheSideThatLacksIt) {
    using docs_text::Option;
    // The second text of an Option is what gets compared, the first is what gets printed. "-n=N"
    // and "-n=COUNT" both compare as "-n=", so the name of the value may differ, but "-play=" and
    // "-play" do not match and are reported from both sides. Order plays no part, and what the
    // table has too much comes before what it lacks.
    struct Case {
        const char* what;
        std::vector<Option> table;
        std::vector<Option> usage;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the same options in another order", {{"-a", "-a"}, {"-n=N", "-n="}}, {{"-n=COUNT", "-n="}, {"-a", "-a"}}, {}},
        {"an option taken out of the table",
         {{"-a", "-a"}},
         {{"-a", "-a"}, {"--help", "--help"}},
         {"--help lists --help, which the README's command-line table lacks"}},
        {"an option the program no longer takes",
         {{"-a", "-a"}, {"-gone", "-gone"}},
         {{"-a", "-a"}},
         {"the README's command-line table has -gone, which --help does not list"}},
        {"a value on one side only",
         {{"-play=FILE", "-play="}},
         {{"-play", "-play"}},
         {"the README's command-line table has -play=FILE, which --help does not list",
          "--help lists -play, which the README's command-line table lacks"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(docs_text::option_differences(c.table, c.usage), c.expected) << c.what;
    }
}

TEST(DocsText, TheUsageAndTheManualPageGiveEachOptionWithItsLines) {
    using test_support::OptionEntry;
    // A description that goes on in the next line becomes a second line of the same option, and a
    // blank line ends the option, so the indented text after it belongs to none.
    const std::string usage =
        "Usage: zarvok [OPTION]...\nWhat it is.\n\nOptions:\n  -play              plays it\n"
        "  -demofile=PATH     names it\n                       PATH: a file\n  -h, --help         prints this\n"
        "\n    indented after a blank line: no option's\nflush left: none either\n";
    // The same options in manual page markup. Entries count only inside the OPTIONS section, .br
    // starts the second line of a description, and .PP ends the last option. Escaped dashes and
    // font changes must vanish for the result to equal that of the usage text.
    const std::string page =
        ".TH X 6\n.SH DESCRIPTION\n.TP\n\\fB\\-before\\fR\nnot in OPTIONS\n.SH OPTIONS\nIntro text.\n.TP\n"
        "\\fB\\-play\\fR\nplays it\n.TP\n\\fB\\-demofile\\fR=\\fIPATH\\fR\nnames it\n.br\n\\fIPATH\\fR: a file\n"
        ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nprints this\n.PP\nafter the options\n"
        ".SH \"EXIT STATUS\"\n.TP\n.B 0\nnone\n";
    // Names that share a line stay together in one entry, as -h and --help do here, and the value
    // is part of the name.
    const std::vector<OptionEntry> expected = {
        {{"-play"}, {"plays it"}}, {{"-demofile=PATH"}, {"names it", "PATH: a file"}}, {{"-h", "--help"}, {"prints this"}}};
    EXPECT_EQ(test_support::options_of_usage(usage), expected) << test_support::described(test_support::options_of_usage(usage));
    EXPECT_EQ(test_support::options_of_manual_page(page), expected)
        << test_support::described(test_support::options_of_manual_page(page));
}

TEST(DocsText, RepoPathsAreFoundInSpansBlocksAndLinksAndCutBeforePlaceholders) {
    // A command is cut at its first blank, so the arguments of scripts/fuzz are dropped, and a
    // path ends before a placeholder: tests/<folder>/test-output/ leaves tests/. The link is
    // resolved from the folder of the page and loses its #window. The second line holds paths
    // outside the tree and gives nothing. Comments inside a code block do count, which is where
    // tests/base comes from.
    const std::string page =
        "Run `./run`, then `scripts/fuzz saved_game 600`; see [the reference](reference.md#window).\n"
        "Not `build/debug/tests/`, `~/.local/share/`, `$XDG_DATA_HOME/Tolvarin/` nor [a site](https://example.org/x).\n"
        "Folders `tests/<folder>/test-output/` and `src/engine/*`, ``a `src/lyra` inside``.\n"
        "```sh\n./test -R 'CrtRandom\\.'   # tests/base too\n```\n";
    std::vector<std::string> found;
    for (const auto& path : docs_text::repo_paths_named(page, "docs/page.md")) {
        found.push_back(std::to_string(path.line) + " " + path.checked);
    }
    const std::vector<std::string> expected = {"1 ./run",   "1 scripts/fuzz",   "1 docs/reference.md", "3 tests/",
                                               "3 src/engine/", "3 src/lyra", "5 ./test", "5 tests/base"};
    EXPECT_EQ(found, expected);
}

TEST(DocsText, ANumberIsReadWhereverThePhraseStandsAcrossLineBreaks) {
    // The blanks of the phrase match any run of blanks and line breaks, which finds 12 and 7. The
    // x is no number, 123456789012 does not fit an int and is passed over, and the 3 stands before
    // "this list", which is another phrase.
    const std::string page =
        "Installs the 12 packages\nof that list, not the x packages of that list.\n"
        "and the   7\n  packages of that list; the 123456789012 packages of that list; the 3 packages of "
        "this list.\n";
    EXPECT_EQ(docs_text::numbers_in_phrase(page, "the {} packages of that list"), (std::vector<int>{12, 7}));
    EXPECT_EQ(docs_text::numbers_in_phrase(page, "the {} boxes"), std::vector<int>{});
}

// Asks the option table of the program, so the reader of refusals needs no list of its own. An
// unknown name counts as taking no value.
bool takes_a_value(const std::string& name) {
    const Lyra::CommandLineOption* option = Lyra::FindCommandLineOption(name);
    return option != nullptr && !option->mValueName.empty();
}

TEST(DocsText, ARefusalQuotedIsMadeByTheWordsItNames) {
    // Each quote is turned back into the words that would provoke it: a refused value is joined to
    // its option, giving -playnum=abc, and "no file given" becomes -demofile= with nothing after
    // it. The quotes after "Not" must give nothing, among them those with a placeholder such as
    // '...' where a real word is needed.
    const std::string page =
        "Says `zarvok: unknown option '--bogus' (zarvok --help lists the options)` and\n"
        "`zarvok: -playnum: abc: not a whole number of 1 or more`, `zarvok: -demofile: no file given`.\n"
        "Not `zarvok: -play: PATH: no such demo file`, `zarvok: unknown option '...' (x)`,\n"
        "`zarvok: no display: ...`, `zarvok: -play: x: no value taken` nor `zarvok: the start failed`.\n";
    std::vector<std::string> found;
    for (const auto& refusal : docs_text::refusals_quoted(page, takes_a_value)) {
        for (const std::string& word : refusal.words) found.push_back(std::to_string(refusal.line) + " " + word);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"1 --bogus", "2 -playnum=abc", "2 -demofile="}));
}

TEST(DocsText, PackagesAreCountedAsTheSetupScriptReadsTheList) {
    // Three names count: cmake, the indented ninja-build, and git, whose comment on the same line
    // is cut off. Lines with just blanks or a comment do not.
    EXPECT_EQ(
        docs_text::packages_listed("# why\ncmake\n\n  ninja-build  \n# a comment only\ngit # and why\n \t\n"),
        3);
}

TEST(Docs, EachNumberTheReadmeGivesThatTheTreeDecidesIsTheTrees) {
    const std::string readme = test_support::read_file(kSourceRoot / "README.md");
    int standard = 0;
    const std::string build = test_support::read_file(kSourceRoot / "CMakeLists.txt");
    const std::size_t set = build.find("set(CMAKE_CXX_STANDARD ");
    // Has to end the test here, because the offset computed from a failed search would point at
    // unrelated text.
    ASSERT_NE(set, std::string::npos) << "CMakeLists.txt sets no C++ standard";
    // stoi stops at the first character that is no digit, so the closing bracket does no harm.
    standard = std::stoi(build.substr(set + std::string("set(CMAKE_CXX_STANDARD ").size()));
    const std::string usage = run_help().output;
    // The braces mark where the number stands in the README, and the tree side is computed when
    // the test runs. The two icon rows take the first and the last entry of the size list, so the
    // order of that list matters to the sentence they check.
    const struct {
        const char* phrase;
        int tree;
        const char* decided_by;
    } numbers[] = {
        {"installs the {} packages of that list",
         docs_text::packages_listed(test_support::read_file(kSourceRoot / "deps/debian-packages.txt")),
         "the lines of deps/debian-packages.txt"},
        {"all in C++{}.", standard, "CMakeLists.txt"},
        {"the icon, {} to", zarvok_content::kDesktopIconSizes[0], "the content tool's icon sizes"},
        {"to {} pixels, drawn", std::end(zarvok_content::kDesktopIconSizes)[-1],
         "the content tool's icon sizes"},
        {"every {} coins give one more life", zarvok_content::kCoinsForLife, "the content tool's levels"},
        {"N is a whole number, 1 or more, and {} when left out", Lyra::kDefaultKeptDemos, "the command line"},
    };
    for (const auto& number : numbers) {
        // The list must hold exactly one number. A phrase that was reworded gives an empty list
        // and one that appears twice gives two, and both fail, so a change to such a sentence in
        // the README needs the same change in the table above.
        EXPECT_EQ(docs_text::numbers_in_phrase(readme, number.phrase), std::vector<int>{number.tree})
            << "README.md: \"" << number.phrase << "\", decided by " << number.decided_by;
    }
    // --help says the same default as the README.
    EXPECT_NE(usage.find("(default " + std::to_string(Lyra::kDefaultKeptDemos) + ")"), std::string::npos)
        << usage;
}

TEST(Docs, TheReadmeCommandLineTableListsExactlyTheOptionsOfHelp) {
    const Ran help = run_help();
    ASSERT_EQ(help.exit_code, 0) << ZARVOK_PROGRAM << " --help, without a display, printed:\n" << help.output;
    const auto usage = docs_text::options_in_usage(help.output);
    // Stops here because two empty lists have no differences, and the comparison at the end would
    // then pass.
    ASSERT_FALSE(usage.empty()) << "--help printed no option lines (two spaces, then the option):\n" << help.output;
    const auto table =
        docs_text::options_in_table(test_support::read_file(kSourceRoot / "README.md"), kCommandLineHeading);
    ASSERT_FALSE(table.empty()) << "README.md has no options in a table under \"## " << kCommandLineHeading << "\"";
    // One failure per difference, so a single run shows everything that has to be brought into
    // line.
    for (const std::string& difference : docs_text::option_differences(table, usage)) ADD_FAILURE() << difference;
}

// Every line the pages quote of a refused command line is the program's own, word for word, with the
// exit code the pages give it.
TEST(Docs, EveryRefusedCommandLineThePagesQuoteIsWhatTheProgramSays) {
    int quoted = 0;
    for (const fs::path& page : pages()) {
        for (const auto& refusal :
             docs_text::refusals_quoted(test_support::read_file(kSourceRoot / page), takes_a_value)) {
            ++quoted;
            // The words rebuilt from the quote go to the real program.
            const Ran ran = run_without_display(refusal.words);
            // The whole output must be the quoted line and one line break. Since errors and normal
            // output are read together, an extra warning on either would fail as well.
            EXPECT_EQ(ran.output, refusal.said + "\n") << page.generic_string() << ":" << refusal.line;
            EXPECT_EQ(ran.exit_code, 1) << page.generic_string() << ":" << refusal.line;
        }
    }
    // The README quotes at least the unknown option and a bad value.
    EXPECT_GE(quoted, 2);
}

#ifdef ZARVOK_MANUAL_PAGE
// Stricter than the check of the README table: whole entries are compared, so the order of the
// options, the names of their values and the lines of their descriptions must agree too. It is
// built only where the build defines the path of the page.
TEST(Docs, TheManualPageListsExactlyTheOptionsOfHelpWithTheirValues) {
    const Ran help = run_help();
    ASSERT_EQ(help.exit_code, 0) << help.output;
    const auto usage = test_support::options_of_usage(help.output);
    ASSERT_FALSE(usage.empty()) << "--help printed no option lines:\n" << help.output;
    // The path is used as it is given, without the source root in front.
    const auto page = test_support::options_of_manual_page(test_support::read_file(ZARVOK_MANUAL_PAGE));
    EXPECT_EQ(page, usage) << ZARVOK_MANUAL_PAGE << " lists:\n"
                           << test_support::described(page) << "--help lists:\n"
                           << test_support::described(usage);
}
#endif

TEST(Docs, EveryRepoFileAndFolderThePagesNameExists) {
    int named = 0;
    for (const fs::path& page : pages()) {
        // The name of the page goes along because links in it are relative to its own folder.
        const auto paths = docs_text::repo_paths_named(test_support::read_file(kSourceRoot / page), page.generic_string());
        named += static_cast<int>(paths.size());
        for (const auto& path : paths) {
            // A missing path does not end the loop, so one run names them all. What is looked up
            // is the cut and resolved form, while the message also shows the form written on the
            // page, which is the one to search for.
            EXPECT_TRUE(fs::exists(kSourceRoot / path.checked))
                << page.generic_string() << ":" << path.line << " names " << path.written << ", and " << path.checked
                << " is not in the source tree";
        }
    }
    // The README names at least its two commands; none found means the reader found nothing to check.
    EXPECT_GT(named, 2);
}
