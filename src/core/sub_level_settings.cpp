// Reading a sub-level's game settings from its key map.
#include "core/sub_level_settings.hpp"

#include <cctype>
#include <cstdlib>

#include "base/errors/exception.hpp"
#include "core/name_tables.hpp"

namespace tolva::orx::core {

// load fills a fresh one of these and moves it in whole, so a field added here needs its own read
// there or it falls back to its default on every load.
struct SubLevelSettings::Impl {
    int storage = 0;
    float num_balls_for_bonus_min = 0.0f;
    float num_balls_for_bonus_max = 0.0f;
    float num_balls_for_coin_min = 0.0f;
    float num_balls_for_coin_max = 0.0f;
    int num_conis_for_life = 0;
    int num_balls_for_complete_level = 0;
    float time_block_shoot = 0.0f;
    std::vector<int> colors;
    std::vector<std::pair<int, float>> bonus_probabilities;
    tolva::math::Vector3<float> contour_speed;
    std::vector<tolva::orx::logic::WaySettings> ways;
};

namespace {

// Ends in a slash, so an attribute is appended as "@name" and a child element as
// "name/@attribute".
const std::string kSettings = "sub-level/settings/";
// A typo in "num_ways" must not turn into gigabytes of empty way records.
constexpr unsigned kMaxWays = 1024;

// Blanks and punctuation separate colour names; empty tokens are dropped.
std::vector<std::string> split_names(const std::string& text) {
    // "red, green;blue" gives three names, and the empty token between the comma and the blank is
    // dropped. An underscore counts as punctuation too, so "dark_red" would split into two names.
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        // The character functions are undefined for negative values, which a plain char may hold
        // for bytes above 127.
        auto u = static_cast<unsigned char>(c);
        if (std::isspace(u) || std::ispunct(u)) {
            if (!current.empty()) tokens.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is cleared explicitly before the
            // next name is gathered.
            current.clear();
        } else {
            current += c;
        }
    }
    // The last name has no separator after it to push it.
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

tolva::math::Vector3<float> triple(const KeyMap& keys, const std::string& key) {
    auto t = parse_speed_triple(keys.text(key));
    return {t[0], t[1], t[2]};
}

}  // namespace

std::array<float, 3> parse_speed_triple(const std::string& text) {
    std::array<float, 3> values{};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // No substring is cut out, since atof stops by itself at the ';'. After a trailing
        // separator, as in "1;", start equals the text's length and atof sees an empty string,
        // which reads as 0. So "1.5;2" gives 1.5, 2, 0 and ";3" gives 0, 3, 0.
        values[i] = static_cast<float>(std::atof(text.c_str() + start));
        if (i == 2) break;
        std::size_t separator = text.find(';', start);
        if (separator == std::string::npos) break;
        start = separator + 1;
    }
    return values;
}

SubLevelSettings::SubLevelSettings() : impl_(std::make_unique<Impl>()) {}
SubLevelSettings::SubLevelSettings(const SubLevelSettings& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
SubLevelSettings& SubLevelSettings::operator=(const SubLevelSettings& other) {
    if (this != &other) *impl_ = *other.impl_;
    return *this;
}
// Defined where Impl is complete, as unique_ptr needs to delete it.
SubLevelSettings::~SubLevelSettings() = default;

bool SubLevelSettings::load(const KeyMap& keys) {
    Impl d;
    d.storage = keys.to_int(kSettings + "@storage");
    d.num_balls_for_bonus_min = keys.to_float(kSettings + "@num_balls_for_bonus_min");
    d.num_balls_for_bonus_max = keys.to_float(kSettings + "@num_balls_for_bonus_max");
    d.num_balls_for_coin_min = keys.to_float(kSettings + "@num_balls_for_coin_min");
    d.num_balls_for_coin_max = keys.to_float(kSettings + "@num_balls_for_coin_max");
    d.num_conis_for_life = keys.to_int(kSettings + "@num_conis_for_life");
    d.num_balls_for_complete_level = keys.to_int(kSettings + "@num_balls_for_complete_level");
    d.time_block_shoot = keys.to_float(kSettings + "@time_block_shoot");

    // Colours keep the order of the text, and a name given twice is stored twice. An unknown name
    // raises an exception here, while the settings in use are still untouched.
    for (const auto& name : split_names(keys.text(kSettings + "sequence/@colors")))
        d.colors.push_back(string_to_color(name));

    // Walks the table of known names, not the file's attributes, so the list follows the table's
    // order and an attribute the table lacks goes unnoticed. Bonuses with a probability of 0 or
    // less are left out, so the list may be shorter than the table or empty.
    for (auto name : kBonusTypeNames) {
        float probability = keys.to_float(kSettings + "bonus-manager/probability/@" + std::string(name));
        if (probability > 0.0f) d.bonus_probabilities.emplace_back(string_to_bonus_type(std::string(name)), probability);
    }

    d.contour_speed = triple(keys, kSettings + "contour_settings/@speed");

    const unsigned ways_count = keys.to_uint(kSettings + "@num_ways");
    // Checked before the resize, which is what would allocate the records. 1024 ways are accepted
    // and 1025 raise.
    if (ways_count > kMaxWays)
        tolva::throw_runtime_error(tolva::RaisePoint("Core/SubLevelSettings", __LINE__,
                                                     "tolva::orx::core::SubLevelSettings::Impl::load"),
                                   "Invalid num_ways " + std::to_string(ways_count));
    d.ways.resize(ways_count);
    for (unsigned n = 0; n < d.ways.size(); ++n) {
        // For the first way the keys are "sub-level/settings/way0_settings/@sequences_size" and,
        // for the speeds, "sub-level/settings/way0_settings/speeds_sequences/@speed_forward".
        // Numbers start at 0 and run to num_ways - 1; unlike the lists of sprites, the count comes
        // from the file and not from the first missing entry.
        const std::string p = kSettings + "way" + std::to_string(n) + "_settings/";
        const std::string s = p + "speeds_sequences/";
        auto& way = d.ways[n];
        way.sequences_size = keys.to_int(p + "@sequences_size");
        way.sequences_uniformity = keys.to_int(p + "@sequences_uniformity");
        way.sequences_dtime = keys.to_float(p + "@sequences_dtime");
        way.bonus_increment_for_seqs = keys.to_float(p + "@bonus_increment_for_seqs");
        way.path_roll_out = keys.to_float(p + "@path_roll_out");
        way.path_for_next_sequence = keys.to_float(p + "@path_for_next_sequence");
        way.roll_out_braking = keys.to_float(s + "@roll_out_braking");
        way.speed_roll_out = triple(keys, s + "@speed_roll_out");
        way.speed_roll_in = triple(keys, s + "@speed_roll_in");
        way.speed_forward = triple(keys, s + "@speed_forward");
        way.speed_backward = triple(keys, s + "@speed_backward");
        way.speed_go_back = triple(keys, s + "@speed_go_back");
        way.speed_bonus_slowing = triple(keys, s + "@speed_bonus_slowing");
        way.speed_bonus_go_back = triple(keys, s + "@speed_bonus_go_back");
        way.speed_zarvok_region = triple(keys, s + "@speed_zarvok_region");
    }

    // Everything is read before anything is kept, so a bad value leaves the settings as they were.
    *impl_ = std::move(d);
    return true;
}

int SubLevelSettings::storage() const { return impl_->storage; }
// The minimum comes first and the maximum second, both as read; load does not compare them.
// num_balls_for_coin works the same way.
std::pair<float, float> SubLevelSettings::num_balls_for_bonus() const {
    return {impl_->num_balls_for_bonus_min, impl_->num_balls_for_bonus_max};
}
std::pair<float, float> SubLevelSettings::num_balls_for_coin() const {
    return {impl_->num_balls_for_coin_min, impl_->num_balls_for_coin_max};
}
int SubLevelSettings::num_conis_for_life() const { return impl_->num_conis_for_life; }
int SubLevelSettings::num_balls_for_complete_level() const { return impl_->num_balls_for_complete_level; }
float SubLevelSettings::time_block_shoot() const { return impl_->time_block_shoot; }
// Refers to the live list inside the settings: after a successful load the reference shows the new
// colours, but iterators and references to single elements taken earlier are no longer valid.
const std::vector<int>& SubLevelSettings::colors() const { return impl_->colors; }
const std::vector<std::pair<int, float>>& SubLevelSettings::bonus_probabilities() const {
    return impl_->bonus_probabilities;
}
tolva::math::Vector3<float> SubLevelSettings::contour_speed() const { return impl_->contour_speed; }
unsigned SubLevelSettings::ways_count() const { return static_cast<unsigned>(impl_->ways.size()); }
// An index past the end raises std::out_of_range from at(), not the library's own exception that
// load uses. The record belongs to the current list, so the reference must not be kept across a
// load or an assignment.
const tolva::orx::logic::WaySettings& SubLevelSettings::way(unsigned index) const { return impl_->ways.at(index); }

}  // namespace tolva::orx::core
