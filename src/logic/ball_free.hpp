// A ball in flight: a shot, or a chain ball that a shot knocked out. It flies straight under
// friction; on a feeder way it knocks the hit ball out and takes its place through a placeholder (or
// consumes a matching run at once); on the store's contour it rolls around the ball it touched until
// it can join that chain; with nothing hit it lands on the contour and starts a store chain there.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/objects/object.hpp"
#include "logic/ball.hpp"
#include "logic/game_settings.hpp"
#include "logic/way.hpp"

namespace tolva::orx::logic {

class Game;
class ZarvokRegion;

class BallFree : public tolva::io::Object {
public:
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;

    static constexpr int kFlightLayer = 1000;

    BallFree();  // for loading
    BallFree(Game* game, std::shared_ptr<Ball> ball, const Motion& motion, Point heading, bool collides, int combo_level,
             int knock_level, std::weak_ptr<ZarvokRegion> creature_head, std::weak_ptr<ZarvokRegion> creature_tail);
    virtual ~BallFree();
    BallFree(const BallFree&) = default;  // member by member, sharing every object
    BallFree& operator=(const BallFree&) = delete;

    void update(float dt);
    void register_contact(const std::weak_ptr<Ball>& chain_ball);
    void add_touched(std::weak_ptr<Ball> ball) { touched_.push_back(std::move(ball)); }
    void finish_connection();
    void on_removed();
    void attach_to_game(Game* game);
    // The game lets go of the flight: its ball is reported removed now, and nothing of it touches
    // the game afterwards.
    void detach_from_game();
    bool passed(Point target, float dt) const;

    Game* game() const { return game_; }
    const std::shared_ptr<Ball>& ball() const { return ball_; }
    const Motion& motion() const { return motion_; }
    Point heading() const { return heading_; }
    bool collides() const { return collides_; }
    bool is_connecting() const { return connecting_; }
    bool is_rolling() const { return rolling_; }
    const WayPos& landing() const { return landing_; }
    int knock_level() const { return knock_level_; }
    int combo_level() const { return combo_level_; }
    const std::weak_ptr<BallEmpty>& placeholder() const { return placeholder_; }
    const std::vector<std::weak_ptr<Ball>>& touched() const { return touched_; }
    const std::weak_ptr<ZarvokRegion>& creature_head() const { return creature_head_; }
    const std::weak_ptr<ZarvokRegion>& creature_tail() const { return creature_tail_; }

private:
    friend class BallFreeStream;

    void process_contacts();
    void move_connecting(float dt);
    void roll_on_contour(float dt);
    void land();
    void knock(Ball& hit, Sequence& chain);
    std::shared_ptr<Ball> give_up_ball();
    std::shared_ptr<BallFree> self() const;

    Game* game_ = nullptr;
    std::shared_ptr<Ball> ball_;
    Motion motion_;
    Point heading_;
    bool collides_ = false;
    bool connecting_ = false;
    bool rolling_ = false;
    WayPos landing_;
    std::vector<std::weak_ptr<Ball>> touched_;
    std::weak_ptr<BallEmpty> placeholder_;
    Point placeholder_last_;
    std::weak_ptr<Ball> orbit_ball_;
    std::weak_ptr<Ball> orbit_last_;
    Point orbit_last_position_;
    float orbit_rest_ = 0.0f;
    std::vector<std::weak_ptr<Ball>> contour_contacts_;
    std::weak_ptr<Ball> contour_ball_;
    Point contour_ball_last_;
    std::multimap<float, std::weak_ptr<Ball>> contacts_;
    int knock_level_ = 0;
    int combo_level_ = 1;
    std::weak_ptr<ZarvokRegion> creature_head_;
    std::weak_ptr<ZarvokRegion> creature_tail_;
};

// The direction closest to `w` that leaves the knocked ball clear of the placeholder's neighbours.
Point knock_direction(Point w, Point origin, const Ball* behind, const Ball* ahead, float clearance);

// A bomb ball's explosion: its event, then the balls in its circle are destroyed.
void explode(BallBomb& bomb, Game& game);

}  // namespace tolva::orx::logic
