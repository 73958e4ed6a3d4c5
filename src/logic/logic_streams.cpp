// Stream forms of the logic's objects: each writes its version byte, its base's form and its own
// fields, little-endian, field by field. Reading checks what it can at once (finite numbers, counts
// against the bytes left); the game's load checks how the objects fit together.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/errors/exception.hpp"
#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/stream_names.hpp"
#include "logic/stream_read.hpp"

namespace tolva::orx::logic {

using io::IStream;
using io::OStream;

namespace {

// One factory per stored class, registered under its readable name in this order at start-up.
const Factory<Way, 3> f_way;
const Factory<Mission, 3> f_mission;
const Factory<Platform, 3> f_platform;
const Factory<Sequence, 3> f_sequence;
const Factory<Ball, 3> f_ball;
const Factory<BallFree, 3> f_ball_free;
const Factory<BallBomb, 3> f_ball_bomb;
const Factory<BallLightning, 3> f_ball_lightning;
const Factory<BallAimingHit, 3> f_ball_aiming_hit;
const Factory<BallEmpty, 3> f_ball_empty;
const Factory<ZarvokRegion, 3> f_region;
const Factory<BonusWordBonus, 3> f_word_bonus;
const Factory<BonusWordLife, 3> f_word_life;
const Factory<BonusSpeed, 3> f_speed;
const Factory<BonusPullInApplier, 3> f_pull_in_applier;
const Factory<BonusIntensifierApplier, 3> f_intensifier_applier;
const Factory<BonusWildBall, 3> f_b_wild;
const Factory<BonusSlowing, 3> f_b_slowing;
const Factory<BonusGoBack, 3> f_b_go_back;
const Factory<BonusStop, 3> f_b_stop;
const Factory<BonusBomb, 3> f_b_bomb;
const Factory<BonusLightning, 3> f_b_lightning;
const Factory<BonusColorBomb, 3> f_b_color_bomb;
const Factory<BonusPullIn, 3> f_b_pull_in;
const Factory<BonusIntensifier, 3> f_b_intensifier;
const Factory<BonusProgress, 3> f_b_progress;
const Factory<BonusJewel, 3> f_b_jewel;
const Factory<BonusCoin, 3> f_b_coin;
const Factory<BonusLetter, 3> f_b_letter;
const Factory<BonusAimingHit, 3> f_b_aiming_hit;
const Factory<BonusSequenceAcceleration, 3> f_b_acceleration;
const Factory<Door, 3> f_door;
const Factory<Lift, 3> f_lift;

using stream_read::coordinate;
using stream_read::count;
using stream_read::f32;
using stream_read::finite;
using stream_read::i32;
using stream_read::kCoordinateLimit;
using stream_read::kSpeedLimit;
using stream_read::kUnitLimit;
using stream_read::number_text;
using stream_read::point;
using stream_read::refuse;
using stream_read::seconds;
using stream_read::u8;
using stream_read::within;

// Limit for a stored orbit angle, twice the half turn that the value should ever reach.
constexpr float kOneTurn = 6.2831855f;  // radians

// The parts are read in separate statements because C++ does not fix the order in which function
// arguments are evaluated; inside the Point call, y could be read first. Each part is checked on
// its own, not the vector's length.
Point unit_vector(IStream& s, const char* what) {
    const float x = within(s, what, -kUnitLimit, kUnitLimit);
    const float y = within(s, what, -kUnitLimit, kUnitLimit);
    return Point(x, y);
}

// The tables a way derives from its points are computed again, not trusted; a stored value that
// disagrees beyond rounding (a build with other float contractions may differ in the last bits)
// marks a damaged file, which is reported rather than silently mended.
constexpr float kDerivedTolerance = 1.0e-4f;

// The tolerance is relative above 1 and absolute below it. For a computed 250 it is 0.025, so
// 250.02 agrees and 250.03 does not; for 0.5 it is 0.0001. A stored NaN never agrees, because
// every comparison with it is false.
bool agrees(float stored, float computed) {
    // Marks that are absent leave the entry and end distances at an infinity.
    if (!std::isfinite(computed)) return stored == computed;
    return std::fabs(stored - computed) <= kDerivedTolerance * std::max(1.0f, std::fabs(computed));
}

void write_point(OStream& s, Point p) {
    s.write_f32(p.x);
    s.write_f32(p.y);
}
// The leading zero is the motion's own version byte, which read_motion() skips.
void write_motion(OStream& s, const Motion& m) {
    s.write_u8(0);
    s.write_f32(m.x);
    s.write_f32(m.y);
    s.write_f32(m.z);
}
Motion read_motion(IStream& s) {
    u8(s);
    // Named locals keep the reads in the order x, y, z in which write_motion() wrote them.
    const float x = within(s, "a speed", -kSpeedLimit, kSpeedLimit);
    const float y = within(s, "a speed limit", -kSpeedLimit, kSpeedLimit);
    const float z = within(s, "an acceleration", -kSpeedLimit, kSpeedLimit);
    return Motion(x, y, z);
}

}  // namespace

// Takes 12 bytes and has no version byte of its own, so a change of layout needs a new version in
// each class that stores a way position.
void write_way_pos(OStream& s, const WayPos& p) {
    s.write_i32(p.segment);
    write_point(s, p.point);
}

WayPos read_way_pos(IStream& s) {
    WayPos p;
    p.segment = i32(s);
    p.point = point(s, "a way position");
    return p;
}

// ---- Obj, Way, Mission

void Obj::save(OStream& s) const {
    // The base form is 21 bytes: the version, two floats of position, direction, angle and layer.
    // Derived classes write it right after their own version byte, so a change here shifts the
    // fields of them all.
    s.write_u8(0);
    write_point(s, position_);
    s.write_f32(direction_);
    s.write_f32(angle_);
    s.write_i32(layer_);
}

void Obj::load(IStream& s) {
    u8(s);
    const Point p = point(s, "an object's position");
    // Any finite angle is folded into one turn below.
    const float direction = finite(s, "an object's direction");
    const float angle = finite(s, "an object's angle");
    const int layer = i32(s);
    // Applied in one go after the last read, so a read that throws leaves the object as it was.
    reset_after_load(p, fold_angle(direction, 0.0f), fold_angle(angle, 0.0f), layer);
}

// The lengths, distances, first hittable point and portal counts follow from the points and marks,
// but are stored too so that load() can detect damage. Version 1 added open_ended_ and version 2
// the portal counts; both stand at the end, where older bodies simply stop.
void Way::save(OStream& s) const {
    s.write_u8(2);
    // Version byte of the description inside the way, apart from the way's own version above.
    s.write_u8(0);
    s.write_u32(static_cast<io::u32>(desc_.points.size()));
    for (const WayPoint& p : desc_.points) {
        // Each point has its own version byte, which makes 18 bytes a point.
        s.write_u8(0);
        s.write_f32(p.x);
        s.write_f32(p.y);
        s.write_i32(p.layer);
        s.write_bool(p.hittable);
        s.write_i32(p.portal);
    }
    // load() reads the marks back in this same order: entry, end, third.
    for (const WayPos* m : {&desc_.entry_mark, &desc_.end_mark, &desc_.third_mark}) write_way_pos(s, *m);
    s.write_u32(static_cast<io::u32>(lengths_.size()));
    for (float l : lengths_) s.write_f32(l);
    s.write_f32(entry_distance_);
    s.write_f32(end_distance_);
    write_way_pos(s, first_hittable_);
    s.write_bool(open_ended_);
    s.write_u32(static_cast<io::u32>(portal_counts_.size()));
    for (int c : portal_counts_) s.write_i32(c);
}

// Builds a fresh way from the stored description, compares every stored table with the computed
// one and keeps the computed values. Of the fields after the marks, only open_ended_ is taken from
// the stream, as it is not compared with anything.
void Way::load(IStream& s) {
    const int version = u8(s);
    WayDesc desc;
    u8(s);
    const io::u32 n = count(s);
    desc.points.reserve(n);
    // Testing ok() ends the loop when the stream fails, instead of adding points up to the stored
    // count.
    for (io::u32 i = 0; i < n && s.ok(); ++i) {
        WayPoint p;
        u8(s);
        p.x = coordinate(s, "a way point");
        p.y = coordinate(s, "a way point");
        p.layer = i32(s);
        p.hittable = u8(s) != 0;
        p.portal = i32(s);
        desc.points.push_back(p);
    }
    desc.entry_mark = read_way_pos(s);
    desc.end_mark = read_way_pos(s);
    desc.third_mark = read_way_pos(s);
    std::vector<float> lengths(count(s));
    for (float& l : lengths) l = finite(s, "a way's length");
    // Infinite when the mark is absent; compared with the recomputed value below.
    const float entry = f32(s);
    const float end = f32(s);
    const WayPos first = read_way_pos(s);
    // A body of version 0 has no such byte; reading one would take a byte of whatever follows the
    // way.
    const bool open = version >= 1 ? u8(s) != 0 : false;
    std::vector<int> portal_counts;
    if (version >= 2) {
        portal_counts.resize(count(s));
        for (int& c : portal_counts) c = i32(s);
    } else {
        // Zeros of the right length let an old body pass the size test below; they are never
        // compared or kept.
        portal_counts.assign(desc.points.size(), 0);
    }
    // Every operation indexes these tables by point; tables of another length would read past them.
    if (lengths.size() != desc.points.size() || portal_counts.size() != desc.points.size() || desc.points.size() < 2) {
        refuse("a way's tables do not match its points.");
    }
    // The description is moved from here on, so later code must use computed.desc_.
    Way computed(std::move(desc));
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        if (!agrees(lengths[i], computed.lengths_[i])) {
            refuse("a way's length at point " + std::to_string(i) + " (" + number_text(lengths[i]) +
                   ") does not match its points (" + number_text(computed.lengths_[i]) + ").");
        }
    }
    if (!agrees(entry, computed.entry_distance_)) refuse("a way's entry distance does not match its points and entry mark.");
    if (!agrees(end, computed.end_distance_)) refuse("a way's end distance does not match its points and end mark.");
    // The segment is an index and must match exactly; only the coordinates get the rounding
    // tolerance.
    if (first.segment != computed.first_hittable_.segment || !agrees(first.point.x, computed.first_hittable_.point.x) ||
        !agrees(first.point.y, computed.first_hittable_.point.y)) {
        refuse("a way's first hittable point does not match its points.");
    }
    // Older bodies stored no portal counts; the recomputed ones stand for them.
    if (version >= 2 && portal_counts != computed.portal_counts_) refuse("a way's portal counts do not match its points.");
    // Taking the computed floats rather than the stored ones keeps rounding differences from being
    // carried from save to save.
    assign_loaded(std::move(computed.desc_), std::move(computed.lengths_), computed.entry_distance_, computed.end_distance_,
                  computed.first_hittable_, open, std::move(computed.portal_counts_));
}

void Mission::save(OStream& s) const {
    s.write_u8(0);
    s.write_i32(result_);
    s.write_f32(progress_);
    s.write_f32(progress_per_ball_);
}

void Mission::load(IStream& s) {
    u8(s);
    const int result = i32(s);
    const float progress = finite(s, "the mission's progress");
    // A mission needs at least one ball, and no ball is worth more than the whole (100.001 %).
    const float per_ball = within(s, "the mission's progress per ball", 0.0f, 101.0f);
    // Progress is a percentage, and 0 and 100 themselves are accepted. A NaN would pass both
    // progress comparisons, so the read through finite() above must stay.
    if (result < 0 || result > 2 || progress < 0.0f || progress > 100.0f) {
        tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: the mission's result or progress is out of range.");
    }
    assign_loaded(result, progress, per_ball);
}

// ---- Balls

void Ball::save(OStream& s) const {
    s.write_u8(0);
    Obj::save(s);
    std::shared_ptr<Sequence> chain;
    // The ball knows its chain only by a plain pointer, while the stream takes shared pointers, so
    // the owner is looked up among the game's chains. Without a game, or if the chain is not in
    // its list, null is written and the ball loads without a chain.
    if (sequence_ && game()) {
        for (const auto& c : game()->sequences()) {
            if (c.get() == sequence_) chain = c;
        }
    }
    s << chain;
    s.write_i32(segment_);
    // Version byte of the ball's kind, the colour and type that follow.
    s.write_u8(0);
    s.write_i32(kind_.color);
    s.write_i32(kind_.type);
    s.write_f32(orientation_);
    s.write_bool(turning_);
}

void Ball::load(IStream& s) {
    u8(s);
    Obj::load(s);
    std::shared_ptr<Sequence> chain;
    s >> chain;
    // Only the address is kept. The chain may still be in the middle of its own load when its
    // balls are read, so nothing in it may be used here, and something else has to own it
    // afterwards.
    sequence_ = chain.get();
    segment_ = i32(s);
    u8(s);
    kind_.color = i32(s);
    kind_.type = i32(s);
    // The sign of the ball's spin: +1, -1, or 0 for a ball that does not roll.
    orientation_ = within(s, "a ball's orientation", -1.0f, 1.0f);
    turning_ = u8(s) != 0;
}

// Each level of the hierarchy writes its version byte and then its base's whole form. A BallBomb
// therefore begins with four version bytes, for BallBomb, BallBonus, Ball and Obj, before the
// position, and its radius comes last.
void BallBonus::save(OStream& s) const {
    s.write_u8(0);
    Ball::save(s);
    s.write_bool(intensive_);
}

void BallBonus::load(IStream& s) {
    u8(s);
    Ball::load(s);
    intensive_ = u8(s) != 0;
}

void BallBomb::save(OStream& s) const {
    s.write_u8(0);
    BallBonus::save(s);
    s.write_f32(radius_);
}

// Must call the base's load at the same point where save() called the base's save, or every later
// field is read from the wrong place.
void BallBomb::load(IStream& s) {
    u8(s);
    BallBonus::load(s);
    radius_ = within(s, "a bomb's radius", 0.0f, kCoordinateLimit);
}

void BallLightning::save(OStream& s) const {
    s.write_u8(0);
    BallBonus::save(s);
    s.write_f32(width_);
}

void BallLightning::load(IStream& s) {
    u8(s);
    BallBonus::load(s);
    width_ = within(s, "a lightning's width", 0.0f, kCoordinateLimit);
}

void BallEmpty::save(OStream& s) const {
    s.write_u8(0);
    Ball::save(s);
    // If the flying ball is already gone, lock() gives null and the link is saved as empty.
    s << ball_free_.lock();
}

void BallEmpty::load(IStream& s) {
    u8(s);
    Ball::load(s);
    // The link is weak, so the flying ball lasts only if it has another owner.
    s >> ball_free_;
}

// ---- Chains and regions

void Sequence::save(OStream& s) const {
    s.write_u8(0);
    std::shared_ptr<Way> way;
    // The chain's way is a plain pointer; the game supplies the shared pointer the stream needs.
    // Without a game or a way, null is written.
    if (game_ && way_) way = game_->way_ptr(way_);
    s << way;
    write_motion(s, motion_);
    s.write_u32(static_cast<io::u32>(balls_.size()));
    // Balls are saved in list order, and load() appends them in the same order, which preserves
    // their places in the chain.
    for (const auto& b : balls_) s << b;
    s << head_region_ << tail_region_;
    s.write_i32(connection_count_);
}

void Sequence::load(IStream& s) {
    u8(s);
    std::shared_ptr<Way> way;
    s >> way;
    // The game owns its ways; the chain keeps a plain pointer that the game's load checks.
    s.object_map().insert(way);
    const Motion motion = read_motion(s);
    BallList balls;
    const io::u32 n = count(s);
    for (io::u32 i = 0; i < n && s.ok(); ++i) {
        std::shared_ptr<Ball> b;
        s >> b;
        // Refused here so that code walking the chain can use each ball without testing it for
        // null.
        if (!b) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: a chain holds an empty ball.");
        balls.push_back(std::move(b));
    }
    std::shared_ptr<ZarvokRegion> head, tail;
    s >> head >> tail;
    const int connections = i32(s);
    // Everything is read into locals first, so a chain that fails halfway is not left with a mix
    // of old and new fields. The way goes in as a plain pointer, because this function's own hold
    // on it ends at the return.
    assign_loaded(way.get(), motion, std::move(balls), std::move(head), std::move(tail), connections);
}

void ZarvokRegion::save(OStream& s) const {
    s.write_u8(0);
    Obj::save(s);
    std::shared_ptr<Sequence> chain;
    // Same search as in Ball::save(): the plain chain pointer becomes a shared one, or null if the
    // game does not list it.
    if (chain_ && game()) {
        for (const auto& c : game()->sequences()) {
            if (c.get() == chain_) chain = c;
        }
    }
    s << chain;
    s.write_i32(kind_);
    s.write_i32(segment_);
    s << ball_.lock();
    write_motion(s, motion_);
}

void ZarvokRegion::load(IStream& s) {
    u8(s);
    Obj::load(s);
    std::shared_ptr<Sequence> chain;
    s >> chain;
    chain_ = chain.get();
    kind_ = i32(s);
    segment_ = i32(s);
    // Weak like the saved link: the region does not keep its ball alive.
    s >> ball_;
    motion_ = read_motion(s);
}

// ---- Flying balls

void BallFree::save(OStream& s) const {
    // Fields came in with these versions: 1 knock_level_, 2 the creature links, 3
    // orbit_last_position_, 4 orbit_rest_, 5 combo_level_. All but orbit_last_position_ stand at
    // the end; that one sits in the middle, so load() must test the version there as well.
    s.write_u8(5);
    s << ball_;
    write_motion(s, motion_);
    write_point(s, heading_);
    s.write_bool(collides_);
    s.write_bool(connecting_);
    s.write_bool(rolling_);
    write_way_pos(s, landing_);
    s.write_u32(static_cast<io::u32>(touched_.size()));
    for (const auto& t : touched_) s << t;
    s << placeholder_;
    write_point(s, placeholder_last_);
    s << orbit_ball_ << orbit_last_;
    write_point(s, orbit_last_position_);
    s.write_u32(static_cast<io::u32>(contour_contacts_.size()));
    for (const auto& c : contour_contacts_) s << c;
    s << contour_ball_;
    write_point(s, contour_ball_last_);
    s.write_u32(static_cast<io::u32>(contacts_.size()));
    // Each contact is stored as its key followed by the ball, and load() puts the pairs back
    // through emplace().
    for (const auto& [key, b] : contacts_) {
        s.write_f32(key);
        s << b;
    }
    s.write_i32(knock_level_);
    s << creature_head_ << creature_tail_;
    s.write_f32(orbit_rest_);
    s.write_i32(combo_level_);
}

void BallFree::load(IStream& s) {
    const int version = u8(s);
    // The game pointer is not stored; the flying ball has no game until its new owner sets one.
    game_ = nullptr;
    s >> ball_;
    motion_ = read_motion(s);
    heading_ = unit_vector(s, "a flight heading");
    collides_ = u8(s) != 0;
    connecting_ = u8(s) != 0;
    rolling_ = u8(s) != 0;
    landing_ = read_way_pos(s);
    // Sizes the list first and then fills the entries in place, replacing whatever was there.
    touched_.assign(count(s), {});
    for (auto& t : touched_) s >> t;
    s >> placeholder_;
    placeholder_last_ = point(s, "a placeholder position");
    s >> orbit_ball_ >> orbit_last_;
    // In older bodies the next bytes already belong to the contour contacts. The member then keeps
    // the value it had.
    if (version >= 3) orbit_last_position_ = point(s, "an orbit position");
    contour_contacts_.assign(count(s), {});
    for (auto& c : contour_contacts_) s >> c;
    s >> contour_ball_;
    contour_ball_last_ = point(s, "a contour ball position");
    // Entries are added one by one below, so old ones have to go first.
    contacts_.clear();
    const io::u32 n = count(s);
    for (io::u32 i = 0; i < n && s.ok(); ++i) {
        const float key = within(s, "a flying ball's contact overlap", -kCoordinateLimit, kCoordinateLimit);
        std::weak_ptr<Ball> b;
        s >> b;
        contacts_.emplace(key, b);
    }
    // Older bodies get neutral values for the numbers they lack: knock level 0, no orbit angle
    // left and, below, combo level 1 rather than 0.
    knock_level_ = version >= 1 ? i32(s) : 0;
    if (version >= 2) s >> creature_head_ >> creature_tail_;
    // What is left of a turn round the orbit, never more than half a turn either way.
    orbit_rest_ = version >= 4 ? within(s, "an orbit angle", -kOneTurn, kOneTurn) : 0.0f;
    combo_level_ = version >= 5 ? i32(s) : 1;
}

// ---- Platform, lift, door

void Platform::save(OStream& s) const {
    s.write_u8(0);
    Obj::save(s);
    s << ball_;
    s.write_f32(next_shot_time_);
    s.write_f32(min_x_);
    s.write_f32(max_x_);
}

// Reads the loaded ball, the shot time and the limits of travel in the order save() wrote them.
void Platform::load(IStream& s) {
    u8(s);
    Obj::load(s);
    s >> ball_;
    next_shot_time_ = seconds(s, "the next shot time");
    min_x_ = coordinate(s, "the platform's limit");
    max_x_ = coordinate(s, "the platform's limit");
}

void Lift::save(OStream& s) const {
    s.write_u8(0);
    Obj::save(s);
    s.write_i32(state_);
    write_point(s, top_);
    write_point(s, bottom_);
    // Both links are weak, so a chain or door that no longer exists is saved as null.
    s << chain_.lock() << door_.lock();
}

void Lift::load(IStream& s) {
    u8(s);
    Obj::load(s);
    state_ = i32(s);
    // Checked at once because tick() would do nothing for an unknown number, leaving the lift
    // stuck and LiftSystem::is_busy() true for good.
    if (state_ < kIdle || state_ > kSinking) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: the lift's state is unknown.");
    top_ = point(s, "the lift's top");
    bottom_ = point(s, "the lift's bottom");
    // The lift and the door refer to each other only weakly. Whoever loads them has to hold both
    // until LiftSystem::replace() takes them over.
    s >> chain_ >> door_;
}

void Door::save(OStream& s) const {
    s.write_u8(0);
    Obj::save(s);
    s.write_f32(openness_);
    s.write_i32(state_);
    s << lift_.lock();
}

void Door::load(IStream& s) {
    u8(s);
    Obj::load(s);
    // The ends are allowed: 0 is a shut door and 1 a fully open one, the values at which tick()
    // stops.
    openness_ = within(s, "the door's openness", 0.0f, 1.0f);
    state_ = i32(s);
    // An unknown state would never move on in Door::tick(), so the door would count as busy for
    // ever.
    if (state_ < kClosed || state_ > kOpening) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: the door's state is unknown.");
    s >> lift_;
}

// ---- Falling bonuses, effects, words

void BonusFall::save(OStream& s) const {
    s.write_u8(0);
    Obj::save(s);
    write_point(s, velocity_);
    s.write_i32(kind_);
    s.write_string(name_);
}

void BonusFall::load(IStream& s) {
    u8(s);
    Obj::load(s);
    // Two statements again, so that x is surely read before y.
    const float vx = within(s, "a bonus's velocity", -kSpeedLimit, kSpeedLimit);
    const float vy = within(s, "a bonus's velocity", -kSpeedLimit, kSpeedLimit);
    velocity_ = Point(vx, vy);
    kind_ = i32(s);
    s.read_string(name_);
    // The manager is not part of the saved form; it has to be set again before the bonus can use
    // it.
    manager_ = nullptr;
}

void BonusColorBomb::save(OStream& s) const {
    s.write_u8(0);
    BonusFall::save(s);
    s.write_i32(color_);
}
void BonusColorBomb::load(IStream& s) {
    u8(s);
    BonusFall::load(s);
    color_ = i32(s);
}
void BonusJewel::save(OStream& s) const {
    s.write_u8(0);
    BonusFall::save(s);
    s.write_i32(jewel_);
}
void BonusJewel::load(IStream& s) {
    u8(s);
    BonusFall::load(s);
    jewel_ = i32(s);
    // The game draws a jewel below the number of grades; anything else would pay points that
    // overflow the score when caught.
    const int grades = std::max(config::get(config::jewels_quantity), 1);
    if (jewel_ < 0 || jewel_ >= grades) {
        tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: a jewel's grade " + std::to_string(jewel_) +
                                                          " is not one of the " + std::to_string(grades) + " grades.");
    }
}
void BonusLetter::save(OStream& s) const {
    s.write_u8(0);
    BonusFall::save(s);
    // The cast keeps the byte pattern of a negative char: -28 is written as 228, and the cast in
    // load() turns it back into -28.
    s.write_u8(static_cast<std::uint8_t>(letter_));
}
void BonusLetter::load(IStream& s) {
    u8(s);
    BonusFall::load(s);
    letter_ = static_cast<char>(u8(s));
}

void BonusBase::save(OStream& s) const {
    s.write_u8(0);
    s.write_i32(kind_);
}

void BonusBase::load(IStream& s) {
    u8(s);
    // Effects are loaded without a game, which has to be set before they act on it.
    game_ = nullptr;
    kind_ = i32(s);
}

// The effect's kind comes first through the base, then the duration and the end time; load() reads
// both times through seconds().
void BonusSpeed::save(OStream& s) const {
    s.write_u8(0);
    BonusBase::save(s);
    s.write_f32(duration_);
    s.write_f32(end_time_);
}
void BonusSpeed::load(IStream& s) {
    u8(s);
    BonusBase::load(s);
    duration_ = seconds(s, "an effect's duration");
    end_time_ = seconds(s, "an effect's end");
}
void BonusPullInApplier::save(OStream& s) const {
    s.write_u8(0);
    BonusBase::save(s);
    s.write_f32(end_time_);
}
void BonusPullInApplier::load(IStream& s) {
    u8(s);
    BonusBase::load(s);
    end_time_ = seconds(s, "an effect's end");
}
void BonusIntensifierApplier::save(OStream& s) const {
    s.write_u8(0);
    BonusBase::save(s);
    s.write_i32(count_);
}
void BonusIntensifierApplier::load(IStream& s) {
    u8(s);
    BonusBase::load(s);
    count_ = i32(s);
    // Each try repeats every effect this many times; a huge count would stall the game.
    if (count_ < 0 || count_ > 16) tolva::throw_runtime_error(TOLVA_RAISE_POINT, "Saved game: an intensifier's count is out of range.");
}

// Has no base form to write. Each letter takes three bytes, its version, the character and the
// collected flag, so a word of five letters takes 1 + 4 + 15 = 20 bytes.
void BonusWord::save(OStream& s) const {
    s.write_u8(0);
    s.write_u32(static_cast<io::u32>(letters_.size()));
    for (const WordLetter& l : letters_) {
        s.write_u8(0);
        s.write_u8(static_cast<std::uint8_t>(l.letter));
        s.write_bool(l.collected);
    }
}

void BonusWord::load(IStream& s) {
    u8(s);
    game_ = nullptr;
    // Replaces all the letters, so nothing of an earlier word or its collected flags remains.
    letters_.assign(count(s), WordLetter{});
    for (WordLetter& l : letters_) {
        u8(s);
        l.letter = static_cast<char>(u8(s));
        l.collected = u8(s) != 0;
    }
}

}  // namespace tolva::orx::logic
