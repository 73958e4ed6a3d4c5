// Writes the signals blocked in this process as it starts ("blocked: none", or their numbers) to
// the file named by its argument. The line lands whole: it is written beside the file and renamed
// onto it, so a reader that sees the file sees all of it.
#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // Read first: the mask is the one the launcher gave, before this program does anything.
    sigset_t blocked;
    if (argc != 2 || sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) return 2;
    std::string line = "blocked:";
    bool any = false;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&blocked, signal) == 1) {
            line += " " + std::to_string(signal);
            any = true;
        }
    }
    line += any ? "\n" : " none\n";
    const std::string target = argv[1];
    const std::string part = target + ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    if (out == nullptr) return 1;
    const bool written = std::fputs(line.c_str(), out) >= 0;
    if (std::fclose(out) != 0 || !written) return 1;
    return std::rename(part.c_str(), target.c_str()) == 0 ? 0 : 1;
}
