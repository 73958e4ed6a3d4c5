// The command line: words of name=value (a value follows '=' in the same word, quotes keep blanks
// inside a word), the engine's options, and the numbered demo files "-recnum" and "-playnum" use.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "engine/app/command_line_options.hpp"
#include "engine/support/file_search.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/support/paths.hpp"
#include "engine/support/strings.hpp"
#include "platform/codepage.hpp"
#include "platform/paths.hpp"

namespace Lyra {

namespace {

// The number in "<prefix><number>.dmo", or false when the name is not of that form.
bool ParseNumberedDemoName(const std::string& name, const std::string& prefix, int& number) {
    static const std::string kExtension = ".dmo";
    if (name.size() <= prefix.size() + kExtension.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - kExtension.size());
    if (StringToLower(name.substr(name.size() - kExtension.size())) != kExtension) return false;
    const std::size_t digitsFrom = rest[0] == '-' ? 1 : 0;
    if (digitsFrom >= rest.size() ||
        !std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(digitsFrom), rest.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return false;
    }
    return StringToInt(rest, number);
}

// "st", "nd", "rd" or "th", as English writes the count.
const char* OrdinalSuffix(int count) {
    const int last = count % 10;
    return count % 100 / 10 == 1 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
}

// Why `typed` ("-playnum" and its value as given), which counts back to the `count`-th newest,
// names no demo when the newest numbered demo is `newest` (0: none).
std::string NoSuchDemo(const std::string& typed, int count, int newest, const std::string& prefix) {
    const char* suffix = OrdinalSuffix(count);
    // The folder goes on a line of its own, which keeps the box narrower than the screen.
    return "There is no such demo: " + typed + " asks for the " + std::to_string(count) + suffix +
           " newest numbered demo, and " +
           (newest == 0 ? std::string("there are none.") : "the newest is number " + std::to_string(newest) + ".") +
           "\nNumbered demos are named " + prefix + "<number>.dmo";
}

// The same for the terminal, on one line.
std::string NoSuchDemoLine(const std::string& typed, int count, int newest) {
    return typed + ": there is no " + std::to_string(count) + OrdinalSuffix(count) + " newest numbered demo (" +
           (newest == 0 ? std::string("there are none") : "the newest is number " + std::to_string(newest)) + ")";
}

// What follows the program name, which comes first and is quoted when it holds blanks; empty when
// nothing does.
std::string OptionsOf(const std::string& commandLine) {
    std::string::size_type from = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const auto closing = commandLine.find('"', 1);
        if (closing == std::string::npos) return std::string();
        from = closing + 1;
    }
    const auto blank = commandLine.find(' ', from);
    return blank == std::string::npos ? std::string() : commandLine.substr(blank + 1);
}

// Calls visit(name, value) for each word of name=value, in order.
template <class Visit>
void ForEachOption(const std::string& text, Visit visit) {
    bool quoted = false;
    bool inValue = false;
    std::string name;
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool endsWord = false;
        if (c == '"') {
            quoted = !quoted;
            endsWord = !quoted;
        } else if (c == ' ' && !quoted) {
            endsWord = true;
        } else if (c == '=' && !inValue) {
            inValue = true;
        } else if (inValue) {
            // Only the first '=' separates: a value such as a path may hold more of them.
            value += c;
        } else {
            name += c;
        }
        if (i + 1 == text.size()) endsWord = true;
        if (!endsWord) continue;
        if (!name.empty()) visit(name, value);
        // A word without a name (a stray "=x") must not leak its value into the next word.
        name.clear();
        value.clear();
        inValue = false;
    }
}

}  // namespace

void LyraAppBase::ParseCommandLine() {
    mCommandLineParsed = true;
    SplitCommandLine(OptionsOf(mCommandLine));
}

void LyraAppBase::SplitCommandLine(const std::string& text) {
    ForEachOption(text, [this](const std::string& name, const std::string& value) { ApplyCommandLineOption(name, value); });
}

bool LyraAppBase::CommandLineNamesOption(const std::string& option) const {
    bool named = false;
    ForEachOption(OptionsOf(mCommandLine), [&](const std::string& name, const std::string&) { named = named || name == option; });
    return named;
}

std::optional<CommandLineOptionKind> FindInformationOption(const std::string& commandLine) {
    std::optional<CommandLineOptionKind> found;
    ForEachOption(OptionsOf(commandLine), [&](const std::string& name, const std::string&) {
        const CommandLineOption* option = FindCommandLineOption(name);
        if (found || option == nullptr) return;
        if (option->mKind == CommandLineOptionKind::Help || option->mKind == CommandLineOptionKind::Version) {
            found = option->mKind;
        }
    });
    return found;
}

std::optional<std::string> FindUnknownCommandLineWord(const std::string& commandLine) {
    std::optional<std::string> unknown;
    ForEachOption(OptionsOf(commandLine), [&](const std::string& name, const std::string&) {
        if (!unknown && FindCommandLineOption(name) == nullptr) unknown = name;
    });
    return unknown;
}

std::optional<CommandLineValueFault> FindBadCommandLineValue(const std::string& commandLine,
                                                             const std::string& programFolder) {
    std::optional<CommandLineValueFault> fault;
    ForEachOption(OptionsOf(commandLine), [&](const std::string& name, const std::string& value) {
        const CommandLineOption* option = FindCommandLineOption(name);
        if (fault || option == nullptr) return;
        if (std::optional<std::string> problem = FindCommandLineValueProblem(*option, value, programFolder)) {
            fault = CommandLineValueFault{name, value, std::move(*problem)};
        }
    });
    return fault;
}

void LyraAppBase::ApplyCommandLineOption(const std::string& name, const std::string& value) {
    const CommandLineOption* option = FindCommandLineOption(name);
    if (option == nullptr) {
        ShowErrorWide(GetString("INVALID_COMMANDLINE_PARAM", kInvalidCommandLineParamText) +
                      platform::utf8_to_wide(name));
        RestoreResolutionAndExit(1);
        return;
    }
    switch (option->mKind) {
        case CommandLineOptionKind::Play:
            mPlayOption = name;
            mPlayingDemo = true;
            mRecordingDemo = false;
            break;
        case CommandLineOptionKind::Record:
            mRecordingDemo = true;
            mPlayingDemo = false;
            break;
        case CommandLineOptionKind::RecordNumbered: {
            int kept = 0;
            StringToInt(value, kept);
            if (kept < 1) kept = kDefaultKeptDemos;
            // Deleted only once the rest of the command line, and the demo a playback reads, stand:
            // a start that ends on either keeps every demo.
            const int highest = FindNumberedDemos(kept, &mRetiredDemo);
            mDemoFileName = MakeDemoPathAbsolute(mDemoPrefix + std::to_string(highest + 1) + ".dmo");
            mNoSuchDemo.clear();
            mNoSuchDemoLine.clear();
            break;
        }
        case CommandLineOptionKind::PlayNumbered: {
            int newest = 0;
            StringToInt(value, newest);
            const int back = std::max(newest - 1, 0);
            const int highest = FindNumberedDemos(0, nullptr);
            mDemoFileName = MakeDemoPathAbsolute(mDemoPrefix + std::to_string(highest - back) + ".dmo");
            // Numbers start at 1: counting back past the first names no demo at all.
            const std::string typed = value.empty() ? name : name + "=" + value;
            mNoSuchDemo = highest - back < 1 ? NoSuchDemo(typed, back + 1, highest, MakeDemoPathAbsolute(mDemoPrefix)) : "";
            mNoSuchDemoLine = highest - back < 1 ? NoSuchDemoLine(typed, back + 1, highest) : "";
            mPlayOption = typed;
            mPlayingDemo = true;
            mRecordingDemo = false;
            break;
        }
        case CommandLineOptionKind::DemoFile:
            mDemoFileName = MakeDemoPathAbsolute(value);
            mNoSuchDemo.clear();
            mNoSuchDemoLine.clear();
            break;
        case CommandLineOptionKind::Crash: {
            // A deliberate fault, so that the crash report can be tried out. Not through a null
            // pointer: the checked builds would stop at that before the fault happens.
            volatile int* volatile nowhere = reinterpret_cast<volatile int*>(std::uintptr_t{16});
            *nowhere = 0;
            break;
        }
        case CommandLineOptionKind::ScreenSaver:
            mIsScreenSaver = true;
            break;
        case CommandLineOptionKind::ChangeDir:
            mStartFolder = value;
            break;
        case CommandLineOptionKind::Help:
        case CommandLineOptionKind::Version:
            // The program entry answers these on the terminal before an application is made; a
            // line that still reaches here has been answered, and they change nothing in a run.
            break;
    }
}

int LyraAppBase::FindNumberedDemos(int count, std::string* oldest) {
    // Looked for where they are written: a relative prefix names a file in the data folder. The
    // prefix may name a folder too; names on disk are matched against its last part.
    const std::string prefix = MakeDemoPathAbsolute(mDemoPrefix);
    const std::string folder = GetFileDir(prefix, true);
    const std::string namePrefix = GetFileName(prefix, false);
    std::map<int, std::string> demos;  // number to the path on disk, sorted, one per number
    for (const FoundFile& found : SearchFiles(prefix + "*.dmo")) {
        int number = 0;
        if (!found.mIsDirectory && ParseNumberedDemoName(found.mName, namePrefix, number)) {
            demos.emplace(number, folder + found.mName);
        }
    }
    if (oldest != nullptr) {
        const bool atTheCount = !demos.empty() && count - 1 < static_cast<int>(demos.size());
        *oldest = atTheCount ? demos.begin()->second : std::string();
    }
    return demos.empty() ? 0 : demos.rbegin()->first;
}

void LyraAppBase::DeleteRetiredDemo() {
    if (mRetiredDemo.empty()) return;
    std::error_code error;
    std::filesystem::remove(platform::resolve_path(mRetiredDemo), error);
    mRetiredDemo.clear();
}

}  // namespace Lyra
