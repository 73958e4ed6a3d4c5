// The command line's table of options and the usage written from it.
#include "engine/app/command_line_options.hpp"

#include <algorithm>

namespace Lyra {

namespace {

using Kind = CommandLineOptionKind;
using Value = CommandLineValueKind;

// One line each, short enough that the usage stays within 80 columns.
constexpr CommandLineOption kOptions[] = {
    {Kind::Record, {"-record"}, "", "record a demo of the run into the demo file"},
    {Kind::Play, {"-play"}, "", "play the demo file back"},
    {Kind::DemoFile, {"-demofile"}, "PATH", "the demo file (lyraapp.dmo in the all-users folder)", Value::File,
     "a file; a relative one lies in the all-users folder"},
    {Kind::RecordNumbered, {"-recnum"}, "N", "number the demo file, delete the oldest at N (default 5)", Value::Count,
     "a whole number, 1 or more; left out, 5"},
    {Kind::PlayNumbered, {"-playnum"}, "N", "play the N-th newest numbered demo", Value::Count,
     "a whole number, 1 or more; left out, 1 (the newest)"},
    {Kind::ScreenSaver, {"-screensaver"}, "", "run as a screensaver, ended by a key, click or mouse move"},
    {Kind::ChangeDir, {"-changedir"}, "PATH", "run in the folder PATH, reading the game's data there", Value::Folder,
     "an existing folder, relative to the program folder"},
    {Kind::Crash, {"-crash"}, "", "crash at once, to try out the crash report"},
    // The one-dash forms too, in the style of every other option.
    {Kind::Help, {"-h", "-help", "--help"}, "", "print this help and end"},
    {Kind::Version, {"-version", "--version"}, "", "print the name and version and end"},
};

// "-h, --help", "-demofile=PATH".
std::string Spellings(const CommandLineOption& option) {
    std::string text;
    for (const std::string_view name : option.mNames) {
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

std::span<const CommandLineOption> CommandLineOptions() { return kOptions; }

const CommandLineOption* FindCommandLineOption(std::string_view name) {
    for (const CommandLineOption& option : kOptions) {
        for (const std::string_view spelling : option.mNames) {
            if (!spelling.empty() && spelling == name) return &option;
        }
    }
    return nullptr;
}

std::string CommandLineUsage(std::string_view program, std::string_view about) {
    // The descriptions start in one column, at least two blanks after the longest spellings.
    std::size_t column = 16;
    for (const CommandLineOption& option : kOptions) column = std::max(column, Spellings(option).size());
    std::string usage = "Usage: " + std::string(program) + " [OPTION]...\n" + std::string(about);
    if (!about.empty() && about.back() != '\n') usage += '\n';
    usage += "\nOptions:\n";
    for (const CommandLineOption& option : kOptions) {
        const std::string spellings = Spellings(option);
        usage += "  " + spellings + std::string(column + 2 - spellings.size(), ' ') + std::string(option.mAbout) + '\n';
        // The values it takes, on a line of their own in the same column: "N: a whole number, ...".
        if (!option.mValues.empty()) {
            usage += std::string(column + 4, ' ') + std::string(option.mValueName) + ": " +
                     std::string(option.mValues) + '\n';
        }
    }
    return usage;
}

}  // namespace Lyra
