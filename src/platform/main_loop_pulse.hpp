// Whether the program's main loop still turns, for the single-instance listener, which answers later
// starts from a thread of its own: a copy whose loop stopped turning (hung) must not keep answering
// for ever, while a copy that waits on a box the player sees, or one still starting, is no hung copy.
#pragma once

#include <cstdint>

namespace platform {

// Called by the main loop at every pass (and by the nested loops that wait for a dialog). Until the
// first call nothing is watched: a copy still starting counts as turning.
void note_main_loop_turn();

// The number of turns noted so far; a later value that differs means the loop turned in between.
std::uint64_t main_loop_turns();

// Whether the loop turned within the last `quiet_ms`, or is not watched yet, or waits on a box.
bool main_loop_turned_within(std::uint32_t quiet_ms);

// While one stands, the main thread waits on a box the player answers: the loop counts as turning.
// Every message box back end's show() sets one up.
class WaitingOnAPlayersBox {
public:
    WaitingOnAPlayersBox();
    ~WaitingOnAPlayersBox();
    WaitingOnAPlayersBox(const WaitingOnAPlayersBox&) = delete;
    WaitingOnAPlayersBox& operator=(const WaitingOnAPlayersBox&) = delete;
};

// Whether a WaitingOnAPlayersBox stands now.
bool is_waiting_on_a_players_box();

}  // namespace platform
