// Seeds of object streams: progress records, a played game's objects, shared objects written once
// and then as references, a legacy stream, and one holding nothing.
#include <stdexcept>

#include "core/campaign_player.hpp"
#include "logic/platform.hpp"
#include "platform/crt_random.hpp"
#include "seeds.hpp"
#include "support/object_records.hpp"
#include "support/saved_game_level.hpp"

namespace records = zarvok_fuzz::records;
namespace core = tolva::orx::core;

namespace {

records::Records progress_records() {
    auto campaign = std::make_shared<core::CampaignPlayer>();
    campaign->set_current_stage(core::Stage(2, 3));
    campaign->set_result("1-1", std::make_shared<core::ScoreLevelResult>(1200, core::Stage(1, 1)));
    auto ann = std::make_shared<core::Profile>("Ann");
    ann->set_property(campaign);
    std::shared_ptr<core::LevelResultI> best = std::make_shared<core::ScoreLevelResult>(5400, core::Stage(3, 1));
    std::shared_ptr<core::ProfileProperty> property = campaign;
    // The profile, its property and the result come again: the second time they are references.
    return {std::string("best"), ann, best, std::string(), property, ann, best};
}

records::Records game_records(int ticks) {
    zarvok_fuzz::logic::Game game(7);
    zarvok_fuzz::build_saved_game_level(game);
    platform::CrtRandom dice(static_cast<std::uint32_t>(ticks) + 1);
    zarvok_fuzz::play_saved_game_level(game, ticks, dice);
    records::Records values;
    for (const auto& way : game.ways()) values.emplace_back(way);
    for (const auto& chain : game.sequences()) values.emplace_back(chain);
    values.emplace_back(game.platform());
    values.emplace_back(game.mission());
    return values;
}

// The written stream, after making sure that it reads back whole.
std::string checked(const records::Records& values, bool legacy = false) {
    std::string bytes = records::write_records(values, legacy);
    records::Records back;
    std::string error;
    if (!records::read_records(bytes, back, error) || back.size() != values.size())
        throw std::runtime_error("a seed does not read back: " + error);
    return bytes;
}

}  // namespace

ZARVOK_SEEDS(object_stream) {
    seeds.add("empty.stream", checked({}));
    seeds.add("progress.stream", checked(progress_records()));
    seeds.add("progress-legacy.stream", checked(progress_records(), true));
    seeds.add("game-start.stream", checked(game_records(0)));
    seeds.add("game-played.stream", checked(game_records(150)));
}
