// Chain structure and motion: the motion step, moving and laying out the balls, new balls in runs
// of one colour, creature regions on the ends, and the join of two chains with its chain reaction.
#include "logic/sequence.hpp"

#include <algorithm>
#include <cmath>

#include "logic/ball_free.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

namespace {

// Drives a chain from one update to the next: the game's speed changers set its limits,
// step_motion() turns them into a distance, and move() shifts one end ball and lays the others out
// from it in turn. Shots that fall due during a layout wait until the outermost layout is over.
// When two chains meet, the rear one absorbs the front one in join(), which may then destroy the
// run across the seam. Regions pass between chains through the take and set pairs, which keep the
// link back to the chain in step.
int sign_of(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

constexpr float kPi = 3.14159265f;

// The developer colouring alternates across every chain of the program run.
int g_two_color_next = 1;

}  // namespace

float step_motion(Motion& motion, float dt) {
    const float k = config::get(config::k_friction);
    const float s0 = motion.x;
    // Friction that would carry the speed past zero stops it instead, so it cannot start a motion
    // the other way.
    if (std::fabs(s0) <= k * dt) motion.x = 0.0f;
    else motion.x = s0 - k * dt * static_cast<float>(sign_of(s0));
    const float s1 = motion.x;
    // Acceleration is left out just when the speed is already at or over the limit in the same
    // direction; one that opposes the speed still acts.
    if (!(std::fabs(s1) >= motion.y && sign_of(motion.z) == sign_of(s1))) {
        float s = s1 + dt * motion.z;
        // The limit holds back a speed that was within it before the step. With limit 100, speed
        // 95 and acceleration 200 over 0.1, 115 becomes 100; a speed of 130 under acceleration
        // -200 becomes 110 and stays there.
        if (std::fabs(s) > motion.y && std::fabs(s1) <= motion.y) s = motion.y * static_cast<float>(sign_of(s));
        motion.x = s;
    }
    // The distance uses the mean of the first and last speed: going from 10 to 20 in 0.1 covers
    // 1.5.
    return dt * (s0 + motion.x) / 2.0f;
}

Sequence::Sequence() = default;

Sequence::Sequence(Game* game, Way* way, const Motion& motion) : game_(game), way_(way), motion_(motion) {}

Sequence::~Sequence() {
    if (!game_) return;
    // The view is told while the objects still exist; a failing callback must not escape a
    // destructor, and the objects go away regardless.
    try {
        if (head_region_) game_->remove_object(head_region_);
        if (tail_region_) game_->remove_object(tail_region_);
        for (const auto& ball : balls_) game_->remove_object(ball);
    } catch (...) {
    }
}

void Sequence::attach_to_game(Game* game) {
    game_ = game;
    for (const auto& ball : balls_) {
        ball->set_game(game);
        game->add_object(ball);
    }
    for (const auto* region : {&head_region_, &tail_region_}) {
        if (*region) {
            (*region)->set_game(game);
            game->add_object(*region);
        }
    }
}

void Sequence::detach_from_game() {
    if (!game_) return;
    if (head_region_) game_->remove_object(head_region_);
    if (tail_region_) game_->remove_object(tail_region_);
    for (const auto& ball : balls_) game_->remove_object(ball);
    // With the link gone, the destructor returns early and does not report the same objects a
    // second time.
    game_ = nullptr;
}

void Sequence::clear() {
    for (const auto& ball : balls_) game_->remove_object(ball);
    balls_.clear();
    // A chain with both regions takes both down with it. A lone region outlives the chain: a head
    // region passes to the chain behind, a tail region to the chain ahead.
    if (head_region_ && tail_region_) {
        game_->remove_object(head_region_);
        game_->remove_object(tail_region_);
        head_region_.reset();
        tail_region_.reset();
    } else if (head_region_) {
        Sequence* behind = game_->previous_sequence_on_way(this);
        auto region = take_head_region();
        if (behind) behind->set_head_region(std::move(region));
        else game_->remove_object(region);  // nobody left to carry it
    } else if (tail_region_) {
        Sequence* ahead = game_->next_sequence_on_way(this);
        auto region = take_tail_region();
        if (ahead) ahead->set_tail_region(std::move(region));
        else game_->remove_object(region);
    }
}

void Sequence::update(float dt) {
    // clear() leaves the emptied chain in the game, and the next update drops it here.
    if (balls_.empty()) {
        game_->remove_sequence(this);
        return;
    }
    const bool feeder = game_->is_feeder_way(way_);
    if (feeder) {
        Sequence* behind = game_->previous_sequence_on_way(this);
        // The chain reaction count survives only while the chain behind could still close the gap
        // with a matching colour and no tail region stands between; otherwise the reaction has
        // ended and the count returns to 0.
        const bool pending = !tail_region_ && behind && colors_meet(*behind, *this);
        if (!pending) connection_count_ = 0;
    }
    // Must come before the step, which reads the limit and acceleration set here.
    game_->apply_speed_changers(*this);
    const float d = step_motion(motion_, dt);
    // A chain stopped by the end of the way loses its speed, so it does not go on pressing against
    // that end.
    if (!move(d)) motion_.x = 0.0f;
    if (head_region_) head_region_->step(dt);
    if (tail_region_) tail_region_->step(dt);
    for (const auto& ball : balls_) ball->step(dt);
    if (feeder && motion_.x >= config::get(config::speed_for_sound_rolling)) {
        game_->post_action(make_action<GameActionSequenceRoll>(action::sequence_roll, motion_.x));
    }
}

// Marks the chain as laying its balls out; nested layouts count, and only the outermost one
// lets deferred shots take their places.
class Sequence::LayingOut {
public:
    // Counting in the constructor and back in the destructor keeps the mark right even when a
    // layout is left by an exception.
    explicit LayingOut(Sequence& chain) : chain_(chain) { ++chain_.laying_out_; }
    ~LayingOut() { --chain_.laying_out_; }
    LayingOut(const LayingOut&) = delete;
    LayingOut& operator=(const LayingOut&) = delete;

private:
    Sequence& chain_;
};

void Sequence::finish_deferred_connections() {
    while (laying_out_ == 0 && !deferred_connections_.empty()) {
        // The list is emptied before any shot is placed, since placing one may lay the chain out
        // again and defer others. Those land in the fresh list and the outer loop takes them up;
        // shots that are gone by now are skipped.
        const auto pending = std::move(deferred_connections_);
        deferred_connections_.clear();
        for (const auto& weak : pending) {
            if (const auto flying = weak.lock()) flying->finish_connection();
        }
    }
}

bool Sequence::move(float distance) {
    if (distance == 0.0f || balls_.empty()) return true;
    bool whole = true;
    {
        const LayingOut guard(*this);
        // The end that leads the motion decides how much room is left: the head when moving
        // forward, the tail when moving back.
        float room = distance > 0.0f ? way_->distance_to_last_point(head().way_position())
                                     : way_->distance_from_first_point(tail().way_position());
        // An end ball already past the end point would give negative room and turn the motion
        // round, so it counts as none.
        room = std::max(room, 0.0f);
        // Asked for 12 with room for 5, the chain moves 5 and the false result tells update() to
        // stop it.
        if (std::fabs(distance) > room) {
            distance = room * static_cast<float>(sign_of(distance));
            whole = false;
        }
        if (distance > 0.0f) {
            head().move_along(distance);
            realign(-1);
        } else if (distance < 0.0f) {
            tail().move_along(distance);
            realign(+1);
        }
    }
    // Stands outside the block because the guard has to be gone first; while it lives the count is
    // above zero and this call does nothing. The same holds for the other layouts.
    finish_deferred_connections();
    return whole;
}

// A negative side keeps the head fixed and works back from it, a positive one keeps the tail fixed
// and works forward. The walk must start beside the fixed ball, since each ball is placed from a
// neighbour that already has its new place. With radius 16 and the head at 500, the next balls go
// to 468 and 436.
void Sequence::realign(int side) {
    if (balls_.size() < 2) return;
    const float diameter = 2.0f * Ball::radius();
    {
        const LayingOut guard(*this);
        if (side < 0) {
            for (auto it = std::next(balls_.rbegin()); it != balls_.rend(); ++it) (*it)->place_at(**std::prev(it), -diameter);
        } else {
            for (auto it = std::next(balls_.begin()); it != balls_.end(); ++it) (*it)->place_at(**std::prev(it), diameter);
        }
    }
    finish_deferred_connections();
}

// Lays the chain out without regard to where its balls were: each takes the segment and position
// of the ball ahead before stepping back one diameter, and its direction is set anew. realign()
// does neither.
void Sequence::lay_out_from_head(const WayPos& pos) {
    if (balls_.empty()) return;
    const float diameter = 2.0f * Ball::radius();
    {
        const LayingOut guard(*this);
        Ball& lead = head();
        lead.set_segment(pos.segment);
        lead.set_position(pos.point);
        lead.set_direction(way_->angle(pos.segment));
        for (auto it = std::next(balls_.rbegin()); it != balls_.rend(); ++it) {
            const Ball& ahead = **std::prev(it);
            Ball& ball = **it;
            ball.set_segment(ahead.segment());
            ball.set_position(ahead.position());
            ball.place_at(ahead, -diameter);
            ball.set_direction(way_->angle(ball.segment()));
        }
    }
    finish_deferred_connections();
}

// Puts the whole chain next to a ball outside it: ahead of it, tail first, for a positive side,
// behind it, head first, otherwise. The others are laid out even when no place was found for the
// end ball, which the result reports.
bool Sequence::snap_to(Ball& ball, int side) {
    if (balls_.empty()) return false;
    bool found;
    {
        const LayingOut guard(*this);
        if (side > 0) {
            found = tail().place_beside(ball, +1);
            realign(+1);
        } else {
            found = head().place_beside(ball, -1);
            realign(-1);
        }
    }
    finish_deferred_connections();
    return found;
}

void Sequence::add_balls(int count, int max_run, const WayPos& pos, int at_head, const std::function<int()>& color_source,
                         bool avoid_repeat) {
    if (count <= 0) return;
    Random& random = game_->random();
    const bool two_colors = config::get(config::color_in_2_colors);
    // A run limit below one would leave nothing to divide by; the build refuses such sub-levels.
    const int run_limit = std::max(max_run, 1);
    const float diameter = 2.0f * Ball::radius();
    int run_left = 0;
    int color = 0;
    bool have_previous = false;
    std::shared_ptr<Ball> previous;
    for (int i = 0; i < count; ++i) {
        if (run_left == 0) {
            if (two_colors) {
                color = g_two_color_next;
                // Gives 1, 1, 5, 5 and so on; the next colour outlives the call, so a later call
                // carries on from it.
                g_two_color_next = g_two_color_next == 1 ? 5 : 1;
                run_left = 2;
            } else {
                int c = color_source();
                if (avoid_repeat && have_previous) {
                    // The redraws are bounded because a source with a single colour could never
                    // offer another; after ten the repeat is accepted.
                    for (int tries = 0; c == color && tries < 10; ++tries) c = color_source();
                }
                color = c;
                have_previous = true;
                // Run lengths go from 1 to the limit: with limit 3 a draw of 7 gives 7 % 3 + 1 =
                // 2.
                run_left = random.next() % run_limit + 1;
            }
        }
        --run_left;
        auto ball = std::make_shared<Ball>(pos.point, -1, this, BallKind{ball_type::plain, color});
        ball->set_angle(2.0f * static_cast<float>(random.next()) * kPi / 32767.0f);
        if (at_head == 1) push_head(ball);
        else push_tail(ball);
        // The first new ball sits exactly at `pos`, whatever the chain already holds, so the
        // caller has to pass a place that fits. The later ones go one diameter further on from the
        // ball before, ahead or behind as `at_head` says.
        if (!previous) {
            ball->set_segment(pos.segment);
            ball->set_position(pos.point);
        } else {
            ball->set_segment(previous->segment());
            ball->set_position(previous->position());
            ball->place_at(*previous, at_head == 1 ? diameter : -diameter);
        }
        ball->set_direction(way_->angle(ball->segment()));
        game_->add_object(ball);
        previous = ball;
    }
}

// Changes just the list and the ball's link to its chain; its place on the way is the caller's
// task.
void Sequence::push_head(const std::shared_ptr<Ball>& ball) {
    ball->set_sequence(this);
    balls_.push_back(ball);
}

void Sequence::push_tail(const std::shared_ptr<Ball>& ball) {
    ball->set_sequence(this);
    balls_.push_front(ball);
}

// The ball joins at one of the ends, so this suits balls that lie beyond the chain and not between
// two of its members.
void Sequence::push_by_position(const std::shared_ptr<Ball>& ball, const Ball& reference) {
    if (way_->is_ahead(reference.way_position(), ball->way_position())) push_tail(ball);
    else push_head(ball);
}

// The range must belong to another list, as appending to the one being walked would never reach
// its end. The source keeps its entries until the caller erases them, as join() and split_at() do
// straight after.
void Sequence::push_head_all(Position first, Position last) {
    for (auto it = first; it != last; ++it) push_head(*it);
}

void Sequence::make_regions() {
    head_region_ = std::make_shared<ZarvokRegion>(ZarvokRegion::kHead, this);
    tail_region_ = std::make_shared<ZarvokRegion>(ZarvokRegion::kTail, this);
    game_->add_object(head_region_);
    game_->add_object(tail_region_);
}

// The game is not told, since a region handed from chain to chain stays registered with it.
void Sequence::set_head_region(std::shared_ptr<ZarvokRegion> region) {
    head_region_ = std::move(region);
    if (head_region_) head_region_->set_chain(this);
}

void Sequence::set_tail_region(std::shared_ptr<ZarvokRegion> region) {
    tail_region_ = std::move(region);
    if (tail_region_) tail_region_->set_chain(this);
}

// The link is cleared here, so a region must be taken from its old chain before it is set on the
// new one; the other order would wipe the new link.
std::shared_ptr<ZarvokRegion> Sequence::take_head_region() {
    auto region = std::move(head_region_);
    head_region_.reset();
    if (region) region->set_chain(nullptr);
    return region;
}

std::shared_ptr<ZarvokRegion> Sequence::take_tail_region() {
    auto region = std::move(tail_region_);
    tail_region_.reset();
    if (region) region->set_chain(nullptr);
    return region;
}

Sequence::Position Sequence::find(const Ball& ball) {
    return std::find_if(balls_.begin(), balls_.end(), [&ball](const auto& b) { return b.get() == &ball; });
}

// Steps towards the head for a positive offset and towards the tail for a negative one; null means
// the ball is not here or the chain ends first. The result points into the list entry and is good
// until that entry is erased.
std::shared_ptr<Ball>* Sequence::neighbour(const Ball& ball, int offset) {
    auto it = find(ball);
    if (it == balls_.end()) return nullptr;
    for (; offset > 0; --offset) {
        if (++it == balls_.end()) return nullptr;
    }
    for (; offset < 0; ++offset) {
        if (it == balls_.begin()) return nullptr;
        --it;
    }
    return &*it;
}

bool Sequence::are_adjacent(const Ball& a, const Ball& b) {
    if (a.sequence() != this || b.sequence() != this) return false;
    const auto* ahead = neighbour(a, 1);
    const auto* behind = neighbour(a, -1);
    return (ahead && ahead->get() == &b) || (behind && behind->get() == &b);
}

bool Sequence::colors_meet(const Sequence& rear, const Sequence& front) {
    if (rear.balls_.empty() || front.balls_.empty()) return false;
    return Ball::colors_match(rear.head().color(), front.tail().color());
}

// Called on the rear chain with the one ahead of it.
void Sequence::try_join(Sequence& front) {
    if (balls_.empty() || front.balls_.empty()) return;
    const Ball& h = head();
    const Ball& t = front.tail();
    const float gap = way_->distance_between(h.way_position(), t.way_position());
    if (head_region_ && front.tail_region_ && gap < config::get(config::zarvok_connect_path)) {
        // The local pointers keep both regions alive after the game lets go of them, as their
        // positions are still needed for the action.
        auto head_region = take_head_region();
        auto tail_region = front.take_tail_region();
        game_->remove_object(head_region);
        game_->remove_object(tail_region);
        game_->post_action(make_action<GameActionHeadAndTailDestroing>(action::head_and_tail_destroing,
                                                                       head_region->position(), tail_region->position()));
        game_->reset_zarvoks_destroyed();
    }
    const float diameter = 2.0f * Ball::radius();
    if (gap <= diameter) {
        join(front);
        return;
    }
    // On a bend two balls can touch although the way between them is longer than a diameter, say
    // 40 along the way but 30 straight across at diameter 32. So the head's place is carried on by
    // a straight diameter, and the chains join unless the front tail still lies beyond it.
    WayPos p = h.way_position();
    float travelled = 0.0f;
    int portal = -1;
    way_->move_by_chord(h.position(), diameter, p, travelled, portal);
    if (way_->is_ahead(t.way_position(), p)) return;
    join(front);
}

void Sequence::join(Sequence& front) {
    game_->post(action::sequences_connection);
    bool take_front_limits;
    // On the contour the front's limits are taken over when this chain has no acceleration of its
    // own. Elsewhere both must be driven forward, the front at least as hard.
    if (way_ == game_->contour().get()) {
        take_front_limits = motion_.z == 0.0f;
    } else {
        take_front_limits = motion_.z > 0.0f && front.motion_.z > 0.0f && front.motion_.z >= motion_.z;
    }
    if (take_front_limits) {
        motion_.y = front.motion_.y;
        motion_.z = front.motion_.z;
    }
    float speed = (motion_.x + front.motion_.x) / 2.0f;
    const bool feeder = game_->is_feeder_way(way_);
    const int n = front.connection_count_;
    if (feeder && n > 0) {
        // With a minimum of 100 and an increment of 20, the first join of a reaction is held to
        // 100 and the third to 140.
        const float cap = config::get(config::speed_after_connect_min) +
                          static_cast<float>(n - 1) * config::get(config::speed_after_connect_increment);
        speed = std::min(speed, cap);
    }
    motion_.x = speed;
    // Has to be taken before the front's balls are appended, when the back of the list is still
    // this side of the seam. The shared pointer keeps the ball alive through the destruction
    // below.
    const std::shared_ptr<Ball> joint = balls_.empty() ? nullptr : balls_.back();
    push_head_all(front.balls_.begin(), front.balls_.end());
    front.balls_.clear();
    if (front.head_region_) set_head_region(front.take_head_region());
    if (joint && game_->roll_state() == 0 && feeder && n > 0) {
        // Both values are read first, because destroying the run may split the chain and give its
        // head region away.
        const int regions_ahead = game_->count_tail_regions_ahead(this);
        const bool held_both = head_region_ && tail_region_;
        Balls removed;
        Sequence* leading = destroy_run_on_join(*joint, removed);
        if (!removed.empty()) {
            game_->destroy_balls(removed, true, true, true, held_both && balls_.empty(), false, regions_ahead, way_, 0, 0,
                                 false, false);
            // remove_run() has set this count to 1, so adding n makes it n + 1 and the next join
            // counts as the following step of the reaction.
            if (leading) leading->connection_count_ += n;
        }
    }
    game_->remove_sequence(&front);
}

// Fills this chain's own members and no more: the balls and regions get no link back to it here.
// Without a game link the destructor reports nothing if the chain is dropped before it is
// attached.
void Sequence::assign_loaded(Way* way, const Motion& motion, BallList balls, std::shared_ptr<ZarvokRegion> head,
                             std::shared_ptr<ZarvokRegion> tail, int connection_count) {
    game_ = nullptr;
    way_ = way;
    motion_ = motion;
    balls_ = std::move(balls);
    head_region_ = std::move(head);
    tail_region_ = std::move(tail);
    connection_count_ = connection_count;
}

}  // namespace tolva::orx::logic
