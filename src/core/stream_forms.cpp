// Writing and reading stages and statistics records. A record is read whole into a scratch copy
// and kept only when complete, so a damaged file never leaves a half-filled record behind.
#include "core/stream_forms.hpp"

#include "base/streams/object_stream.hpp"

namespace tolva::orx::core {
namespace {

template <typename T>
void write_entry(tolva::io::OStream& out, const BasicStatisticsEntry<T>& entry) {
    // The leading byte is the version slot that read_entry consumes first. By the header's total
    // of 266 bytes, each of the twelve entries takes 21 before its name: 1 for this byte, 4 for
    // the value, 12 for the stage and 4 for the string's own overhead.
    out.write_u8(0);
    // The choice is made at compile time by the entry's type, and read_entry must make the same
    // one, or the bits of a float would be taken for an integer.
    if constexpr (std::is_same_v<T, float>) out.write_f32(entry.value);
    else out.write_u32(entry.value);
    write_stage(out, entry.stage);
    out.write_string(entry.player);
}

// Fills the entry in place, so a failure can leave it half read. That is harmless only because
// read_statistics passes entries of its scratch record.
template <typename T>
bool read_entry(tolva::io::IStream& in, BasicStatisticsEntry<T>& entry) {
    std::uint8_t version = 0;
    if (!in.read_u8(version)) return false;
    bool value_read = false;
    if constexpr (std::is_same_v<T, float>) value_read = in.read_f32(entry.value);
    else value_read = in.read_u32(entry.value);
    if (!value_read || !read_stage(in, entry.stage)) return false;
    // The result is left to the stream's own state, which ok() reports on the next line.
    in.read_string(entry.player);
    return in.ok();
}

}  // namespace

void write_stage(tolva::io::OStream& stream, const Stage& stage) {
    stream.write_i32(0);
    stream.write_u32(stage.level());
    stream.write_u32(stage.sub_level());
}

bool read_stage(tolva::io::IStream& stream, Stage& stage) {
    std::int32_t version = 0;
    std::uint32_t level = 0;
    std::uint32_t sub_level = 0;
    if (!stream.read_i32(version) || !stream.read_u32(level) || !stream.read_u32(sub_level)) return false;
    // Reached only after all three reads succeed; until then the values sit in locals.
    stage.set(level, sub_level);
    return true;
}

void write_statistics(tolva::io::OStream& stream, const Statistics& record) {
    stream.write_u8(0);
    stream.write_bool(record.used());
    for (unsigned i = 0; i < Statistics::kCountEntries; ++i)
        write_entry(stream, record.entry(static_cast<Statistics::Index>(i)));
    // The expended time is kept outside the indexed entries and follows them in the stream.
    // read_statistics relies on this exact order, since nothing in the stream names a field.
    write_entry(stream, record.time_expend());
    stream.write_u32(record.coins_at_start());
    stream.write_u32(record.score_at_start());
    stream.write_f32(record.last_time());
}

bool read_statistics(tolva::io::IStream& stream, Statistics& record) {
    Statistics scratch;
    std::uint8_t version = 0;
    bool used = false;
    if (!stream.read_u8(version) || !stream.read_bool(used)) return false;
    scratch.set_used(used);
    for (unsigned i = 0; i < Statistics::kCountEntries; ++i)
        if (!read_entry(stream, scratch.entry(static_cast<Statistics::Index>(i)))) return false;
    if (!read_entry(stream, scratch.time_expend())) return false;
    std::uint32_t coins = 0;
    std::uint32_t score = 0;
    float last_time = 0.0f;
    if (!stream.read_u32(coins) || !stream.read_u32(score) || !stream.read_f32(last_time)) return false;
    scratch.set_coins_at_start(coins);
    scratch.set_score_at_start(score);
    scratch.set_last_time(last_time);
    record = scratch;
    return true;
}

}  // namespace tolva::orx::core
