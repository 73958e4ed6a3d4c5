// Seeds of a sub-level file's game settings: one with every setting and two ways, one with only an
// id, and one whose colour list and way count the reader refuses.
#include "level_xml.hpp"
#include "seeds.hpp"

namespace zarvok_seeds {

// Every setting a sub-level file carries, with `ways` ways of chain settings.
XmlAttributes full_sub_level(const std::string& id, const std::string& graphics, int ways) {
    const std::string s = "file/sub-level/settings";
    // num_ways is written from the same `ways` that bounds the loop below, so the stated count and
    // the way sections agree. The colour list mixes its separators: a comma with a space, a
    // semicolon, and a space alone.
    XmlAttributes a = {
        {"file/sub-level", "id", id},
        {"file/sub-level", "graphics_settings", graphics},
        {s, "storage", "5"},
        {s, "num_balls_for_bonus_min", "10"},
        {s, "num_balls_for_bonus_max", "20.5"},
        {s, "num_balls_for_coin_min", "3"},
        {s, "num_balls_for_coin_max", "7"},
        {s, "num_conis_for_life", "30"},
        {s, "num_balls_for_complete_level", "250"},
        {s, "time_block_shoot", "0.25"},
        {s, "num_ways", std::to_string(ways)},
        {s + "/sequence", "colors", "red, green;blue yellow"},
        {s + "/bonus-manager/probability", "slowing", "0.1"},
        {s + "/bonus-manager/probability", "bomb", "0.05"},
        {s + "/bonus-manager/probability", "coin", "0.2"},
        {s + "/bonus-manager/probability", "letter", "0.125"},
        {s + "/contour_settings", "speed", "1.5;2;-3"},
    };
    // Ways are numbered from 0: a count of 2 gives way0_settings and way1_settings. A count of 0
    // adds no section, and num_ways then says 0.
    for (int n = 0; n < ways; ++n) {
        const std::string w = s + "/way" + std::to_string(n) + "_settings";
        // The last entry, "20 ;10x;0.5;9", is less regular than the speeds before it: it has a
        // space before a separator, a letter after a number, and four fields where the others have
        // three.
        a.insert(a.end(), {
            {w, "sequences_size", "40"},
            {w, "sequences_uniformity", "2"},
            {w, "sequences_dtime", "1.5"},
            {w, "bonus_increment_for_seqs", "0.5"},
            {w, "path_roll_out", "0.3"},
            {w, "path_for_next_sequence", "0.75"},
            {w + "/speeds_sequences", "roll_out_braking", "0.9"},
            {w + "/speeds_sequences", "speed_roll_out", "400;300;2"},
            {w + "/speeds_sequences", "speed_forward", "40;30;1"},
            {w + "/speeds_sequences", "speed_backward", "-60;-40;1"},
            {w + "/speeds_sequences", "speed_zarvok_region", "20 ;10x;0.5;9"},
        });
    }
    return a;
}

}  // namespace zarvok_seeds

using namespace zarvok_seeds;

ZARVOK_SEEDS(sub_level_settings) {
    seeds.add("full.xml", level_xml(full_sub_level("S-1", "g.xml", 2)));
    // There is no settings element here at all, so a reader meets every setting as absent.
    seeds.add("id-only.xml", level_xml({{"file/sub-level", "id", "S-2"}}));
    // The list is spelt out here because full_sub_level would add as many way sections as the
    // count says; this file claims 1025 ways and holds none. Its colour list has two names that
    // differ only in case.
    seeds.add("refused.xml", level_xml({{"file/sub-level/settings", "num_ways", "1025"},
                                        {"file/sub-level/settings/sequence", "colors", "red Red"}}));
}
