// Ball movement along its chain's way (turning toward the way, rolling, portal reports), the
// ball-to-ball tests, and the special balls' strengthening.
#include "logic/ball.hpp"

#include <cmath>
#include <limits>

#include "logic/ball_free.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"

namespace tolva::orx::logic {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

// Kind -1/-1 is not the placeholder kind 0/0, so is_placeholder() is false for a default ball.
// Orientation starts at 0 here, while the other constructors keep 1.
Ball::Ball() : Obj(Point(0, 0), -1), kind_{-1, -1}, orientation_(0.0f) {}

Ball::Ball(Point position, int layer, const BallKind& kind) : Obj(position, layer), kind_(kind) {}

Ball::Ball(Point position, int layer, Sequence* sequence, const BallKind& kind)
    : Obj(position, layer), sequence_(sequence), kind_(kind) {}

std::shared_ptr<Obj> Ball::clone() const {
    // Slices on purpose: every kind clones to a plain ball with the same object and ball fields.
    return std::make_shared<Ball>(static_cast<const Ball&>(*this));
}

float Ball::radius() { return config::get(config::ball_radius); }

// The no-colour test comes first, so a wild ball does not match a placeholder: (9, 0) is false,
// (9, 3) is true.
bool Ball::colors_match(int a, int b) {
    if (a == kNoColor || b == kNoColor) return false;
    if (a == kWildColor || b == kWildColor) return true;
    return a == b;
}

// Depth of penetration: with a radius of 10, centres 15 apart give 5, and touching balls give 0.
// Comparing squares first spares the root for balls that are apart.
float Ball::overlap(const Ball& a, const Ball& b) {
    const float diameter = 2.0f * radius();
    const float d2 = length_squared(a.position() - b.position());
    if (d2 >= diameter * diameter) return 0.0f;
    return diameter - std::sqrt(d2);
}

// Two chained balls are measured wherever they stand. A free ball against a chained one counts
// only if the chained ball's segment is hittable.
float Ball::hit_overlap(const Ball& a, const Ball& b) {
    const Ball* chained = a.sequence_ ? &a : (b.sequence_ ? &b : nullptr);
    if (chained == nullptr) return 0.0f;  // two free balls never hit each other
    if ((a.sequence_ && b.sequence_) || chained->chain_way().is_hittable(chained->segment_)) return overlap(a, b);
    return 0.0f;
}

const Way& Ball::chain_way() const { return *sequence_->way(); }

void Ball::update(float dt) {
    if (!sequence_) return;
    set_layer(chain_way().layer(segment_));
    // turn_to_way answers true once the heading is reached, which ends the turning; until then
    // each update continues it.
    if (turning_) turning_ = !turn_to_way(dt * config::get(config::ball_speed_correction_dir));
}

bool Ball::turn_to_way(float max_step) {
    float target = chain_way().angle(segment_);
    // A negative orientation means the ball faces backwards along the way, so its target is half a
    // turn off. Choosing the sign of kPi by the target's sign keeps the result within one half
    // turn of zero.
    if (orientation_ < 0.0f) target = target > 0.0f ? target - kPi : target + kPi;
    float d = target - direction();
    // Takes the short way round: target 3.0 and heading -3.0 differ by 6.0, which becomes about
    // -0.28.
    if (d > kPi) d -= kTwoPi;
    else if (d < -kPi) d += kTwoPi;
    if (std::fabs(d) > kPi / 2.0f) {
        // Turning more than a quarter turn would look wrong; the ball flips its face instead.
        orientation_ = -orientation_;
        // The remaining turn and the target shift by the same half turn, so they still agree: d =
        // 2.5 becomes about -0.64.
        d = d > 0.0f ? d - kPi : d + kPi;
        target = target > 0.0f ? target - kPi : target + kPi;
    }
    bool reached = false;
    float heading;
    // Landing exactly on the target avoids swinging around it; an infinite max_step always ends
    // here.
    if (std::fabs(d) <= max_step) {
        heading = target;
        reached = true;
    } else {
        heading = direction() + (d > 0.0f ? max_step : -max_step);
    }
    if (heading > kPi) heading -= kTwoPi;
    else if (heading < -kPi) heading += kTwoPi;
    set_direction(heading);
    return reached;
}

void Ball::set_way_position(const WayPos& pos, float distance, int portal) {
    // Reported while the ball still has its old segment and position; on_teleport() runs last,
    // when the new ones are in place.
    if (portal >= 0 && game()) post_teleportation(portal, *game());
    if (sequence_) {
        // A portal jump may change the direction abruptly, so the heading snaps at once. Otherwise
        // the turn is limited in proportion to the distance moved.
        const float step = portal >= 0 ? std::numeric_limits<float>::infinity()
                                       : std::fabs(distance) * config::get(config::ball_speed_turning);
        turn_to_way(step);
    }
    segment_ = pos.segment;
    set_position(pos.point);
    // Rolling without slipping: a distance of 5 on a radius of 10 turns the ball by 0.5 radians,
    // and a negative orientation reverses it.
    set_angle(angle() + distance * orientation_ / radius());
    if (portal >= 0) on_teleport();
}

bool Ball::move_along(float distance) {
    WayPos pos = way_position();
    int portal = -1;
    const bool whole = chain_way().move(pos, distance, portal);
    // The position is applied even when the way could not move the whole distance; the caller
    // learns that from the result.
    set_way_position(pos, distance, portal);
    return whole;
}

bool Ball::place_beside(const Ball& other, int side) {
    WayPos pos = way_position();
    float travelled = 0.0f;
    int portal = -1;
    // The spacing is a straight chord between centres, not a length along the way, so the balls
    // also touch exactly on a bend. The side gives its sign, and travelled gets the same sign
    // below because it decides the rolling direction.
    const float chord = 2.0f * radius() * static_cast<float>(side);
    const bool found = chain_way().move_by_chord(other.position(), chord, pos, travelled, portal);
    set_way_position(pos, side < 0 ? -travelled : travelled, portal);
    return found;
}

bool Ball::place_at(const Ball& other, float distance) {
    // Moves only by the difference: if the ball stands at 25 from the other and 20 is wanted, it
    // moves by -5.
    return move_along(distance - chain_way().distance_between(other.way_position(), way_position()));
}

void Ball::give_place_to(const std::shared_ptr<Ball>& ball) {
    Sequence* chain = sequence_;
    if (!chain) return;
    // The newcomer gets chain, segment and position before it is swapped in, so the chain never
    // holds it at a stale place.
    ball->set_sequence(chain);
    ball->set_segment(segment_);
    ball->set_position(position());
    chain->replace_ball(*this, ball);
}

BallBomb::BallBomb() : BallBonus() {}

BallBomb::BallBomb(int layer)
    : BallBonus(Point(0, 0), layer, BallKind{ball_type::bomb, kNoColor}),
      radius_(config::get(config::radius_explosion)) {}

// Only tests the intensive flag and does not set it; intensify_ball sets it after a true answer.
bool BallBomb::intensify() {
    if (is_intensive()) return false;
    radius_ = config::get(config::radius_explosion_intensive);
    return true;
}

BallLightning::BallLightning() : BallBonus() {}

BallLightning::BallLightning(int layer)
    : BallBonus(Point(0, 0), layer, BallKind{ball_type::lightning, kNoColor}),
      width_(config::get(config::width_lightning)) {}

bool BallLightning::intensify() {
    if (is_intensive()) return false;
    width_ = config::get(config::width_lightning_intensive);
    return true;
}

BallAimingHit::BallAimingHit() : BallBonus() {}

BallAimingHit::BallAimingHit(int layer) : BallBonus(Point(0, 0), layer, BallKind{ball_type::aiming_hit, kNoColor}) {}

// Worked out from the flag on each call, so setting the flag is all that strengthens this ball.
float BallAimingHit::aim_radius() const {
    return is_intensive() ? config::get(config::radius_aiming_hit_intensive) : config::get(config::radius_aiming_hit);
}

BallEmpty::BallEmpty() { set_kind(BallKind{ball_type::plain, -1}); }

BallEmpty::BallEmpty(Point position, std::weak_ptr<BallFree> ball_free)
    : Ball(position, -1, BallKind{ball_type::plain, kNoColor}), ball_free_(std::move(ball_free)) {}

BallEmpty::~BallEmpty() {
    // The flying ball bound for this place has nowhere to go once the place is gone.
    try {
        if (const auto flying = ball_free_.lock()) {
            // The is_removed test keeps a flight from being removed twice. finish_connection
            // clears the link beforehand, so a flight that has arrived is not touched here.
            if (Game* g = flying->game(); g && !g->is_removed(flying.get())) g->remove_ball_free(flying.get());
        }
    } catch (...) {
    }
}

void BallEmpty::on_teleport() {
    const auto flying = ball_free_.lock();
    if (!flying) return;
    // finish_connection replaces this placeholder and may destroy a run, which must not happen
    // while the chain is still walking over its balls. During a layout the connection is therefore
    // deferred; otherwise the flight joins at once.
    if (Sequence* chain = sequence(); chain && chain->is_laying_out()) chain->defer_connection(flying);
    else flying->finish_connection();
}

bool intensify_ball(BallBonus& ball) {
    const bool stronger = ball.intensify();
    if (stronger) {
        ball.set_intensive(true);
        if (Game* game = ball.game()) {
            game->object_changed(&ball);
            game->post_action(make_action<GameActionIntensify>(action::intensify, ball.position()));
        }
    }
    return stronger;
}

}  // namespace tolva::orx::logic
