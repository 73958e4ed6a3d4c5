// Score results: their stream body and comparisons.
#include "core/level_result.hpp"

#include "base/streams/object_stream.hpp"
#include "core/stream_forms.hpp"

namespace tolva::orx::core {

void ScoreLevelResult::save(tolva::io::OStream& stream) const {
    stream.write_i32(0);
    stream.write_i32(score_);
    write_stage(stream, stage_);
}

void ScoreLevelResult::load(tolva::io::IStream& stream) {
    std::int32_t version = -1;
    // Another version stops here, before either member changes.
    if (!stream.read_i32(version) || version != 0) return;
    std::int32_t score = 0;
    Stage stage;
    // Both parts are read into locals, so a body that breaks off inside the stage does not leave a
    // new score beside an old stage.
    if (!stream.read_i32(score) || !read_stage(stream, stage)) return;
    score_ = score;
    stage_ = stage;
}

// A result of another kind counts as 0 here, so it equals a score of 0.
bool ScoreLevelResult::is_equal(const LevelResultI& other) const { return score_ == result_score(&other); }
bool ScoreLevelResult::is_less(const LevelResultI& other) const { return score_ < result_score(&other); }

int result_score(const LevelResultI* result) {
    // The cast yields null for a null pointer as well as for another kind, so one test covers
    // both.
    auto score = dynamic_cast<const ScoreLevelResult*>(result);
    return score ? score->score() : 0;
}

}  // namespace tolva::orx::core
