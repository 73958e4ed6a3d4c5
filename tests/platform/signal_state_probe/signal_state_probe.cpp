// Writes the signals blocked in this process as it starts, and those it starts ignoring, to the
// file named by its argument, or without one to "<this program's path>.signals" (as a launcher
// started with no arguments is): "blocked: none\nignored: none\n", or their numbers. Both are read
// from the kernel's own account of the process, which also shows the C library's internal signals
// that sigaction will not answer for. The lines land whole: they are written beside the file and
// renamed onto it, so a reader that sees the file sees all of it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// "<label> none\n", or the label and the numbers of the signals whose bits are set in the mask as
// /proc/self/status writes it (hexadecimal, signal n at bit n - 1).
std::string signals_line(const char* label, const std::string& hex_mask) {
    const std::uint64_t mask = std::stoull(hex_mask, nullptr, 16);
    std::string line = label;
    bool any = false;
    for (int signal = 1; signal <= 64; ++signal) {
        if ((mask >> (signal - 1)) & 1u) {
            line += " " + std::to_string(signal);
            any = true;
        }
    }
    return line + (any ? "\n" : " none\n");
}

// The value of a "Name:\tvalue" line of /proc/self/status; "" when there is none.
std::string status_value(const std::string& status, const std::string& name) {
    const std::string head = "\n" + name + ":\t";
    const std::size_t at = ("\n" + status).find(head);
    if (at == std::string::npos) return {};
    const std::size_t start = at + head.size() - 1;
    return status.substr(start, status.find('\n', start) - start);
}

}  // namespace

int main(int argc, char** argv) {
    // Read first: the mask and actions are the ones the launcher gave, before this program does
    // anything. An ignored signal is the one kind of action that survives exec.
    std::ifstream in("/proc/self/status");
    const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string blocked = status_value(status, "SigBlk");
    const std::string ignored = status_value(status, "SigIgn");
    if (argc > 2 || argc < 1 || blocked.empty() || ignored.empty()) return 2;
    const std::string lines = signals_line("blocked:", blocked) + signals_line("ignored:", ignored);
    const std::string target = argc == 2 ? std::string(argv[1]) : std::string(argv[0]) + ".signals";
    const std::string part = target + ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    if (out == nullptr) return 1;
    const bool written = std::fputs(lines.c_str(), out) >= 0;
    if (std::fclose(out) != 0 || !written) return 1;
    return std::rename(part.c_str(), target.c_str()) == 0 ? 0 : 1;
}
