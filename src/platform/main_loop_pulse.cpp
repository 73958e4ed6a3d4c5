// The main loop's pulse: a count of turns and the steady time of the last one, both atomic, read by
// the listener thread.
#include "platform/main_loop_pulse.hpp"

#include <atomic>
#include <chrono>

namespace platform {
namespace {

std::atomic<std::uint64_t> g_turns{0};
std::atomic<std::int64_t> g_last_turn_ms{0};
std::atomic<int> g_boxes{0};

std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void note_main_loop_turn() {
    g_last_turn_ms.store(steady_ms());
    g_turns.fetch_add(1);
}

std::uint64_t main_loop_turns() { return g_turns.load(); }

bool main_loop_turned_within(std::uint32_t quiet_ms) {
    if (g_turns.load() == 0 || is_waiting_on_a_players_box()) return true;
    return steady_ms() - g_last_turn_ms.load() < static_cast<std::int64_t>(quiet_ms);
}

WaitingOnAPlayersBox::WaitingOnAPlayersBox() { g_boxes.fetch_add(1); }
WaitingOnAPlayersBox::~WaitingOnAPlayersBox() { g_boxes.fetch_sub(1); }

bool is_waiting_on_a_players_box() { return g_boxes.load() > 0; }

}  // namespace platform
