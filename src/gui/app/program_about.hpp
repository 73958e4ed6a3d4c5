// What the program is, in the words --help opens with; the manual page's generator (tools/) takes
// the same words for the page's description, so the two say one thing.
#pragma once

namespace tolva::orx {

// The command a player types.
inline constexpr const char* kCommandName = "zarvok";

inline constexpr const char* kProgramAbout =
    "Zarvok, a casual arcade game: fire coloured balls into the chains that roll\n"
    "toward the zarvok creature, and burst runs of three or more of one colour.\n";

}  // namespace tolva::orx
