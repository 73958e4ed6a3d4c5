// The options the program's command line takes, in one table: ApplyCommandLineOption knows an
// option by finding it here, and the usage that --help prints is written from the same rows, so
// the two cannot name different options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Lyra {

enum class CommandLineOptionKind {
    Play,
    Record,
    DemoFile,
    RecordNumbered,
    PlayNumbered,
    ScreenSaver,
    ChangeDir,
    Crash,
    // Answered on the terminal before anything else starts (the program entry does it).
    Help,
    Version,
};

// What an option's value must be, which the start checks before it opens anything.
enum class CommandLineValueKind {
    // Takes none; a value given is ignored ("-play=x" is "-play").
    None,
    // A whole number of 1 or more, or none at all (the option's default then holds).
    Count,
    // The path of a file, never empty.
    File,
    // The path of a folder that is there.
    Folder,
};

struct CommandLineOption {
    CommandLineOptionKind mKind;
    // Its spellings, the usual one first; an empty one ends the list.
    std::string_view mNames[3];
    // What the value after '=' stands for ("N", "PATH"); empty when the option takes none.
    std::string_view mValueName;
    // One line for the usage.
    std::string_view mAbout;
    CommandLineValueKind mValueKind = CommandLineValueKind::None;
    // Which values it takes, one line for the usage and the manual page; empty when it takes none.
    std::string_view mValues;
};

// Every option, in the order the usage lists them.
std::span<const CommandLineOption> CommandLineOptions();

// The option a command-line word's name (before any '=') spells, compared exactly; null when none.
const CommandLineOption* FindCommandLineOption(std::string_view name);

// The usage: "Usage: <program> [OPTION]...", the lines of `about`, and one line per option, with a
// second in the same column for the values of an option that takes one ("N: a whole number, ...").
std::string CommandLineUsage(std::string_view program, std::string_view about);

// The first spelling of help or the version (--help, -help, -h, --version, -version) in a process
// command line (program name first, as ParseCommandLine reads it), split into words as the
// application splits it; none when it holds neither. The rest of the line is judged apart, by
// FindUnknownCommandLineWord.
std::optional<CommandLineOptionKind> FindInformationOption(const std::string& commandLine);

// The name (before any '=') of the first word of a process command line that no option of the
// table spells; none when every word names one.
std::optional<std::string> FindUnknownCommandLineWord(const std::string& commandLine);

// An option whose value is not one it takes: "-changedir", "/nonexistent/dir", "no such folder".
struct CommandLineValueFault {
    std::string mOption;
    std::string mValue;
    std::string mProblem;
};

// What is wrong with the value an option was given, its kind's rule applied; none when it is one
// the option takes. A relative folder is looked for in `programFolder`, where the program runs.
std::optional<std::string> FindCommandLineValueProblem(const CommandLineOption& option, std::string_view value,
                                                       const std::string& programFolder);

// The first option of a process command line whose value is not one it takes; none when every
// value is. Words no option spells are FindUnknownCommandLineWord's.
std::optional<CommandLineValueFault> FindBadCommandLineValue(const std::string& commandLine,
                                                             const std::string& programFolder);

// How many numbered demos "-recnum" keeps when it is given no number.
inline constexpr int kDefaultKeptDemos = 5;

// What the box about an unknown word says before the word, unless the string table has
// "INVALID_COMMANDLINE_PARAM".
inline constexpr wchar_t kInvalidCommandLineParamText[] = L"Invalid command line parameter: ";

}  // namespace Lyra
