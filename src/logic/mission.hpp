// The goal of one sub-level: progress in percent, grown by destroyed balls and the progress bonus,
// and the result (0 running, 1 won, 2 lost) that the view watches to end the sub-level.
#pragma once

#include "base/objects/object.hpp"

namespace tolva::orx::logic {

class Game;

class Mission : public tolva::io::Object {
public:
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;

    static constexpr int kRunning = 0;
    static constexpr int kWon = 1;
    static constexpr int kLost = 2;

    Mission() = default;  // for the stream factory; load sets every field
    explicit Mission(int num_balls_for_complete_level);
    virtual ~Mission() = default;

    virtual void set_lost() { result_ = kLost; }
    virtual void set_won() { result_ = kWon; }
    virtual void update() {}
    virtual bool is_finished() const { return result_ != kRunning; }

    void add_balls(int count);
    void add_progress(float percent);
    void reset_progress() { progress_ = 0.0f; }

    int result() const { return result_; }
    float progress() const { return progress_; }
    float progress_per_ball() const { return progress_per_ball_; }
    Game* game() const { return game_; }
    void set_game(Game* game) { game_ = game; }

    // Takes the stored fields as read (the stream reader checks them first).
    void assign_loaded(int result, float progress, float progress_per_ball);

private:
    Game* game_ = nullptr;
    int result_ = kRunning;
    float progress_ = 0.0f;
    float progress_per_ball_ = 0.0f;
};

}  // namespace tolva::orx::logic
