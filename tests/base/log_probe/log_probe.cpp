// Starts like the game (every log level closed first), then writes what the scenario named on the
// command line asks for. Prints the path of the log file it opened, if any, on its last line.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/exception.hpp"
#include "base/log.hpp"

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

}  // namespace

int main(int argc, char** argv) {
    tolva::lower_log_limits(tolva::kLogAllBits, static_cast<int>(0x80000001));
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "entries" || scenario == "all") log_entries();
    if (scenario == "raise" || scenario == "all") raise_failure();
    std::printf("%s\n", tolva::log_file_path().c_str());
    return 0;
}
