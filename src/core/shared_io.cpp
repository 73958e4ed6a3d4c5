// The game data's shared-pointer stream operators and factory registrations.
#include "core/shared_io.hpp"

#include "base/objects/ptr_io.hpp"
#include "core/campaign_player.hpp"

namespace tolva::io {

void write_shared_profile(OStream& stream, const std::shared_ptr<tolva::orx::core::Profile>& profile) {
    stream << profile;
}
void read_shared_profile(IStream& stream, std::shared_ptr<tolva::orx::core::Profile>& profile) { stream >> profile; }

void write_shared_profile_property(OStream& stream,
                                   const std::shared_ptr<tolva::orx::core::ProfileProperty>& property) {
    stream << property;
}
void read_shared_profile_property(IStream& stream, std::shared_ptr<tolva::orx::core::ProfileProperty>& property) {
    stream >> property;
}

void write_shared_level_result(OStream& stream, const std::shared_ptr<tolva::orx::core::LevelResultI>& result) {
    stream << result;
}
void read_shared_level_result(IStream& stream, std::shared_ptr<tolva::orx::core::LevelResultI>& result) {
    stream >> result;
}

}  // namespace tolva::io

namespace tolva::orx::core {

void register_core_factories() {
    // Built on first use and kept to the end of the program, so every reader finds them.
    static tolva::Factory<Profile, 3> profile_factory;
    static tolva::Factory<CampaignPlayer, 3> campaign_factory;
    static tolva::Factory<ScoreLevelResult, 3> score_factory;
}

}  // namespace tolva::orx::core
