// The command line's table of options: the parser knows exactly the options the table lists, the
// usage lists each of them in the form a reader of the usage relies on, and --help, -h and
// --version, and any word no option spells, are found in a command line split as the application
// splits it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "engine/app/command_line_options.hpp"
#include "test_support/temp_home.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using Lyra::CommandLineOptionKind;

std::vector<std::string> SpellingsOf(const Lyra::CommandLineOption& option) {
    std::vector<std::string> names;
    for (const std::string_view name : option.mNames) {
        if (!name.empty()) names.emplace_back(name);
    }
    return names;
}

class CommandLineTable : public AppTest {
protected:
    // Whether the option, given to a fresh application with the value, is taken without a box.
    bool IsAccepted(const std::string& name, const std::string& value) {
        app = std::make_unique<TestApp>();
        boxes.clear_shown();
        try {
            app->ApplyCommandLineOption(name, value);
        } catch (const ExitRequested&) {
            return false;
        }
        return boxes.shown().empty();
    }
};

TEST_F(CommandLineTable, TheParserTakesEverySpellingTheTableListsAndNothingElse) {
    const auto options = Lyra::CommandLineOptions();
    ASSERT_FALSE(options.empty());
    for (const Lyra::CommandLineOption& option : options) {
        for (const std::string& name : SpellingsOf(option)) {
            EXPECT_EQ(Lyra::FindCommandLineOption(name), &option) << name;
            // The deliberate crash faults at once; the program's own tests run it.
            if (option.mKind == CommandLineOptionKind::Crash) continue;
            EXPECT_TRUE(IsAccepted(name, option.mValueName.empty() ? "" : "2")) << name;
        }
    }
    // Near misses: names compare exactly, and a value is no part of the name.
    for (const char* name :
         {"-bogus", "--record", "-Record", "-Help", "--h", "---version", "help", "-h=1", ""}) {
        EXPECT_EQ(Lyra::FindCommandLineOption(name), nullptr) << name;
        EXPECT_FALSE(IsAccepted(name, "")) << name;
    }
}

TEST(CommandLineOptions, EveryKindOfOptionHasOneRow) {
    std::multiset<CommandLineOptionKind> kinds;
    for (const Lyra::CommandLineOption& option : Lyra::CommandLineOptions()) kinds.insert(option.mKind);
    for (int kind = 0; kind <= static_cast<int>(CommandLineOptionKind::Version); ++kind) {
        EXPECT_EQ(kinds.count(static_cast<CommandLineOptionKind>(kind)), 1u) << "kind " << kind;
    }
}

// The form a reader of the usage (the docs' check among them) takes it in: the usage line, the
// lines about the program, "Options:", then one line per option: two blanks, the spellings
// separated by ", " with a value as =NAME, at least two blanks, and the line about it.
TEST(CommandLineOptions, TheUsageListsEveryOptionOneLineEachInTheReadableForm) {
    const std::string usage = Lyra::CommandLineUsage("zarvok", "What it is.\nOn two lines.");
    std::istringstream lines(usage);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "Usage: zarvok [OPTION]...");
    std::getline(lines, line);
    EXPECT_EQ(line, "What it is.");
    std::getline(lines, line);
    EXPECT_EQ(line, "On two lines.");
    std::getline(lines, line);
    EXPECT_EQ(line, "");
    std::getline(lines, line);
    EXPECT_EQ(line, "Options:");
    const std::regex option_line("  (-[^ ,=]+(=[A-Z]+)?(, -[^ ,=]+(=[A-Z]+)?)*)  +(\\S.*)");
    // Under an option that takes a value, the values it takes: "N: a whole number, ...".
    const std::regex values_line(" +([A-Z]+): (\\S.*)");
    const std::regex spelling("-[^ ,=]+");
    std::vector<std::vector<std::string>> listed;
    std::vector<std::string> values;
    std::set<std::size_t> columns;
    while (std::getline(lines, line)) {
        std::smatch match;
        EXPECT_LE(line.size(), 80u) << line;
        if (std::regex_match(line, match, values_line)) {
            ASSERT_FALSE(listed.empty()) << "values before any option: '" << line << "'";
            EXPECT_EQ(static_cast<std::size_t>(match.position(1)), *columns.begin()) << line;
            values.back() = match[1].str() + ": " + match[2].str();
            continue;
        }
        ASSERT_TRUE(std::regex_match(line, match, option_line)) << "'" << line << "'";
        values.emplace_back();
        columns.insert(static_cast<std::size_t>(match.position(5)));
        const std::string spellings = match[1];
        std::vector<std::string> names;
        for (auto it = std::sregex_iterator(spellings.begin(), spellings.end(), spelling); it != std::sregex_iterator(); ++it) {
            names.push_back(it->str());
        }
        listed.push_back(names);
    }
    EXPECT_EQ(columns.size(), 1u) << "the descriptions start in one column\n" << usage;
    std::vector<std::vector<std::string>> table;
    std::vector<std::string> table_values;
    for (const Lyra::CommandLineOption& option : Lyra::CommandLineOptions()) {
        table.push_back(SpellingsOf(option));
        // An option that takes a value says which; one that takes none says nothing.
        EXPECT_EQ(option.mValueName.empty(), option.mValues.empty()) << table.back().front();
        EXPECT_EQ(option.mValueName.empty(), option.mValueKind == Lyra::CommandLineValueKind::None) << table.back().front();
        table_values.push_back(option.mValues.empty() ? std::string()
                                                      : std::string(option.mValueName) + ": " + std::string(option.mValues));
    }
    EXPECT_EQ(listed, table) << usage;
    EXPECT_EQ(values, table_values) << usage;
    EXPECT_NE(usage.find("  -demofile=PATH "), std::string::npos) << usage;
    EXPECT_NE(usage.find("  -h, -help, --help "), std::string::npos) << usage;
    EXPECT_NE(usage.find("  -version, --version "), std::string::npos) << usage;
}

TEST(CommandLineOptions, HelpAndVersionAreFoundWhereverTheLineAsksForThem) {
    using Kind = CommandLineOptionKind;
    const struct {
        const char* line;
        std::optional<Kind> found;
    } cases[] = {
        {"zarvok --help", Kind::Help},
        {"zarvok -h", Kind::Help},
        {"zarvok --version", Kind::Version},
        {"\"/opt/my games/zarvok\" --version", Kind::Version},
        // The first one asked for is answered; the rest of the line is not judged.
        {"zarvok -play --version --help", Kind::Version},
        {"zarvok -bogus -h", Kind::Help},
        {"zarvok \"--help\"", Kind::Help},
        {"zarvok --help=now", Kind::Help},
        {"zarvok", std::nullopt},
        // The one-dash forms, as every other option is written.
        {"zarvok -record -help", Kind::Help},
        {"zarvok -version", Kind::Version},
        {"zarvok -Help -versions", std::nullopt},
        // A value is no option, nor is the program's own name.
        {"zarvok -changedir=--help", std::nullopt},
        {"--help -play", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Lyra::FindInformationOption(c.line), c.found) << c.line;
}

TEST(CommandLineOptions, TheFirstWordNoOptionSpellsIsFoundByItsName) {
    const struct {
        const char* line;
        std::optional<std::string> unknown;
    } cases[] = {
        {"zarvok", std::nullopt},
        {"zarvok -play -recnum=3 -demofile=\"my demo.dmo\" -screensaver", std::nullopt},
        {"\"/opt/my games/zarvok\" --help -version", std::nullopt},
        {"zarvok --bogus", "--bogus"},
        {"zarvok -x -bogus", "-x"},
        {"zarvok -play stray", "stray"},
        // A value after a blank is a word of its own.
        {"zarvok -recnum 5", "5"},
        {"zarvok --help --bogus=1", "--bogus"},
        {"zarvok \"two words\"", "two words"},
        // A value is no option, nor is the program's own name.
        {"zarvok -changedir=--bogus", std::nullopt},
        {"bogus -play", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Lyra::FindUnknownCommandLineWord(c.line), c.unknown) << c.line;
}

// Each option's value is judged by its kind's rule: a count is a whole number of 1 or more or
// nothing, a file a path that is not empty, a folder one that is there (a relative one in the
// program's folder); an option that takes no value ignores one.
TEST(CommandLineOptions, EveryValueIsJudgedByItsOptionsRule) {
    const fs::path program = test_support::current_home().root() / "value-rules";
    fs::create_directories(program / "Data");
    test_support::write_file(program / "a-file", "");
    const struct {
        const char* line;
        std::optional<std::string> said;  // option, value and problem as the terminal shows them
    } cases[] = {
        {"zarvok -play -record -screensaver", std::nullopt},
        {"zarvok -play=anything -crash=1", std::nullopt},
        {"zarvok -recnum -playnum -recnum=1 -playnum=12", std::nullopt},
        {"zarvok -recnum=abc", "-recnum|abc|not a whole number of 1 or more"},
        {"zarvok -playnum=-1", "-playnum|-1|not a whole number of 1 or more"},
        {"zarvok -playnum=0", "-playnum|0|not a whole number of 1 or more"},
        {"zarvok -playnum=+2", "-playnum|+2|not a whole number of 1 or more"},
        {"zarvok -playnum=2x", "-playnum|2x|not a whole number of 1 or more"},
        {"zarvok -recnum=99999999999", "-recnum|99999999999|too large a number"},
        {"zarvok -demofile=my.dmo -demofile=\"a b.dmo\"", std::nullopt},
        {"zarvok -demofile=", "-demofile||no file given (-demofile=PATH)"},
        {"zarvok -demofile", "-demofile||no file given (-demofile=PATH)"},
        {"zarvok -changedir=", "-changedir||no folder given (-changedir=PATH)"},
        {"zarvok -changedir=Data", std::nullopt},
        // Matched without regard to letter case, as the game's reads are.
        {"zarvok -changedir=data", std::nullopt},
        {"zarvok -changedir=/", std::nullopt},
        {"zarvok -changedir=/nonexistent/dir", "-changedir|/nonexistent/dir|no such folder"},
        {"zarvok -changedir=a-file", "-changedir|a-file|not a folder"},
        {"zarvok -changedir=a-file/below", "-changedir|a-file/below|no such folder"},
        // The first bad one is told, after the good ones before it.
        {"zarvok -recnum=3 -playnum=x -changedir=nope", "-playnum|x|not a whole number of 1 or more"},
        // A word no option spells is not judged here.
        {"zarvok -bogus=1", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Lyra::CommandLineValueFault> fault =
            Lyra::FindBadCommandLineValue(c.line, program.string());
        const std::optional<std::string> said =
            fault ? std::optional<std::string>(fault->mOption + "|" + fault->mValue + "|" + fault->mProblem)
                  : std::nullopt;
        EXPECT_EQ(said, c.said) << c.line;
    }
}

}  // namespace
}  // namespace app_test
