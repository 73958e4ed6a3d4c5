// Stream forms of the small value records of the game data (stages and statistics), as they
// stand inside the profiles, results and statistics files. Little-endian, field by field.
#pragma once

#include "core/stage.hpp"
#include "core/statistics.hpp"

namespace tolva::io {
class IStream;
class OStream;
}  // namespace tolva::io

namespace tolva::orx::core {

// i32 0 (a version), u32 level, u32 sub-level: 12 bytes.
void write_stage(tolva::io::OStream& stream, const Stage& stage);
// False when the stream could not deliver the whole stage; `stage` is then unchanged.
bool read_stage(tolva::io::IStream& stream, Stage& stage);

// u8 0, used, twelve entries (u8 0, value, stage, player), coins and score at start, last time:
// 266 bytes plus the player names.
void write_statistics(tolva::io::OStream& stream, const Statistics& record);
// False when the stream could not deliver the whole record; `record` is then unchanged.
bool read_statistics(tolva::io::IStream& stream, Statistics& record);

}  // namespace tolva::orx::core
