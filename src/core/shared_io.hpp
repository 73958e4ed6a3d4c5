// Shared pointers of the game data's stream classes as they cross object streams: each object is
// written once per stream, later pointers to it as references, and read back as one shared object.
#pragma once

#include <memory>

#include "core/level_result.hpp"
#include "core/profile.hpp"

namespace tolva::io {

class IStream;
class OStream;

void write_shared_profile(OStream& stream, const std::shared_ptr<tolva::orx::core::Profile>& profile);
void read_shared_profile(IStream& stream, std::shared_ptr<tolva::orx::core::Profile>& profile);
void write_shared_profile_property(OStream& stream, const std::shared_ptr<tolva::orx::core::ProfileProperty>& property);
void read_shared_profile_property(IStream& stream, std::shared_ptr<tolva::orx::core::ProfileProperty>& property);
void write_shared_level_result(OStream& stream, const std::shared_ptr<tolva::orx::core::LevelResultI>& result);
void read_shared_level_result(IStream& stream, std::shared_ptr<tolva::orx::core::LevelResultI>& result);

}  // namespace tolva::io

namespace tolva::orx::core {

// Registers the factories of Profile, CampaignPlayer and ScoreLevelResult (once; safe to call
// again). Every reader of the game data's files calls it before it reads.
void register_core_factories();

}  // namespace tolva::orx::core
