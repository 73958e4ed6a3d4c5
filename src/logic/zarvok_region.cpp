// Creature regions: following the end ball at a fixed chord, rolling on their own when the end
// changes, and turning toward the way by a rate per pixel moved.
#include "logic/zarvok_region.hpp"

#include <cmath>

#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/sequence.hpp"

namespace tolva::orx::logic {

namespace {
// Keeps a creature's head or tail at a chord from the end ball of its chain. update() picks one of
// two modes each tick: while ball_ is still the chain's end ball, follow() derives the region's
// place from it; otherwise ball_ is dropped and roll() moves the region along the way by motion_.
// Both modes finish in place(), which limits the turn and then stores segment and position.
// follow() does nothing without a ball and roll() needs a chain, so update() checks the chain
// first.
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

ZarvokRegion::ZarvokRegion() : Obj(Point(0, 0), -1) {}

ZarvokRegion::ZarvokRegion(int kind, Sequence* chain) : Obj(Point(0, 0), -1), kind_(kind) { attach(chain); }

Ball* ZarvokRegion::end_ball() const {
    if (!chain_ || chain_->empty()) return nullptr;
    return kind_ == kTail ? &chain_->tail() : &chain_->head();
}

float ZarvokRegion::gap() const {
    // The sign is left to the callers, because follow() searches backward for a tail and roll()
    // compares a signed path distance with this length.
    const float offset = kind_ == kTail ? config::get(config::zarvok_tail_offset) : config::get(config::zarvok_head_offset);
    return Ball::radius() + offset;
}

void ZarvokRegion::attach(Sequence* chain) {
    chain_ = chain;
    Ball* end = end_ball();
    if (!end) return;
    auto& list = chain_->balls();
    ball_ = kind_ == kTail ? list.front() : list.back();
    segment_ = end->segment();
    set_position(end->position());
    // Position and segment are seeded from the ball first, since place() reads the old ones. The
    // direction is set afterwards so that a new region starts aligned with the way instead of
    // turning toward it at the limited rate.
    follow();
    set_direction(chain_->way()->angle(segment_));
}

bool ZarvokRegion::is_attached() const {
    const auto followed = ball_.lock();
    if (!followed || !chain_ || chain_->empty()) return false;
    if (kind_ == kHead) return followed == chain_->balls().back();
    if (kind_ == kTail) return followed == chain_->balls().front();
    return false;
}

void ZarvokRegion::follow() {
    const auto followed = ball_.lock();
    if (!followed || !chain_) return;
    const Way& way = *chain_->way();
    WayPos pos = followed->way_position();
    const float chord = kind_ == kTail ? -gap() : gap();
    float travelled = 0.0f;
    int portal = -1;
    way.move_by_chord(followed->position(), chord, pos, travelled, portal);
    if (game()) post_teleportation(portal, *game());
    place(pos.segment, pos.point, std::fabs(way.distance_between(followed->way_position(), pos)));
}

void ZarvokRegion::place(int segment, Point point, float distance) {
    float target;
    if (const auto followed = ball_.lock()) {
        // Still the region's old position: the new one is stored at the end of place(). The vector
        // points from tail to ball, or from ball to head, so both ends face forward.
        const Point v = kind_ == kTail ? followed->position() - position() : position() - followed->position();
        target = std::atan2(v.x, v.y);
    } else {
        target = chain_->way()->angle(segment_);
    }
    const float allowed = config::get(config::zarvok_speed_rotation) * distance;
    float c = target - direction();
    // Takes the short way round. With target 3.0 and direction -3.0, c is 6.0 and becomes about
    // -0.283, so the region turns back across -pi rather than nearly a full circle.
    if (std::fabs(c) > kPi) c += c > 0.0f ? -kTwoPi : kTwoPi;
    if (allowed >= std::fabs(c)) set_direction(target);
    else set_direction(direction() + (c > 0.0f ? allowed : -allowed));
    segment_ = segment;
    set_position(point);
}

void ZarvokRegion::roll(float dt) {
    Ball* end = end_ball();
    const Way& way = *chain_->way();
    float d = step_motion(motion_, dt);
    WayPos pos{segment_, position()};
    int portal = -1;
    // A copy, because move() overwrites its argument when a closed end stops the walk, while the
    // turn below uses the step that was asked for.
    float moved = d;
    way.move(pos, moved, portal);
    if (game()) post_teleportation(portal, *game());
    if (end) {
        // Positive while the region is beyond the end ball. With a gap of 40, a head 50 ahead
        // keeps rolling and one 30 ahead takes hold; a negative value takes hold too.
        const float g = kind_ == kHead ? way.distance_between(end->way_position(), pos)
                                       : way.distance_between(pos, end->way_position());
        if (g < gap()) {
            auto& list = chain_->balls();
            ball_ = kind_ == kTail ? list.front() : list.back();
        }
    }
    place(pos.segment, pos.point, std::fabs(d));
}

void ZarvokRegion::update(float dt) {
    if (!chain_) return;
    const int l = chain_->way()->layer(segment_);
    // One layer above the way, so layer 2 gives 3, but -1 is passed on unchanged.
    set_layer(l == -1 ? -1 : l + 1);
    if (is_attached()) {
        follow();
        // Copied while attached, so that a later roll starts from the chain's latest speed.
        motion_.x = chain_->speed();
    } else {
        ball_.reset();
        roll(dt);
    }
}

void ZarvokRegion::on_attach() {
    if (!chain_ || !game() || !game()->is_feeder_way(chain_->way())) return;
    const Motion& triple = game()->way_settings(chain_->way()).speed_zarvok_region;
    motion_.y = triple.y;
    // The head gets the opposite sign to the tail; motion_.x is left as it is.
    motion_.z = kind_ == kTail ? triple.z : -triple.z;
}

void ZarvokRegion::on_detach() {
    if (Game* g = game()) g->forget_region(this);
}

}  // namespace tolva::orx::logic
