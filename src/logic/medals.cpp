// Medal counters: knocks per creature, keyed by its head region.
#include "logic/medals.hpp"

#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

// Tallies how often each creature is knocked by balls of three colours and turns a fresh tally
// into a medal. knock finds or adds the creature's entry, raises one counter and asks the rule in
// exact mode, so with a threshold of 5 the fifth knock earns the level and the sixth earns
// nothing. remove_region drops the entry once a region goes.
std::pair<int, int> MedalsStats::knock(const std::weak_ptr<ZarvokRegion>& head, const std::weak_ptr<ZarvokRegion>& tail,
                                       int color, int& count, const MedalRule* rule) {
    if (color != 1 && color != 6 && color != 8) return {-1, 0};
    const auto head_region = head.lock();
    KnockEntry* entry = nullptr;
    for (KnockEntry& e : knocks) {
        // An expired head locks to null, and without the first test it would match an entry whose
        // own head has expired.
        if (head_region && e.head.lock() == head_region) {
            entry = &e;
            break;
        }
    }
    if (!entry) {
        knocks.push_back(KnockEntry{head, tail, 0, 0, 0});
        entry = &knocks.back();
    }
    int* counter = nullptr;
    int medal_index = -1;
    if (color == 1) {
        counter = &entry->red;
        medal_index = medal::knock_zarvok_red;
    } else if (color == 6) {
        counter = &entry->grey;
        medal_index = medal::knock_zarvok_grey;
    } else {
        counter = &entry->white;
        medal_index = medal::knock_zarvok_white;
    }
    ++*counter;
    const int level = rule ? rule->level(medal_index, static_cast<unsigned int>(*counter), false) : -1;
    if (level < 0) return {-1, 0};
    // Written only when a level is earned; on the other paths the caller's value stays untouched.
    count = *counter;
    return {medal_index, level};
}

void MedalsStats::remove_region(const ZarvokRegion& region) {
    for (auto it = knocks.begin(); it != knocks.end(); ++it) {
        const auto other = region.kind() == ZarvokRegion::kHead ? it->head.lock() : it->tail.lock();
        if (other.get() == &region) {
            // The erase invalidates the iterator, so the loop must end here.
            knocks.erase(it);
            return;
        }
    }
}

}  // namespace tolva::orx::logic
