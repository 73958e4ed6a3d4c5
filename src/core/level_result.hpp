// Comparable, storable results: the best-results table and the campaign's per-sub-level records
// keep them. The one kind of result is a score with the stage where it was reached.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/objects/factory.hpp"
#include "base/objects/object.hpp"
#include "core/stage.hpp"

namespace tolva::orx::core {

class LevelResultI : public tolva::io::Object {
public:
    virtual bool is_equal(const LevelResultI& other) const = 0;
    virtual bool is_less(const LevelResultI& other) const = 0;
};

// Compared by score only; the stage takes no part.
class ScoreLevelResult final : public LevelResultI {
public:
    ScoreLevelResult() = default;
    ScoreLevelResult(int score, const Stage& stage) : score_(score), stage_(stage) {}

    // i32 0, i32 score, the stage form. A body of another version is left unread (score 0, stage
    // (0, 0)), which the record's length check then reports.
    void save(tolva::io::OStream& stream) const override;
    void load(tolva::io::IStream& stream) override;
    bool is_equal(const LevelResultI& other) const override;
    bool is_less(const LevelResultI& other) const override;

    int score() const { return score_; }
    const Stage& stage() const { return stage_; }

private:
    int score_ = 0;
    Stage stage_;
};

// A player name and a shared result; copies share the result.
class ResultEntry {
public:
    ResultEntry() = default;
    ResultEntry(std::string player_name, std::shared_ptr<LevelResultI> result)
        : player_name_(std::move(player_name)), result_(std::move(result)) {}
    virtual ~ResultEntry() = default;
    ResultEntry(const ResultEntry&) = default;
    ResultEntry& operator=(const ResultEntry&) = default;

    const std::string& player_name() const { return player_name_; }
    const std::shared_ptr<LevelResultI>& result() const { return result_; }

    // An entry without a result ranks below every other.
    friend bool operator<(const ResultEntry& a, const ResultEntry& b) {
        if (!a.result_ || !b.result_) return !a.result_ && b.result_;
        return a.result_->is_less(*b.result_);
    }

private:
    std::string player_name_;
    std::shared_ptr<LevelResultI> result_;
};

// The score a result carries: a ScoreLevelResult's score, 0 for any other kind or none.
int result_score(const LevelResultI* result);

}  // namespace tolva::orx::core

TOLVA_READABLE_NAME(tolva::orx::core::LevelResultI, "class tolva::orx::core::LevelResultI");
TOLVA_READABLE_NAME(tolva::orx::core::ScoreLevelResult, "class tolva::orx::core::ScoreLevelResult");
