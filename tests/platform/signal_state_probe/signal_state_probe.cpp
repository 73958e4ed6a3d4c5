// Writes the signals blocked in this process as it starts, and those it starts ignoring, to the
// file named by its argument: "blocked: none\nignored: none\n", or their numbers. The lines land
// whole: they are written beside the file and renamed onto it, so a reader that sees the file sees
// all of it.
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// "<label>: none\n", or the label and the numbers of the signals for which `holds` is true.
template <typename Holds>
std::string signals_line(const char* label, Holds holds) {
    std::string line = label;
    bool any = false;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (holds(signal)) {
            line += " " + std::to_string(signal);
            any = true;
        }
    }
    return line + (any ? "\n" : " none\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Read first: the mask and actions are the ones the launcher gave, before this program does
    // anything. An ignored signal is the one kind of action that survives exec.
    sigset_t blocked;
    if (argc != 2 || sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) return 2;
    const std::string lines =
        signals_line("blocked:", [&blocked](int signal) { return sigismember(&blocked, signal) == 1; }) +
        signals_line("ignored:", [](int signal) {
            struct sigaction action {};
            return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
        });
    const std::string target = argv[1];
    const std::string part = target + ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    if (out == nullptr) return 1;
    const bool written = std::fputs(lines.c_str(), out) >= 0;
    if (std::fclose(out) != 0 || !written) return 1;
    return std::rename(part.c_str(), target.c_str()) == 0 ? 0 : 1;
}
