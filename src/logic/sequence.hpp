// A chain of balls on a way: rigid (balls one diameter apart in way distance), moved by moving one
// end ball and laying the others out; its creature regions, joins, runs of one colour, cuts and
// splits. The speed changers set its limit and acceleration; the chain integrates and moves.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "base/objects/object.hpp"
#include "logic/ball.hpp"
#include "logic/game_settings.hpp"

namespace tolva::orx::logic {

class Game;
class Way;
class ZarvokRegion;

// One motion step with friction toward 0: returns the distance covered. A speed above the limit
// is brought down only by friction or an opposite acceleration, never clipped.
float step_motion(Motion& motion, float dt);

class Sequence : public tolva::io::Object {
public:
    void save(tolva::io::OStream& s) const override;
    void load(tolva::io::IStream& s) override;

    // The front of the list is the rearmost ball (the tail), the back the leading ball (the head).
    using BallList = std::list<std::shared_ptr<Ball>>;
    using Position = BallList::iterator;
    using Balls = std::vector<std::shared_ptr<Ball>>;

    Sequence();  // for loading
    Sequence(Game* game, Way* way, const Motion& motion);
    virtual ~Sequence();
    Sequence(const Sequence&) = default;  // member by member, sharing every object
    Sequence& operator=(const Sequence&) = delete;

    Game* game() const { return game_; }
    Way* way() const { return way_; }
    Motion& motion() { return motion_; }
    const Motion& motion() const { return motion_; }
    float speed() const { return motion_.x; }
    void set_speed(float s) { motion_.x = s; }
    BallList& balls() { return balls_; }
    const BallList& balls() const { return balls_; }
    bool empty() const { return balls_.empty(); }
    std::size_t size() const { return balls_.size(); }
    Ball& head() const { return *balls_.back(); }
    Ball& tail() const { return *balls_.front(); }
    const std::shared_ptr<ZarvokRegion>& head_region() const { return head_region_; }
    const std::shared_ptr<ZarvokRegion>& tail_region() const { return tail_region_; }
    int connection_count() const { return connection_count_; }
    void set_connection_count(int n) { connection_count_ = n; }

    void attach_to_game(Game* game);
    // The game lets go of the chain: its objects are reported removed now, and whoever still holds
    // the chain afterwards holds something that no longer touches the game.
    void detach_from_game();
    void clear();

    void update(float dt);
    bool move(float distance);
    // A placeholder carried through a portal while the chain lays its balls out hands its shot over
    // here: the shot takes the place once the layout is done, as the run it completes may be
    // destroyed, and the balls being walked with it.
    bool is_laying_out() const { return laying_out_ > 0; }
    void defer_connection(std::weak_ptr<BallFree> flying) { deferred_connections_.push_back(std::move(flying)); }
    void realign(int side);
    void lay_out_from_head(const WayPos& pos);
    bool snap_to(Ball& ball, int side);

    void add_balls(int count, int max_run, const WayPos& pos, int at_head, const std::function<int()>& color_source,
                   bool avoid_repeat);
    void push_head(const std::shared_ptr<Ball>& ball);
    void push_tail(const std::shared_ptr<Ball>& ball);
    void push_by_position(const std::shared_ptr<Ball>& ball, const Ball& reference);
    void push_head_all(Position first, Position last);

    void make_regions();
    void set_head_region(std::shared_ptr<ZarvokRegion> region);
    void set_tail_region(std::shared_ptr<ZarvokRegion> region);
    std::shared_ptr<ZarvokRegion> take_head_region();
    std::shared_ptr<ZarvokRegion> take_tail_region();

    Position find(const Ball& ball);
    std::shared_ptr<Ball>* neighbour(const Ball& ball, int offset);
    bool are_adjacent(const Ball& a, const Ball& b);
    static bool colors_meet(const Sequence& rear, const Sequence& front);

    void try_join(Sequence& front);
    void join(Sequence& front);

    // Runs of one colour, removal, cutting and insertion.
    void count_same_color(Position position, int color, Position& first, int& ahead, int& behind);
    void count_same_color(const Ball& ball, int color, int& ahead, int& behind);
    void count_run(const Ball& ball, Position& first, int& ahead, int& behind);
    Sequence* destroy_run_at(const Ball& ball, Balls& removed);
    Sequence* destroy_run_on_join(const Ball& ball, Balls& removed);
    Sequence* remove_balls(const Ball& ball, int count, Balls& removed);
    Sequence* remove_run(Position first, int count, Balls& removed);
    void cut(Position first, int count, Balls& removed, Sequence*& leading);
    std::shared_ptr<Ball> take_ball(const Ball& ball, Sequence*& leading);
    Sequence* split_at(Position position);
    Sequence* split_between(const Ball& a, const Ball& b);
    // Puts a placeholder bound for `ball_free` in the place of `hit`; returns `hit`, now out of the chain.
    std::shared_ptr<Ball> insert_placeholder(const Ball& hit, const std::shared_ptr<BallFree>& ball_free,
                                             std::weak_ptr<BallEmpty>& placeholder_out);
    std::shared_ptr<Ball> swap_in(const Ball& hit, const std::shared_ptr<Ball>& replacement);
    void replace_ball(const Ball& old, const std::shared_ptr<Ball>& replacement);

    // Restores the loaded state; the game link is set later by attach_to_game.
    void assign_loaded(Way* way, const Motion& motion, BallList balls, std::shared_ptr<ZarvokRegion> head,
                       std::shared_ptr<ZarvokRegion> tail, int connection_count);

private:
    class LayingOut;
    void finish_deferred_connections();

    Game* game_ = nullptr;
    Way* way_ = nullptr;
    Motion motion_;
    BallList balls_;
    std::shared_ptr<ZarvokRegion> head_region_;
    std::shared_ptr<ZarvokRegion> tail_region_;
    int connection_count_ = 0;
    int laying_out_ = 0;
    std::vector<std::weak_ptr<BallFree>> deferred_connections_;
};

}  // namespace tolva::orx::logic
