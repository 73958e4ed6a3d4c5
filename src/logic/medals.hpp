// Medal counters of one sub-level, and the rule that turns a counter into a medal level. The rule's
// thresholds belong to the view's skin, so the logic asks through a small interface.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "base/streams/object_stream.hpp"

namespace tolva::orx::logic {

class ZarvokRegion;

namespace medal {
inline constexpr int consume_red = 0;
inline constexpr int consume_grey = 1;
inline constexpr int consume_white = 2;
inline constexpr int knock_zarvok_red = 4;
inline constexpr int knock_zarvok_grey = 5;
inline constexpr int knock_zarvok_white = 6;
inline constexpr int sniper_shot_grey = 7;
inline constexpr int sniper_shot_red = 8;
inline constexpr int sniper_shot_white = 9;
inline constexpr int indirect = 10;
inline constexpr int jewels = 12;
inline constexpr int zarvoks_destroying_sublevel = 13;
inline constexpr int zarvoks_back_home = 15;

// A burst earns only the highest goal of its medal it reaches (a burst of 6 earns the 6-ball grade,
// not the 4- or 5-ball one); every other count earns each goal it meets on its way up. The trophy
// room's words say the same.
constexpr bool earns_highest_goal_only(int medal) {
    return medal == consume_red || medal == consume_grey || medal == consume_white;
}
}  // namespace medal

// The view's medal thresholds. Exact mode (at_least false): the index of the threshold equal to the
// value, else -1. At-least mode: the highest level whose threshold the value reaches, else -1.
class MedalRule {
public:
    virtual ~MedalRule() = default;
    virtual int level(int medal, unsigned int value, bool at_least) const = 0;
};

struct KnockEntry {
    std::weak_ptr<ZarvokRegion> head;
    std::weak_ptr<ZarvokRegion> tail;
    int red = 0;
    int grey = 0;
    int white = 0;
};

class MedalsStats {
public:
    int sniper_red = 0;
    int sniper_white = 0;
    int sniper_grey = 0;
    int indirect = 0;
    int jewels = 0;
    std::vector<KnockEntry> knocks;
    int zarvoks_destroyed = 0;
    int zarvoks_back_home = 0;

    void reset() { *this = MedalsStats{}; }
    // Counts a knock of a creature by a ball of `color`; answers (medal, level) when a threshold is
    // met, with `count` set to the new count, else (-1, 0).
    std::pair<int, int> knock(const std::weak_ptr<ZarvokRegion>& head, const std::weak_ptr<ZarvokRegion>& tail, int color,
                              int& count, const MedalRule* rule);
    void remove_region(const ZarvokRegion& region);
    void save(tolva::io::OStream& s) const;
    void load(tolva::io::IStream& s);
};

}  // namespace tolva::orx::logic
