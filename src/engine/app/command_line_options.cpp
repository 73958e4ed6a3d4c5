// The command line's table of options and the usage written from it.
#include "engine/app/command_line_options.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/paths.hpp"

namespace Lyra {

namespace {

using Kind = CommandLineOptionKind;
using Value = CommandLineValueKind;

// One line each, short enough that the usage stays within 80 columns.
constexpr CommandLineOption kOptions[] = {
    {Kind::Record, {"-record"}, "", "record a demo of the run into the demo file", Value::None, ""},
    {Kind::Play, {"-play"}, "", "play the demo file back", Value::None, ""},
    {Kind::DemoFile, {"-demofile"}, "PATH", "the demo file (lyraapp.dmo in the all-users folder)", Value::File,
     "a file; a relative one lies in the all-users folder"},
    {Kind::RecordNumbered, {"-recnum"}, "N", "number the demo file, delete the oldest at N (default 5)", Value::Count,
     "a whole number, 1 or more; left out, 5"},
    {Kind::PlayNumbered, {"-playnum"}, "N", "play the N-th newest numbered demo", Value::Count,
     "a whole number, 1 or more; left out, 1 (the newest)"},
    {Kind::ScreenSaver, {"-screensaver"}, "", "run as a screensaver, ended by a key, click or mouse move", Value::None, ""},
    {Kind::ChangeDir, {"-changedir"}, "PATH", "run in the folder PATH, reading the game's data there", Value::Folder,
     "an existing folder, relative to the program folder"},
    {Kind::Crash, {"-crash"}, "", "crash at once, to try out the crash report", Value::None, ""},
    // The one-dash forms too, in the style of every other option.
    {Kind::Help, {"-h", "-help", "--help"}, "", "print this help and end", Value::None, ""},
    {Kind::Version, {"-version", "--version"}, "", "print the name and version and end", Value::None, ""},
};

// "-h, --help", "-demofile=PATH".
std::string Spellings(const CommandLineOption& option) {
    std::string text;
    for (const std::string_view name : option.mNames) {
        // Rows with fewer than three spellings leave the remaining slots empty, so the first empty
        // name ends the list. The help row fills all three slots and ends by the array's length.
        if (name.empty()) break;
        if (!text.empty()) text += ", ";
        text += name;
        if (!option.mValueName.empty()) {
            text += '=';
            text += option.mValueName;
        }
    }
    return text;
}

}  // namespace

// The span views a constant array that lives for the whole run, so callers may keep it or pointers
// into it.
std::span<const CommandLineOption> CommandLineOptions() { return kOptions; }

const CommandLineOption* FindCommandLineOption(std::string_view name) {
    for (const CommandLineOption& option : kOptions) {
        for (const std::string_view spelling : option.mNames) {
            // Without the empty test, an empty name would match the unused slots of the first row
            // and be taken for "-record".
            if (!spelling.empty() && spelling == name) return &option;
        }
    }
    return nullptr;
}

// Nothing returned means the value is accepted; otherwise the text is a short phrase to show with
// the option. Only the Folder kind looks at the disk or uses programFolder.
std::optional<std::string> FindCommandLineValueProblem(const CommandLineOption& option, std::string_view value,
                                                       const std::string& programFolder) {
    switch (option.mValueKind) {
        case CommandLineValueKind::None:
            return std::nullopt;
        case CommandLineValueKind::Count: {
            // Left out, the option's default holds.
            if (value.empty()) return std::nullopt;
            int number = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            // from_chars stops at the first character that is no digit, and reports overflow for
            // "99999999999x" as well as for "99999999999". Checking all the characters apart keeps
            // "too large" for real numbers.
            const bool allDigits = std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (allDigits && error == std::errc::result_out_of_range) return "too large a number";
            // "0" parses but is below 1, "-3" parses but has a sign, and "12x" stops before its
            // end; all three end here.
            if (!allDigits || error != std::errc() || end != value.data() + value.size() || number < 1)
                return "not a whole number of 1 or more";
            return std::nullopt;
        }
        case CommandLineValueKind::File:
            // Only emptiness is refused; whether the file exists is not looked at. The message
            // names the first spelling.
            if (value.empty()) return "no file given (" + std::string(option.mNames[0]) + "=PATH)";
            return std::nullopt;
        case CommandLineValueKind::Folder: {
            if (value.empty()) return "no folder given (" + std::string(option.mNames[0]) + "=PATH)";
            std::string path(value);
            // front() needs the empty value to have been turned away above. A leading slash of
            // either kind keeps the path as given.
            if (path.front() != '/' && path.front() != '\\') {
                // "data" under "/opt/game" or "/opt/game/" becomes "/opt/game/data"; an empty
                // program folder adds nothing.
                path = programFolder + (programFolder.empty() || programFolder.back() == '/' ? "" : "/") + path;
            }
            std::error_code error;
            const std::filesystem::file_status status = std::filesystem::status(platform::resolve_path(path), error);
            // A missing path can set the error code too, so this test must come before the general
            // one to give the plainer message.
            if (status.type() == std::filesystem::file_type::not_found) return "no such folder";
            if (error) {
                std::string reason = error.message();
                // The system's text continues a sentence here, so "Permission denied" becomes
                // "permission denied".
                if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
                return "cannot be entered: " + reason;
            }
            if (status.type() != std::filesystem::file_type::directory) return "not a folder";
            return std::nullopt;
        }
    }
    // Reached only if the kind is none of the enumerators, since each case returns.
    return std::nullopt;
}

std::string CommandLineUsage(std::string_view program, std::string_view about) {
    // The descriptions start in one column, at least two blanks after the longest spellings.
    std::size_t column = 16;
    // The longest entry, "-version, --version", has 19 characters and raises the column from 16 to
    // 19.
    for (const CommandLineOption& option : kOptions) column = std::max(column, Spellings(option).size());
    std::string usage = "Usage: " + std::string(program) + " [OPTION]...\n" + std::string(about);
    if (!about.empty() && about.back() != '\n') usage += '\n';
    usage += "\nOptions:\n";
    for (const CommandLineOption& option : kOptions) {
        const std::string spellings = Spellings(option);
        // The column is at least as wide as any entry, so this unsigned subtraction cannot wrap.
        // "-play" gets 19 + 2 - 5 = 16 blanks.
        usage += "  " + spellings + std::string(column + 2 - spellings.size(), ' ') + std::string(option.mAbout) + '\n';
        // The values it takes, on a line of their own in the same column: "N: a whole number, ...".
        if (!option.mValues.empty()) {
            // The 4 is the two-blank indent plus the two-blank gap, which puts this line under the
            // description.
            usage += std::string(column + 4, ' ') + std::string(option.mValueName) + ": " +
                     std::string(option.mValues) + '\n';
        }
    }
    return usage;
}

}  // namespace Lyra
