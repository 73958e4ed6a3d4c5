// Starts like the game (every log level closed first), then writes what the scenario named on the
// command line asks for. Prints the path of the log file it opened, if any, on its last line; the
// "crash" scenario installs the crash handler, logs, prints, then faults, and "box" prints the text
// of an error box first. "held-exit" and "held-crash" hold the log as a copy of the game does until
// it knows whether it runs, log, and end or fault undecided; "quiet-crash" faults before the log
// has written anything.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/mman.h>

#include "base/errors/crash_dump.hpp"
#include "base/errors/error_box.hpp"
#include "base/errors/exception.hpp"
#include "base/logging/log.hpp"
#include "base/logging/program_log.hpp"
#include "platform/message_box.hpp"

namespace {

tolva::LogChannel g_game_channel("game.probe", tolva::kLogInfoBit, 0);

void log_entries() {
    tolva::log_error.write("untagged error").apply(tolva::log_endl);
    tolva::io::log_warning.entry_default() << "first line\nsecond line" << tolva::log_endl;
    g_game_channel.entry(2) << "info at verbosity " << 2 << tolva::log_endl;
    g_game_channel.entry(7) << "info at verbosity " << 7 << tolva::log_endl;
}

void raise_failure() {
    try {
        tolva::throw_runtime_error(tolva::RaisePoint("src/game/probe.cpp", 42, "tolva::probe::load"),
                                   "the probe failed");
    } catch (const std::runtime_error&) {
    }
}

// Shows an error box over the headless boxes and prints its text. The box quotes the log only
// once the untagged info channel has written.
void show_error_box() {
    tolva::log_info.write("before the box").apply(tolva::log_endl);
    platform::headless_message_boxes().set_sink([](const std::string&) {});
    tolva::report_error("probe box", "Error", 0, nullptr, nullptr);
    std::printf("%s\n", platform::headless_message_boxes().shown().back().text.c_str());
}

// A write to a page that allows no access: a real fault, which the sanitizers leave to the handler.
void crash() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    const bool crashes = scenario == "crash" || scenario == "held-crash" || scenario == "quiet-crash";
    if (crashes) tolva::install_crash_handler();
    if (scenario.rfind("held-", 0) == 0) tolva::hold_program_log();
    tolva::lower_log_limits(tolva::kLogAllBits, static_cast<int>(0x80000001));
    if (scenario == "entries" || scenario == "all" || scenario == "crash" || scenario == "box" ||
        scenario.rfind("held-", 0) == 0)
        log_entries();
    if (scenario == "raise" || scenario == "all") raise_failure();
    if (scenario == "box") show_error_box();
    std::printf("%s\n", tolva::log_file_path().c_str());
    if (crashes) {
        std::fflush(stdout);
        crash();
    }
    return 0;
}
