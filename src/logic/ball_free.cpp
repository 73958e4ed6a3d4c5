// Flying balls: free flight, contacts, consuming a run, knocking a ball out, connecting to the
// placeholder (rolling around a neighbour across a portal), rolling on the contour, landing.
#include "logic/ball_free.hpp"

#include <algorithm>
#include <cmath>

#include "logic/config.hpp"
#include "logic/game.hpp"
#include "logic/search.hpp"
#include "logic/sequence.hpp"
#include "logic/zarvok_region.hpp"

namespace tolva::orx::logic {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

// Adds or takes one full turn at most, which is enough for the difference of two atan2 results:
// 6.0 becomes about -0.28.
float wrap_pi(float a) {
    if (a > kPi) a -= kTwoPi;
    else if (a < -kPi) a += kTwoPi;
    return a;
}

float angle_of(Point v) { return std::atan2(v.y, v.x); }

Point unit(Point v, Point fallback) {
    const float l2 = length_squared(v);
    // A zero vector has no direction, and dividing by its length would spoil the heading, so the
    // fallback is used.
    return l2 > 0.0f ? v / std::sqrt(l2) : fallback;
}

// Speed relative to a limit, at least 1: a chain faster than its limit drags the orbit along.
float speed_factor(float speed, float limit) {
    // A zero limit means no scaling and avoids the division. Otherwise a speed of 30 over a limit
    // of 20 gives 1.5, and a speed of 10 still gives 1.
    if (limit == 0.0f) return 1.0f;
    return std::max(1.0f, std::fabs(speed) / std::fabs(limit));
}

}  // namespace

// Picks the direction closest to w whose path stays at least clearance away from both neighbours.
// The candidates are w itself and two tangents per neighbour, hence five places. If all are
// blocked, w is returned unchanged.
Point knock_direction(Point w, Point origin, const Ball* behind, const Ball* ahead, float clearance) {
    const float c2 = clearance * clearance;
    Point candidates[5];
    int count = 0;
    candidates[count++] = w;
    const Ball* blockers[2] = {behind, ahead};
    for (const Ball* b : blockers) {
        if (!b) continue;
        const Point d = b->position() - origin;
        const float d2 = length_squared(d);
        if (d2 <= c2) continue;  // inside the clearance there is no tangent
        const Point n = unit(Point(-d.y, d.x), Point(0, 0));
        // Sideways offset at the blocker's distance that makes the line tangent to the clearance
        // circle. With clearance 3 and distance 5 it is sqrt(9 * 25 / 16) = 3.75, so the direction
        // leans by a slope of 0.75.
        const float f = std::sqrt(c2 * d2 / (d2 - c2));
        candidates[count++] = unit(d + n * f, w);
        candidates[count++] = unit(d - n * f, w);
    }
    auto blocked = [&](Point p) {
        for (const Ball* b : blockers) {
            if (!b) continue;
            const Point e = b->position() - origin;
            const float a = dot(p, e);
            // p has unit length, so a is the distance along the path and |e|² - a² the squared
            // miss distance. Blockers behind the origin are ignored. The small addend lets the
            // tangents themselves pass despite rounding.
            if (a >= 0.0f && length_squared(e) - a * a + 0.001f < c2) return true;
        }
        return false;
    };
    Point best = w;
    bool found = false;
    float best_dot = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (blocked(candidates[i])) continue;
        const float d = dot(candidates[i], w);
        // For unit vectors a larger dot product means a smaller angle to w, so an unblocked w
        // wins.
        if (!found || d > best_dot) {
            best = candidates[i];
            best_dot = d;
            found = true;
        }
    }
    return best;
}

void explode(BallBomb& bomb, Game& game) {
    game.post_action(make_action<GameActionExplosion>(action::explosion, bomb.position(), bomb.is_intensive()));
    FindBallsInCircle_WithOutEntryWay search(game, bomb.position(), bomb.blast_radius());
    search.find();
    search.destroy_found();
}

BallFree::BallFree() { landing_.segment = -1; }

BallFree::BallFree(Game* game, std::shared_ptr<Ball> ball, const Motion& motion, Point heading, bool collides,
                   int combo_level, int knock_level, std::weak_ptr<ZarvokRegion> creature_head,
                   std::weak_ptr<ZarvokRegion> creature_tail)
    : game_(game),
      ball_(std::move(ball)),
      motion_(motion),
      heading_(heading),
      collides_(collides),
      knock_level_(knock_level),
      combo_level_(combo_level),
      creature_head_(std::move(creature_head)),
      creature_tail_(std::move(creature_tail)) {
    ball_->set_layer(kFlightLayer);
    // Segment -1 marks that no landing place is known; it stays so when the contour has fewer than
    // two points.
    landing_.segment = -1;
    const Way* contour = game_->contour().get();
    if (!contour || contour->point_count() < 2) return;
    // On a hit landing_ is filled and the heading stays as given. Otherwise the flight is bent
    // toward whichever contour end lies at the smaller angle to the heading.
    if (contour->ray_hit(ball_->position(), heading_, landing_)) return;
    const Point u1 = unit(contour->points().front().point() - ball_->position(), heading_);
    const Point u2 = unit(contour->points().back().point() - ball_->position(), heading_);
    if (dot(heading_, u2) > dot(heading_, u1)) {
        landing_ = contour->last_pos();
        // The heading must point exactly at the landing point, because passed() measures arrival
        // along the heading.
        heading_ = u2;
    } else {
        landing_ = contour->first_pos();
        heading_ = u1;
    }
}

BallFree::~BallFree() {
    // Reports to the view must not escape a destructor; the objects go away regardless.
    try {
        // ball_ is null once give_up_ball has handed it to a chain, so a ball that found its place
        // stays in the game.
        if (ball_ && game_) game_->remove_object(ball_);
        // A flight that never joined a game (read from a stream and dropped) touches nothing.
        if (auto p = game_ ? placeholder_.lock() : nullptr) {
            // The link is cut first, so that the placeholder does not reach back to this flight
            // while it is taken out of its chain.
            p->set_ball_free({});
            if (Sequence* chain = p->sequence()) {
                Sequence* leading = nullptr;
                chain->take_ball(*p, leading);
            }
        }
    } catch (...) {
    }
}

std::shared_ptr<BallFree> BallFree::self() const { return game_->ball_free_ptr(this); }

// Call this before remove_ball_free: with ball_ empty, neither on_removed nor the destructor takes
// the ball out of the game.
std::shared_ptr<Ball> BallFree::give_up_ball() {
    auto b = std::move(ball_);
    ball_.reset();
    return b;
}

void BallFree::on_removed() {
    if (ball_) {
        game_->remove_object(ball_);
        ball_.reset();
    }
}

void BallFree::detach_from_game() {
    if (ball_ && game_) game_->remove_object(ball_);
    // ball_ is kept, so attach_to_game can enter it again. The null game_ also makes the
    // destructor leave the placeholder alone.
    game_ = nullptr;
}

void BallFree::attach_to_game(Game* game) {
    game_ = game;
    if (ball_) {
        ball_->set_game(game);
        game->add_object(ball_);
    }
}

bool BallFree::passed(Point target, float dt) const {
    const Point d = target - ball_->position();
    // True when the target lies behind already or would after one more step. With the target 4
    // ahead, speed 300 and dt 0.02, the step of 6 would overshoot, so the flight counts as
    // arrived.
    return dot(heading_, d) <= 0.0f || dot(heading_, d - heading_ * (motion_.x * dt)) <= 0.0f;
}

void BallFree::register_contact(const std::weak_ptr<Ball>& chain_ball) {
    if (!collides_) return;
    const auto b = chain_ball.lock();
    // Balls without a colour, placeholders among them, cannot be hit.
    if (!b || !ball_ || b->color() == kNoColor) return;
    for (const auto& t : touched_) {
        if (t.lock() == b) return;
    }
    // Keyed by overlap; process_contacts takes the last entry as the ball that was hit.
    contacts_.emplace(Ball::hit_overlap(*ball_, *b), chain_ball);
}

void BallFree::update(float dt) {
    // Contacts gathered since the last update are settled before moving. They may consume the
    // ball, blow it up, start rolling or start a connection, so the state is tested again
    // afterwards.
    process_contacts();
    if (!ball_ || game_->is_removed(this)) return;
    if (connecting_) move_connecting(dt);
    if (rolling_) {
        roll_on_contour(dt);
        if (!ball_) return;
    }
    // A separate test rather than an else: roll_on_contour may just have stopped the rolling, and
    // the ball then flies on within the same update.
    if (!connecting_ && !rolling_) {
        const float d = step_motion(motion_, dt);
        ball_->set_position(ball_->position() + heading_ * d);
    }
    if (connecting_) {
        if (auto p = placeholder_.lock(); p && passed(p->position(), dt)) finish_connection();
    } else if (!rolling_ && passed(landing_.point, dt)) {
        land();
    }
    // Both are valid for one update only; process_contacts finds them anew next time.
    contour_contacts_.clear();
    orbit_ball_.reset();
    if (ball_) ball_->step(dt);
}

void BallFree::process_contacts() {
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        const auto b = it->second.lock();
        // Balls that died or left their chain since the contact are dropped, because the code
        // below uses the hit ball's sequence without testing it.
        if (!b || !b->sequence()) it = contacts_.erase(it);
        else ++it;
    }
    if (!ball_) {
        contacts_.clear();
        return;
    }
    if (connecting_) {
        const auto p = placeholder_.lock();
        Sequence* chain = p ? p->sequence() : nullptr;
        auto beside_across_portal = [&](const Ball& b) {
            return chain && chain->are_adjacent(*p, b) && chain->way()->portal_between(p->segment(), b.segment());
        };
        const auto last = orbit_last_.lock();
        // The neighbour already being rolled around is kept as long as it still qualifies, so the
        // ball does not switch between two of them. Only a neighbour on the far side of a portal
        // from the placeholder is orbited.
        if (last && beside_across_portal(*last)) {
            orbit_ball_ = last;
        } else {
            orbit_last_.reset();
            for (const auto& [overlap, weak] : contacts_) {
                if (const auto b = weak.lock(); b && beside_across_portal(*b)) orbit_ball_ = b;
            }
        }
    } else if (rolling_) {
        for (const auto& [overlap, weak] : contacts_) {
            const auto b = weak.lock();
            // While rolling, contour balls matter only as candidates for closing a small gap in
            // roll_on_contour.
            if (b && b->sequence()->way() == game_->contour().get()) contour_contacts_.push_back(weak);
        }
    } else if (!contacts_.empty()) {
        const std::shared_ptr<Ball> hit = std::prev(contacts_.end())->second.lock();
        Sequence& chain = *hit->sequence();
        contacts_.clear();
        // A copy of a bomb keeps its kind but not its blast; it flies on as a plain ball.
        if (const auto bomb = std::dynamic_pointer_cast<BallBomb>(ball_); bomb && bomb->type() == ball_type::bomb) {
            explode(*bomb, *game_);
            return;
        }
        game_->post(action::ball_free_hit);
        const bool feeder = game_->is_feeder_way(chain.way());
        if (config::get(config::ball_free_consume_when_collide) && feeder && Ball::colors_match(hit->color(), ball_->color())) {
            Sequence::Position first;
            int ahead = 0, behind = 0;
            chain.count_run(*hit, first, ahead, behind);
            // The counts leave out the hit ball, so one more matching ball beside it is enough:
            // two from the chain and the shot make three.
            if (ahead + behind >= 1) {
                // A wild shot can join two runs of different colours. If the hit ball ends its
                // run, the run beyond is added: hit red with one red behind, then two blue ahead,
                // gives ahead = 2 and removes four chain balls.
                if (ball_->color() == kWildColor) {
                    if (ahead == 0) {
                        if (auto* next = chain.neighbour(*hit, 1)) {
                            Sequence::Position f2;
                            int a2 = 0, b2 = 0;
                            chain.count_run(**next, f2, a2, b2);
                            ahead = a2 + 1;
                        }
                    } else if (behind == 0) {
                        if (auto* prev = chain.neighbour(*hit, -1)) {
                            Sequence::Position f2;
                            int a2 = 0, b2 = 0;
                            chain.count_run(**prev, f2, a2, b2);
                            behind = b2 + 1;
                            // The removal now has to start at the beginning of the earlier run.
                            first = f2;
                        }
                    }
                }
                // Regions are read before remove_run, which may empty the chain. Below, whole
                // needs both facts: the chain had a region at each end before and has no balls
                // after.
                const int regions_ahead = game_->count_tail_regions_ahead(&chain);
                const bool held_both = chain.head_region() && chain.tail_region();
                Sequence::Balls removed;
                chain.remove_run(first, ahead + behind + 1, removed);
                removed.push_back(ball_);
                const bool high = std::fabs(chain.speed()) > game_->way_settings(chain.way()).speed_forward.y;
                const bool whole = chain.empty() && held_both;
                game_->destroy_balls(removed, true, true, true, whole, true, regions_ahead, chain.way(), combo_level_,
                                     knock_level_, false, high);
                game_->remove_ball_free(this);
                return;
            }
        }
        // On the contour the ball rolls round the one it hit; on a feeder way it knocks that ball
        // out. A chain on another way does not stop the flight.
        if (chain.way() == game_->contour().get()) {
            rolling_ = true;
            contour_ball_ = hit;
            contour_ball_last_ = hit->position();
            contour_contacts_.push_back(hit);
        } else if (feeder) {
            knock(*hit, chain);
        }
    }
    contacts_.clear();
}

void BallFree::knock(Ball& hit, Sequence& chain) {
    std::weak_ptr<BallEmpty> placeholder;
    // The hit ball leaves the chain and a placeholder holds its place. From here on this flight
    // steers for the placeholder, while the knocked ball sets off as a flight of its own.
    const std::shared_ptr<Ball> knocked = chain.insert_placeholder(hit, self(), placeholder);
    placeholder_ = placeholder;
    const auto p = placeholder.lock();
    placeholder_last_ = p->position();
    const Way& way = *chain.way();
    auto counted_neighbour = [&](int side) -> const Ball* {
        const auto* n = chain.neighbour(*p, side);
        // A neighbour beyond a portal is next in the chain but not in space, so it does not narrow
        // the knock direction.
        if (!n || way.portal_between(p->segment(), (*n)->segment())) return nullptr;
        return n->get();
    };
    const Ball* behind = counted_neighbour(-1);
    const Ball* ahead = counted_neighbour(+1);
    // The knocked ball never counts the placeholder's neighbours as contacts, across a portal or not.
    const auto* behind_node = chain.neighbour(*p, -1);
    const auto* ahead_node = chain.neighbour(*p, +1);
    const std::shared_ptr<Ball> behind_ptr = behind_node ? *behind_node : nullptr;
    const std::shared_ptr<Ball> ahead_ptr = ahead_node ? *ahead_node : nullptr;
    // The wish is straight on from the shot through the knocked ball. With radius 10 the clearance
    // is 16, less than the 20 to a touching neighbour, so a tangent past it exists.
    const Point w = knock_direction(unit(knocked->position() - ball_->position(), heading_), knocked->position(), behind,
                                    ahead, 1.6f * Ball::radius());
    std::weak_ptr<ZarvokRegion> head, tail;
    // Both searches start with this chain itself and stop at the first region found. The new
    // flight carries the two regions along for check_knock_medal when it comes to rest.
    for (Sequence* s = &chain; s; s = game_->next_sequence_on_way(s)) {
        if (s->head_region()) {
            head = s->head_region();
            break;
        }
    }
    for (Sequence* s = &chain; s; s = game_->previous_sequence_on_way(s)) {
        if (s->tail_region()) {
            tail = s->tail_region();
            break;
        }
    }
    int run_ahead = 0, run_behind = 0;
    chain.count_same_color(*p, ball_->color(), run_ahead, run_behind);
    // The combo level rises only if the arriving shot completes a run: one match ahead, one behind
    // and the shot make three.
    const bool run = run_ahead + run_behind + 1 >= 3;
    // The knocked ball takes over motion_, so it must be created before the connection speed
    // replaces that value below.
    auto flying = std::make_shared<BallFree>(game_, knocked, motion_, w, true, combo_level_ + (run ? 1 : 0),
                                             knock_level_ + 1, head, tail);
    // The new flight starts out right among these balls; without the marks it would register them
    // as hits at once.
    if (behind_ptr) flying->add_touched(behind_ptr);
    if (ahead_ptr) flying->add_touched(ahead_ptr);
    flying->add_touched(ball_);
    game_->add_ball_free(flying);
    connecting_ = true;
    const float c = config::get(config::ball_free_connection_speed);
    motion_ = Motion(c, c, 0);
}

void BallFree::move_connecting(float dt) {
    const auto p = placeholder_.lock();
    if (!p) return;
    const auto orbit = orbit_ball_.lock();
    const auto last = orbit_last_.lock();
    const bool was_orbiting = orbit && orbit == last;
    // First the ball is carried by as much as its reference, the orbited ball or the placeholder,
    // has moved since the last update. Otherwise a moving chain would run away from it.
    if (was_orbiting) ball_->set_position(ball_->position() + (orbit->position() - orbit_last_position_));
    else ball_->set_position(ball_->position() + (p->position() - placeholder_last_));
    orbit_last_.reset();
    placeholder_last_ = p->position();
    heading_ = unit(p->position() - ball_->position(), heading_);
    if (orbit) {
        orbit_last_ = orbit;
        orbit_last_position_ = orbit->position();
        const Sequence* chain = orbit->sequence();
        // Outside feeder ways the limit is 0, which makes speed_factor return 1.
        const float limit = game_->is_feeder_way(chain->way()) ? game_->way_settings(chain->way()).speed_forward.y : 0.0f;
        const float s = dt * config::get(config::ball_free_angular_velocity) * speed_factor(chain->speed(), limit);
        const float a1 = angle_of(ball_->position() - orbit->position());
        const float a2 = angle_of(p->position() - orbit->position());
        float d = wrap_pi(a2 - a1);
        // If the arc left over from the last update is shorter than the newly measured one, it is
        // used, so that moving ends cannot lengthen the roll or turn it round.
        if (was_orbiting && std::fabs(orbit_rest_) < std::fabs(d)) d = orbit_rest_;
        float theta;
        if (s >= std::fabs(d)) {
            ball_->turn_by(d);
            theta = a2;
            orbit_rest_ = 0.0f;
        } else {
            // With s = 0.2 and d = -0.5 the ball turns by -0.2 and -0.3 is left for the next
            // update.
            const float e = d > 0.0f ? s : -s;
            ball_->turn_by(e);
            theta = a1 + e;
            orbit_rest_ = d - e;
        }
        const float diameter = 2.0f * Ball::radius();
        ball_->set_position(orbit->position() + Point(std::cos(theta), std::sin(theta)) * diameter);
        // Rolled round to face a place that lies further off than one diameter (the two ends of a
        // portal need not touch): held on the orbit the shot would never get there, so it lets go
        // and flies the rest of the way.
        if (orbit_rest_ == 0.0f && length_squared(p->position() - orbit->position()) > diameter * diameter) {
            orbit_last_.reset();
        }
    } else {
        const float d = step_motion(motion_, dt);
        ball_->set_position(ball_->position() + heading_ * d);
    }
}

void BallFree::finish_connection() {
    const auto p = placeholder_.lock();
    // Nothing happens if the placeholder is gone or out of its chain, or if the ball has already
    // been handed over.
    if (!p || !ball_ || !p->sequence()) return;
    Sequence& place_chain = *p->sequence();
    auto matches_beside = [&](int side) {
        const auto* n = place_chain.neighbour(*p, side);
        return n && Ball::colors_match((*n)->color(), ball_->color());
    };
    // Asked before the ball takes the place, while the placeholder still has its neighbours.
    const bool between = matches_beside(-1) && matches_beside(+1);
    // The placeholder is leaving because we arrive; it must not remove us on its way out.
    p->set_ball_free({});
    // The ball leaves this flight before it enters the chain, so removing the flight at the end
    // does not take it out of the game. The local pointer keeps it alive even if its own run is
    // destroyed.
    const std::shared_ptr<Ball> b = give_up_ball();
    p->give_place_to(b);
    Sequence& chain = *b->sequence();
    const int regions_ahead = game_->count_tail_regions_ahead(&chain);
    const bool held_both = chain.head_region() && chain.tail_region();
    Sequence::Balls removed;
    chain.destroy_run_at(*b, removed);
    if (!removed.empty()) {
        const bool feeder = game_->is_feeder_way(chain.way());
        // The feeder test comes first because way settings are asked only for feeder ways.
        const bool high = feeder && std::fabs(chain.speed()) > game_->way_settings(chain.way()).speed_forward.y;
        const bool whole = chain.empty() && held_both;
        game_->destroy_balls(removed, true, true, true, whole, true, regions_ahead, chain.way(), combo_level_, knock_level_,
                             between, high);
    }
    b->set_turning(true);
    game_->remove_ball_free(this);
}

void BallFree::roll_on_contour(float dt) {
    const Way* contour = game_->contour().get();
    const auto c = contour_ball_.lock();
    // The ball being rolled around was lost or left the contour. The flight resumes, aimed afresh
    // at the landing point fixed at launch.
    if (!c || !c->sequence() || c->sequence()->way() != contour) {
        rolling_ = false;
        heading_ = unit(landing_.point - ball_->position(), heading_);
        return;
    }
    Sequence& c_chain = *c->sequence();
    // The sign tells whether the shot is on the forward or the backward side of c along the
    // contour. An exact tie counts as forward.
    float v = dot(ball_->position() - c->position(), contour->direction(c->segment()));
    if (v == 0.0f) v = 0.001f;
    const int side = v > 0.0f ? 1 : -1;
    // The neighbour on that side is in the way, so the chain is parted there to let the ball in
    // between.
    if (auto* n = c_chain.neighbour(*c, side); n && Ball::hit_overlap(*ball_, **n) > 0.0f) c_chain.split_between(*c, **n);
    std::shared_ptr<Ball> j;
    // Looks, latest contact first, for a ball of another chain across a small gap from c; the
    // rolling ball may then bridge the two chains.
    for (auto it = contour_contacts_.rbegin(); it != contour_contacts_.rend(); ++it) {
        const auto b = it->lock();
        if (b && b != c && b->sequence() && b->sequence() != c->sequence() && game_->is_small_gap(*c, *b)) {
            j = b;
            break;
        }
    }
    ball_->set_position(ball_->position() + (c->position() - contour_ball_last_));
    contour_ball_last_ = c->position();
    const float step = (2.0f * Ball::radius() + 0.1f) * static_cast<float>(side);
    WayPos slot = c->way_position();
    float travelled = 0.0f;
    int portal = -1;
    // If there is no place on the side the ball came from, the other side is tried, starting again
    // from c because the failed attempt may have changed slot.
    if (!contour->move_by_chord(c->position(), step, slot, travelled, portal)) {
        slot = c->way_position();
        contour->move_by_chord(c->position(), -step, slot, travelled, portal);
    }
    const float s = dt * config::get(config::ball_free_angular_velocity) *
                    speed_factor(c->sequence()->speed(), game_->contour_speed().y);
    const float a1 = angle_of(ball_->position() - c->position());
    const float a2 = angle_of(slot.point - c->position());
    const float d = wrap_pi(a2 - a1);
    // The place is within reach this update. Segment and position are set before push_by_position,
    // which sorts the ball in by them, and the ball is given up before the flight is removed.
    if (s >= std::fabs(d)) {
        game_->check_knock_medal(creature_head_, creature_tail_, ball_->color());
        ball_->turn_by(d);
        ball_->set_segment(slot.segment);
        ball_->set_position(slot.point);
        c->sequence()->push_by_position(ball_, *c);
        ball_->set_turning(true);
        give_up_ball();
        rolling_ = false;
        game_->remove_ball_free(this);
        return;
    }
    const float e = d > 0.0f ? s : -s;
    ball_->turn_by(e);
    // Placing the ball from the angle at exactly one diameter keeps it touching c, with no drift
    // building up over many updates.
    ball_->set_position(c->position() + Point(std::cos(a1 + e), std::sin(a1 + e)) * (2.0f * Ball::radius()));
    if (j) {
        Sequence* j_chain = j->sequence();
        // If the other chain does not snap to the ball, the ball goes on rolling round j. The
        // stored position must then be j's, or the next carry would jump by the distance between
        // the two balls.
        if (!j_chain->snap_to(*ball_, game_->is_before(c->sequence(), j_chain) ? 1 : -1)) {
            contour_ball_ = j;
            contour_ball_last_ = j->position();
        }
    }
}

void BallFree::land() {
    // A bomb that reaches the contour explodes there and founds no chain.
    if (const auto bomb = std::dynamic_pointer_cast<BallBomb>(ball_); bomb && bomb->type() == ball_type::bomb) {
        explode(*bomb, *game_);
        // The blast finds flying balls too, but this one may lie outside a shrunken circle.
        if (!game_->is_removed(this)) game_->remove_ball_free(this);
        return;
    }
    game_->check_knock_medal(creature_head_, creature_tail_, ball_->color());
    const auto& contour = game_->contour();
    const Motion& cs = game_->contour_speed();
    // The sign of cs.z depends on the half: on a contour 100 long, landing at 30 gives -cs.z and
    // landing at 70 gives +cs.z.
    const bool second_half = contour->distance(landing_) >= contour->distance(contour->last_pos()) / 2.0f;
    auto chain = std::make_shared<Sequence>(game_, contour.get(), Motion(0.0f, cs.y, second_half ? cs.z : -cs.z));
    ball_->set_segment(landing_.segment);
    ball_->set_position(landing_.point);
    // The ball needs its segment and position before it founds the new chain, and it is given up
    // before the flight is removed so that it stays in the game.
    chain->push_head(ball_);
    game_->add_sequence(chain);
    ball_->set_turning(true);
    give_up_ball();
    game_->remove_ball_free(this);
}

}  // namespace tolva::orx::logic
