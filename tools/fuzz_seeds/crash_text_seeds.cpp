// Seeds of the crash report file, written by the crash catcher's own report writer: a fault with
// and without an application, a division by zero and a signal without an exception name. The
// writer records the live thread and call stack; those lines are replaced by fixed ones so that
// the seeds come out the same on every run and build.
#include <csignal>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/app/crash_report.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "seeds.hpp"

namespace {

// The thread id after `marker` becomes a fixed one.
std::string fixed_thread(const std::string& line, const std::string& marker) {
    const std::size_t at = line.find(marker);
    return at == std::string::npos ? line : line.substr(0, at + marker.size()) + "1A2B";
}

void make_deterministic(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string out;
    std::string line;
    bool in_stack = false;
    while (std::getline(text, line)) {
        // The report's lines end in CR LF; the ending is kept as written.
        const bool crlf = !line.empty() && line.back() == '\r';
        if (crlf) line.pop_back();
        const std::string end = crlf ? "\r\n" : "\n";
        if (in_stack) {
            if (!line.empty()) continue;
            out += "00401A2B  0001:00000A2B zarvok" + end + "00402C3D  0001:00001C3D zarvok" + end;
            in_stack = false;
        }
        line = fixed_thread(fixed_thread(line, " in thread "), "Primary ThreadId: ");
        if (line.rfind("Time Loaded: ", 0) == 0) line = "Time Loaded: 00:00:07";
        out += line + end;
        if (line == "CallStack:") in_stack = true;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

void write_report(zarvok_seeds::Seeds& seeds, const char* name, int signal, int code) {
    platform::CrashContext context;
    context.signal = signal;
    context.code = code;
    context.fault_address = reinterpret_cast<const void*>(std::uintptr_t{0x10});
    const auto path = seeds.scratch() / name;
    const int fd = platform::create_for_writing(path.c_str());
    Lyra::CrashCatcher::WriteReport(context, fd);
    platform::close_descriptor(fd);
    make_deterministic(path);
    seeds.add_file(name, path);
}

}  // namespace

ZARVOK_SEEDS(crash_text) {
    write_report(seeds, "segv-no-app.txt", SIGSEGV, SEGV_MAPERR);
    write_report(seeds, "fpe-no-app.txt", SIGFPE, FPE_INTDIV);
    write_report(seeds, "abort-no-app.txt", SIGABRT, 0);
    Lyra::LyraAppBase app;
    app.mProductName = "Zarvok";
    app.mProductVersion = "1.0";
    Lyra::CrashCatcher::SetApplication(&app);
    write_report(seeds, "segv-with-app.txt", SIGSEGV, SEGV_ACCERR);
    Lyra::CrashCatcher::SetApplication(nullptr);
}
