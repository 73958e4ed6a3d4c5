// --help, -h and --version on the real program: each prints its answer alone on the terminal and
// ends with exit code 0, with a display or without one, opening nothing on the way: no file under
// the player's folders and no log, even where the log is turned on. A word no option spells, beside
// them or alone, or a value its option does not take, is named on the terminal and ends the start
// with exit code 1, again opening nothing of the player's; where a display is, its box is shown too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "gui/app/information_options.hpp"
#include "program_process.hpp"
#include "x_session.hpp"

namespace {

using namespace program_test;

struct InformationCase {
    const char* name;
    const char* option;
    bool is_help;
    bool has_display;
};

void PrintTo(const InformationCase& c, std::ostream* out) { *out << c.name; }

const InformationCase kCases[] = {
    {"HelpWithADisplay", "--help", true, true},
    {"HelpWithoutADisplay", "--help", true, false},
    {"ShortHelpWithADisplay", "-h", true, true},
    {"ShortHelpWithoutADisplay", "-h", true, false},
    {"VersionWithADisplay", "--version", false, true},
    {"VersionWithoutADisplay", "--version", false, false},
    {"OneDashHelpWithoutADisplay", "-help", true, false},
    {"OneDashVersionWithADisplay", "-version", false, true},
};

// Every file and folder under the folder, as paths below it.
std::vector<std::string> EverythingUnder(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        found.push_back(fs::relative(it->path(), folder).string());
    }
    return found;
}

// Whether the file is there, and its size and change time when it is.
std::optional<std::pair<off_t, long>> StateOf(const fs::path& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return std::pair<off_t, long>{info.st_size, info.st_mtim.tv_sec * 1000000000L + info.st_mtim.tv_nsec};
}

// A start that must open nothing of the player's, watched: its terminal, the log turned on beside
// the program (were the program to get as far as its log, it would write one), the log as it was.
class StartThatOpensNothing {
public:
    StartThatOpensNothing() : log_before_(StateOf(log_)) {}
    // What the start's environment lacks: the display's variables, for a start without one.
    static std::vector<std::string> Unset(bool has_display) {
        return has_display ? std::vector<std::string>{}
                           : std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY"};
    }
    void ExpectNothingOpened() const {
        const test_support::TempHome& home = test_support::current_home();
        for (const fs::path& folder : {home.data(), home.config(), home.cache()}) {
            EXPECT_EQ(EverythingUnder(folder), std::vector<std::string>{}) << folder;
        }
        EXPECT_EQ(StateOf(log_), log_before_) << "the program wrote its log";
    }

    const fs::path terminal = test_support::current_home().root() / "terminal.txt";

private:
    const LogSettingsBesideTheProgram log_on_;
    const fs::path log_ = fs::path(ZARVOK_PROGRAM).parent_path() / "zarvok.log";
    const std::optional<std::pair<off_t, long>> log_before_;
};

class ProgramInformation : public ::testing::TestWithParam<InformationCase> {};

TEST_P(ProgramInformation, PrintsItsAnswerAloneAndEndsWithZeroOpeningNothing) {
    const InformationCase& c = GetParam();
    if (c.has_display && std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display to start the program on";
    const StartThatOpensNothing start;
    const fs::path& terminal = start.terminal;

    ProgramProcess program(StartThatOpensNothing::Unset(c.has_display), terminal, {c.option});
    const std::optional<int> status = program.WaitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << c.option << " still runs\n" << ReadIfThere(terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << ReadIfThere(terminal);
    const std::string expected = c.is_help ? tolva::orx::program_usage() : std::string("Zarvok ") + ZARVOK_VERSION + "\n";
    EXPECT_EQ(ReadIfThere(terminal), expected);
    if (c.is_help) {
        EXPECT_EQ(expected.rfind("Usage: zarvok [OPTION]...\n", 0), 0u) << expected;
    }

    start.ExpectNothingOpened();
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramInformation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InformationCase>& info) { return info.param.name; });

struct UnknownWordCase {
    const char* name;
    std::vector<std::string> words;
    const char* line;  // what the terminal shows, whole
    bool has_display;
};

void PrintTo(const UnknownWordCase& c, std::ostream* out) {
    *out << c.name;
}

const UnknownWordCase kUnknownWords[] = {
    {"AnOptionWithoutADisplay",
     {"--bogus"},
     "zarvok: unknown option '--bogus' (zarvok --help lists the options)\n",
     false},
    {"AShortOneWithADisplay",
     {"-x"},
     "zarvok: unknown option '-x' (zarvok --help lists the options)\n",
     true},
    {"AStrayWordAfterAnOptionWithADisplay",
     {"-record", "stray"},
     "zarvok: unknown argument 'stray' (zarvok --help lists the options)\n",
     true},
    {"HelpBesideItWithoutADisplay",
     {"--help", "--bogus=1"},
     "zarvok: unknown option '--bogus' (zarvok --help lists the options)\n",
     false},
    {"VersionBesideItWithADisplay",
     {"-x", "--version"},
     "zarvok: unknown option '-x' (zarvok --help lists the options)\n",
     true},
};

class ProgramUnknownWord : public ::testing::TestWithParam<UnknownWordCase> {};

TEST_P(ProgramUnknownWord, IsNamedOnTheTerminalAndEndsWithOneOpeningNothingOfThePlayers) {
    const UnknownWordCase& c = GetParam();
    if (c.has_display && std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display to start the program on";
    const StartThatOpensNothing start;
    const fs::path& terminal = start.terminal;

    ProgramProcess program(StartThatOpensNothing::Unset(c.has_display), terminal, c.words);
    if (c.has_display) {
        // The box, which the program shows from a helper copy of itself, is answered as a player
        // answers it; the line is on the terminal before it.
        XSession x;
        ASSERT_EQ(x.unusable_reason(), "");
        std::optional<WindowPlace> box;
        for (int look = 0; look < 600 && !box && !program.WaitForEnd(std::chrono::seconds(0)); ++look) {
            box = x.window_titled("Zarvok");
            if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(box.has_value()) << "no box\n" << ReadIfThere(terminal);
        EXPECT_EQ(ReadIfThere(terminal), c.line) << "said before the box";
        for (int i = 0; i < 50 && !program.WaitForEnd(std::chrono::seconds(0)); ++i) {
            x.focus(*box);
            x.key("Return");
            program.WaitForEnd(std::chrono::seconds(1));
        }
    }
    const std::optional<int> status = program.WaitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still runs\n" << ReadIfThere(terminal);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status << "\n" << ReadIfThere(terminal);
    EXPECT_EQ(ReadIfThere(terminal), c.line);
    start.ExpectNothingOpened();
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramUnknownWord, ::testing::ValuesIn(kUnknownWords),
                         [](const ::testing::TestParamInfo<UnknownWordCase>& info) {
                             return info.param.name;
                         });

// A value its option does not take is refused as a word no option spells is: the option, the value
// and what is wrong with it on the terminal, the box where a display is, exit code 1, nothing of
// the player's opened.
const UnknownWordCase kBadValues[] = {
    {"PlaynumNotANumberWithADisplay",
     {"-playnum=abc"},
     "zarvok: -playnum: abc: not a whole number of 1 or more\n",
     true},
    {"PlaynumBelowOneWithoutADisplay", {"-playnum=-1"}, "zarvok: -playnum: -1: not a whole number of 1 or more\n", false},
    {"RecnumNotANumberWithoutADisplay",
     {"-recnum=abc", "-record"},
     "zarvok: -recnum: abc: not a whole number of 1 or more\n",
     false},
    {"EmptyDemofileWithADisplay", {"-play", "-demofile="}, "zarvok: -demofile: no file given (-demofile=PATH)\n", true},
    {"EmptyChangedirWithoutADisplay", {"-changedir="}, "zarvok: -changedir: no folder given (-changedir=PATH)\n", false},
    {"MissingChangedirWithADisplay",
     {"-changedir=/nonexistent/dir"},
     "zarvok: -changedir: /nonexistent/dir: no such folder\n",
     true},
    // A folder that is there but holds no game is the command line's fault too, not the install's.
    {"ChangedirWithoutAGameWithoutADisplay",
     {"-changedir=/dev"},
     "zarvok: -changedir: /dev: the game's data there is missing or damaged: /dev/data: missing\n",
     false},
};

INSTANTIATE_TEST_SUITE_P(BadValue, ProgramUnknownWord, ::testing::ValuesIn(kBadValues),
                         [](const ::testing::TestParamInfo<UnknownWordCase>& info) {
                             return info.param.name;
                         });

}  // namespace
