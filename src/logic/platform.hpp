// The player's shooter: slides between two limits, holds one ball from the store, fires it (plain
// and bomb balls fly; lightning and aiming hits act at once), and pauses between shots.
#pragma once

#include <memory>

#include "logic/ball.hpp"
#include "logic/obj.hpp"

namespace tolva::orx::logic {

class Platform : public Obj {
public:
    static constexpr int kLayer = 2000;
    static constexpr int kBallLayer = 3000;

    Platform();

    void set_limits(float y, float min_x, float max_x);
    void move_to(float x);
    void set_position(Point point);
    bool contains(Point point) const;
    Ball* peek_next_ball() const;
    void take_next_ball();
    void tick(float dt);
    void shoot();
    void make_special_ball(int type);
    void set_ball(std::shared_ptr<Ball> ball);
    void reset();
    std::shared_ptr<Ball> release_ball();
    bool is_intensifier_active() const;

    void on_detach() override;
    void on_game_set() override;
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;

    const std::shared_ptr<Ball>& ball() const { return ball_; }
    std::shared_ptr<Ball>& ball_slot() { return ball_; }
    float next_shot_time() const { return next_shot_time_; }
    float min_x() const { return min_x_; }
    float max_x() const { return max_x_; }
    void assign_loaded(std::shared_ptr<Ball> ball, float next_shot_time, float min_x, float max_x) {
        ball_ = std::move(ball);
        next_shot_time_ = next_shot_time;
        min_x_ = min_x;
        max_x_ = max_x;
    }

private:
    bool may_take() const;
    bool lightning_shot(BallLightning& lightning);
    bool aiming_hit_shot(BallAimingHit& aim);
    void drop_ball();

    std::shared_ptr<Ball> ball_;
    float next_shot_time_ = 0.0f;
    float min_x_ = 0.0f;
    float max_x_ = 0.0f;
};

}  // namespace tolva::orx::logic
