// The answers to --help and --version, from the command line's own table of options.
#include "gui/app/information_options.hpp"

#include <string>

#include "engine/app/command_line_options.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "gui/app/product.hpp"

namespace tolva::orx {

namespace {

// The command a player types.
constexpr const char* kCommandName = "zarvok";

constexpr const char* kAbout =
    "Zarvok, a casual arcade game: fire coloured balls into the chains that roll\n"
    "toward the zarvok creature, and burst runs of three or more of one colour.\n";

}  // namespace

std::string program_usage() { return Lyra::CommandLineUsage(kCommandName, kAbout); }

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

}  // namespace tolva::orx
