// The answers to --help and --version, from the command line's own table of options.
#include "gui/app/information_options.hpp"

#include <string>
#include <string_view>

#include "engine/app/command_line_options.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "gui/app/product.hpp"
#include "gui/app/program_about.hpp"
#include "platform/codepage.hpp"

namespace tolva::orx {

std::string program_usage() { return Lyra::CommandLineUsage(kCommandName, kProgramAbout); }

std::string program_version_line() { return std::string(kProductName) + " " + kProductVersion + "\n"; }

std::optional<int> answer_information_option(int argc, const char* const* argv, std::FILE* out) {
    const std::optional<Lyra::CommandLineOptionKind> asked =
        Lyra::FindInformationOption(Lyra::LyraAppBase::JoinCommandLine(argc, argv));
    if (!asked) return std::nullopt;
    const std::string text = *asked == Lyra::CommandLineOptionKind::Help ? program_usage() : program_version_line();
    // A full disk or a closed output is a failure the shell should see, as other programs report it.
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    if (!written) std::fprintf(stderr, "zarvok: the answer could not be written\n");
    return written ? 0 : 1;
}

int refuse_command_line(int argc, const char* const* argv, std::FILE* err, const std::string& line,
                        const std::string& box_text,
                        const std::function<void(const platform::MessageBoxRequest&)>& show_box) {
    std::fprintf(err, "%s: %s\n", kCommandName, line.c_str());
    std::fflush(err);
    bool is_screen_saver = false;
    for (int i = 1; i < argc; ++i) {
        is_screen_saver =
            is_screen_saver || (argv[i] != nullptr && std::string_view(argv[i]) == "-screensaver");
    }
    if (!is_screen_saver) {
        platform::MessageBoxRequest request;
        request.title = kProductName;
        request.text = platform::wide_to_utf8(Lyra::kInvalidCommandLineParamText) + box_text;
        request.icon = platform::MessageIcon::Error;
        show_box(request);
    }
    return 1;
}

std::optional<int> refuse_unknown_word(
    int argc, const char* const* argv, std::FILE* err,
    const std::function<void(const platform::MessageBoxRequest&)>& show_box) {
    const std::string line = Lyra::LyraAppBase::JoinCommandLine(argc, argv);
    const std::optional<std::string> word = Lyra::FindUnknownCommandLineWord(line);
    if (!word) return std::nullopt;
    // A word that does not start as an option does is no misspelt option but a stray argument.
    const char* const kind = word->front() == '-' ? "option" : "argument";
    return refuse_command_line(argc, argv, err,
                        std::string("unknown ") + kind + " '" + *word + "' (" + kCommandName + " --help lists the options)",
                        *word, show_box);
}

std::optional<int> refuse_bad_value(
    int argc, const char* const* argv, const std::string& program_folder, std::FILE* err,
    const std::function<void(const platform::MessageBoxRequest&)>& show_box) {
    const std::optional<Lyra::CommandLineValueFault> fault =
        Lyra::FindBadCommandLineValue(Lyra::LyraAppBase::JoinCommandLine(argc, argv), program_folder);
    if (!fault) return std::nullopt;
    // "-changedir: /nonexistent/dir: no such folder"; an empty value has nothing to quote.
    const std::string said =
        fault->mOption + ": " + (fault->mValue.empty() ? std::string() : fault->mValue + ": ") + fault->mProblem;
    return refuse_command_line(argc, argv, err, said, said, show_box);
}

}  // namespace tolva::orx
